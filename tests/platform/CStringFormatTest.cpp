/*
 * Checks CString's printf-style Format against the platform's meanings of its conversions, then
 * the string's extraction, search, case, tokenizing, trimming, replacing and buffer methods. Each
 * test builds strings and compares them with literal texts, so every expected text is a rule a
 * change to CString must keep.
 */
#include "platform/winapi/CString.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const wchar_t* expected;
    CString actual;
};

TEST(Format, PlatformMeaningsOfConversions) {
    const CStringA narrow("abc");
    const CString wide(L"\u017dlu\u0165");
    CString s;
    s.Format(L"%s=%i", wide, 5);
    EXPECT_EQ(s, L"\u017dlu\u0165=5");
    // In a wide format %S takes a narrow string (the CStringA here), %hs a narrow char pointer and
    // %ls a wide one.
    s.Format(L"[%S|%hs|%ls]", narrow, "x", L"y");
    EXPECT_EQ(s, L"[abc|x|y]");
    // %c is a wide character in a wide format, %C a narrow one.
    s.Format(L"%c%C", L'\u0159', 'A');
    EXPECT_EQ(s, L"\u0159A");
    // "l" is 32 bits, "I64" 64 bits.
    s.Format(L"%lu %lX %I64d %I64u", 0x1FFFFFFFFULL, -1, -5000000000LL, 18446744073709551615ULL);
    // Under %lu the value 0x1FFFFFFFF keeps only its low 32 bits, all ones, giving 4294967295; -1
    // under %lX likewise prints FFFFFFFF, while I64 keeps all 64 bits.
    EXPECT_EQ(s, L"4294967295 FFFFFFFF -5000000000 18446744073709551615");
    s.Format(L"%02X-%02x|%5i|%-5i|%05i|%+d|%.3d|%#x|%o", 10, 255, 42, 42, -42, 7, 5, 255, 8);
    // %05i pads -42 with zeros after the sign to five characters (-0042), %.3d writes at least
    // three digits, %#x adds 0x, and 8 in octal is 10.
    EXPECT_EQ(s, L"0A-ff|   42|42   |-0042|+7|005|0xff|10");
}

TEST(Format, TextArgumentsAreNeverFormattedAgainAndBadArgumentsAreMarked) {
    CString s;
    s.Format(L"%s", L"100% %s");
    EXPECT_EQ(s, L"100% %s");
    // An argument whose type does not match its conversion, or a conversion with no argument left,
    // prints (?) instead of reading a wrong value.
    s.Format(L"%i %s", L"text", 3);
    EXPECT_EQ(s, L"(?) (?)");
    s.Format(L"%i %i", 1);
    EXPECT_EQ(s, L"1 (?)");
    s.Format(L"100%%");
    EXPECT_EQ(s, L"100%");
    // A null wide pointer under %s prints (null).
    s.Format(L"%s", static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(s, L"(null)");
}

TEST(Format, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // The German locale writes a comma as decimal point; Format must still write a point.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    CString s;
    s.Format(L"%0.3f|%g|%.1e|%5.1f", 1.5, 0.25, 12345.0, -2.25);
    // Restored before any check, so the rest of the test binary runs in the saved locale.
    std::setlocale(LC_ALL, saved.c_str());
    // -2.25 to one decimal is an exact binary tie and goes to even, -2.2, right-aligned in width
    // 5.
    EXPECT_EQ(s, L"1.500|0.25|1.2e+04| -2.2");
    // A missing German locale fails the test instead of letting it pass in the C locale alone.
    EXPECT_TRUE(german) << "de_DE.UTF-8 locale not installed (scripts/deps.sh installs it)";
}

TEST(Format, NarrowFormatTakesNarrowTextThroughTheAnsiCodePage) {
    CStringA a;
    a.Format("%s/%S/%d", "n", L"\u017e", 7);
    // n, slash, the wide character, slash, 7: five bytes, so the wide character became exactly one
    // code-page byte.
    ASSERT_EQ(a.GetLength(), 5);
    EXPECT_EQ(static_cast<unsigned char>(a[2]), 0x9E);  // "ž" in Windows-1250
}

TEST(CString, ExtractionClampsAndSearchReturnsMinusOne) {
    const CString s(L"192.168.1.10");
    // Negative starts and counts beyond the string are clamped to it instead of failing.
    EXPECT_EQ(s.Mid(-3, 3), L"192");
    EXPECT_EQ(s.Mid(100), L"");
    EXPECT_EQ(s.Mid(4, 1000), L"168.1.10");
    EXPECT_EQ(s.Left(-1), L"");
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Right(2), L"10");
    EXPECT_EQ(s.Right(0), L"");
    EXPECT_EQ(s.Find(L'.'), 3);
    EXPECT_EQ(s.Find(L'.', 4), 7);
    EXPECT_EQ(s.Find(L"x"), -1);
    EXPECT_EQ(s.Find(L".", 50), -1);
    EXPECT_EQ(s.ReverseFind(L'.'), 9);
    // GetAt past the end yields 0.
    EXPECT_EQ(s.GetAt(100), 0);
}

TEST(CString, CaseChangesOnlyAsciiLettersAndTokenizeSkipsDelimiters) {
    CString s(L"\u010cesk\u00fd Abc");
    s.MakeUpper();
    // Only ASCII letters change: the accented capital and the accented small letter stay as they
    // were.
    EXPECT_EQ(s, L"\u010cESK\u00fd ABC");
    EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);
    EXPECT_LT(CString(L"a").Compare(L"b"), 0);

    const CString list(L";;a;bb;;c");
    int pos = 0;
    std::vector<CString> tokens;
    // Tokenize moves pos past each token and sets it to -1 once none is left, so the loop stops on
    // pos; runs of delimiters yield no empty tokens.
    for (CString t = list.Tokenize(L";", pos); pos != -1; t = list.Tokenize(L";", pos)) tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<CString>{L"a", L"bb", L"c"}));

    CString t(L"  x y \t");
    EXPECT_EQ(t.Trim(), L"x y");
    CString r(L"a.b.c");
    // Replace returns the number of replacements and does not search the text it inserted.
    EXPECT_EQ(r.Replace(L".", L".."), 2);
    EXPECT_EQ(r, L"a..b..c");
}

TEST(CString, BufferRoundTrip) {
    CString s;
    // GetBuffer(10) gives room for 10 characters; ReleaseBuffer with no length takes it from the
    // terminating zero.
    wchar_t* p = s.GetBuffer(10);
    std::wcscpy(p, L"abc");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s, L"abc");
}

} // namespace
