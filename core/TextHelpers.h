// Text helpers: single characters and digits, case copies, file titles, window-text marks, initials, a
// tokenizer, fitting and shortening, separated integer lists (plain, into an index range, and the sparse
// "bank,offset:values;..." form), point and size texts, yes/no texts, the "//" line-break code, trailing
// line breaks and seconds texts.
//
// Texts are taken by value; optional outputs are pointers that may be null. Integer parsing is the
// desktop runtime's _wtoi (saturating, locale-independent; platform/winapi/Crt.h). Integer arrays belong to the
// caller, who must size them for the index ranges asked for.
//
// Sparse integer array: a negative entry holds no value; in text an index is written as bank (index / 256)
// and offset (index % 256), e.g. {5, 6, -1, 7} is "0,0:5,6;0,3:7".
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/Geometry.h"

#include <cstdint>

// ---- single characters and case ----
int CharToDigit(wchar_t c);                // -1 for "-" or "?", the digit's value, 0 for anything else
wchar_t DigitToChar(int value);            // '-' for a negative value, else the first digit of its text
uint8_t LowByteOfWChar(wchar_t c);
uint8_t LowByteOfU(char c);                // the byte's unsigned value, whatever the sign of char
uint16_t SignExtendChar(char c);           // 0x80-0xFF become 0xFF80-0xFFFF
CString MakeUpperCopy(CString text);       // A-Z/a-z only, as the runtime's default "C" locale maps case
CString MakeLowerCopy(CString text);

// ---- paths, marks, initials ----
// The text after the last separator ("\" or "/": both separate here), optionally without its extension.
CString GetFileTitleFromPath(CString path, BOOL withoutExtension);
CString TextToInitials(CString text);      // 'Hello big_world (test)' gives 'Hbw(t)'

// Adds (set) or removes (every occurrence of) a mark at the end of a window's text. Any window class with
// GetWindowText(CString&) and SetWindowText(const CString&) serves (the dialog layer's CWnd).
template <class Window>
void SetWindowTextMark(BOOL set, Window* window, wchar_t mark) {
    if (!window) return;
    CString text;
    window->GetWindowText(text);
    if (text.IsEmpty()) return;
    const bool endsWithMark = text[text.GetLength() - 1] == mark;
    if (endsWithMark && !set) text.Remove(mark);
    else if (!endsWithMark && set) text += mark;
    window->SetWindowText(text);
}

// ---- tokens and lists ----
// position: <= 0 starts at the beginning, n > 0 continues at n, and it becomes -1 after the last token.
CString GetNextToken(CString text, int* position, CString separator);
CString FitTextToWidth(CString text, int width, BOOL pad, BOOL ellipsis);
void SplitAtSeparator(CString text, CString* left, CString* right, CString separator);  // "" means ","
int ParseIntList(CString text, int maxCount, int* values, int count, CString separator, BOOL zeroIfEmpty);
int ParseIntListIntoRange(CString text, int* values, int count, int defaultValue, int start, int end, BOOL fillRest,
                          wchar_t separator);
void FormatIntList(const int* values, int count, CString* out, int start, int end, wchar_t separator);
int CountListItems(CString text, CString separator);   // "" means ","
BOOL FindNextValueRun(const int* values, int end, int start, int* first, int* count, BOOL trimKey, int key);
BOOL ParseSparseArrayText(CString text, int* values, int count, int maxBank);   // maxBank < 0 means 256
BOOL FormatSparseArrayText(const int* values, int count, CString* out);

// ---- points and sizes ----
int ParsePointList(CString text, CPoint* points, int count);   // "x,y;x,y"; unfilled entries (-1, -1)
CString FormatPointList(const CPoint* points, int count);
CSize TextToSize(CString text);
CPoint TextToPoint(CString text);
CString SizeToText(CSize size);
CString PointToText(CPoint point);

// ---- small texts ----
BOOL IsYesText(CString text);
CString YesNoText(BOOL yes);
CString ShortenTextInMiddle(CString text, int maxLen);   // maxLen < 0 means 20
CString DecodeLineBreaks(CString text, int* hadBreaks, BOOL toBlank, BOOL crlf);
void DecodeLineBreaksInPlace(CString* text, BOOL toBlank, BOOL crlf);
CString EncodeLineBreaks(CString text, int* hadBreaks);
CString TrimTrailingLineBreaks(CString text);
CString SecondsToText(int seconds, int millis, BOOL trim);

// A text received from outside (a unit's name, a server's answer) as it may go into a log line: every
// control character (C0, DEL, C1) and the Unicode line and paragraph separators written as "\xNN" or
// "\uNNNN", so that no received text can break a log line or begin a forged one. Other characters, the
// backslash among them, stay as they are.
CString ShowControlChars(const CString& text);
// The same in place, for a text being put together: the characters from `from` on (none when `from` is past
// the end) shown as ShowControlChars shows them. Costs one look at them when there is nothing to show.
void ShowControlCharsFrom(std::wstring& text, size_t from);

// Rows firstRow .. firstRow + rowCount - 1 (0-based, split at "\n", a CR before the LF dropped) joined
// with "\n" into *rows (may be null). Always returns 1.
int GetTextRows(CString text, int firstRow, int rowCount, CString* rows);
