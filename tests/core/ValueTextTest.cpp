/*
 * Checks the writers that turn levels, bytes, percentages and floats into display texts and the
 * readers that turn such texts back into numbers. Out-of-range values are written as "-", negative
 * or invalid ones as "?", and a value at the mask as "mask" or a given label; readers map these
 * marks back, clamp numbers and set an out flag for text that is not a plain number. Most tests
 * run in InBothLocales and expect one result, so a point is written and a comma never reads as a
 * decimal mark.
 */
#include "core/ValueText.h"

#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ValueText, WritersUseTheSpecialTexts) {
    struct Case { CString actual; const wchar_t* expected; };
    // The second argument is a limit or mask value, -1 selecting 0..255: FormatValueBelowText(5,
    // 5) is "-" since the limit itself is out, FormatByteWithMaskText shows "mask" at the mask and
    // "-" above it, and an empty label falls back to "mask".
    const Case cases[] = {
        {FormatLevelText(255, -1), L"255"}, {FormatLevelText(256, -1), L"-"}, {FormatLevelText(-1, 10), L"?"},
        {FormatLevelText(10, 10), L"10"},
        {FormatValueBelowText(255, -1), L"255"}, {FormatValueBelowText(256, -1), L"-"}, {FormatValueBelowText(5, 5), L"-"},
        {FormatLevel254Text(254), L"254"}, {FormatLevel254Text(255), L"-"}, {FormatLevel254Text(-3), L"?"},
        {FormatByteWithMaskText(255, -1), L"255"}, {FormatByteWithMaskText(300, -1), L"-"},
        {FormatByteWithMaskText(10, 10), L"mask"}, {FormatByteWithMaskText(9, 10), L"9"},
        {FormatByteWithMaskText(11, 10), L"-"}, {FormatByteWithMaskText(-2, 10), L"?"},
        {FormatMaskedLevelText(255, -1, L""), L"mask"}, {FormatMaskedLevelText(100, 100, L"all"), L"all"},
        {FormatMaskedLevelText(101, 100, L"all"), L"-"}, {FormatMaskedLevelText(7, 100, L"all"), L"7"},
        {FormatLevelOrMaskText(7, -1, L""), L"7"}, {FormatLevelOrMaskText(7, 7, L""), L"mask"},
        {FormatLevelOrMaskText(9, 7, L"M"), L"M"}, {FormatLevelOrMaskText(-9, 7, L"M"), L"?"},
        {FormatIntOrMark(-1, TRUE), L"-"}, {FormatIntOrMark(-1, FALSE), L"?"}, {FormatIntOrMark(0, TRUE), L"0"},
        {FormatPrefixedIntOrMark(L"ch", 3, FALSE), L"ch3"}, {FormatPrefixedIntOrMark(L"ch", -3, FALSE), L"?"},
        {FormatHexByteText(255), L"FF"}, {FormatHexByteText(10), L"A"}, {FormatHexByteText(256), L"-"},
        {FormatHexByteText(-1), L"?"}, {FormatHexByteBelow255Text(254), L"FE"}, {FormatHexByteBelow255Text(255), L"-"},
        {FormatFloat1DecText(2.25f, TRUE), L"2.2"}, {FormatFloat1DecText(2.25f, FALSE), L"?"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
    EXPECT_EQ(ByteToPrintableChar(10), L'.');
    EXPECT_EQ(ByteToPrintableChar(65), L'A');
    EXPECT_EQ(ByteToPrintableChar(256), L'-');
    EXPECT_EQ(ByteToPrintableChar(-1), L'?');
    EXPECT_EQ(ByteToPrintableChar(0xE9), L'\u00e9');
}

TEST(ValueText, PercentWritersReportWhetherTheyWroteANumber) {
    InBothLocales([] {
        struct Case { CString actual; int notNumber; const wchar_t* expected; int expectedNotNumber; };
        int n[10] = {};
        // The writers run while the array is built, each into its own slot of n, so every case
        // names its slot for the check afterwards. The flag is set for every mark and also for 255
        // shown bare without a mask.
        const Case cases[] = {
            {FormatPercentText(50, &n[0], TRUE), 0, L"50%", 0},
            {FormatPercentText(101, &n[1], TRUE), 1, L"-", 1},
            {FormatPercentText(-1, &n[2], FALSE), 2, L"?", 1},
            {FormatPercentTextWithMask(255, &n[3], TRUE, -1), 3, L"255", 1},
            {FormatPercentTextWithMask(255, &n[4], TRUE, 255), 4, L"mask", 1},
            {FormatPercentTextWithMask(101, &n[5], TRUE, 255), 5, L"-", 1},
            {FormatPercentTextWithMask(50, &n[6], TRUE, 255), 6, L"50%", 0},
            {FormatPercentTextF(0.0f, &n[7], TRUE), 7, L"0%", 0},
            {FormatPercentTextF(29.96f, &n[8], FALSE), 8, L"30.0", 0},
            {FormatPercentTextF(30.0f, &n[9], TRUE), 9, L"30%", 0},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(c.actual, c.expected);
            EXPECT_EQ(n[c.notNumber], c.expectedNotNumber) << c.expected;
        }
        // With the sign requested a zero decimal is dropped, so 30 is "30%" while 12.34 keeps
        // "12.3%"; above 100 is "-" and NaN "?".
        EXPECT_EQ(FormatPercentTextF(12.34f, nullptr, TRUE), L"12.3%");
        EXPECT_EQ(FormatPercentTextF(100.5f, nullptr, TRUE), L"-");
        EXPECT_EQ(FormatPercentTextF(std::numeric_limits<float>::quiet_NaN(), nullptr, TRUE), L"?");
    });
}

TEST(ValueText, FloatTextsWithAPointAndTrimming) {
    InBothLocales([] {
        struct Case { double value; int decimals; BOOL trim; const wchar_t* text; };
        // A negative decimal count acts as 0 and trimming drops trailing zeros and a bare point.
        // Both writers are held to the same text, so 1234.5678 shows its float value 1234.567749
        // and 1e300 shows "inf" even from the double writer.
        const Case cases[] = {
            {2.5, 3, TRUE, L"2.5"}, {2.0, 3, TRUE, L"2"}, {2.0, 9, FALSE, L"2"}, {1.5, 3, FALSE, L"1.500"},
            {100.0, 0, TRUE, L"100"}, {0.125, 2, FALSE, L"0.12"}, {-0.5, 1, TRUE, L"-0.5"}, {1234.5678, 6, TRUE, L"1234.567749"},
            {0.0, 2, TRUE, L"0"}, {7.0, -4, FALSE, L"7"},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(FormatFloatText(static_cast<float>(c.value), c.decimals, c.trim), c.text) << c.value;
            EXPECT_EQ(FormatDoubleText(c.value, c.decimals, c.trim), c.text) << c.value;
        }
        EXPECT_EQ(FormatDoubleText(1e300, 1, FALSE), L"inf");
    });
}

TEST(ValueText, PercentAndHexReaders) {
    InBothLocales([] {
        struct Case { const wchar_t* text; int value; int notNumber; };
        // Numbers take C prefixes, so "0x10" is 16 and "010" is octal 8. Values clamp to 0..100
        // with any negative read as -1; "mask", "msk" and "-" read as 255, "?" as -1 and digitless
        // text as 0, each with the flag set.
        const Case percent[] = {
            {L"50%", 50, 0}, {L"50", 50, 0}, {L"150", 100, 0}, {L"-5", -1, 0}, {L"MASK", 255, 1}, {L"msk", 255, 1},
            {L"-", 255, 1}, {L"?x", -1, 1}, {L"abc", 0, 1}, {L"0x10", 16, 0}, {L"", 0, 1}, {L"010", 8, 0},
            {L" 7", 7, 0}, {L"99999999999", 100, 0},
        };
        for (const Case& c : percent) {
            int nn = -7;
            EXPECT_EQ(ParsePercentText(c.text, &nn), c.value) << c.text;
            EXPECT_EQ(nn, c.notNumber) << c.text;
        }
        struct FCase { const wchar_t* text; float value; int notNumber; };
        // The float reader stops at a comma ("12,5" is 12), clamps overflow and infinity to 100,
        // reads "mask" as 0 unlike the integer reader, and rejects NaN as 0.
        const FCase percentF[] = {
            {L"12.5%", 12.5f, 0}, {L"12,5", 12.0f, 0}, {L"150.0", 100.0f, 0}, {L"-0.5", -1.0f, 0},
            {L"mask", 0.0f, 1}, {L"-", 255.0f, 1}, {L"?", -1.0f, 1}, {L"", 0.0f, 1}, {L"1e999", 100.0f, 0},
            {L"inf", 100.0f, 0}, {L"nan", 0.0f, 1}, {L"-NaN%", 0.0f, 1},
        };
        for (const FCase& c : percentF) {
            int nn = -7;
            EXPECT_EQ(ParsePercentTextF(c.text, &nn), c.value) << c.text;
            EXPECT_EQ(nn, c.notNumber) << c.text;
        }
        // Hex text must be bare digits: a 0x prefix, a leading blank or any non-hex character
        // gives 0 with the flag set, and large values clamp to 255.
        const Case hex[] = {
            {L"ff", 255, 0}, {L"1G", 0, 1}, {L"100", 255, 0}, {L"msk", 255, 1}, {L"0a", 10, 0}, {L"-", 255, 1},
            {L"?", -1, 1}, {L"", 0, 1}, {L"0x1", 0, 1}, {L"100000000", 255, 0}, {L" 1", 0, 1},
        };
        for (const Case& c : hex) {
            int nn = -7;
            EXPECT_EQ(ParseHexByteText(c.text, &nn), c.value) << c.text;
            EXPECT_EQ(nn, c.notNumber) << c.text;
        }
        EXPECT_EQ(ParsePercentText(L"50", nullptr), 50);
    });
}

// Provides GetWindowText, copying text out, so ReadLevelFromWindow can read a level from it.
struct FakeWindow {
    CString text;
    void GetWindowText(CString& out) const { out = text; }
};

TEST(ValueText, LevelAndIntegerReaders) {
    InBothLocales([] {
        // The second argument is returned for "-" and "Mask" and caps larger numbers, -1 meaning
        // 255; the third picks 0 instead of -1 for "?" and negative numbers.
        EXPECT_EQ(ParseLevelTextEx(L"-", 200, FALSE), 200);
        EXPECT_EQ(ParseLevelTextEx(L"?", 200, TRUE), 0);
        EXPECT_EQ(ParseLevelTextEx(L"?", 200, FALSE), -1);
        EXPECT_EQ(ParseLevelTextEx(L"-7", 200, FALSE), -1);
        EXPECT_EQ(ParseLevelTextEx(L"-7", 200, TRUE), 0);
        EXPECT_EQ(ParseLevelTextEx(L"300", -1, FALSE), 255);
        EXPECT_EQ(ParseLevelTextEx(L"Mask", 100, FALSE), 100);
        EXPECT_EQ(ParseLevelTextEx(L"", 100, FALSE), 0);
        EXPECT_EQ(ParseLevelTextEx(L"3000000000", 100, FALSE), 100);  // saturating, never a wrapped negative
        EXPECT_EQ(ParseLevelText(L"-", -1), 255);
        EXPECT_EQ(ParseLevelText(L"-3", -1), -1);
        EXPECT_EQ(ParseLevelText(L"12.9", 100), 12);
        // Here a negative number reads as the maximum, the maximum caps larger values, and -1
        // removes the cap.
        EXPECT_EQ(ParseLevelOrMaskText(L"-5", 254), 254);
        EXPECT_EQ(ParseLevelOrMaskText(L"max", 254), 254);
        EXPECT_EQ(ParseLevelOrMaskText(L"100", 50), 50);
        EXPECT_EQ(ParseLevelOrMaskText(L"254", 254), 254);
        EXPECT_EQ(ParseLevelOrMaskText(L"?", 254), -1);
        EXPECT_EQ(ParseLevelOrMaskText(L"", 254), 0);
        EXPECT_EQ(ParseLevelOrMaskText(L"300", -1), 300);
        // Numbers below the minimum rise to it, yet a negative one comes back as is, an upper
        // bound of -1 means none, and "?" or a blank gives -1.
        EXPECT_EQ(ParseIntInRange(L"  7 ", 10, 20), 10);
        EXPECT_EQ(ParseIntInRange(L"-3", 10, 20), -3);
        EXPECT_EQ(ParseIntInRange(L"25", 10, -1), 25);
        EXPECT_EQ(ParseIntInRange(L"?", 0, 5), -1);
        EXPECT_EQ(ParseIntInRange(L" ", 0, 5), -1);

        struct Case { const wchar_t* text; int value; int valid; };
        // Only empty text, marks and a leading non-digit other than a sign are invalid; otherwise
        // reading stops at the first non-digit, so "1,5" is 1 and "-x" a valid 0, and large values
        // saturate at INT_MAX.
        const Case ints[] = {
            {L"x1", -1, 0}, {L"+12", 12, 1}, {L" -4 ", -4, 1}, {L"", -1, 0}, {L"-", -1, 0}, {L"?", -1, 0},
            {L"3000000000", 2147483647, 1}, {L"1,5", 1, 1}, {L"-x", 0, 1},
        };
        for (const Case& c : ints) {
            int valid = -7;
            EXPECT_EQ(ParseIntText(c.text, &valid), c.value) << c.text;
            EXPECT_EQ(valid, c.valid) << c.text;
        }
        int64_t v64 = 0;
        int valid = -7;
        EXPECT_EQ(ParseInt64Text(L"8589934593", &v64, &valid), 1);  // low 32 bits of 2^33 + 1
        EXPECT_EQ(v64, 8589934593LL);
        EXPECT_EQ(valid, 1);
        EXPECT_EQ(ParseInt64Text(L"?", &v64, &valid), -1);
        EXPECT_EQ(v64, -1);
        EXPECT_EQ(valid, 0);
        EXPECT_EQ(ParseInt64Text(L"-2", nullptr, nullptr), -2);

        struct FCase { const wchar_t* text; float value; int valid; };
        // As with integers, "abc" is a valid 0 while "-" and empty text are an invalid -1; 1e300
        // overflows to float infinity.
        const FCase floats[] = {
            {L"-", -1.0f, 0}, {L"abc", 0.0f, 1}, {L" 2.5 ", 2.5f, 1}, {L"2,5", 2.0f, 1}, {L"", -1.0f, 0},
            {L"-1.25e1", -12.5f, 1}, {L"1e300", std::numeric_limits<float>::infinity(), 1},
        };
        for (const FCase& c : floats) {
            int ok = -7;
            EXPECT_EQ(ParseFloatText(c.text, &ok), c.value) << c.text;
            EXPECT_EQ(ok, c.valid) << c.text;
        }

        // The level is clamped to the last argument; a "?" text or a null window yields the
        // default 9.
        FakeWindow w{L"300"};
        EXPECT_EQ(ReadLevelFromWindow(&w, 9, 254), 254);
        w.text = L"?";
        EXPECT_EQ(ReadLevelFromWindow(&w, 9, 254), 9);
        EXPECT_EQ(ReadLevelFromWindow(static_cast<FakeWindow*>(nullptr), 9, 254), 9);
    });
}

} // namespace
