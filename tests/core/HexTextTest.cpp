/*
 * Checks the conversions between numbers and hex, decimal and dotted texts: single digits, digit
 * pairs, byte arrays to text, hex text to bytes, word and byte texts, and version and address
 * pairs and quads. Every body runs inside InBothLocales, so no result may depend on the decimal
 * separator of the current locale. Bad input mostly yields '?' characters, -1 or 0xFFFFFFFF rather
 * than an error.
 */
#include "core/HexText.h"

#include "discovery/PrintCString.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The bytes are widened as unsigned so that 0xFF compares as 255, not -1.
std::vector<int> Bytes(const char* buffer, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(static_cast<unsigned char>(buffer[i]));
    return v;
}

TEST(HexText, SingleDigitsAndBytes) {
    InBothLocales([] {
        EXPECT_EQ(HexDigitChar(9), '9');
        EXPECT_EQ(HexDigitChar(15), 'F');
        // Values above 15 or below 0 give '?'. With the flag TRUE, ValueToDigitWChar goes on
        // through the letters, reaching 'Z' at 35.
        EXPECT_EQ(HexDigitChar(16), '?');
        EXPECT_EQ(HexDigitChar(-1), '?');
        EXPECT_EQ(ValueToDigitWChar(11, FALSE), L'B');
        EXPECT_EQ(ValueToDigitWChar(16, FALSE), L'?');
        EXPECT_EQ(ValueToDigitWChar(16, TRUE), L'G');
        EXPECT_EQ(ValueToDigitWChar(35, TRUE), L'Z');
        EXPECT_EQ(ValueToDigitWChar(-1, TRUE), L'?');
        char hi = 0, lo = 0;
        ByteToHexChars(0xA7, &hi, &lo);
        EXPECT_EQ(std::string({hi, lo}), "A7");
        ByteToHexChars(256, &hi, &lo);
        EXPECT_EQ(std::string({hi, lo}), "??");
        ByteToHexCharsFmt(0x0C, &hi, &lo);
        EXPECT_EQ(std::string({hi, lo}), "0C");
        ByteToHexChars(1, nullptr, nullptr);

        struct Case { CString actual; const wchar_t* expected; };
        const Case texts[] = {
            {ByteToHexText(10), L"0A"}, {ByteToHexText(255), L"FF"}, {ByteToHexText(256), L"??"}, {ByteToHexText(-1), L"??"},
            {ByteToDecText(7), L"7"}, {ByteToDecText(300), L"??"},
        };
        for (const Case& c : texts) EXPECT_EQ(c.actual, c.expected);
        // Only the low byte is kept: 258 & 0xFF = 2, and -1 gives 255.
        EXPECT_EQ(TextToByte(L"258"), 2);
        EXPECT_EQ(TextToByte(L"-1"), 255);
    });
}

TEST(HexText, PairReaders) {
    InBothLocales([] {
        struct Case { int actual; int expected; };
        const Case cases[] = {
            {HexDigitValueA('f'), 15}, {HexDigitValueA('g'), 0}, {HexDigitValueA('7'), 7},
            {HexDigitValueW(L'c', FALSE), 12}, {HexDigitValueW(L'g', FALSE), 0}, {HexDigitValueW(L'g', TRUE), 16},
            {HexDigitValueW(L'Z', TRUE), 35}, {HexDigitValueW(L':', TRUE), 0},
            {HexPairToByte(' ', 'f'), 15}, {HexPairToByte('a', 'B'), 0xAB}, {HexPairToByte('F', ' '), 0xF0},
            {HexPairToByteW(L'g', L'1'), 1}, {HexPairToByteW(L' ', L'e'), 14},
            {HexPairToByteScan(L'a', L'b'), 0xAB}, {HexPairToByteScan(L'z', L'1'), 0}, {HexPairToByteScan(L'7', L'z'), 7},
            {HexPairToByteStrict(L'1', L'F'), 0x1F}, {HexPairToByteStrict(L'1', L'f'), 0},
            {HexPairToByteStrict(L'\u0141', L'0'), 0x100}, {HexPairToByteStrict(L'0', L'\u2003'), 0x2000},
            {HexPairToIntStrtol('7', 'z'), 7}, {HexPairToIntStrtol('f', 'f'), 255}, {HexPairToIntStrtol('z', '1'), 0},
            {ByteToPrintableWChar('A'), L'A'}, {ByteToPrintableWChar('\x1F'), L' '}, {ByteToPrintableWChar('\x80'), L' '},
            {ByteToPrintableWChar('\x7F'), 0x7F},
            {SignExtendByte16(0x180), 0xFF80}, {SignExtendByte16(0x7F), 0x7F}, {LowByteOfInt(-1), 0xFF}, {LowByteOfInt(0x1234), 0x34},
        };
        for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    });
}

