/*
 * Checks the number helpers in core/ValueConversion.h against tables of expected results for
 * normal, boundary and out-of-range input. They cover a 16-bit word holding a signed 4-bit
 * exponent over a 12-bit mantissa, sign extension and masking at fixed widths, powers and
 * fractions, packing bytes into words, the address-to-command-byte mapping, digit texts read as
 * bit sets, and joining arrays into blank-separated text.
 */
#include "core/ValueConversion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ValueConversion, MantissaExponentWord) {
    struct Decode { int word; double value; };
    // The top nibble is a signed exponent and the low 12 bits the mantissa: 0x1800 is 2048 * 2^1 =
    // 4096, 0x8800 is 2048 * 2^-8 = 8, and 0xF001 is 1 * 2^-1 = 0.5. Words outside 0..0xFFFF, such
    // as 70000 and -1, decode to -1.
    const Decode decodes[] = {
        {0x1800, 4096.0}, {0x0FFF, 4095.0}, {0x7FFF, 524160.0}, {0x8800, 8.0}, {0xF001, 0.5}, {70000, -1.0},
        {-1, -1.0}, {0, 0.0}, {0x8001, 1.0 / 256},
    };
    for (const Decode& d : decodes) EXPECT_EQ(WordToMantExp(d.word), d.value) << std::hex << d.word;

    struct Encode { double x; int m, e, word; };
    // The encoder keeps the lowest exponent whose mantissa still fits in 12 bits: 1.0 becomes 256
    // at -8 (0x8100) rather than 1 at 0, and 10000 becomes 2500 at 2, so (2 << 12) | 0x9C4 =
    // 0x29C4. Values too large for exponent 7 saturate at 4095 * 2^7.
    const Encode encodes[] = {
        {1.0, 256, -8, 0x8100}, {3000.0, 3000, 0, 0x0BB8}, {10000.0, 2500, 2, 0x29C4},
        {1000000.0, 4095, 7, 0x7FFF}, {2047.9, 4095, -1, 0xFFFF}, {0.0, 0, 0, 0}, {4095.0, 4095, 0, 0x0FFF},
        {8.0, 2048, -8, 0x8800}, {1e-9, 0, -8, 0x8000},
        // Beyond the largest word and NaN: defined outputs, no 32-bit truncation garbage.
        {1e15, 4095, 7, 0x7FFF}, {std::numeric_limits<double>::infinity(), 4095, 7, 0x7FFF},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    for (const Encode& c : encodes) {
        // The outputs start at -99, so a case that leaves them unwritten fails.
        int m = -99, e = -99;
        EXPECT_EQ(MantExpToWord(c.x, &m, &e), c.word) << c.x;
        EXPECT_EQ(m, c.m) << c.x;
        EXPECT_EQ(e, c.e) << c.x;
    }
    int m = -99, e = -99;
    // A negative input returns word 0 and leaves both outputs untouched; null output pointers are
    // accepted.
    EXPECT_EQ(MantExpToWord(-1.0, &m, &e), 0);
    EXPECT_EQ(m, -99);
    EXPECT_EQ(e, -99);
    EXPECT_EQ(MantExpToWord(3000.0, nullptr, nullptr), 0x0BB8);
    // Every word decodes and re-encodes to a value within half a mantissa step.
    for (int w = 0; w <= 0xFFFF; w += 97) {
        const double v = WordToMantExp(w);
        const double back = WordToMantExp(MantExpToWord(v, nullptr, nullptr));
        EXPECT_NEAR(back, v, std::max(v / 2048.0, 1.0 / 256)) << std::hex << w;
    }
}

