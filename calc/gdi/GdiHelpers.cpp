/*
 * Maps the dialog layer's windows, fonts, picture controls and bitmaps onto Qt. Measurements use
 * QFontMetrics bound to the window's widget, bitmaps become QImages shown as QLabel pixmaps, and
 * raster operations become QPainter composition modes. WidgetOf and CreatedFont yield null for
 * missing objects, so each helper returns 0 or null early. FitTextToPixelWidth pads to a character
 * length, measures once to catch an unusable window or font, and then gives WidenToPixelWidth a
 * measuring lambda. LoadBitmapIntoStatic allocates the bitmap that FreeBitmap later deletes.
 */
#include "calc/gdi/GdiHelpers.h"

#include "core/Paths.h"
#include "core/TextConversion.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Static.h"
#include "ui/controls/Wnd.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace {

constexpr int kFaceNameChars = 31;
constexpr int kDefaultBitmapSide = 100;
constexpr unsigned char kPlaceholderStripes = 0x66;

QWidget* WidgetOf(CWnd* window) { return window ? window->GetWidget() : nullptr; }

const QFont* CreatedFont(CFont* font) { return font ? font->GetQFont() : nullptr; }

// The metrics of a font as drawn on the window's screen.
QFontMetrics MetricsOn(QWidget* widget, const QFont& font) { return QFontMetrics(font, widget); }

// An empty name or an unreadable file gives a null image. Scaling ignores the aspect ratio, so the
// image is exactly width × height.
QImage LoadImageFile(const CString& fileName, int width, int height) {
    if (fileName.IsEmpty()) return {};
    QImage image(ToQString(fileName));
    if (image.isNull()) return {};
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// For an unknown code, mode stays untouched and false makes DrawBitmapAt fail.
bool CompositionFor(DWORD rop, QPainter::CompositionMode* mode) {
    switch (rop) {
    case SRCCOPY: *mode = QPainter::CompositionMode_Source; return true;
    case SRCPAINT: *mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCAND: *mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCINVERT: *mode = QPainter::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: *mode = QPainter::RasterOp_NotSource; return true;
    default: return false;
    }
}

} // namespace

namespace zf::gdi {

CString WidenToPixelWidth(CString text, int minWidth, const std::function<int(const CString&)>& measure) {
    int width = measure(text);
    // A zero width means the text cannot be measured, and it comes back unchanged. Example: 40 px
    // wide, minWidth 50, each blank 4 px: 44, 48, 52, so three blanks are added.
    for (int added = 0; width > 0 && width < minWidth && added < kMaxFitBlanks; ++added) {
        text += L' ';
        const int wider = measure(text);
        if (wider <= width) break;  // a blank without width would never get there
        width = wider;
    }
    return text;
}

} // namespace zf::gdi

void CreateFontByPoints(CFont* font, const CString& faceName, int points, int bold) {
    // An already created font is left as it is, so a second call with other values changes
    // nothing.
    if (!font || font->HasHandle()) return;
    font->CreatePointFont(points * 10, faceName.Left(kFaceNameChars), bold != 0);
}

CString FitTextToPixelWidth(const CString& text, int length, int minWidth, CWnd* window, CFont* font) {
    const CString padded = length <= 0 ? text : PadRightToLength(text, length);
    if (padded.IsEmpty()) return padded;
    const auto measure = [&](const CString& s) { return GetTextExtentWithFont(window, s, font); };
    if (measure(padded) == 0) return L"@" + padded;
    return zf::gdi::WidenToPixelWidth(padded, minWidth, measure);
}

int GetTextExtentWithFont(CWnd* window, const CString& text, CFont* font, int* width, int* height) {
    QWidget* widget = WidgetOf(window);
    const QFont* qfont = CreatedFont(font);
    if (!widget || !qfont || text.IsEmpty()) return 0;
    const QFontMetrics metrics = MetricsOn(widget, *qfont);
    // The advance includes trailing blanks, which is what lets each blank added by the widening
    // loop grow the width.
    const int w = metrics.horizontalAdvance(ToQString(text));
    if (width) *width = w;
    if (height) *height = metrics.height();
    return w;
}

