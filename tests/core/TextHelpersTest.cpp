/*
 * Tests assorted text helpers: escaping control characters for log lines, digit and byte
 * conversions, file titles, initials and width fitting, window-text marks, token splitting,
 * integer and point lists, a banked sparse-array text, yes/no texts, line-break coding, seconds
 * texts and row extraction. Each test feeds edge inputs such as null pointers, empty text,
 * positions past the end and out-of-range numbers, and pins exact output. FakeWindow offers
 * GetWindowText and SetWindowText, and SetWindowTextMark works on it through those two.
 */
#include "core/TextHelpers.h"

#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Received texts in a log line: every character that could end the line or start another one is shown as
// an escape; everything else, the backslash included, is kept.
TEST(TextHelpers, ShowControlCharsEscapesWhatCouldBreakALogLine) {
    const struct {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"", L""},
        {L"SB70 Gate \u017d\\x0A", L"SB70 Gate \u017d\\x0A"},
        {L"a\nb", L"a\\x0Ab"},
        {L"\r\n[01.01.25 0:00:00] forged", L"\\x0D\\x0A[01.01.25 0:00:00] forged"},
        {L"\t\x1B[31m\x7F", L"\\x09\\x1B[31m\\x7F"},
        {L"\x80\x85\x9F\xA0", L"\\x80\\x85\\x9F\xA0"},
        {L"\u2028\u2029", L"\\u2028\\u2029"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowControlChars(c.text), CString(c.shown)) << CStringA(c.text).GetString();
    // The explicit length 3 keeps the embedded NUL, which is escaped as \x00.
    EXPECT_EQ(ShowControlChars(CString(L"a\0b", 3)), CString(L"a\\x00b"));
    // In place, from a position on: what comes before it stays as it is.
    std::wstring text = L"\n[\x1B]\n";
    // From index 1 on, so the leading line break stays while the ESC and the final line break are
    // escaped.
    ShowControlCharsFrom(text, 1);
    EXPECT_EQ(text, L"\n[\\x1B]\\x0A");
    // A position at or past the end changes nothing and does not fault.
    ShowControlCharsFrom(text, text.size());
    ShowControlCharsFrom(text, text.size() + 5);
    EXPECT_EQ(text, L"\n[\\x1B]\\x0A");
}

TEST(TextHelpers, CharactersDigitsAndBytes) {
    // The cases give a digit its value, 0 for a letter, and -1 for '?' and '-'.
    EXPECT_EQ(CharToDigit(L'7'), 7);
    EXPECT_EQ(CharToDigit(L'x'), 0);
    EXPECT_EQ(CharToDigit(L'?'), -1);
    EXPECT_EQ(CharToDigit(L'-'), -1);
    // The cases fit the first character of the number written out: 42 gives '4', -5 gives '-'.
    EXPECT_EQ(DigitToChar(42), L'4');
    EXPECT_EQ(DigitToChar(0), L'0');
    EXPECT_EQ(DigitToChar(-5), L'-');
    // Keeps the low byte, 0x59 of 0x0159.
    EXPECT_EQ(LowByteOfWChar(L'\u0159'), 0x59);
    EXPECT_EQ(LowByteOfU(static_cast<char>(0xE9)), 0xE9);
    // A char is sign-extended into 16 bits: 0x80 becomes 0xFF80, while 0x7F stays 0x007F.
    EXPECT_EQ(SignExtendChar(static_cast<char>(0x80)), 0xFF80);
    EXPECT_EQ(SignExtendChar(static_cast<char>(0xFF)), 0xFFFF);
    EXPECT_EQ(SignExtendChar(0x7F), 0x007F);
    // As in these cases, only ASCII letters change case.
    EXPECT_EQ(MakeUpperCopy(L"ab\u010d"), L"AB\u010d");
    EXPECT_EQ(MakeLowerCopy(L"AB"), L"ab");
}

