/*
 * Text helpers over CString: single-character and case conversions, path titles and initials, a
 * tokenizer that the integer-list parsers build on, and the sparse "bank,offset:values;..." array
 * form. FormatSparseArrayText finds runs of non-negative entries with FindNextValueRun and writes
 * each run with FormatIntList. ParseSparseArrayText splits the text with GetNextToken and
 * SplitAtSeparator, sizes each list with CountListItems and stores it with ParseIntListIntoRange,
 * so each form reads what the other writes. No state is kept between calls, and integers are read
 * with _wtoi.
 */
#include "core/TextHelpers.h"

#include "core/HexText.h"
#include "core/TextConversion.h"
#include "core/ValueText.h"
#include "platform/winapi/Crt.h"

#include <algorithm>

namespace {

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsWordBreak(wchar_t c) {
    return c == L' ' || c == L'_' || c == L'-' || c == L'/' || c == L',' || c == L'.' || c == L'(' || c == L')';
}

// Punctuation that TextToInitials always keeps; blank and underscore also break words but are
// dropped.
bool AlwaysCopied(wchar_t c) { return c == L'-' || c == L'/' || c == L',' || c == L'.' || c == L'(' || c == L')'; }

// Texts that stand for "no value": empty, "-" or "?".
bool IsEmptyMark(const CString& t) { return t.IsEmpty() || t == L"-" || t == L"?"; }

} // namespace

int CharToDigit(wchar_t c) {
    if (c == L'-' || c == L'?') return -1;
    // One character is turned into a terminated two-character text for _wtoi, so any non-digit
    // reads as 0.
    const wchar_t text[2] = {c, 0};
    return zf::crt::_wtoi(text);
}

wchar_t DigitToChar(int value) {
    if (value < 0) return L'-';
    // Only the first character of the decimal text is kept, so 42 gives '4'.
    return IntToCStr(value)[0];
}

uint8_t LowByteOfWChar(wchar_t c) { return static_cast<uint8_t>(static_cast<uint32_t>(c) & 0xFFu); }
uint8_t LowByteOfU(char c) { return static_cast<uint8_t>(c); }
uint16_t SignExtendChar(char c) {
    // Going through int8_t and then int16_t sign-extends: 0x80 becomes -128 and then 0xFF80.
    const int8_t s = static_cast<int8_t>(static_cast<uint8_t>(c));
    return static_cast<uint16_t>(static_cast<int16_t>(s));
}

CString MakeUpperCopy(CString text) { return text.MakeUpper(); }
CString MakeLowerCopy(CString text) { return text.MakeLower(); }

CString GetFileTitleFromPath(CString path, BOOL withoutExtension) {
    int cut = -1;
    // The last separator of either kind wins; with none, cut stays -1 and Mid(0) keeps the whole
    // path.
    for (int i = 0; i < path.GetLength(); ++i) if (IsPathSeparator(path[i])) cut = i;
    CString title = path.Mid(cut + 1);
    if (withoutExtension) {
        // The dot is searched only in the title, so "a.b\c" gives "c", not "a".
        const int dot = title.ReverseFind(L'.');
        if (dot >= 0) title = title.Left(dot);
    }
    return title;
}

CString TextToInitials(CString text) {
    text.Trim();
    CString out;
    // Starts true so that the first character is kept. For "Hello big_world (test)": H, b after
    // the blank, w after the underscore, '(' always, t after '(' and ')' always, giving "Hbw(t)".
    bool afterBreak = true;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (AlwaysCopied(c)) out += c;
        else if (afterBreak && c != L' ' && c != L'_') out += c;
        afterBreak = IsWordBreak(c);
    }
    return out;
}

CString GetNextToken(CString text, int* position, CString separator) {
    const int start = position ? *position : -1;
    int f;
    CString token;
    if (start <= 0) {
        f = text.Find(separator);
        token = f < 0 ? text : text.Left(f);
    } else {
        f = text.Find(separator, start);
        token = f > 0 ? text.Mid(start, f - start) : text.Mid(start);
    }
    // The next position is f + 1, or -1 when no separator follows. For "a,b" and separator ",":
    // the first call gives "a" and position 2, the second gives "b" and position -1.
    if (position) *position = f < 0 ? -1 : f + 1;
    return token;
}

CString FitTextToWidth(CString text, int width, BOOL pad, BOOL ellipsis) {
    // A width of 0 or less gives "". With ellipsis, "abcdef" at width 4 becomes "abc…"; padding is
    // only done when ellipsis is off.
    CString result = width > 0 ? text.Left(width) : CString();
    if (ellipsis) {
        if (text.GetLength() > width && width > 0) result.SetAt(result.GetLength() - 1, L'\u2026');
    } else if (pad && text.GetLength() < width) {
        result += CString(L' ', width - result.GetLength());
    }
    return result;
}

