// Drawing helpers: a font by point size, text extents in pixels and padding a text to a pixel width, a
// font's height, the screen size, the bitmap files of a folder, a bitmap in a picture control, freeing
// it, and drawing a bitmap.
//
// Windows are the dialog layer's CWnd (a window "has a handle" while its widget exists), picture controls
// its CStatic (a QLabel); a device context is a QPainter. Measurements use the window's screen, so
// they need a window: without one (or without a created font) the helpers answer 0 or null. No bitmap
// resources are built into the program, so a resource id loads nothing (the placeholder is shown).
#pragma once

#include "calc/gdi/GdiObjects.h"
#include "platform/winapi/CString.h"
#include "platform/winapi/CStringList.h"

#include <functional>

class CWnd;
class CStatic;
class QPainter;

// Raster operations DrawBitmapAt knows (the platform's codes).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;

// Face names longer than 31 characters are cut. Creates the font (size in points, bold when non-zero)
// only when font is given and not created yet.
void CreateFontByPoints(CFont* font, const CString& faceName, int points, int bold);

// The text cut or filled with blanks to length characters (length > 0), then widened with blanks until
// it is at least minWidth pixels wide in the font. An empty text comes back as it is; when nothing can be
// measured the text comes back with "@" in front. Widening stops once a blank adds no width.
CString FitTextToPixelWidth(const CString& text, int length, int minWidth, CWnd* window, CFont* font);

// Width (and height) of the whole text in the font, in pixels; 0 and nothing written without a window,
// a created font or a text.
int GetTextExtentWithFont(CWnd* window, const CString& text, CFont* font, int* width = nullptr, int* height = nullptr);
// Width of the text in the window's own font; 0 without a window.
int GetTextWidth(CWnd* window, const CString& text);
// The font's height in pixels; extra (may be null) = its external leading plus its widest character's
// width. 0 and nothing written without a window or a created font.
int GetFontMetrics(CWnd* window, CFont* font, int* extra);
// The screen's size in pixels (of the window's screen, else the primary one) and, with a window, in
// millimetres (0 without one). Each output may be null. Always 1.
int GetScreenSize(CWnd* window, int* widthPixels, int* heightPixels, int* widthMm, int* heightMm);
// Fills the list with the names (no folder) of the "*.bmp" files of the folder (one trailing slash
// ignored; an empty folder is the current directory), in name order; the count. 0 for a null list.
int ListBmpFiles(CStringList* list, const CString& folder);
// Loads the file (or the resource, of which there are none) scaled to width × height (100 for a
// negative value) into a new bitmap, or a striped monochrome placeholder when nothing loads, and shows
// it in the picture control. The bitmap, which the caller frees with FreeBitmap, or null when the
// control cannot show it (or there is no control).
CBitmap* LoadBitmapIntoStatic(CStatic* control, unsigned resourceId, const CString& fileName, int width, int height);
// 1 when the bitmap was freed (*bitmap becomes null) or bitmap itself is null; 0 when *bitmap is null.
int FreeBitmap(CBitmap** bitmap);
// Draws the whole bitmap with its top left corner at (x, y) with one of the raster operations above;
// non-zero on success, 0 without a device context, a bitmap, or for an unknown operation.
int DrawBitmapAt(QPainter* dc, int x, int y, const CBitmap* bitmap, DWORD rasterOperation);

namespace zf::gdi {
// The widening loop of FitTextToPixelWidth over any measurement (0: cannot measure). At most
// kMaxFitBlanks blanks are added.
inline constexpr int kMaxFitBlanks = 4096;
CString WidenToPixelWidth(CString text, int minWidth, const std::function<int(const CString&)>& measure);
} // namespace zf::gdi