TEST(HexText, ArrayWriters) {
    InBothLocales([] {
        const BYTE bytes[] = {0x01, 0xAB, 0xFF};
        // The separator goes only between bytes, never after the last one.
        EXPECT_EQ(BytesToHexText(bytes, 3, L"-"), L"01-AB-FF");
        EXPECT_EQ(BytesToHexText(bytes, 3, L""), L"01ABFF");
        EXPECT_EQ(BytesToHexText(bytes, 0, L"-"), L"");
        EXPECT_EQ(BytesToHexText(nullptr, 3, L"-"), L"");
        EXPECT_EQ(BytesToHexText(bytes, -2, L"-"), L"");
        int ok = 7;
        EXPECT_EQ(BytesToHexTextPlain(bytes, 2, &ok), L"01AB");
        EXPECT_EQ(ok, 1);
        for (const BYTE* p : {static_cast<const BYTE*>(nullptr), bytes}) {
            ok = 7;
            EXPECT_EQ(BytesToHexTextPlain(p, p ? -1 : 2, &ok), L"??");
            EXPECT_EQ(ok, 0);
        }
        CString out = L"keep";
        // Failures leave the output untouched. With TRUE a space follows every byte, including the
        // last.
        EXPECT_EQ(BytesToHexTextEx(nullptr, 3, TRUE, &out), 0);
        EXPECT_EQ(BytesToHexTextEx(bytes, -1, TRUE, &out), 0);
        EXPECT_EQ(out, L"keep");
        EXPECT_EQ(BytesToHexTextEx(bytes, 2, TRUE, &out), 1);
        EXPECT_EQ(out, L"01 AB ");
        EXPECT_EQ(BytesToHexTextEx(bytes, 2, FALSE, &out), 1);
        EXPECT_EQ(out, L"01AB");

        wchar_t buffer[7] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
        // The buffer needs two characters per byte plus a terminator, so 3 bytes need 7. A size of
        // 6 is rejected before anything is written.
        EXPECT_EQ(BytesToHexWChars(bytes, 3, buffer, 6), 0);
        EXPECT_EQ(buffer[0], L'x');
        EXPECT_EQ(BytesToHexWChars(bytes, -1, buffer, 7), 0);
        EXPECT_EQ(BytesToHexWChars(bytes, 3, nullptr, 7), 0);
        EXPECT_EQ(BytesToHexWChars(bytes, 3, buffer, 7), 1);
        EXPECT_STREQ(buffer, L"01ABFF");

        char* alloc = nullptr;
        // The result is the character count, and the buffer comes from new[]. A count of 0 still
        // allocates an empty string, and bad arguments give -1.
        EXPECT_EQ(BytesToHexAlloc(bytes, 3, &alloc), 6);
        ASSERT_NE(alloc, nullptr);
        EXPECT_STREQ(alloc, "01ABFF");
        delete[] alloc;
        alloc = nullptr;
        EXPECT_EQ(BytesToHexAlloc(bytes, 0, &alloc), 0);
        ASSERT_NE(alloc, nullptr);
        EXPECT_STREQ(alloc, "");
        delete[] alloc;
        EXPECT_EQ(BytesToHexAlloc(nullptr, 3, &alloc), -1);
        EXPECT_EQ(BytesToHexAlloc(bytes, -1, &alloc), -1);
        EXPECT_EQ(BytesToHexAlloc(bytes, 3, nullptr), -1);

        const BYTE text[] = {0x41, 0x0A};
        // With TRUE each byte is followed by its printable character in brackets, so 0x0A shows as
        // a space.
        EXPECT_EQ(BytesToHexDumpText(text, 2, TRUE), L"41[A] 0A[ ] ");
        EXPECT_EQ(BytesToHexDumpText(text, 2, FALSE), L"41 0A ");
        EXPECT_EQ(BytesToHexDumpText(nullptr, 2, TRUE), L"");
        EXPECT_EQ(BytesToHexDumpText(text, -2, TRUE), L"");
    });
}

TEST(HexText, TextToBytes) {
    InBothLocales([] {
        struct Case { const wchar_t* text; std::vector<int> bytes; };
        const Case cases[] = {
            {L"0a 1B ff", {0x0A, 0x1B, 0xFF}},
            {L"0A1", {0x0A}},
            {L"0AZZ12", {0x0A}},
            {L"A\nBC", {0xBC}},
            {L"01\r\n02", {0x01, 0x02}},
            {L"  ", {}},
            {L"", {}},
            {L"G0", {}},
        };
        for (const Case& c : cases) {
            char* out = nullptr;
            int count = -5;
            ASSERT_EQ(HexTextToBytesAlloc(c.text, &out, &count), 1) << c.text;
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(Bytes(out, count), c.bytes) << c.text;
            EXPECT_EQ(out[count], 0);
            delete[] out;
        }
        int count = 5;
        // A null output pointer returns 0 and clears the count.
        EXPECT_EQ(HexTextToBytesAlloc(L"01", nullptr, &count), 0);
        EXPECT_EQ(count, 0);
    });
}

