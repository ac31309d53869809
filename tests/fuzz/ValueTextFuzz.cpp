// libFuzzer target for the readers of value texts (levels, percents, hex bytes, integers, floats) and of
// bit texts. The input, read as UTF-8, is the text; its first byte also picks the maximum or mask value
// beside it. Every reader stays in its documented range, and what it reads comes back the same through the
// matching writer.
#include "core/ValueConversion.h"
#include "core/ValueText.h"

#include "FuzzText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using zf::fuzz::Check;

namespace {

// The flag starts at -9, so a reader that never writes it fails the check. For a number the
// percent lies in -1..100 and reads back the same from both writers, the masked one with mask 255.
// For any other text the result is one of 0, -1 or 255.
void CheckPercents(const CString& text) {
    int notNumber = -9;
    const int percent = ParsePercentText(text, &notNumber);
    Check(notNumber == 0 || notNumber == 1);
    if (notNumber == 0) {
        Check(percent >= -1 && percent <= 100);
        int again = -9;
        Check(ParsePercentText(FormatPercentText(percent, nullptr, TRUE), &again) == percent);
        Check(ParsePercentText(FormatPercentTextWithMask(percent, nullptr, FALSE, 255), nullptr) == percent);
    } else {
        Check(percent == 0 || percent == -1 || percent == 255);
    }
    // The float reader reuses the same flag and has the same -1..100 range when it reads a number.
    const float f = ParsePercentTextF(text, &notNumber);
    Check(notNumber == 0 || notNumber == 1);
    if (notNumber == 0) Check(f >= -1 && f <= 100);
    (void)FormatPercentTextF(f, &notNumber, TRUE);
}

// A negative max stands for the limit 255, so with max -2 or -1 the level may reach 255. The
// level, -1 included, reads back the same through FormatLevelText with the same max. The Ex reader
// with TRUE never returns a negative value, and the level-or-mask reader never exceeds a
// non-negative max.
void CheckLevels(const CString& text, int max) {
    const int level = ParseLevelText(text, max);
    const int limit = max < 0 ? 255 : max;
    Check(level >= -1 && level <= limit);
    Check(ParseLevelText(FormatLevelText(level, max), max) == level);
    Check(ParseLevelTextEx(text, max, TRUE) >= 0);
    const int orMask = ParseLevelOrMaskText(text, max);
    if (max >= 0) Check(orMask <= max);
    (void)FormatMaskedLevelText(orMask, max, text);
    (void)FormatLevelOrMaskText(orMask, max, text);

    // The hex byte stays in -1..255 whatever the flag says, but the round trip through
    // FormatHexByteText is checked only when the flag reports a number.
    int notNumber = -9;
    const int hex = ParseHexByteText(text, &notNumber);
    Check(hex >= -1 && hex <= 255);
    if (notNumber == 0) Check(ParseHexByteText(FormatHexByteText(hex), nullptr) == hex);
    (void)FormatHexByteBelow255Text(hex);
    (void)ByteToPrintableChar(hex);
    (void)FormatByteWithMaskText(hex, max);
}

void CheckNumbers(const CString& text, int min, int max) {
    // With a non-negative max, a non-negative result is at most max, or else equals a non-negative
    // min. For example, min 3 and max 0 may still give 3.
    const int inRange = ParseIntInRange(text, min, max);
    if (inRange >= 0 && max >= 0) Check(inRange <= max || (min >= 0 && inRange == min));
    int valid = -9;
    // A refused text gives -1 with flag 0, and any other flag value must be exactly 1. Only
    // non-negative values are required to survive FormatIntOrMark and a second read.
    const int n = ParseIntText(text, &valid);
    Check(valid == 0 ? n == -1 : valid == 1);
    if (valid) Check(ParseIntText(FormatIntOrMark(n, FALSE), nullptr) == n || n < 0);
    int64_t wide = 0;
    // The int result is the low 32 bits of the 64-bit value, so a wide value of 0x100000005 gives
    // 5.
    const int low = ParseInt64Text(text, &wide, &valid);
    Check(low == static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(wide))));
    (void)FormatPrefixedIntOrMark(text, n, valid);

    // A refused float is exactly -1.0f. Every finite value must give a non-empty text at 0, 1, 3
    // and 6 decimals, with the flag set for the odd counts.
    const float f = ParseFloatText(text, &valid);
    Check(valid == 0 ? f == -1.0f : valid == 1);
    for (const int decimals : {0, 1, 3, 6}) {
        const CString written = FormatFloatText(f, decimals, decimals & 1);
        if (std::isfinite(f)) Check(!written.IsEmpty());
    }
    (void)FormatDoubleText(static_cast<double>(f), 2, TRUE);
    (void)FormatFloat1DecText(f, valid);
}

// The copy gives a writable buffer that ends in a NUL, and wcslen measures the length only up to
// the first NUL. The lowest and highest set bits are both -1 or both valid. After
// SetOneHotBitText, exactly the given index is set, and an index outside the text leaves no set
// bit.
void CheckBitText(const CString& text, int index) {
    std::wstring bits(text.view());
    const int lowest = LowestSetBitIndex(bits.c_str());
    const int highest = HighestSetBitIndex(bits.c_str());
    const int len = static_cast<int>(std::wcslen(bits.c_str()));
    Check(lowest >= -1 && lowest < len && highest >= lowest && highest < len);
    Check((lowest == -1) == (highest == -1));
    Check(SetOneHotBitText(bits.data(), index) == len);
    const bool inside = index >= 0 && index < len;
    Check(LowestSetBitIndex(bits.c_str()) == (inside ? index : -1));
    Check(HighestSetBitIndex(bits.c_str()) == (inside ? index : -1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text = zf::fuzz::Utf8Text(data, size);
    const int param = size > 0 ? static_cast<int>(data[0]) : 0;
    const int max = param - 2;   // -2, -1 (the default maximum) and 0 to 253

    CheckPercents(text);
    CheckLevels(text, max);
    // The min runs from -1 to 14, so a negative min is tried as well.
    CheckNumbers(text, (param & 15) - 1, max);
    // The index runs from -2 to 37, so it falls below zero and past short texts as well as inside
    // them.
    CheckBitText(text, param % 40 - 2);
    return 0;
}
