/*
 * Tests conversions between wide CString text and the ANSI code page, code page 852 and UTF-8,
 * plus size queries, null handling, diacritic stripping, ASCII-only case changes, number texts and
 * padding. Expected results are byte-exact vectors or literals, and most conversions are also
 * checked in the round trip back to the original text. Buffers from the CoTask and Alloc functions
 * are released the way each test shows: CoTaskMemFree for the CoTask family and WideToUtf8Alloc,
 * delete[] for CStringToUtf8Alloc. Case and number checks are parameterised so they run once per
 * locale listed at the bottom.
 */
#include "core/TextConversion.h"

#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies exactly GetLength bytes, without the terminator, as unsigned values so comparisons
// against hex bytes do not depend on whether char is signed.
std::vector<unsigned char> Bytes(const CStringA& s) {
    return std::vector<unsigned char>(s.c_str(), s.c_str() + s.GetLength());
}

// Runs the enclosed checks once in the "C" locale and once in a comma-decimal locale with its own
// case tables; the results must not differ.
class InBothLocales : public ::testing::TestWithParam<const char*> {
protected:
    // A failed ASSERT in SetUp stops the test before its body, so a missing locale shows as a
    // failure rather than as silently untested code.
    void SetUp() override {
        const char* name = GetParam();
        ASSERT_TRUE(std::setlocale(LC_ALL, name)) << "locale " << name << " not installed (scripts/deps.sh installs it)";
    }
    // Restores the "C" locale so the setting does not leak into later tests in the same process.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// ---- Code pages ----------------------------------------------------------------------------------------

TEST(TextConversion, CodePage852AndAnsiBytesOfCzechText) {
    // Czech text against its expected code page 852 bytes; letters outside ASCII must map to
    // single bytes.
    EXPECT_EQ(Bytes(CStringToOem852(L"P\u0159ipojen\u00ed")),
              (std::vector<unsigned char>{0x50, 0xFD, 0x69, 0x70, 0x6F, 0x6A, 0x65, 0x6E, 0xA1}));
    const CString horse = L"\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148";
    const std::vector<unsigned char> cp1250{0x8E, 0x6C, 0x75, 0x9D, 0x6F, 0x75, 0xE8, 0x6B, 0xFD, 0x20, 0x6B, 0xF9, 0xF2};
    // The two ANSI encoders must give identical bytes.
    EXPECT_EQ(Bytes(CStrToAnsi(horse)), cp1250);
    EXPECT_EQ(Bytes(CStringToAnsiString(horse)), cp1250);
    // And back again.
    EXPECT_EQ(AnsiToCStr(CStrToAnsi(horse)), horse);
    EXPECT_EQ(AnsiToCString(CStringToAnsiString(horse)), horse);
    EXPECT_EQ(AnsiToCStringCoTask(CStrToAnsi(horse)), horse);
    EXPECT_EQ(Oem852ToCString(CStringToOem852(horse)), horse);
    // Single-character conversion through the ANSI page, for a byte above 0x7F and for plain
    // ASCII.
    EXPECT_EQ(AnsiCharToWide(static_cast<char>(0x8E)), 0x017D);
    EXPECT_EQ(AnsiCharToWide('A'), L'A');
    // A character the page does not hold becomes '?', the rest of the text survives.
    EXPECT_EQ(CStrToAnsi(L"a\u4e2db"), "a?b");
}

TEST(TextConversion, NullInputsGiveEmptyOrNullResults) {
    // Null input gives an empty string rather than a fault.
    EXPECT_EQ(AnsiToCStr(nullptr), L"");
    EXPECT_EQ(AnsiToCStringAtl(nullptr), L"");
    EXPECT_EQ(AnsiToCStringCoTask(nullptr), L"");
    EXPECT_EQ(WideToCString(nullptr), L"");
    // The sentinel 77 proves the count out-parameter is left alone when the input is null.
    int count = 77;
    EXPECT_EQ(WideToAnsiAlloc(nullptr, &count), nullptr);
    EXPECT_EQ(count, 77);

    // The out-pointer is preset to a non-null value so the test proves the function writes nullptr
    // for null input, and still reports S_OK.
    wchar_t* wide = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(AnsiToWideCoTask(nullptr, &wide), S_OK);
    EXPECT_EQ(wide, nullptr);
    char* narrow = reinterpret_cast<char*>(1);
    EXPECT_EQ(WideToAnsiCoTask(nullptr, &narrow), S_OK);
    EXPECT_EQ(narrow, nullptr);
    narrow = reinterpret_cast<char*>(1);
    EXPECT_EQ(WideToUtf8CoTask(nullptr, &narrow), S_OK);
    EXPECT_EQ(narrow, nullptr);
    // A missing out-pointer is the only case here reported as an error, E_POINTER.
    EXPECT_EQ(AnsiToWideCoTask("x", nullptr), E_POINTER);

    // The in-place functions report 0 for null, and StripDiacritics must simply return.
    EXPECT_EQ(StripDiacriticsInPlace(nullptr), 0);
    EXPECT_EQ(LowerCaseInPlace(nullptr), 0);
    EXPECT_EQ(UpperCaseInPlace(nullptr), 0);
    StripDiacritics(nullptr);
}

TEST(TextConversion, TaskMemoryBuffersHoldTheWholeText) {
    // Characters of three UTF-8 bytes each: the buffer must not be sized from the character count.
    const CString threeByte = L"\u20ac\u20ac\u20ac\u20ac\u20ac";
    char* utf8 = nullptr;
    ASSERT_EQ(WideToUtf8CoTask(threeByte.c_str(), &utf8), S_OK);
    ASSERT_NE(utf8, nullptr);
    // Five characters at three bytes each give 15 bytes.
    EXPECT_EQ(std::strlen(utf8), 15u);
    // The CoTask result must match the CString-based UTF-8 encoder.
    EXPECT_EQ(std::string(utf8), std::string(CStringToUtf8(threeByte).c_str()));
    CoTaskMemFree(utf8);

    wchar_t* wide = nullptr;
    ASSERT_EQ(AnsiToWideCoTask("\x8Elu\x9D", &wide), S_OK);
    EXPECT_STREQ(wide, L"\u017dlu\u0165");
    CoTaskMemFree(wide);

    int count = -1;
    char* ansi = WideToAnsiAlloc(L"\u017dlu\u0165ou\u010dk\u00fd", &count);
    ASSERT_NE(ansi, nullptr);
    // The count is the byte length without the terminator: nine characters, one byte each in the
    // ANSI page.
    EXPECT_EQ(count, 9);
    EXPECT_STREQ(ansi, "\x8Elu\x9Dou\xE8k\xFD");
    CoTaskMemFree(ansi);

    char* alloc = WideToUtf8Alloc(L"k\u016f\u0148");
    ASSERT_NE(alloc, nullptr);
    EXPECT_STREQ(alloc, "k\xC5\xAF\xC5\x88");
    CoTaskMemFree(alloc);
}

// ---- UTF-8 ---------------------------------------------------------------------------------------------

struct Utf8ExCase {
    // count is the UTF-8 byte length without the terminator; size is the buffer size the functions
    // report.
    const wchar_t* text;
    const char* utf8;
    int count;
    int size;
};

TEST(TextConversion, Utf8ExCountsAndBufferSizes) {
    // Every case fits size = max(2 × UTF-16 units + 2, bytes + 1): four euro signs give max(10,
    // 13) = 13, and the emoji gives max(6, 5) = 6.
    const Utf8ExCase cases[] = {
        {L"", "", 0, 2},
        {L"abcde", "abcde", 5, 12},                                             // ASCII: 2n + 2
        {L"\u0159\u017e", "\xC5\x99\xC5\xBE", 4, 6},                             // two-byte letters: 2n + 2
        {L"\u20ac\u20ac\u20ac\u20ac", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 12, 13},  // 3n + 1
        {L"\u20ac", "\xE2\x82\xAC", 3, 4},                                       // 3n+1 = 2n+2
        // A character above U+FFFF is two UTF-16 units: 4 UTF-8 bytes against 2*2+2 = 6.
        {L"\U0001F600", "\xF0\x9F\x98\x80", 4, 6},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's byte count, since the loop otherwise shows no case.
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        // The -99 sentinels show that both outs were actually written.
        int count = -99, size = -99;
        const CStringA utf8 = CStringToUtf8Ex(c.text, &count, &size);
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(size, c.size);

        int allocCount = -99, allocSize = -99;
        char* buffer = CStringToUtf8Alloc(c.text, &allocCount, &allocSize);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(allocCount, c.count);
        EXPECT_EQ(allocSize, c.size);
        // The buffer holds the bytes followed by a terminator at index count.
        EXPECT_EQ(buffer[c.count], '\0');
        EXPECT_EQ(std::memcmp(buffer, c.utf8, static_cast<size_t>(c.count)), 0);
        // This buffer is released with delete[], unlike the CoTask buffers above.
        delete[] buffer;

        int plainCount = -99;
        EXPECT_EQ(CStringToUtf8(c.text, &plainCount), c.utf8);
        EXPECT_EQ(plainCount, c.count);
        // Utf8LengthOf counts the terminator as well.
        EXPECT_EQ(Utf8LengthOf(c.text), c.count + 1);
        EXPECT_EQ(Utf8ToCString(c.utf8), c.text);
        // For valid UTF-8 both decoders must return the original text.
        EXPECT_EQ(Utf8ToCStringExact(c.utf8), c.text);
    }
    // Outs are optional.
    EXPECT_EQ(CStringToUtf8Ex(L"x"), "x");
    char* b = CStringToUtf8Alloc(L"x");
    ASSERT_NE(b, nullptr);
    delete[] b;
}

TEST(TextConversion, SizeQueriesCountTheTerminatorAndUtf16Units) {
    // Every size query counts the terminator, so empty text gives 1.
    EXPECT_EQ(Utf8LengthOf(L""), 1);
    EXPECT_EQ(AnsiLengthOf(L""), 1);
    EXPECT_EQ(WideLengthOfUtf8(""), 1);
    EXPECT_EQ(WideLengthOfAnsi(""), 1);
    // k, ů, ň take 1 + 2 + 2 bytes in UTF-8 plus the terminator = 6, and one byte each in the ANSI
    // page plus the terminator = 4.
    EXPECT_EQ(Utf8LengthOf(L"k\u016f\u0148"), 6);
    EXPECT_EQ(AnsiLengthOf(L"k\u016f\u0148"), 4);
    EXPECT_EQ(WideLengthOfUtf8("k\xC5\xAF\xC5\x88"), 4);
    EXPECT_EQ(WideLengthOfUtf8("\xF0\x9F\x98\x80"), 3);  // a surrogate pair on the wire
    // Four ANSI bytes become four UTF-16 units plus the terminator = 5.
    EXPECT_EQ(WideLengthOfAnsi("\x8Elu\x9D"), 5);
}

TEST(TextConversion, MalformedUtf8IsReplacedNotRejected) {
    // Both an invalid byte and a lead byte cut off at the end become U+FFFD, and the text around
    // them is kept.
    const CString text = Utf8ToCString("a\xFF" "b\xC5");
    EXPECT_EQ(text, L"a\uFFFDb\uFFFD");
    // a, U+FFFD, b and the terminator make 4.
    EXPECT_EQ(WideLengthOfUtf8("a\xFF" "b"), 4);
}

// ---- Diacritics, case, padding -------------------------------------------------------------------------

TEST(TextConversion, StripDiacriticsTableAndUntouchedLetters) {
    const CString all =
        L"\u00c1\u00c4\u00c9\u00cb\u011a\u00cd\u00cf\u00d3\u00d6\u00da\u00dc\u016e\u00dd\u0178\u010c\u010e\u0139\u013d"
        L"\u0147\u0154\u0158\u0160\u0164\u017d"
        L"\u00e1\u00e4\u00e9\u00eb\u011b\u00ed\u00ef\u00f3\u00f6\u00fa\u00fc\u016f\u00fd\u00ff\u010d\u010f\u013a\u013e"
        L"\u0148\u0155\u0159\u0161\u0165\u017e";
    // Guards the literal: 24 capitals and 24 small letters.
    ASSERT_EQ(all.GetLength(), 48);
    CString s = all;
    StripDiacritics(&s);
    // Each letter, capital or small, maps to its base letter, Ÿ and ÿ included.
    EXPECT_EQ(s, L"AAEEEIIOOUUUYYCDLLNRRSTZaaeeeiioouuuyycdllnrrstz");

    // ł, ő and ß are not in the table.
    std::wstring buf = L"\u017d\u0165\u016f\u0148 \u0142\u0151\u00df";
    // The in-place form returns the length of the text, 8 here.
    EXPECT_EQ(StripDiacriticsInPlace(buf.data()), 8);
    EXPECT_EQ(buf, L"Ztun \u0142\u0151\u00df");
}

TEST_P(InBothLocales, CaseChangesOnlyAsciiLetters) {
    // Only ASCII letters change, even under a locale whose case tables cover Č and ä.
    EXPECT_EQ(LowerCaseCopy(L"\u010cESKO ABC"), L"\u010cesko abc");
    EXPECT_EQ(UpperCaseCopy(L"\u010desko \u00e4z"), L"\u010dESKO \u00e4Z");
    std::wstring buf = L"\u00c4Bc\u0158";
    // The in-place forms return the text length.
    EXPECT_EQ(LowerCaseInPlace(buf.data()), 4);
    EXPECT_EQ(buf, L"\u00c4bc\u0158");
    EXPECT_EQ(UpperCaseInPlace(buf.data()), 4);
    EXPECT_EQ(buf, L"\u00c4BC\u0158");
    EXPECT_EQ(UpperCaseLetter(L'q'), L'Q');
    EXPECT_EQ(UpperCaseLetter(L'\u00e4'), L'\u00e4');
    EXPECT_EQ(UpperCaseLetter(L'5'), L'5');
}

TEST_P(InBothLocales, NumberTextsAndPadding) {
    // The minimum int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
    // int; its text must come out whole.
    EXPECT_EQ(IntToCStr(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(IntToCStr(1234567), L"1234567");
    EXPECT_EQ(ULongToCStr(4294967295u), L"4294967295");
    // An empty prefix gives only the number.
    EXPECT_EQ(CStrAndInt(L"", -5), L"-5");
    EXPECT_EQ(CStrAndInt(L"port ", 20034), L"port 20034");

    // Pads with spaces or cuts to the length; zero and negative lengths give empty text.
    EXPECT_EQ(PadRightToLength(L"abc", 5), L"abc  ");
    EXPECT_EQ(PadRightToLength(L"abc", 2), L"ab");
    EXPECT_EQ(PadRightToLength(L"abc", 3), L"abc");
    EXPECT_EQ(PadRightToLength(L"abc", 0), L"");
    EXPECT_EQ(PadRightToLength(L"abc", -4), L"");
}

// Every TEST_P of InBothLocales runs once per locale name here.
INSTANTIATE_TEST_SUITE_P(Locales, InBothLocales, ::testing::Values("C", "de_DE.UTF-8"));

} // namespace