TEST(ValueConversion, SignConversions) {
    EXPECT_EQ(SignedNibble(15), -1);
    EXPECT_EQ(SignedNibble(8), -8);
    EXPECT_EQ(SignedNibble(7), 7);
    EXPECT_EQ(UnsignedToSigned8(0x80), -128);
    EXPECT_EQ(UnsignedToSigned8(0x7F), 127);
    EXPECT_EQ(UnsignedToSigned10(1023), -1);
    EXPECT_EQ(UnsignedToSigned10(511), 511);
    EXPECT_EQ(UnsignedToSigned16(0x8000), -32768);
    EXPECT_EQ(UnsignedToSigned16(0x7FFF), 32767);
    EXPECT_EQ(UnsignedToSigned32(0xFFFFFFFFu), -1);
    EXPECT_EQ(UnsignedToSigned32(0x7FFFFFFFu), 0x7FFFFFFF);
    EXPECT_EQ(UnsignedToSigned64(0xFFFFFFFFFFFFFFFFull), -1);
    // The reverse direction keeps the low bits of the two's complement form: -1 in 4 bits is 15,
    // and 0x1FF and 0x1FFFFFFFF drop the bits above 8 and 32.
    EXPECT_EQ(SignedToUnsigned4(-1), 15);
    EXPECT_EQ(SignedToUnsigned4(-8), 8);
    EXPECT_EQ(SignedToUnsigned4(5), 5);
    EXPECT_EQ(SignedToUnsigned8(-1), 255);
    EXPECT_EQ(SignedToUnsigned8(-128), 128);
    EXPECT_EQ(SignedToUnsigned8(0x1FF), 0xFF);
    EXPECT_EQ(SignedToUnsigned16(-1), 0xFFFF);
    EXPECT_EQ(SignedToUnsigned16(70000), 70000);
    EXPECT_EQ(SignedToUnsigned32(-1), 0xFFFFFFFFu);
    EXPECT_EQ(SignedToUnsigned32(0x1FFFFFFFFLL), 0xFFFFFFFFu);
    EXPECT_EQ(SignedToUnsigned64(-2), 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(ByteBelow15OrNone(14), 14);
    EXPECT_EQ(ByteBelow15OrNone(15), -1);
}

TEST(ValueConversion, PowersAndFractions) {
    EXPECT_EQ(Pow2Int(31), 0x80000000u);
    EXPECT_EQ(Pow2Int(0), 1u);
    EXPECT_EQ(Pow2Int(32), 0u);
    EXPECT_EQ(Pow2Int(-1), 0u);
    EXPECT_EQ(Pow2D(-2), 0.25);
    EXPECT_EQ(Pow2D(10), 1024.0);
    EXPECT_TRUE(std::isinf(Pow2D(std::numeric_limits<int>::max())));  // returns, does not spin
    EXPECT_EQ(Pow2D(std::numeric_limits<int>::min()), 0.0);
    EXPECT_DOUBLE_EQ(PowIntD(10, -2), 0.01);
    EXPECT_EQ(PowIntD(3, 4), 81.0);
    EXPECT_EQ(PowIntD(-2, 3), -8.0);
    // INT_MAX is odd, so -1 to that power is -1; (-2)^2001 overflows a double and keeps its sign.
    EXPECT_EQ(PowIntD(-1, std::numeric_limits<int>::max()), -1.0);
    EXPECT_EQ(PowIntD(-2, 2001), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(PowIntD(0, 5), 0.0);
    EXPECT_EQ(PowIntD(7, 0), 1.0);
    // Rounds to the nearest multiple of 1/n: 2.26 in quarters is 2.25, -2.5 in wholes goes away
    // from zero to -3.
    EXPECT_EQ(RoundToFraction(2.26, 4), 2.25);
    EXPECT_EQ(RoundToFraction(-2.5, 1), -3.0);
    EXPECT_EQ(RoundToFraction(0.3, 3), 1.0 / 3);
}

TEST(ValueConversion, PackingAddressesAndBitTexts) {
    const uint32_t v = ComposeUInt32(192, 168, 1, 1);
    EXPECT_EQ(v, 0xC0A80101u);
    uint8_t b3 = 0, b2 = 0, b1 = 0, b0 = 0;
    SplitUInt32(static_cast<int>(v), &b3, &b2, &b1, &b0);
    EXPECT_EQ(b3, 192); EXPECT_EQ(b2, 168); EXPECT_EQ(b1, 1); EXPECT_EQ(b0, 1);
    SplitUInt24(0x123456, &b2, &b1, nullptr);
    EXPECT_EQ(b2, 0x12); EXPECT_EQ(b1, 0x34);
    SplitUInt16(-1, &b1, &b0);
    EXPECT_EQ(b1, 0xFF); EXPECT_EQ(b0, 0xFF);
    int out = 7;
    // A byte above 255 returns 0 and leaves out untouched; a first byte of -1 still returns 1 with
    // a zero top byte.
    EXPECT_EQ(ComposeUInt32Checked(256, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(ComposeUInt32Checked(-1, 2, 3, 4, &out), 1);
    EXPECT_EQ(out, 0x00020304);
    EXPECT_EQ(ComposeUInt32Checked(255, 255, 255, 255, &out), 1);
    EXPECT_EQ(out, -1);

    int w = 0x12345678;
    // The 16-bit setter zeroes everything above bit 15, so 0xAB at index 1 of 0x12345678 gives
    // 0x0000AB78; index 2 changes nothing.
    SetByteInWord16(&w, 0xAB, 1);
    EXPECT_EQ(w, 0x0000AB78);
    w = 0x12345678;
    SetByteInWord16(&w, 0xAB, 0);
    EXPECT_EQ(w, 0x000056AB);
    w = 0x12345678;
    SetByteInWord16(&w, 0xAB, 2);
    EXPECT_EQ(w, 0x12345678);
    SetByteInWord32(&w, 0xAB, 3);
    EXPECT_EQ(static_cast<uint32_t>(w), 0xAB345678u);
    SetByteInWord32(&w, 0xCD, 4);
    EXPECT_EQ(static_cast<uint32_t>(w), 0xAB345678u);
    SetByteInWord32(nullptr, 1, 0);

    // Address 5 maps to 2 * 5 + 1 = 11 and back; 64 gives 1, the same as 2 * 0 + 1, and 255 passes
    // through.
    EXPECT_EQ(ShortAddressToCommandByte(5), 11);
    EXPECT_EQ(ShortAddressToCommandByte(255), 255);
    EXPECT_EQ(ShortAddressToCommandByte(64), 1);
    EXPECT_EQ(CommandByteToShortAddress(11), 5);
    EXPECT_EQ(CommandByteToShortAddress(-3), -3);
    EXPECT_EQ(ReverseBits8(0x01), 0x80);
    EXPECT_EQ(ReverseBits8(0xB0), 0x0D);

    // Indices count from the right end of the text and any character other than '0' is set, so the
    // 'A' in "0A01" is bit 2.
    EXPECT_EQ(LowestSetBitIndex(L"0100"), 2);
    EXPECT_EQ(LowestSetBitIndex(L"0000"), -1);
    EXPECT_EQ(HighestSetBitIndex(L"0A01"), 2);
    EXPECT_EQ(LowestSetBitIndex(L"0A01"), 0);
    EXPECT_EQ(HighestSetBitIndex(nullptr), -1);
    wchar_t bits[] = L"0000";
    // The setter returns the text's length and clears every character to '0' when the index lies
    // beyond the text.
    EXPECT_EQ(SetOneHotBitText(bits, 1), 4);
    EXPECT_STREQ(bits, L"0010");
    EXPECT_EQ(SetOneHotBitText(bits, 9), 4);
    EXPECT_STREQ(bits, L"0000");

    const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 255, 9};
    EXPECT_EQ(BytesToDecText(bytes, 3), L"1 2 3");
    EXPECT_EQ(BytesToDecText(bytes, -1), L"1 2 3 4 5 6 7 255");
    EXPECT_EQ(BytesToDecText(nullptr, 3), L"");
    const int ints[4] = {10, -20, 30, 40};
    // Start 1 and count 2 give elements 1 and 2; with start 2 and count 5, start+n-1 is 6, past
    // the last index 3, so a blank trails.
    EXPECT_EQ(IntsToText(ints, 4, 1, 2), L"-20 30");
    EXPECT_EQ(IntsToText(ints, 4, 2, 5), L"30 40 ");  // the blank is left out only after index start+n-1
    EXPECT_EQ(IntsToText(ints, 4, -1, 2), L"");
    const uint16_t words[3] = {65535, 0, 7};
    EXPECT_EQ(WordsToText(words, 3, 0, 3), L"65535 0 7");
}

} // namespace