TEST(TextHelpers, FileTitlesInitialsAndFitting) {
    // TRUE drops only the last extension; both backslash and slash separate folders.
    EXPECT_EQ(GetFileTitleFromPath(L"C:\\logs\\app.2024.log", FALSE), L"app.2024.log");
    EXPECT_EQ(GetFileTitleFromPath(L"C:\\logs\\app.2024.log", TRUE), L"app.2024");
    EXPECT_EQ(GetFileTitleFromPath(L"/var/log/app.log", TRUE), L"app");
    EXPECT_EQ(GetFileTitleFromPath(L"noext", TRUE), L"noext");
    // The cases keep the first letter of each word split at spaces and underscores, keep
    // parentheses, hyphens and slashes, and keep the letter after them.
    EXPECT_EQ(TextToInitials(L"  Hello big_world (test) "), L"Hbw(t)");
    EXPECT_EQ(TextToInitials(L"a-b/c"), L"a-b/c");
    // A text wider than the width ends in one ellipsis character within the width; the third flag
    // pads short text with spaces; width 0 gives empty text.
    EXPECT_EQ(FitTextToWidth(L"abcdef", 4, TRUE, TRUE), L"abc\u2026");
    EXPECT_EQ(FitTextToWidth(L"ab", 4, TRUE, FALSE), L"ab  ");
    EXPECT_EQ(FitTextToWidth(L"ab", 4, FALSE, FALSE), L"ab");
    EXPECT_EQ(FitTextToWidth(L"abcdef", 0, TRUE, TRUE), L"");
    // Thirty characters with a limit of 10 give 3 + "..." + 3 = 9 characters; -1 means no limit,
    // and a limit of 2 leaves only "...".
    EXPECT_EQ(ShortenTextInMiddle(L"abcdefghijklmnopqrstuvwxyz0123", 10), L"abc...123");
    EXPECT_EQ(ShortenTextInMiddle(L"short", -1), L"short");
    EXPECT_EQ(ShortenTextInMiddle(L"abcdef", 2), L"...");
}

struct FakeWindow {
    CString text;
    void GetWindowText(CString& out) const { out = text; }
    void SetWindowText(const CString& t) { text = t; }
};

TEST(TextHelpers, WindowTextMark) {
    FakeWindow w{L"A*B*"};
    // FALSE removes every mark; TRUE appends one only if none is there, never to empty text; a
    // null window is ignored.
    SetWindowTextMark(FALSE, &w, L'*');
    EXPECT_EQ(w.text, L"AB");
    SetWindowTextMark(TRUE, &w, L'*');
    EXPECT_EQ(w.text, L"AB*");
    SetWindowTextMark(TRUE, &w, L'*');
    EXPECT_EQ(w.text, L"AB*");
    w.text = L"";
    SetWindowTextMark(TRUE, &w, L'*');
    EXPECT_EQ(w.text, L"");
    SetWindowTextMark(TRUE, static_cast<FakeWindow*>(nullptr), L'*');
}

TEST(TextHelpers, TokensAndSplitting) {
    // The position moves past the separator and becomes -1 after the last token; a position of -1
    // or a null pointer starts from the beginning, and a position past the end gives empty text
    // and -1.
    int pos = 0;
    EXPECT_EQ(GetNextToken(L"a;b", &pos, L";"), L"a");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(GetNextToken(L"a;b", &pos, L";"), L"b");
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(GetNextToken(L"a;b", &pos, L";"), L"a");
    EXPECT_EQ(GetNextToken(L"a;b", nullptr, L";"), L"a");
    pos = 0;
    EXPECT_EQ(GetNextToken(L"a::b", &pos, L"::"), L"a");
    EXPECT_EQ(GetNextToken(L"a::b", &pos, L"::"), L":b");  // a long separator leaves its tail
    pos = 9;
    EXPECT_EQ(GetNextToken(L"a;b", &pos, L";"), L"");
    EXPECT_EQ(pos, -1);

    CString left = L"x", right = L"x";
    // Splits at the first separator only; with an empty separator the case splits at the comma;
    // without a separator the whole text goes left and right becomes empty.
    SplitAtSeparator(L"k=v=w", &left, &right, L"=");
    EXPECT_EQ(left, L"k");
    EXPECT_EQ(right, L"v=w");
    SplitAtSeparator(L"a,b", &left, &right, L"");
    EXPECT_EQ(left, L"a");
    EXPECT_EQ(right, L"b");
    SplitAtSeparator(L"plain", &left, &right, L":");
    EXPECT_EQ(left, L"plain");
    EXPECT_EQ(right, L"");
    SplitAtSeparator(L"a=>b", nullptr, &right, L"=>");
    // With a null left, right is still set; as in GetNextToken, the rest of a long separator stays
    // in the tail.
    EXPECT_EQ(right, L">b");

    // Blank text has no items; with an empty separator items are counted at commas.
    EXPECT_EQ(CountListItems(L"  ", L","), 0);
    EXPECT_EQ(CountListItems(L"1,2,3", L""), 3);
    EXPECT_EQ(CountListItems(L"a;;b", L";;"), 2);
    EXPECT_EQ(CountListItems(L"x", L","), 1);
}

