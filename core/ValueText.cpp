/*
 * Writes numbers as edit-field texts and reads them back, using "?" for undetermined, "-" for none
 * and a mask word. The integer and percent writers first turn negative and out-of-range values
 * into marks, and only then format the number. Readers that have a notNumber or valid output set
 * it to the no-number value first, so every early return reports no number. They change it only
 * once the text passes their checks. ParsePercent serves both the whole and the fractional percent
 * reader.
 */
#include "core/ValueText.h"

#include "core/TextConversion.h"
#include "platform/winapi/Crt.h"

#include <cmath>
#include <type_traits>

namespace {

void SetFlag(int* flag, int v) { if (flag) *flag = v; }

bool IsMaskWord(const CString& text) { return text.CompareNoCase(L"mask") == 0 || text.CompareNoCase(L"msk") == 0; }

CString Trimmed(CString text) { text.Trim(); return text; }

CString PercentText(int percent, BOOL withSign) {
    CString s;
    s.Format(L"%i%s", percent, withSign ? L"%" : L"");
    return s;
}

// Reads whole or fractional percents: "?" is -1, "-" (and, where maskWord, the mask word) is 255, a
// number is clamped to -1..100 (NaN is none), and notNumber says whether a number was read.
template <class T>
T ParsePercent(const CString& text, int* notNumber, bool maskWord) {
    SetFlag(notNumber, 1);
    if (text.IsEmpty()) return T(0);
    if (text[0] == L'?') return T(-1);
    if (text == L"-" || (maskWord && IsMaskWord(text))) return T(255);
    T v = 0;
    // One scanned field is enough, so the trailing '%' is optional. "150%" clamps to 100, "-5" to
    // -1, and "abc" returns 0 as no number.
    if (zf::crt::swscanf(text, std::is_integral_v<T> ? L"%i%%" : L"%f%%", &v) < 1) return T(0);
    // "nan" scans as a float but is no amount: it would pass every range test below.
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v)) return T(0);
    }
    SetFlag(notNumber, 0);
    return v < 0 ? T(-1) : v > 100 ? T(100) : v;
}

} // namespace

CString FormatLevelText(int value, int max) {
    if (max < 0) max = 255;
    if (value < 0) return L"?";
    if (value > max) return L"-";
    return IntToCStr(value);
}

// Unlike FormatLevelText, the limit itself already gives "-". With limit 256, 255 gives "255" and
// 256 gives "-".
CString FormatValueBelowText(int value, int limit) {
    if (limit < 0) limit = 256;
    if (value < 0) return L"?";
    return value < limit ? IntToCStr(value) : CString(L"-");
}

CString FormatLevel254Text(int value) { return FormatLevelText(value, 254); }

CString FormatByteWithMaskText(int value, int maskValue) {
    if (value < 0) return L"?";
    if (maskValue < 0) {
        if (value <= 254) return IntToCStr(value);
        return value == 255 ? CString(L"255") : CString(L"-");
    }
    // With maskValue 100, 99 gives "99", 100 gives "mask" and 101 gives "-". Without a mask value,
    // 255 is the only value above 254 still written as a number.
    if (value < maskValue) return IntToCStr(value);
    return value == maskValue ? CString(L"mask") : CString(L"-");
}

CString FormatMaskedLevelText(int value, int max, CString maskText) {
    if (max < 0) max = 255;
    if (maskText.IsEmpty()) maskText = L"mask";
    if (value < 0) return L"?";
    // max itself is written as the mask text, never as a number. With max 254, 254 gives "mask"
    // and 255 gives "-".
    if (value == max) return maskText;
    if (value > max) return L"-";
    return IntToCStr(value);
}

CString FormatLevelOrMaskText(int value, int limit, CString maskText) {
    if (maskText.IsEmpty()) maskText = L"mask";
    if (value < 0) return L"?";
    // A negative limit means no limit. Every value at or above the limit becomes the mask text, so
    // "-" never appears.
    if (limit < 0 || value < limit) return IntToCStr(value);
    return maskText;
}

