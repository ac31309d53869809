/*
 * Converts between bytes or small integers and their hex, decimal, dotted-pair, dotted-quad and
 * version texts. The anonymous-namespace helpers handle digit tests, dotted parts and 32-bit
 * wrapping combination, and the public functions build on one another, for example the texts on
 * ByteToHexText and the dotted converters on ParseDottedPair. Failures show as "?" texts, -1, 0 or
 * 0xFFFFFFFF depending on the function. Buffers are allocated with nothrow new and handed to the
 * caller, who releases them with delete[].
 */
#include "core/HexText.h"

#include "core/Rounding.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "platform/winapi/Crt.h"

#include <new>

namespace {

// Uppercase only; callers uppercase with UpperCaseLetter first where lowercase must be accepted.
bool IsUpperHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }
bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }
// A non-null array with length 0 is valid and gives empty output.
bool BadArray(const BYTE* bytes, int length) { return !bytes || length < 0; }

char UpperCaseA(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// -1 for an empty part, "?" or "-", else its _wtoi value.
int DottedPart(const CString& part) {
    if (part.IsEmpty() || part == L"?" || part == L"-") return -1;
    return zf::crt::_wtoi(part);
}

// a * factor + b in the platform's 32-bit arithmetic, which wraps for parts beyond their range.
int Combine(int a, int factor, int b) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(a) * factor + b));
}

// A missing second part counts as 0. Example: "3.7" with factor 16 gives 55, and "3" gives 48.
int DottedPairToInt(const CString& text, int factor) {
    int a = -1, b = -1;
    ParseDottedPair(text, &a, &b);
    if (a < 0) return -1;
    return Combine(a, factor, b < 0 ? 0 : b);
}

// "%i.%i" of value / divisor and value % divisor; "?.?" below 0, aboveText above max.
CString IntToDottedPair(int value, int divisor, int max, const wchar_t* aboveText) {
    if (value < 0) return L"?.?";
    if (value > max) return aboveText;
    CString s;
    s.Format(L"%i.%i", value / divisor, value % divisor);
    return s;
}

} // namespace

char HexDigitChar(int value) {
    if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15) return static_cast<char>('A' + value - 10);
    return '?';
}

// With anyBase, values above 15 continue past 'F': 16 gives 'G'.
wchar_t ValueToDigitWChar(int value, BOOL anyBase) {
    if (value < 0 || (!anyBase && value > 15)) return L'?';
    if (value <= 9) return static_cast<wchar_t>(L'0' + value);
    return static_cast<wchar_t>(L'A' + value - 10);
}

void ByteToHexChars(int value, char* hi, char* lo) {
    const bool inRange = value >= 0 && value <= 255;
    if (hi) *hi = inRange ? HexDigitChar(value / 16) : '?';
    if (lo) *lo = inRange ? HexDigitChar(value % 16) : '?';
}

// There is no range check: values above 255 print more than two digits and only the first two are
// kept, so 0x1AB gives '1' and 'A'.
void ByteToHexCharsFmt(int value, char* hi, char* lo) {
    CStringA text;
    text.Format("%02X", value);
    if (hi) *hi = text.GetAt(0);
    if (lo) *lo = text.GetAt(1);
}

void ByteToHexTextOut(int value, CString* out) {
    if (!out) return;
    if (value < 0 || value > 255) {
        *out = L"??";
        return;
    }
    char hi = 0, lo = 0;
    ByteToHexChars(value, &hi, &lo);
    out->Format(L"%c%c", static_cast<wchar_t>(hi), static_cast<wchar_t>(lo));
}

CString ByteToHexText(int value) {
    CString s;
    ByteToHexTextOut(value, &s);
    return s;
}

CString ByteToDecText(int value) {
    if (value < 0 || value > 255) return L"??";
    return IntToCStr(value);
}

// Keeps the low 8 bits of _wtoi: "300" gives 44.
BYTE TextToByte(CString text) { return static_cast<BYTE>(zf::crt::_wtoi(text)); }