TEST(TextHelpers, IntegerLists) {
    int v[10];
    std::fill(v, v + 10, -5);
    // At most the requested two numbers are read, so v[2] keeps its -5.
    EXPECT_EQ(ParseIntList(L"1,2,3", 2, v, 10, L",", FALSE), 2);
    EXPECT_EQ(v[0], 1); EXPECT_EQ(v[1], 2); EXPECT_EQ(v[2], -5);
    // Reading stops at the empty item, so only 1 is counted.
    EXPECT_EQ(ParseIntList(L"1,,3", 5, v, 5, L",", FALSE), 1);
    // Empty text with the flag TRUE fills the requested three entries with 0; with FALSE nothing
    // is read.
    EXPECT_EQ(ParseIntList(L"", 3, v, 10, L",", TRUE), 3);
    EXPECT_EQ(v[0], 0); EXPECT_EQ(v[2], 0); EXPECT_EQ(v[3], -5);
    EXPECT_EQ(ParseIntList(L"", 3, v, 10, L",", FALSE), 0);
    // A negative capacity or a null array reads nothing.
    EXPECT_EQ(ParseIntList(L"4;5", 3, v, -2, L";", TRUE), 0);
    EXPECT_EQ(ParseIntList(L"4;5", 3, nullptr, 3, L";", TRUE), 0);
    // Spaces around numbers are accepted and a value past the int range is clamped to 2147483647.
    EXPECT_EQ(ParseIntList(L" 9999999999 ,-7", 2, v, 2, L",", FALSE), 2);
    EXPECT_EQ(v[0], 2147483647); EXPECT_EQ(v[1], -7);

    std::fill(v, v + 10, -5);
    // Writing starts at index 2: "7" gives 7, "-" and "?" give the default 9, "x" gives 0, and the
    // fifth slot without an item gets 9; the flag TRUE also sets indexes 7 to 9 to 9.
    EXPECT_EQ(ParseIntListIntoRange(L"7,-,?,x", v, 5, 9, 2, 10, FALSE, L','), 5);
    EXPECT_EQ(std::vector<int>(v, v + 10), (std::vector<int>{-5, -5, 7, 9, 9, 0, 9, -5, -5, -5}));
    EXPECT_EQ(ParseIntListIntoRange(L"7,-,?,x", v, 5, 9, 2, 10, TRUE, L','), 5);
    EXPECT_EQ(std::vector<int>(v, v + 10), (std::vector<int>{-5, -5, 7, 9, 9, 0, 9, 9, 9, 9}));
    // With a negative start and an end of 2, writing begins at index 0 and stops after two values.
    EXPECT_EQ(ParseIntListIntoRange(L"1,2,3", v, 5, 0, -4, 2, FALSE, L','), 2);
    EXPECT_EQ(v[0], 1); EXPECT_EQ(v[1], 2);
    // A negative count gives 0, a null array -1.
    EXPECT_EQ(ParseIntListIntoRange(L"1", v, -3, 0, 4, -1, TRUE, L','), 0);
    EXPECT_EQ(ParseIntListIntoRange(L"1", nullptr, 3, 0, 0, -1, TRUE, L','), -1);

    const int values[5] = {10, 20, 30, 40, 50};
    CString out = L"old";
    // Joins entries from index 1 up to, not including, 3; a negative start and -1 end take all of
    // them; a count of 0 gives empty text; null pointers do not fault.
    FormatIntList(values, 4, &out, 1, 3, L',');
    EXPECT_EQ(out, L"20,30");
    FormatIntList(values, 3, &out, -2, -1, L';');
    EXPECT_EQ(out, L"10;20;30");
    FormatIntList(values, 0, &out, 0, -1, L';');
    EXPECT_EQ(out, L"");
    FormatIntList(nullptr, 3, &out, 0, -1, L';');
    FormatIntList(values, 3, nullptr, 0, -1, L';');

    // Parse and format are each other's inverse.
    const int round[4] = {-3, 0, 2147483647, -2147483647 - 1};
    // The extremes of int must survive formatting and parsing unchanged.
    FormatIntList(round, 4, &out, 0, -1, L',');
    int back[4] = {};
    EXPECT_EQ(ParseIntListIntoRange(out, back, 4, 99, 0, -1, FALSE, L','), 4);
    EXPECT_EQ(std::vector<int>(back, back + 4), std::vector<int>(round, round + 4));
}