TEST(HexText, WordAndByteTexts) {
    InBothLocales([] {
        struct Case { int actual; int expected; };
        int hi = -1, lo = -1;
        EXPECT_EQ(HexWordTextToBytes(L"1F", &hi, &lo), 1);
        EXPECT_EQ(hi, 0);
        EXPECT_EQ(lo, 0x1F);
        EXPECT_EQ(HexWordTextToBytes(L"", &hi, &lo), 0);
        const Case cases[] = {
            {HexWordTextToInt(L"1F"), 31}, {HexWordTextToInt(L"0X1F"), 31}, {HexWordTextToInt(L"12345"), -1},
            {HexWordTextToInt(L"abcd"), 0xABCD}, {HexWordTextToInt(L""), -1},
            {HexByteTextToInt(L"F"), 15}, {HexByteTextToInt(L"7f"), 0x7F}, {HexByteTextToInt(L"123"), -1}, {HexByteTextToInt(L""), -1},
        };
        for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    });
}

TEST(HexText, DottedTexts) {
    InBothLocales([] {
        struct Case { CString actual; const wchar_t* expected; };
        int byteValue = 0, packed = 0, a = 0, b = 0;
        const Case texts[] = {
            {FormatInt5Text(42), L"00042"}, {FormatInt5Text(123456), L"123456"}, {FormatInt5Text(-1), L"?"},
            {SetVersionParts(L"1.2", 3, -1), L"3.2"}, {SetVersionParts(L"", -1, 5), L"x.5"}, {SetVersionParts(L"7", -1, -1), L"x.x"},
            {SetVersionParts(L"X.4", -1, -1), L"x.4"},
            {ConvertVersionTo53(L"1", &byteValue, &packed), L"?.?"},
            {IntToDottedPair4(13), L"3.1"}, {IntToDottedPair4(-1), L"?.?"}, {IntToDottedPair4(256), L"-"},
            {IntToDottedPair4Text(255), L"63.3"},
            {IntToDottedPair256(65536), L">255.255"}, {IntToDottedPair256(258), L"1.2"}, {IntToDottedPair256(-5), L"?.?"},
            {UInt32ToDottedQuad(0xC0A8010Au), L"192.168.1.10"}, {UInt32ToDottedQuad(0xFFFFFFFFu), L"255.255.255.255"},
            {TwoBytesToDottedText(0x102, 3), L"2.3"}, {TwoBytesToDottedText(-1, 0), L"255.0"},
        };
        for (const Case& c : texts) EXPECT_EQ(c.actual, c.expected);
        EXPECT_EQ(byteValue, -1);
        EXPECT_EQ(packed, -1);
        // The outputs are 1*16+2 = 18 and 1*8+2 = 10. Input without a dot sets both to -1 and
        // returns "?.?".
        EXPECT_EQ(ConvertVersionTo53(L"1.2", &byteValue, &packed), L"2.2");
        EXPECT_EQ(byteValue, 18);
        EXPECT_EQ(packed, 10);

        // Surrounding spaces are ignored, and an unreadable part becomes -1. In "-.9.1" the third
        // part is ignored.
        ParseDottedPair(L" 4.? ", &a, &b);
        EXPECT_EQ(a, 4);
        EXPECT_EQ(b, -1);
        ParseDottedPair(L"-.9.1", &a, &b);
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, 9);

        struct Num { long long actual; long long expected; };
        const Num numbers[] = {
            {DottedPairToInt256(L"1.2"), 258}, {DottedPairToInt256(L"3"), 768}, {DottedPairToInt256(L"?.2"), -1},
            {DottedPairToInt16(L"1.2"), 18}, {DottedPairToInt4(L"3.1"), 13}, {DottedPairToInt4Text(L"3.1"), 13},
            {ScanDottedPairToInt256(L"1.256"), -1}, {ScanDottedPairToInt256(L"1.2"), 258}, {ScanDottedPairToInt256(L"12"), -1},
            {ScanDottedPairToInt256(L""), -1},
            {DottedQuadToUInt32(L"192.168.1.10"), 0xC0A8010A}, {DottedQuadToUInt32(L"1.2.3"), 0xFFFFFFFF},
            {DottedQuadToUInt32(L"1.2.3.256"), 0xFFFFFFFF}, {DottedQuadToUInt32(L""), 0xFFFFFFFF},
            {DottedQuadToUInt32(L"10.0.0.1"), 0x0A000001},
        };
        for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(numbers[i].actual, numbers[i].expected) << "case " << i;
    });
}

} // namespace