int HexDigitValueA(char c) {
    c = UpperCaseA(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any character that is not a hex digit gives 0.
    return 0;
}

int HexDigitValueW(wchar_t c, BOOL anyLetter) {
    c = UpperCaseLetter(c);
    if (c >= L'0' && c <= L'9') return c - L'0';
    // With anyLetter, each letter from 'A' up maps to its code minus 55, low byte kept: 'G' gives
    // 16, 'Z' gives 35.
    if (anyLetter && c >= L'A') return static_cast<int>((static_cast<uint32_t>(c) - 55u) & 0xFFu);
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return 0;
}

BYTE HexPairToByte(char hi, char lo) {
    // Blanks count as '0': " A" gives 10.
    if (hi == ' ') hi = '0';
    if (lo == ' ') lo = '0';
    return static_cast<BYTE>(HexDigitValueA(hi) * 16 + HexDigitValueA(lo));
}

BYTE HexPairToByteW(wchar_t hi, wchar_t lo) {
    if (hi == L' ') hi = L'0';
    if (lo == L' ') lo = L'0';
    return static_cast<BYTE>(HexDigitValueW(hi, FALSE) * 16 + HexDigitValueW(lo, FALSE));
}

BYTE HexPairToByteScan(wchar_t hi, wchar_t lo) {
    const wchar_t text[3] = {UpperCaseLetter(hi), UpperCaseLetter(lo), 0};
    unsigned int value = 0;
    // %02X reads at most two hex digits and stops at the first other character: "A?" gives 10, and
    // "?A" gives 0.
    if (zf::crt::swscanf(text, L"%02X", &value) != 1) return 0;
    return static_cast<BYTE>(value);
}

int HexPairToByteStrict(wchar_t hi, wchar_t lo) {
    // A character that is not an uppercase hex digit comes back with its low byte cleared, so
    // ASCII characters give 0 and wider characters give values above 255.
    if (!IsUpperHexDigit(hi)) return static_cast<int>(static_cast<uint32_t>(hi) & ~0xFFu);
    if (!IsUpperHexDigit(lo)) return static_cast<int>(static_cast<uint32_t>(lo) & ~0xFFu);
    return HexDigitValueW(hi, FALSE) * 16 + HexDigitValueW(lo, FALSE);
}

int HexPairToIntStrtol(char hi, char lo) {
    // strtol stops at the first character that is not hex: "1G" gives 1.
    const char text[5] = {'0', 'x', hi, lo, 0};
    return zf::crt::strtol(text, nullptr, 16);
}

wchar_t ByteToPrintableWChar(char c) {
    const auto code = static_cast<uint8_t>(c);
    return code >= 32 && code <= 127 ? static_cast<wchar_t>(code) : L' ';
}

uint16_t SignExtendByte16(int value) { return SignExtendChar(static_cast<char>(static_cast<uint8_t>(value))); }
// Example: -1 gives 255.
uint8_t LowByteOfInt(int value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu); }

// The separator goes between bytes, not after the last: {0x0A, 0xFF} with " " gives "0A FF".
CString BytesToHexText(const BYTE* bytes, int length, CString separator) {
    CString s;
    if (BadArray(bytes, length)) return s;
    for (int i = 0; i < length; ++i) {
        if (i > 0) s += separator;
        s.AppendFormat(L"%02X", static_cast<int>(bytes[i]));
    }
    return s;
}

CString BytesToHexTextPlain(const BYTE* bytes, int length, int* ok) {
    if (ok) *ok = BadArray(bytes, length) ? 0 : 1;
    if (BadArray(bytes, length)) return L"??";
    return BytesToHexText(bytes, length, CString());
}

// With spaced, a blank follows every byte, the last one included. *out is written only on success.
int BytesToHexTextEx(const BYTE* bytes, int length, BOOL spaced, CString* out) {
    if (BadArray(bytes, length)) return 0;
    CString s;
    for (int i = 0; i < length; ++i) {
        s += ByteToHexText(bytes[i]);
        if (spaced) s += L' ';
    }
    if (out) *out = s;
    return 1;
}

