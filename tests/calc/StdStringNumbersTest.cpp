/*
 * Tests narrow-string number helpers: decimal and hex parsing, zero-padded hex formatting and
 * 16-bit variants, bit tests on float values, and substring and first-character helpers. It also
 * checks that the global C++ locale has no effect, and that an int array is dumped to the log on
 * stderr. The first test runs the library's self-test cases one by one with their expected values.
 */
#include "calc/StdStringNumbers.h"

#include "core/ValueConversion.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>
#include <locale>
#include <string>

namespace {

// The library's own self-test, step by step.
TEST(StdStringNumbers, SelfTestCases) {
    struct IntCase { const char* text; int value; };
    // Parsing stops at the first character that is not a digit, so "0.858" gives 0 and "05ahoj"
    // gives 5. Empty or blank text gives 0.
    const IntCase step1[] = {{"4566", 4566}, {"0", 0}, {"-1", -1}, {"0.858", 0}, {"05ahoj", 5}, {"", 0}, {"   ", 0}};
    for (const IntCase& c : step1) EXPECT_EQ(StdStringToInt(c.text), c.value) << c.text;

    struct BitCase { float value; int bit; bool set; };
    // The float is taken as an int. For example, 100 is binary 1100100, so bit 2 is set and bits 0
    // and 1 are clear. For -45 in two's complement, bit 8 is set.
    const BitCase step2[] = {{125, 1, false}, {0, 9, false},   {4, 10000, false}, {100, 0, false}, {100, 1, false},
                             {100, 2, true},  {-45, 8, true},  {127, 7, false},   {255, 7, true}};
    for (const BitCase& c : step2) EXPECT_EQ(IsBitSetInValue(c.value, c.bit), c.set) << c.value << " " << c.bit;

    struct HexCase { const char* text; int width; const char* hex; };
    // The width pads with zeros in lower case. A negative value always shows all eight digits,
    // whatever the width. The fraction of "45.956" is dropped.
    const HexCase step3[] = {{"45", 4, "002d"},   {"45", 0, "2d"},     {"45", 10, "000000002d"},
                             {"-458", 3, "fffffe36"}, {"45.956", 2, "2d"}, {"", 5, "00000"}};
    for (const HexCase& c : step3) EXPECT_EQ(IntStdStringToHex(c.text, c.width), c.hex) << c.text;

    // 15.89 is cut to 15, which is "f" padded to five digits.
    EXPECT_EQ(FloatToHexStdString(15.89f, 5), "0000f");                                       // step 4
    EXPECT_EQ(FloatToHexStdString(-78, 5), "ffffffb2");

    // An optional minus is allowed and parsing stops at ".". "-258" is read as hex 0x258 = 600 and
    // then negated.
    const IntCase step5[] = {{"FFFF", 65535}, {"-FFFF", -65535}, {"05", 5},     {"AA", 170},
                             {"FF.EE", 255},  {"ABCD", 43981},   {"1234", 4660}, {"-258", -600}};
    for (const IntCase& c : step5) EXPECT_EQ(HexStdStringToInt(c.text), c.value) << c.text;

    // -258 as unsigned 16 bits is 65536 - 258 = 65278, which is 0xfefe.
    const std::string word = FloatToHexStdString(static_cast<float>(SignedToUnsigned16(-258)), 5);  // step 6
    EXPECT_EQ(word, "0fefe");
    EXPECT_EQ(FloatToHexStdString16(-258, 6), "00fefe");                                     // step 7
    EXPECT_EQ(HexStdStringToInt(word), 65278);                                               // step 8
    EXPECT_EQ(UnsignedToSigned16(static_cast<uint32_t>(HexStdStringToInt(word))), -258);
    EXPECT_EQ(HexStdStringToInt16(word), -258);
    EXPECT_EQ(HexStdStringToInt(""), 0);                                                     // step 9
    EXPECT_EQ(HexStdStringToInt("   "), 0);
    EXPECT_EQ(StdStringToFloat("00001"), 1.0f);                                              // step 10

    struct MidCase { const char* text; int position, count; const char* mid; };
    // Counting starts at 0. A position past the end gives "", and the count is clipped at the end,
    // so position 9 gives "r".
    const MidCase step11[] = {{"ahojnazdar", 0, 3, "aho"}, {"ahojnazdar", 52, 3, ""}, {"ahojnazdar", 5, 1, "a"},
                              {"ahojnazdar", 9, 3, "r"},   {"ahojnazdar", 0, 0, ""},  {"", 5, 1, ""}};
    for (const MidCase& c : step11) EXPECT_EQ(StdStringMid(c.text, c.position, c.count), c.mid);

    // The result is the code of the first character, or 0 for empty text.
    const IntCase steps12and13[] = {{"dsdsf", 100}, {"", 0}, {"A", 65}, {"?@", 63}, {"   ", 32}};
    for (const IntCase& c : steps12and13) EXPECT_EQ(StdStringFirstChar(c.text), c.value) << c.text;

    TestStdStringConversions();  // runs the same cases without checking; it must simply come back
}

TEST(StdStringNumbers, EdgesOfTheConversions) {
    // The 16-bit variant keeps only four hex digits, so "-1" becomes "ffff".
    EXPECT_EQ(IntStdStringToHex("-1", 2), "ffffffff");
    EXPECT_EQ(IntStdStringToHex16("-1", 2), "ffff");
    EXPECT_EQ(IntStdStringToHex16("-2147483648", 0), "80010000");  // no overflow at the bottom of int
    // -1.9 is cut to -1 before formatting.
    EXPECT_EQ(FloatToHexStdString16(-1.9f, 0), "ffff");
    EXPECT_EQ(FloatToHexStdString(1e30f, 0), "80000000");  // outside int: the conversion's fixed value
    EXPECT_EQ(HexStdStringToInt16("8000"), -32768);
    EXPECT_EQ(HexStdStringToInt16("7FFF"), 32767);
    // A value that needs more than 32 bits gives 0, both as hex and as decimal.
    EXPECT_EQ(HexStdStringToInt("1FFFFFFFF"), 0);  // does not fit an int
    EXPECT_EQ(StdStringToInt("99999999999"), 0);
    // The count is clipped at the end of the text; a negative position or count gives "".
    EXPECT_EQ(StdStringMid("abc", 1, 100), "bc");
    EXPECT_EQ(StdStringMid("abc", -1, 1), "");
    EXPECT_EQ(StdStringMid("abc", 1, -1), "");
    // The first byte is returned as a signed char: 0xE9 is 233 - 256 = -23.
    EXPECT_EQ(StdStringFirstChar("\xE9x"), -23);
    // For -1, bit 31 reads as clear while bit 30 reads as set, and bit 32 or higher reads as
    // clear.
    EXPECT_FALSE(IsBitSetInValue(-1, 31));
    EXPECT_TRUE(IsBitSetInValue(-1, 30));
    EXPECT_FALSE(IsBitSetInValue(-1, 32));
    // A negative bit shifts the mask nowhere: bit 0.
    EXPECT_TRUE(IsBitSetInValue(-1, -1));
    EXPECT_TRUE(IsBitSetInValue(5, -1));
    EXPECT_FALSE(IsBitSetInValue(4, -7));
    // Text that is not a number gives 0. Leading spaces are skipped, an exponent is read and
    // trailing text is ignored.
    EXPECT_EQ(StdStringToFloat("x"), 0.0f);
    EXPECT_EQ(StdStringToFloat(" -2.5e1z"), -25.0f);
}

// A German global C++ locale (comma decimals, "." grouping) for new streams, restored afterwards.
class GermanStreamLocale {
public:
    // std::locale::global returns the locale it replaces, and the destructor puts it back.
    // Constructing the locale throws std::runtime_error if the system lacks de_DE.UTF-8.
    GermanStreamLocale() : m_saved(std::locale::global(std::locale("de_DE.UTF-8"))) {}
    // Copying is deleted so that the saved locale is restored only once.
    GermanStreamLocale(const GermanStreamLocale&) = delete;
    GermanStreamLocale& operator=(const GermanStreamLocale&) = delete;
    ~GermanStreamLocale() { std::locale::global(m_saved); }

private:
    std::locale m_saved;
};

TEST(StdStringNumbers, ConversionsIgnoreTheProcessLocale) {
    GermanStreamLocale german;
    // Streams that followed the global locale would read and write comma decimals and "."
    // grouping, which would change each of these results.
    EXPECT_EQ(StdStringToFloat("1.5"), 1.5f);
    EXPECT_EQ(StdStringToInt("1234567"), 1234567);
    // 1000000 is 0xf4240.
    EXPECT_EQ(IntStdStringToHex("1000000", 0), "f4240");
}

TEST(StdStringNumbers, IntArrayDumpLogsEachValue) {
    const int values[3] = {7, -1, 42};
    // The capture collects everything written to stderr until Finish returns it.
    zf::test::StderrCapture capture;
    // The result is the number of values logged: zero for a count of zero or a null array.
    EXPECT_EQ(DumpIntArrayToLog(values, 3), 3);
    EXPECT_EQ(DumpIntArrayToLog(values, 0), 0);
    EXPECT_EQ(DumpIntArrayToLog(nullptr, 5), 0);
    const std::string log = capture.Finish();
    // Each value is logged on its own line, after a prefix that ends in "] ".
    EXPECT_NE(log.find("] a_pArr[0]=7\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] a_pArr[1]=-1\n"), std::string::npos);
    EXPECT_NE(log.find("] a_pArr[2]=42\n"), std::string::npos);
    // Nothing past the count is logged.
    EXPECT_EQ(log.find("a_pArr[3]"), std::string::npos);
}

} // namespace