void SplitAtSeparator(CString text, CString* left, CString* right, CString separator) {
    if (separator.IsEmpty()) separator = L",";
    const int f = text.Find(separator);
    if (left) *left = f < 0 ? text : text.Left(f);
    // The right part begins one character after the separator's start; with no separator it is "".
    if (right) *right = f < 0 ? CString() : text.Mid(f + 1);
}

int ParseIntList(CString text, int maxCount, int* values, int count, CString separator, BOOL zeroIfEmpty) {
    if (!values) return 0;
    // At most n entries are written, with n clamped to 0..min(maxCount, count).
    const int n = std::max(0, std::min(maxCount, count));
    if (text.IsEmpty()) {
        if (!zeroIfEmpty) return 0;
        std::fill(values, values + n, 0);
        return n;
    }
    int position = -1;
    int stored = 0;
    // The loop stops once the previous token was the last one. An empty token also stops it, so
    // "1,,2" stores only 1 and returns 1.
    for (int i = 0; i < n && (i == 0 || position >= 0); ++i) {
        const CString token = GetNextToken(text, &position, separator);
        if (token.IsEmpty()) break;
        values[i] = zf::crt::_wtoi(token);
        ++stored;
    }
    return stored;
}

int ParseIntListIntoRange(CString text, int* values, int count, int defaultValue, int start, int end, BOOL fillRest,
                          wchar_t separator) {
    if (!values) return -1;
    const int64_t s = start < 0 ? 0 : start;
    const int64_t e = end < 0 ? s + count : end;
    // 64-bit bounds keep s + count from overflowing. Entries s .. stop-1 are written, with values
    // indexed from its start, not from s.
    const int64_t stop = std::min(s + count, e);
    int p = 0;
    for (int64_t i = s; i < stop; ++i) {
        // Once p is past the end, every later token is empty and takes the default. For "5,,7",
        // count 4 and default -1, this gives 5, -1, 7, -1.
        int f = p <= text.GetLength() ? text.Find(separator, p) : -1;
        if (f < 0) f = text.GetLength();
        const CString token = p < text.GetLength() ? text.Mid(p, f - p) : CString();
        values[i] = IsEmptyMark(token) ? defaultValue : zf::crt::_wtoi(token);
        p = f + 1;
    }
    // With fillRest, entries from stop up to end also get the default.
    if (fillRest) for (int64_t i = std::max(stop, s); i < e; ++i) values[i] = defaultValue;
    return stop > s ? static_cast<int>(stop - s) : 0;
}

void FormatIntList(const int* values, int count, CString* out, int start, int end, wchar_t separator) {
    if (!values || !out) return;
    out->Empty();
    const int64_t s = std::max(start, 0);
    const int64_t e = end < 0 ? s + count : end;
    // Index of the last entry written, so that no separator follows it. For {1,2,3}, count 3,
    // start 0 and end -1 this gives "1,2,3".
    const int64_t last = std::min(s + count, e) - 1;
    for (int64_t i = s; i < s + count && i < e; ++i) {
        out->AppendFormat(L"%i", values[i]);
        if (i < last) *out += separator;
    }
}

int CountListItems(CString text, CString separator) {
    if (separator.IsEmpty()) separator = L",";
    text.Trim();
    if (text.IsEmpty()) return 0;
    int n = 1;
    // Counts separators that do not overlap, plus one: "1,2,3" gives 3 and "1," gives 2.
    for (int p = text.Find(separator); p >= 0; p = text.Find(separator, p + separator.GetLength())) ++n;
    return n;
}

BOOL FindNextValueRun(const int* values, int end, int start, int* first, int* count, BOOL trimKey, int key) {
    int runFirst = -1, runCount = 0, keyStretch = -1;
    if (values) {
        // Leading negatives are skipped, and the first negative after the run starts ends it.
        for (int j = std::max(start, 0); j < end; ++j) {
            if (values[j] < 0) {
                if (runFirst >= 0) break;
                continue;
            }
            if (runFirst < 0) runFirst = j;
            ++runCount;
            if (trimKey) {
                if (values[j] == key) {
                    if (keyStretch < 0) keyStretch = j;
                } else {
                    keyStretch = -1;
                }
            }
        }
    }
    if (trimKey && runFirst >= 0 && keyStretch >= 0) {
        // With trimKey, a trailing stretch of key values is cut off. For {-1,4,255,255,-1} with
        // key 255: first 1, count 1. A run made only of key values gives no run.
        runCount = keyStretch - runFirst;
        if (runCount <= 0) {
            runFirst = -1;
            runCount = 0;
        }
    }
    if (first) *first = runFirst;
    if (count) *count = runCount;
    return runFirst >= 0 ? TRUE : FALSE;
}