TEST(TextHelpers, ValueRunsAndSparseArrays) {
    int first = 9, count = 9;
    const int a[4] = {5, 255, 255, -1};
    // Runs end at -1; with TRUE a 255 at the end of a run is left out (a gives 1), yet one between
    // other values stays inside (c gives 3), and a run made only of 255 is not found.
    EXPECT_TRUE(FindNextValueRun(a, 4, 0, &first, &count, TRUE, 255));
    EXPECT_EQ(first, 0); EXPECT_EQ(count, 1);
    EXPECT_TRUE(FindNextValueRun(a, 4, 0, &first, &count, FALSE, 255));
    EXPECT_EQ(first, 0); EXPECT_EQ(count, 3);
    const int b[2] = {255, 255};
    EXPECT_FALSE(FindNextValueRun(b, 2, 0, &first, &count, TRUE, 255));
    EXPECT_EQ(count, 0);
    const int c[6] = {-1, -1, 3, 255, 4, -1};
    EXPECT_TRUE(FindNextValueRun(c, 6, 0, &first, &count, TRUE, 255));
    EXPECT_EQ(first, 2); EXPECT_EQ(count, 3);
    EXPECT_FALSE(FindNextValueRun(c, 6, 5, &first, &count, FALSE, 255));
    EXPECT_EQ(first, -1); EXPECT_EQ(count, 0);

    const int sparse[4] = {5, 6, -1, 7};
    CString text;
    // Entries of -1 are skipped; each run is written as bank,offset:values and runs are joined
    // with semicolons.
    EXPECT_TRUE(FormatSparseArrayText(sparse, 4, &text));
    EXPECT_EQ(text, L"0,0:5,6;0,3:7");
    int parsed[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(ParseSparseArrayText(text, parsed, 4, -1));
    EXPECT_EQ(std::vector<int>(parsed, parsed + 4), std::vector<int>(sparse, sparse + 4));

    std::vector<int> big(600, -1);
    big[300] = 1; big[301] = 2; big[599] = 0;
    EXPECT_TRUE(FormatSparseArrayText(big.data(), 600, &text));
    // Index 300 is 1 × 256 + 44 and index 599 is 2 × 256 + 87, hence the two runs.
    EXPECT_EQ(text, L"1,44:1,2;2,87:0");
    std::vector<int> bigBack(600, -1);
    EXPECT_TRUE(ParseSparseArrayText(text, bigBack.data(), 600, -1));
    EXPECT_EQ(bigBack, big);

    const int none[3] = {-1, -1, -1};
    text = L"x";
    // All -1 gives empty text and TRUE; a zero count or null array gives FALSE.
    EXPECT_TRUE(FormatSparseArrayText(none, 3, &text));
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(FormatSparseArrayText(none, 0, &text));
    EXPECT_FALSE(FormatSparseArrayText(nullptr, 3, &text));

    int p[3] = {8, 8, 8};
    // A bank beyond the array is ignored yet accepted, and entries not named keep their values.
    EXPECT_TRUE(ParseSparseArrayText(L"300,0:1", p, 3, -1));
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{8, 8, 8}));
    // An offset of 256, values running past the end, a negative bank and a missing bank each make
    // the text invalid.
    EXPECT_FALSE(ParseSparseArrayText(L"1,256:1", p, 3, -1));
    EXPECT_FALSE(ParseSparseArrayText(L"0,0:1,2,3", p, 2, -1));
    EXPECT_FALSE(ParseSparseArrayText(L"-1,0:1", p, 3, -1));
    EXPECT_FALSE(ParseSparseArrayText(L":1", p, 3, -1));
    // "?" writes the given empty value, here -1, while p[0] keeps its 8.
    EXPECT_TRUE(ParseSparseArrayText(L"0,1:?,4", p, 3, -1));
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{8, -1, 4}));
    EXPECT_TRUE(ParseSparseArrayText(L"", p, 3, -1));
    EXPECT_FALSE(ParseSparseArrayText(L"2000000000,0:1", p, 3, 2147483647));  // no overflow of bank * 256
}

