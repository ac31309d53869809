/*
 * Tests three small helpers. The first finds the brace that closes the one at a given position.
 * The second is a seeded 15-bit random generator with a bounded draw, kept per thread. The third
 * converts between language codes and names in both directions.
 */
#include "calc/BraceMatching.h"
#include "calc/LanguageNames.h"
#include "calc/Random.h"

#include "discovery/PrintCString.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

TEST(BraceMatching, FindsTheClosingBraceOfNestedPairs) {
    struct Case { const wchar_t* text; int position; int result; };
    // The result is the index of the closing brace that matches an opening brace at the position.
    // It is -1 when the braces never balance, when the position holds a closing brace or any other
    // character, or when the position is outside the text.
    const Case cases[] = {
        {L"{a{b}c}", 0, 6}, {L"{a{b}c}", 2, 4}, {L"{}", 0, 1},     {L"{{}}", 0, 3}, {L"{{}}", 1, 2},
        {L"x{a}{b}", 1, 3}, {L"{a{b}c", 0, -1}, {L"{{}}", 2, -1},  {L"{{}}", -1, -1}, {L"{{}}", 4, -1},
        {L"{", 0, -1},      {L"", 0, -1},       {L"ab", 0, -1},    {L"{{{}}{}}", 0, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(FindMatchingBrace(c.text, c.position), c.result) << c.text << " " << c.position;
}

TEST(Random, DrawsStayInTheirRange) {
    // A fixed seed makes the draws the same on every run.
    SeedRandom(7);
    struct Case { int n; int low; int high; };
    // Each case gives the bounds the draw keeps for that n: 0 and negative n stay at or below
    // 32766 (0 gives only 0), and no draw goes above 32767.
    const Case cases[] = {{0, 0, 0}, {5, 0, 5}, {-1, 0, 32766}, {INT_MIN, 0, 32766}, {INT_MAX, 0, 32766},
                          {INT_MAX - 1, 0, 32767}, {32766, 0, 32766}, {100000, 0, 32767}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 3000; ++i) {
            const int r = RandomUpTo(c.n);
            ASSERT_TRUE(r >= c.low && r <= c.high) << c.n << ": " << r;
            seen.insert(r);
        }
        if (c.n == 5) {
            // n = 5 draws from 0 to 5, so 3000 draws should hit all six values.
            EXPECT_EQ(seen.size(), 6u);  // every value comes up
        }
    }
}

TEST(Random, EachThreadHasItsOwnSequence) {
    SeedRandom(42);
    const int first = NextRandom15(), second = NextRandom15();
    int otherFirst = -1;
    // The other thread seeds its own sequence with 42 and then reseeds from ticks. The main
    // thread's sequence still repeats after its own reseed, so the state is not shared between
    // threads.
    std::thread([&] {
        SeedRandom(42);
        otherFirst = NextRandom15();
        SeedRandomFromTicks();
    }).join();
    EXPECT_EQ(otherFirst, first);
    SeedRandom(42);
    EXPECT_EQ(NextRandom15(), first);
    EXPECT_EQ(NextRandom15(), second);
    for (int i = 0; i < 1000; ++i) {
        const int r = NextRandom15();
        ASSERT_TRUE(r >= 0 && r <= 32767) << r;
    }
}

TEST(LanguageNames, NamesReadBackToTheirCodes) {
    struct Name { int code; const wchar_t* name; };
    // Codes outside -1 to 2 all give the name "Auto".
    const Name names[] = {{0, L"Cz"}, {1, L"En"}, {2, L"Cz_nd"}, {-1, L"Auto"}, {3, L"Auto"}, {INT_MIN, L"Auto"}};
    for (const Name& n : names) EXPECT_EQ(GetLanguageName(n.code), n.name) << n.code;
    // Each name GetLanguageName returns parses back to its code.
    for (int code = -1; code <= 2; ++code) EXPECT_EQ(ParseLanguageName(GetLanguageName(code)), code);

    struct Parse { const wchar_t* text; int code; };
    // Parsing ignores case and surrounding spaces. Text that matches no name gives -1, the same
    // code as "Auto".
    const Parse parses[] = {{L" EN ", 1}, {L"Cz_nd", 2}, {L"xcz_nx", 2}, {L"cz", 0}, {L"auto", -1}, {L"xx", -1},
                            {L"", -1},    {L"english", -1}};
    for (const Parse& p : parses) EXPECT_EQ(ParseLanguageName(p.text), p.code) << p.text;
}

} // namespace