BOOL FormatSparseArrayText(const int* values, int count, CString* out) {
    if (!values || count <= 0) return FALSE;
    CString result;
    int start = 0;
    int first = -1, length = 0;
    // start moves past each run. {5,6,-1,7} gives "0,0:5,6;0,3:7", and index 300 would be written
    // as bank 1, offset 44.
    while (start < count && FindNextValueRun(values, count, start, &first, &length, FALSE, 255)) {
        CString item;
        FormatIntList(values, length, &item, first, count, L',');
        if (!result.IsEmpty()) result += L';';
        result.AppendFormat(L"%i,%i:%s", first / 256, first % 256, item);
        start = first + length;
    }
    if (out) *out = result;
    // TRUE even when no entry holds a value; *out then becomes "".
    return TRUE;
}

BOOL ParseSparseArrayText(CString text, int* values, int count, int maxBank) {
    if (!values || count <= 0) return FALSE;
    if (maxBank < 0) maxBank = 256;
    BOOL result = TRUE;
    int position = 0;
    do {
        const CString token = GetNextToken(text, &position, L";");
        if (token.IsEmpty()) break;
        CString place, list, bankText, offsetText;
        SplitAtSeparator(token, &place, &list, L":");
        SplitAtSeparator(place, &bankText, &offsetText, L",");
        // A missing bank or offset rejects the text, but entries stored from earlier tokens stay
        // written.
        if (bankText.IsEmpty() || offsetText.IsEmpty()) return FALSE;
        const int bank = zf::crt::_wtoi(bankText);
        // A bank at or above maxBank ends parsing with TRUE, and later tokens are not read.
        if (bank >= maxBank) return TRUE;
        if (bank < 0) return FALSE;
        const int offset = zf::crt::_wtoi(offsetText);
        if (offset < 0 || offset > 255) return FALSE;
        const int n = CountListItems(list, L",");
        const int64_t first = static_cast<int64_t>(bank) * 256 + offset;
        // The whole list must fit: "1,44:9,9" starts at 300 and needs count of at least 302.
        if (first + n > count) return FALSE;
        // Empty items and "-" or "?" store -1, so "0,0:5,,7" stores 5, -1, 7.
        ParseIntListIntoRange(list, values, n, -1, static_cast<int>(first), count, FALSE, L',');
    } while (position >= 0);
    return result;
}

int ParsePointList(CString text, CPoint* points, int count) {
    if (!points) return 0;
    text.Trim();
    text.MakeLower();
    int filled = 0;
    if (!IsEmptyMark(text)) {
        int p = -1;
        bool atEnd = false;
        while (filled < count && !atEnd) {
            const int q = text.Find(L';', p + 1);
            CString item;
            if (q < 0) {
                item = text.Mid(p + 1);
                atEnd = true;
            } else {
                item = text.Mid(p + 1, q - p - 1);
                p = q;
            }
            item.Trim();
            int pair[2] = {0, 0};
            // An item becomes a point only if ParseIntList stores two values; "3" or "x" gives
            // (-1, -1), and a third value is ignored.
            points[filled++] = ParseIntList(item, 2, pair, 2, L",", FALSE) == 2 ? CPoint(pair[0], pair[1]) : CPoint(-1, -1);
        }
    }
    // The return value counts every item read, including the ones stored as (-1, -1).
    for (int i = filled; i < count; ++i) points[i] = CPoint(-1, -1);
    return filled;
}

CString FormatPointList(const CPoint* points, int count) {
    CString s;
    if (!points) return s;
    for (int i = 0; i < count; ++i) {
        if (i > 0) s += L';';
        s.AppendFormat(L"%i,%i", points[i].x, points[i].y);
    }
    return s;
}

namespace {

void SplitPair(const CString& text, int* a, int* b) {
    // Without a comma the second value is 0, so "7" gives (7, 0).
    const int comma = text.Find(L',');
    *a = zf::crt::_wtoi(comma < 0 ? text : text.Left(comma));
    *b = comma < 0 ? 0 : zf::crt::_wtoi(text.Mid(comma + 1));
}

} // namespace

CSize TextToSize(CString text) { int a, b; SplitPair(text, &a, &b); return CSize(a, b); }
CPoint TextToPoint(CString text) { int a, b; SplitPair(text, &a, &b); return CPoint(a, b); }
CString SizeToText(CSize size) { CString s; s.Format(L"%i,%i", size.cx, size.cy); return s; }
CString PointToText(CPoint point) { CString s; s.Format(L"%i,%i", point.x, point.y); return s; }

BOOL IsYesText(CString text) {
    text.MakeLower();
    // Matched after lowercasing, so "YES" and "Y" count; "true" does not.
    return text == L"yes" || text == L"y" || text == L"1";
}