int BytesToHexWChars(const BYTE* bytes, int length, wchar_t* buffer, int capacity) {
    // The capacity test uses long long so 2 * length cannot overflow; it needs two characters per
    // byte plus the terminator.
    if (BadArray(bytes, length) || !buffer || static_cast<long long>(capacity) < 2LL * length + 1) return 0;
    for (int i = 0; i < length; ++i) {
        buffer[2 * i] = ValueToDigitWChar(bytes[i] / 16, FALSE);
        buffer[2 * i + 1] = ValueToDigitWChar(bytes[i] % 16, FALSE);
    }
    buffer[2 * length] = 0;
    return 1;
}

int BytesToHexAlloc(const BYTE* bytes, int length, char** out) {
    // The length limit keeps 2 * length + 1 within int. The result is the character count without
    // the terminator.
    if (BadArray(bytes, length) || !out || length > (0x7FFFFFFF - 1) / 2) return -1;
    char* buffer = new (std::nothrow) char[2 * static_cast<size_t>(length) + 1];
    if (!buffer) return -1;
    for (int i = 0; i < length; ++i) ByteToHexChars(bytes[i], &buffer[2 * i], &buffer[2 * i + 1]);
    buffer[2 * length] = 0;
    *out = buffer;
    return 2 * length;
}

// Blanks are removed first, and line breaks between pairs are skipped. Decoding stops at the first
// invalid pair or a lone last digit, keeping the bytes so far, and the result is still 1. Example:
// "0A 1B\nZZ" gives 0x0A, 0x1B and *count 2. A digit followed by a line break is dropped.
int HexTextToBytesAlloc(CString text, char** out, int* count) {
    if (count) *count = 0;
    if (!out) return 0;
    text.Trim();
    text.Remove(L' ');
    const int length = text.GetLength();
    char* buffer = new (std::nothrow) char[static_cast<size_t>(DivCeil(length, 2)) + 1];
    if (!buffer) return 0;
    int n = 0;
    for (int i = 0; i < length;) {
        if (IsLineBreak(text[i])) { ++i; continue; }
        if (i + 1 >= length) break;
        if (IsLineBreak(text[i + 1])) { ++i; continue; }
        const wchar_t hi = UpperCaseLetter(text[i]), lo = UpperCaseLetter(text[i + 1]);
        if (!IsUpperHexDigit(hi) || !IsUpperHexDigit(lo)) break;
        buffer[n++] = static_cast<char>(HexPairToByteStrict(hi, lo));
        i += 2;
    }
    buffer[n] = 0;
    *out = buffer;
    if (count) *count = n;
    return 1;
}

// Example: 0x41 with withChars gives "41[A] ", and 0x0A gives "0A[ ] ".
CString BytesToHexDumpText(const BYTE* bytes, int length, BOOL withChars) {
    CString s;
    if (BadArray(bytes, length)) return s;
    for (int i = 0; i < length; ++i) {
        s += ByteToHexText(bytes[i]);
        if (withChars) {
            s += L'[';
            s += ByteToPrintableWChar(static_cast<char>(bytes[i]));
            s += L']';
        }
        s += L' ';
    }
    return s;
}

int HexWordTextToBytes(CString text, int* hi, int* lo) {
    if (text.GetLength() < 1 || text.GetLength() > 4) return 0;
    // Pads on the left to four characters: "1F" becomes "001F", giving hi 0 and lo 31.
    CString word = CString(L'0', 4 - text.GetLength()) + text;
    word.Replace(L'X', L'0');
    if (hi) *hi = HexPairToByteW(word[0], word[1]);
    if (lo) *lo = HexPairToByteW(word[2], word[3]);
    return 1;
}

int HexWordTextToInt(CString text) {
    int hi = 0, lo = 0;
    // Example: "1F" gives 31; an empty text or one over 4 characters gives -1.
    return HexWordTextToBytes(text, &hi, &lo) ? hi * 256 + lo : -1;
}

int HexByteTextToInt(CString text) {
    if (text.GetLength() < 1 || text.GetLength() > 2) return -1;
    const CString pair = CString(L'0', 2 - text.GetLength()) + text;
    return HexPairToByteW(pair[0], pair[1]);
}

CString FormatInt5Text(int value) {
    if (value < 0) return L"?";
    CString s;
    // Pads to at least five digits without cutting longer values: 42 gives "00042".
    s.Format(L"%05i", value);
    return s;
}

