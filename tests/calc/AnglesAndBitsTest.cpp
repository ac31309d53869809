/*
 * Checks the angle, interpolation and bit-array helpers against tables of cases, each run through
 * one loop of EXPECTs. Outputs start at a sentinel such as -9, so an output the function must
 * leave alone shows up unchanged. Several helpers are also given null pointers to show they accept
 * them.
 */
#include "calc/Angles.h"
#include "calc/BitArrays.h"
#include "calc/Interpolation.h"

#include "discovery/PrintCString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Angles, DegreesSplitIntoMinutesAndSeconds) {
    struct Case { double degrees; bool withSeconds; int deg, min, sec; };
    // With seconds, 12.508333° is 12°30'30"; without them, the 30 seconds round the minutes up to
    // 12°31'. 359.9999° rounds to 360 and wraps to 0, 58.9999° carries into 59°0', and -12.5°
    // gives negative degrees and minutes alike.
    const Case cases[] = {
        {12.5, true, 12, 30, 0},      {12.508333, true, 12, 30, 30}, {12.508333, false, 12, 31, -9},
        {359.9999, false, 0, 0, -9},  {0.0166, true, 0, 0, 60},      {-12.5, true, -12, -30, 0},
        {58.9999, false, 59, 0, -9},  {0.0, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // -9 marks an output that must stay unwritten, so without seconds s keeps -9.
        int d = -9, m = -9, s = -9;
        DegreesToDMS(c.degrees, &d, &m, c.withSeconds ? &s : nullptr);
        EXPECT_EQ(d, c.deg) << c.degrees;
        EXPECT_EQ(m, c.min) << c.degrees;
        EXPECT_EQ(s, c.sec) << c.degrees;
    }
    DegreesToDMS(12.5, nullptr, nullptr, nullptr);
    DegreesToDMS(1e300, nullptr, nullptr, nullptr);  // far outside int: no undefined conversion
    // 36 seconds are 0.01°: 12 + 30/60 + 36/3600 = 12.51.
    EXPECT_DOUBLE_EQ(DMSToDegrees(12, 30, 36), 12.51);
}

TEST(Angles, TextsAreWrittenAndRead) {
    // Degrees are padded to three digits, and seconds are written only when the flag is TRUE.
    EXPECT_EQ(FormatDMSText(12.5, FALSE), L"012\u00B030'");
    EXPECT_EQ(FormatDMSText(12.508333, FALSE), L"012\u00B031'");
    EXPECT_EQ(FormatDMSText(12.508333, TRUE), L"012\u00B030'30\"");
    EXPECT_EQ(FormatDMSText(359.9999, FALSE), L"000\u00B000'");

    struct Case { const wchar_t* text; BOOL result; int deg, min, sec; };
    // A missing minute or second part reads as 0, but text without the degree sign fails and
    // leaves every output at -9.
    const Case cases[] = {
        {L"45\u00B010'", 1, 45, 10, 0}, {L"012\u00B030'30\"", 1, 12, 30, 30}, {L"7\u00B0", 1, 7, 0, 0},
        {L"45", 0, -9, -9, -9},         {L"", 0, -9, -9, -9},
    };
    for (const Case& c : cases) {
        int d = -9, m = -9, s = -9;
        EXPECT_EQ(ParseDMSText(c.text, &d, &m, &s), c.result) << c.text;
        EXPECT_EQ(d, c.deg);
        EXPECT_EQ(m, c.min);
        EXPECT_EQ(s, c.sec);
    }
    EXPECT_EQ(ParseDMSText(FormatDMSText(123.25, TRUE), nullptr, nullptr, nullptr), 1);
}

TEST(Interpolation, StraightLineThroughTwoPoints) {
    struct Case { double x1, x2, y1, y2, x, result; int ok; };
    // x1 == x2 defines no line: ok becomes 0 and the result is 1.7e308.
    const Case cases[] = {
        {0, 10, 0, 100, 2.5, 25.0, 1}, {1, 3, 10, 30, 2, 20.0, 1}, {0, 10, 100, 0, 10, 0.0, 1},
        {5, 5, 1, 2, 3, 1.7e308, 0},
    };
    for (const Case& c : cases) {
        int ok = -1;
        EXPECT_DOUBLE_EQ(LinearInterpolate(c.x1, c.x2, c.y1, c.y2, c.x, &ok), c.result);
        EXPECT_EQ(ok, c.ok);
    }
    struct IntCase { int x1, x2, y1, y2, x, result, ok; };
    // The integer form rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a vertical
    // line returns -1 with ok 0.
    const IntCase intCases[] = {{0, 10, 0, 100, 3, 30, 1}, {0, 4, 0, 10, 1, 3, 1}, {0, 4, 0, -10, 1, -3, 1},
                                {5, 5, 1, 2, 3, -1, 0}};
    for (const IntCase& c : intCases) {
        int ok = -1;
        EXPECT_EQ(LinearInterpolateI(c.x1, c.x2, c.y1, c.y2, c.x, &ok), c.result);
        EXPECT_EQ(ok, c.ok);
    }
    EXPECT_EQ(LinearInterpolateI(0, 2, 0, 2, 1, nullptr), 1);
}

TEST(BitArrays, BitTextsKeepTheOtherHalf) {
    wchar_t text[17];
    wcscpy(text, L"xxxxxxxxxxxxxxxx");
    // TRUE fills the last eight characters and FALSE the first eight, and the other half is kept,
    // as the x's and later the earlier 10100101 show.
    ByteToBitText16(0xA5, TRUE, text);
    EXPECT_EQ(std::wstring(text), L"xxxxxxxx10100101");
    EXPECT_EQ(BitText16ToByte(text, TRUE), 0xA5);
    ByteToBitText16(0x0F, FALSE, text);
    EXPECT_EQ(std::wstring(text), L"0000111110100101");
    EXPECT_EQ(BitText16ToByte(text, FALSE), 0x0F);
    EXPECT_EQ(BitText16ToByte(L"1111111111111xyz", TRUE), 0xF8);  // anything but "1" is clear
    EXPECT_EQ(BitText16ToByte(L"111111111111111", TRUE), 0);      // 15 characters
    EXPECT_EQ(BitText16ToByte(nullptr, TRUE), 0);
    ByteToBitText16(1, TRUE, nullptr);
}

TEST(BitArrays, ArraysOfBitsBothWays) {
    char bits[16];
    // Bits come out most significant first, so 0xA5 is 1,0,1,0,0,1,0,1; a length of 7 (or 15 for
    // words) fails with 0.
    EXPECT_EQ(ByteToBitArray(0xA5, bits, 8), 1);
    const char a5[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(std::memcmp(bits, a5, 8), 0);
    EXPECT_EQ(BitArrayToByte(bits, 8), 0xA5);
    EXPECT_EQ(ByteToBitArray(0xA5, bits, 7), 0);
    EXPECT_EQ(ByteToBitArray(0xA5, nullptr, 8), 0);
    EXPECT_EQ(BitArrayToByte(bits, 7), 0);
    EXPECT_EQ(BitArrayToByte(nullptr, 8), 0);

    EXPECT_EQ(WordToBitArray(0x8001, bits, 16), 1);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(bits[15], 1);
    EXPECT_EQ(BitArrayToWord(bits, 16), 0x8001);
    EXPECT_EQ(WordToBitArray(1, bits, 15), 0);
    const char onlyLast[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(BitArrayToWord(onlyLast, 16), 1);
    const char anyNonZero[8] = {-1, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(BitArrayToByte(anyNonZero, 8), 0x81);
}

} // namespace