CString YesNoText(BOOL yes) { return yes ? CString(L"Yes") : CString(L"No"); }

CString ShortenTextInMiddle(CString text, int maxLen) {
    if (maxLen < 0) maxLen = 20;
    if (text.GetLength() <= maxLen) return text;
    // h characters are kept on each side. A 25-character text with maxLen 20 gives 8 + "..." + 8,
    // that is 19 characters.
    const int h = std::max(0, (maxLen - 3) / 2);
    return text.Left(h) + L"..." + text.Right(h);
}

CString DecodeLineBreaks(CString text, int* hadBreaks, BOOL toBlank, BOOL crlf) {
    const wchar_t* replacement = toBlank ? L" " : crlf ? L"\r\n" : L"\n";
    // Each "//" becomes the chosen break. After that, everything up to and including the first
    // ",," is dropped: "x,,a//b" gives "a\nb".
    const int n = text.Replace(L"//", replacement);
    if (hadBreaks) *hadBreaks = n > 0 ? 1 : 0;
    const int pair = text.Find(L",,");
    if (pair >= 0) text = text.Mid(pair + 2);
    return text;
}

void DecodeLineBreaksInPlace(CString* text, BOOL toBlank, BOOL crlf) {
    if (text) *text = DecodeLineBreaks(*text, nullptr, toBlank, crlf);
}

CString EncodeLineBreaks(CString text, int* hadBreaks) {
    const int n = text.Replace(L"\n", L"//");
    if (hadBreaks) *hadBreaks = n > 0 ? 1 : 0;
    return text;
}

CString TrimTrailingLineBreaks(CString text) {
    // Removes any mix of CR and LF at the end.
    while (!text.IsEmpty()) {
        const wchar_t last = text[text.GetLength() - 1];
        if (last != L'\n' && last != L'\r') break;
        text.Truncate(text.GetLength() - 1);
    }
    return text;
}

namespace {

bool NeedsShowing(wchar_t c) { return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

} // namespace

CString ShowControlChars(const CString& text) {
    std::wstring out = text.str();
    ShowControlCharsFrom(out, 0);
    return CString(std::move(out));
}

void ShowControlCharsFrom(std::wstring& text, size_t from) {
    if (from >= text.size()) return;
    // One scan finds the first character to show. When there is none, the text is left untouched
    // and nothing is copied.
    const auto first = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), NeedsShowing);
    if (first == text.end()) return;
    const size_t at = static_cast<size_t>(first - text.begin());
    // The tail is copied before the text is cut at the first character to show, then rebuilt from
    // that copy.
    const std::wstring rest = text.substr(at);
    text.resize(at);
    text.reserve(at + rest.size() + 16);
    for (const wchar_t c : rest) {
        if (!NeedsShowing(c)) {
            text.push_back(c);
            continue;
        }
        const unsigned v = static_cast<unsigned>(c);
        text += v > 0xFF ? L"\\u" : L"\\x";
        for (int shift = v > 0xFF ? 12 : 4; shift >= 0; shift -= 4)
            text.push_back(static_cast<wchar_t>(HexDigitChar(static_cast<int>((v >> shift) & 0xF))));
    }
}

CString SecondsToText(int seconds, int millis, BOOL trim) {
    if (seconds < 0) return L"?";
    float v = static_cast<float>(seconds);
    // Negative millis are ignored. Untrimmed, 5 seconds and 250 ms give "5.250".
    if (millis >= 0) v = v + static_cast<float>(millis) / 1000.0f;
    if (trim) return FormatFloatText(v, 3, TRUE);
    CString s;
    s.Format(L"%0.3f", static_cast<double>(v));
    return s;
}

int GetTextRows(CString text, int firstRow, int rowCount, CString* rows) {
    CString selected;
    int row = 0, p = 0, taken = 0;
    // A 64-bit stop keeps firstRow + rowCount from overflowing. Rows before firstRow are counted
    // but not kept, so "a\r\nb\nc" with firstRow 1 and rowCount 5 gives "b\nc".
    const int64_t stop = static_cast<int64_t>(std::max(firstRow, 0)) + std::max(rowCount, 0);
    while (p <= text.GetLength() && row < stop) {
        int q = text.Find(L'\n', p);
        const bool last = q < 0;
        if (last) q = text.GetLength();
        if (row >= firstRow) {
            CString line = text.Mid(p, q - p);
            if (!line.IsEmpty() && line[line.GetLength() - 1] == L'\r') line.Truncate(line.GetLength() - 1);
            if (taken++ > 0) selected += L'\n';
            selected += line;
        }
        ++row;
        if (last) break;
        p = q + 1;
    }
    if (rows) *rows = selected;
    return 1;
}