int GetTextWidth(CWnd* window, const CString& text) {
    QWidget* widget = WidgetOf(window);
    if (!widget) return 0;
    return widget->fontMetrics().horizontalAdvance(ToQString(text));
}

int GetFontMetrics(CWnd* window, CFont* font, int* extra) {
    QWidget* widget = WidgetOf(window);
    const QFont* qfont = CreatedFont(font);
    if (!widget || !qfont) return 0;
    const QFontMetrics metrics = MetricsOn(widget, *qfont);
    if (extra) *extra = metrics.leading() + metrics.maxWidth();
    return metrics.height();
}

int GetScreenSize(CWnd* window, int* widthPixels, int* heightPixels, int* widthMm, int* heightMm) {
    QWidget* widget = WidgetOf(window);
    // Without a widget, the primary screen is used only when a QGuiApplication exists; otherwise
    // all sizes are 0. Millimetres need a widget.
    QScreen* screen = widget ? widget->screen() : (qGuiApp ? QGuiApplication::primaryScreen() : nullptr);
    const QSize pixels = screen ? screen->geometry().size() : QSize(0, 0);
    const QSizeF mm = widget && screen ? screen->physicalSize() : QSizeF(0, 0);
    if (widthPixels) *widthPixels = pixels.width();
    if (heightPixels) *heightPixels = pixels.height();
    if (widthMm) *widthMm = qRound(mm.width());
    if (heightMm) *heightMm = qRound(mm.height());
    return 1;
}

int ListBmpFiles(CStringList* list, const CString& folder) {
    if (!list) return 0;
    const CString dir = WithoutTrailingSlash(folder);
    list->RemoveAll();
    CString mask;
    mask.Format(L"%s%s*.bmp", dir, dir.IsEmpty() ? L"" : L"/");
    ListFilesByMask(mask, list, nullptr);
    return list->GetCount();
}

CBitmap* LoadBitmapIntoStatic(CStatic* control, unsigned resourceId, const CString& fileName, int width, int height) {
    const int w = width < 0 ? kDefaultBitmapSide : width;
    const int h = height < 0 ? kDefaultBitmapSide : height;
    if (!control) return nullptr;
    auto* bitmap = new CBitmap;
    // There are no bitmap resources: a resource id loads nothing.
    if (resourceId == 0) bitmap->Attach(LoadImageFile(fileName, w, h));
    if (!bitmap->HasObject()) {
        // Each row is padded to a multiple of 16 bits. For w = 100 that is 7 words, 14 bytes a
        // row, so 1400 bytes for 100 rows.
        const std::vector<unsigned char> stripes(static_cast<size_t>((w + 15) / 16 * 2) * static_cast<size_t>(h),
                                                 kPlaceholderStripes);
        bitmap->CreateMonochromeBitmap(w, h, stripes.data());
    }
    auto* label = qobject_cast<QLabel*>(WidgetOf(control));
    if (label && bitmap->HasObject()) label->setPixmap(QPixmap::fromImage(bitmap->GetImage()));
    // The pixmap is checked after setting it, so a conversion that produced nothing frees the
    // bitmap here; the caller owns only a non-null result.
    if (!label || !bitmap->HasObject() || label->pixmap().isNull()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

int FreeBitmap(CBitmap** bitmap) {
    if (!bitmap) return 1;
    // A null *bitmap returns 0, which tells it apart from a null bitmap pointer, which returns 1.
    if (!*bitmap) return 0;
    (*bitmap)->DeleteObject();
    delete *bitmap;
    *bitmap = nullptr;
    return 1;
}

int DrawBitmapAt(QPainter* dc, int x, int y, const CBitmap* bitmap, DWORD rasterOperation) {
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (!dc || !dc->isActive() || !bitmap || !bitmap->HasObject() || !CompositionFor(rasterOperation, &mode)) return 0;
    // The previous mode is restored so the raster operation does not leak into the painter's later
    // drawing.
    const QPainter::CompositionMode previous = dc->compositionMode();
    dc->setCompositionMode(mode);
    dc->drawImage(QPoint(x, y), bitmap->GetImage());
    dc->setCompositionMode(previous);
    return 1;
}