// Without a dot, the second part is -1. Example: "5" gives 5 and -1, and "?.3" gives -1 and 3.
void ParseDottedPair(CString text, int* a, int* b) {
    text.Trim();
    const int dot = text.Find(L'.');
    const CString first = dot < 0 ? text : text.Left(dot);
    const CString second = dot < 0 ? CString() : text.Mid(dot + 1);
    if (a) *a = DottedPart(first);
    if (b) *b = DottedPart(second);
}

// A text without a dot becomes "x.x". An "x" or "X" part reads as -1 and is written back as "x",
// and a negative new value keeps the old part. Example: "1.x" with newMinor 4 gives "1.4".
CString SetVersionParts(CString version, int newMajor, int newMinor) {
    if (version.Find(L'.') < 0) version = L"x.x";
    const int dot = version.Find(L'.');
    const auto part = [](CString p) { return p.MakeLower() == L"x" ? -1 : zf::crt::_wtoi(p); };
    int major = part(version.Left(dot));
    int minor = part(version.Mid(dot + 1));
    if (newMajor >= 0) major = newMajor;
    if (newMinor >= 0) minor = newMinor;
    const auto text = [](int v) { return v < 0 ? CString(L"x") : IntToCStr(v); };
    CString s;
    s.Format(L"%s.%s", text(major), text(minor));
    return s;
}

// Example: "1.2" gives v = 1*16+2 = 18, the text "2.2" (18/8, 18%8) and packed 1*8+2 = 10. A
// missing part gives -1 in both outs and "?.?".
CString ConvertVersionTo53(CString text, int* byteValue, int* packed) {
    int a = -1, b = -1;
    ParseDottedPair(text, &a, &b);
    if (a < 0 || b < 0) {
        if (byteValue) *byteValue = -1;
        if (packed) *packed = -1;
        return L"?.?";
    }
    const int v = Combine(a, 16, b);
    if (byteValue) *byteValue = v;
    if (packed) *packed = Combine(a, 8, b);
    CString s;
    s.Format(L"%i.%i", v / 8, v % 8);
    return s;
}

int DottedPairToInt256(CString text) { return DottedPairToInt(text, 256); }
int DottedPairToInt16(CString text) { return DottedPairToInt(text, 16); }
int DottedPairToInt4(CString text) { return DottedPairToInt(text, 4); }

CString IntToDottedPair4(int value) { return IntToDottedPair(value, 4, 255, L"-"); }

int ScanDottedPairToInt256(CString text) {
    if (text.IsEmpty() || text.Find(L'.') < 0) return -1;
    int a = -1, b = -1;
    // %i also accepts a 0x prefix (hex) and a leading 0 (octal). Example: "1.2" gives 258.
    if (zf::crt::swscanf(text, L"%i.%i", &a, &b) != 2) return -1;
    if (a < 0 || a > 255 || b < 0 || b > 255) return -1;
    return a * 256 + b;
}

CString IntToDottedPair256(int value) { return IntToDottedPair(value, 256, 65535, L">255.255"); }

DWORD DottedQuadToUInt32(CString text) {
    constexpr DWORD kFailed = 0xFFFFFFFFu;
    if (text.IsEmpty() || text.Find(L'.') < 0) return kFailed;
    int part[4] = {-1, -1, -1, -1};
    if (zf::crt::swscanf(text, L"%i.%i.%i.%i", &part[0], &part[1], &part[2], &part[3]) != 4) return kFailed;
    DWORD value = 0;
    for (const int p : part) {
        if (p < 0 || p > 255) return kFailed;
        value = value << 8 | static_cast<DWORD>(p);
    }
    return value;
}

CString UInt32ToDottedQuad(DWORD value) {
    CString s;
    s.Format(L"%i.%i.%i.%i", static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
             static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
    return s;
}

CString TwoBytesToDottedText(int first, int second) {
    CString s;
    // Only the low 8 bits of each value are shown: 300 gives 44.
    s.Format(L"%d.%d", first & 0xFF, second & 0xFF);
    return s;
}