TEST(TextHelpers, PointsAndSizes) {
    CPoint pts[4];
    // Entries without two numbers and those past the parsed text become (-1, -1); the capacity of
    // 2 stops reading after two points; a null array gives 0.
    EXPECT_EQ(ParsePointList(L" 1,2; 3 ,4 ;x;5 ", pts, 4), 4);
    EXPECT_EQ(pts[0], CPoint(1, 2));
    EXPECT_EQ(pts[1], CPoint(3, 4));
    EXPECT_EQ(pts[2], CPoint(-1, -1));
    EXPECT_EQ(pts[3], CPoint(-1, -1));
    EXPECT_EQ(ParsePointList(L"7,8", pts, 4), 1);
    EXPECT_EQ(pts[0], CPoint(7, 8));
    EXPECT_EQ(pts[1], CPoint(-1, -1));
    EXPECT_EQ(ParsePointList(L"?", pts, 4), 0);
    EXPECT_EQ(pts[0], CPoint(-1, -1));
    EXPECT_EQ(ParsePointList(L"1,1;2,2;3,3", pts, 2), 2);
    EXPECT_EQ(ParsePointList(L"1,1", nullptr, 2), 0);
    const CPoint list[2] = {{1, -2}, {30, 4}};
    // Points are written as x,y and joined with semicolons; a null array gives empty text.
    EXPECT_EQ(FormatPointList(list, 2), L"1,-2;30,4");
    EXPECT_EQ(FormatPointList(nullptr, 2), L"");
    EXPECT_EQ(TextToSize(L"640,480"), CSize(640, 480));
    // A missing or unreadable second number gives 0.
    EXPECT_EQ(TextToPoint(L"12"), CPoint(12, 0));
    EXPECT_EQ(TextToPoint(L"-3,x"), CPoint(-3, 0));
    EXPECT_EQ(SizeToText(CSize(1, 2)), L"1,2");
    EXPECT_EQ(PointToText(CPoint(-1, 0)), L"-1,0");
}

TEST(TextHelpers, SmallTextsAndLineBreaks) {
    // Case is ignored, but surrounding spaces and other words such as "true" are not accepted.
    EXPECT_TRUE(IsYesText(L"YES"));
    EXPECT_TRUE(IsYesText(L"y"));
    EXPECT_TRUE(IsYesText(L"1"));
    EXPECT_FALSE(IsYesText(L" yes"));
    EXPECT_FALSE(IsYesText(L"true"));
    EXPECT_EQ(YesNoText(TRUE), L"Yes");
    EXPECT_EQ(YesNoText(FALSE), L"No");

    int had = -1;
    // "//" becomes a line break: CRLF in this call, a space when the first flag is TRUE, LF when
    // both are FALSE, and here the text up to ",," is dropped; had reports whether any break was
    // found.
    EXPECT_EQ(DecodeLineBreaks(L"head,,a//b", &had, FALSE, TRUE), L"a\r\nb");
    EXPECT_EQ(had, 1);
    EXPECT_EQ(DecodeLineBreaks(L"a//b", &had, TRUE, TRUE), L"a b");
    EXPECT_EQ(DecodeLineBreaks(L"a///b", &had, FALSE, FALSE), L"a\n/b");
    EXPECT_EQ(DecodeLineBreaks(L"plain", &had, FALSE, FALSE), L"plain");
    EXPECT_EQ(had, 0);
    CString t = L"x//y";
    DecodeLineBreaksInPlace(&t, FALSE, FALSE);
    EXPECT_EQ(t, L"x\ny");
    DecodeLineBreaksInPlace(nullptr, FALSE, FALSE);
    // Each LF becomes "//" and a CR stays as it is.
    EXPECT_EQ(EncodeLineBreaks(L"a\r\nb\n", &had), L"a\r//b//");
    EXPECT_EQ(had, 1);
    // Any mix of trailing CR and LF is removed; breaks inside the text stay.
    EXPECT_EQ(TrimTrailingLineBreaks(L"x\r\n\n"), L"x");
    EXPECT_EQ(TrimTrailingLineBreaks(L"x\ny"), L"x\ny");
    EXPECT_EQ(TrimTrailingLineBreaks(L"\n\r"), L"");

    // The expected texts use a dot even under the comma-decimal locale helper, so the seconds text
    // must not follow the locale's decimal sign.
    InBothLocales([] {
        // A negative seconds value gives "?"; milliseconds are three digits, trimmed of trailing
        // zeros when the flag is TRUE; negative milliseconds are dropped; 1234 ms carries into
        // 1.234.
        EXPECT_EQ(SecondsToText(-1, 0, FALSE), L"?");
        EXPECT_EQ(SecondsToText(2, 500, FALSE), L"2.500");
        EXPECT_EQ(SecondsToText(2, 500, TRUE), L"2.5");
        EXPECT_EQ(SecondsToText(3, -5, TRUE), L"3");
        EXPECT_EQ(SecondsToText(0, 1234, FALSE), L"1.234");
    });

    CString rows;
    // Rows split at LF or CRLF and are joined with LF; a start past the last row gives empty text,
    // and a null out, a negative start or a huge count do not fault.
    EXPECT_EQ(GetTextRows(L"r0\r\nr1\nr2\n", 1, 2, &rows), 1);
    EXPECT_EQ(rows, L"r1\nr2");
    EXPECT_EQ(GetTextRows(L"r0", 5, 2, &rows), 1);
    EXPECT_EQ(rows, L"");
    EXPECT_EQ(GetTextRows(L"r0\nr1", -3, 2147483647, nullptr), 1);
}

} // namespace