CString FormatIntOrMark(int value, BOOL dashForNegative) {
    if (value >= 0) return IntToCStr(value);
    return dashForNegative ? CString(L"-") : CString(L"?");
}

CString FormatPrefixedIntOrMark(CString prefix, int value, BOOL dashForNegative) {
    if (value < 0) return FormatIntOrMark(value, dashForNegative);
    CString s;
    s.Format(L"%s%i", prefix, value);
    return s;
}

CString FormatPercentText(int percent, int* notNumber, BOOL withSign) {
    SetFlag(notNumber, 1);
    if (percent < 0) return L"?";
    if (percent > 100) return L"-";
    SetFlag(notNumber, 0);
    return PercentText(percent, withSign);
}

CString FormatPercentTextWithMask(int percent, int* notNumber, BOOL withSign, int maskValue) {
    SetFlag(notNumber, 1);
    if (percent < 0) return L"?";
    if (percent <= 100) {
        SetFlag(notNumber, 0);
        return PercentText(percent, withSign);
    }
    // Percents up to 100 were already written above, so a maskValue of 100 or less never matches
    // here.
    if (maskValue < 0 && percent == 255) return L"255";
    if (percent == maskValue) return L"mask";
    return L"-";
}

CString FormatPercentTextF(float percent, int* notNumber, BOOL withSign) {
    SetFlag(notNumber, 1);
    if (std::isnan(percent) || percent < 0) return L"?";
    if (percent > 100) return L"-";
    SetFlag(notNumber, 0);
    const wchar_t* sign = withSign ? L"%" : L"";
    const double p = percent;
    CString s;
    // Zero and values of 30 or more get no decimals, and values in between get one. 12.34 gives
    // "12.3" and 45.6 gives "46".
    if (percent == 0) s.Format(L"%0.0f%s", p, sign);
    else if (percent < 30) s.Format(L"%0.1f%s", p, sign);
    else s.Format(L"%0.0f%s", p, sign);
    return s;
}

CString FormatHexByteText(int value) {
    if (value < 0) return L"?";
    if (value > 255) return L"-";
    CString s;
    s.Format(L"%X", value);
    return s;
}

CString FormatHexByteBelow255Text(int value) { return value == 255 ? CString(L"-") : FormatHexByteText(value); }

wchar_t ByteToPrintableChar(int value) {
    if (value < 0) return L'?';
    if (value > 255) return L'-';
    if (value < 32) return L'.';
    return static_cast<wchar_t>(value);
}

CString FormatFloatText(float value, int decimals, BOOL trim) {
    if (decimals < 1 || decimals > 6) decimals = 0;
    CString s(zf::crt::FormatFixed(static_cast<double>(value), decimals));
    // Only a text containing a point is trimmed, so "100" keeps its zeros. With two decimals, 2.5
    // becomes "2.5" and 3.0 becomes "3".
    if (trim && s.Find(L'.') >= 0) {
        s.TrimRight(L'0');
        s.TrimRight(L'.');
    }
    return s;
}

CString FormatDoubleText(double value, int decimals, BOOL trim) {
    return FormatFloatText(zf::crt::NarrowToFloat(value), decimals, trim);
}

CString FormatFloat1DecText(float value, BOOL valid) {
    if (!valid) return L"?";
    CString s;
    s.Format(L"%0.1f", static_cast<double>(value));
    return s;
}

int ParsePercentText(CString text, int* notNumber) { return ParsePercent<int>(text, notNumber, true); }

// There is no mask word here, so "mask" reads as 0 with notNumber 1.
float ParsePercentTextF(CString text, int* notNumber) { return ParsePercent<float>(text, notNumber, false); }

int ParseHexByteText(CString text, int* notNumber) {
    SetFlag(notNumber, 1);
    text.MakeUpper();
    if (text.IsEmpty()) return 0;
    if (text[0] == L'?') return -1;
    if (text == L"-" || IsMaskWord(text)) return 255;
    // Any character outside 0-9 and A-F rejects the whole text, so "0x1F", " 1F" and "1F%" all
    // give 0 as no number. A valid text of 256 or more, such as "1FF", saturates to 255.
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return 0;
    }
    long long v = 0;  // 64 bits: a long hex text must not wrap into a small byte
    if (zf::crt::swscanf(text, L"%X", &v) < 1) return 0;
    SetFlag(notNumber, 0);
    return v < 0 ? -1 : v >= 256 ? 255 : static_cast<int>(v);
}

int ParseLevelTextEx(CString text, int max, BOOL zeroForQuestionMark) {
    if (max < 0) max = 255;
    if (text.IsEmpty()) return 0;
    if (text == L"-") return max;
    if (text[0] == L'?') return zeroForQuestionMark ? 0 : -1;
    if (IsMaskWord(text)) return max;
    // A number above max clamps to it, so with max 254, "300" gives 254. A negative number reads
    // like '?', and a text without digits gets _wtoi's result.
    const int v = zf::crt::_wtoi(text);
    if (v >= 0) return v < max ? v : max;
    return zeroForQuestionMark ? 0 : -1;
}

int ParseLevelText(CString text, int max) { return ParseLevelTextEx(text, max, FALSE); }

int ParseLevelOrMaskText(CString text, int max) {
    int v;
    // Looser than ParseLevelTextEx: max is returned for any text starting with '-' (including
    // "-3"), any text containing 'm' or 'M', and max's own decimal. With max 254, "Mask" and "-3"
    // both give 254.
    if (text.Left(1) == L"-" || text.FindOneOf(L"mM") >= 0 || text == IntToCStr(max)) {
        v = max;
    } else if (text.Left(1) == L"?") {
        v = -1;
    } else {
        v = zf::crt::_wtoi(text);
    }
    if (max >= 0 && v > max) v = max;
    return v;
}

int ParseIntInRange(CString text, int min, int max) {
    text.Trim();
    if (text.IsEmpty() || text == L"-" || text == L"?") return -1;
    int v = zf::crt::_wtoi(text);
    // Only non-negative values are clamped, and only by bounds that are non-negative. With min 10
    // and max 20, "3" gives 10, "25" gives 20, and "-5" stays -5.
    if (v >= 0 && min >= 0 && v < min) v = min;
    if (v >= 0 && max >= 0 && v > max) v = max;
    return v;
}

namespace {

// Only the first character is checked, so "7x" reads as 7 and a lone "+" reads as 0, both valid.
// Callers rule out an empty text before calling this.
bool StartsLikeNumber(const CString& t) {
    const wchar_t c = t[0];
    return (c >= L'0' && c <= L'9') || c == L'+' || c == L'-';
}

} // namespace

int ParseIntText(CString text, int* valid) {
    const CString t = Trimmed(text);
    SetFlag(valid, 0);
    if (t.IsEmpty() || t == L"-" || t == L"?" || !StartsLikeNumber(t)) return -1;
    SetFlag(valid, 1);
    return zf::crt::_wtoi(t);
}

int ParseInt64Text(CString text, int64_t* value, int* valid) {
    const CString t = Trimmed(text);
    int64_t v = -1;
    SetFlag(valid, 0);
    if (!(t.IsEmpty() || t == L"-" || t == L"?" || !StartsLikeNumber(t))) {
        v = zf::crt::_wtoi64(t);
        SetFlag(valid, 1);
    }
    if (value) *value = v;
    // *value keeps all 64 bits, and the return value is the low 32 bits taken modulo 2^32.
    // "4294967297" gives 1, and a rejected text gives -1.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

float ParseFloatText(CString text, int* valid) {
    const CString t = Trimmed(text);
    SetFlag(valid, 0);
    // Unlike the integer readers, nothing checks the first character here, so "abc" is marked
    // valid and passed to atof.
    if (t.IsEmpty() || t == L"-" || t == L"?") return -1.0f;
    SetFlag(valid, 1);
    const CStringA ansi = CStrToAnsi(t);
    return zf::crt::NarrowToFloat(zf::crt::atof(ansi));
}
