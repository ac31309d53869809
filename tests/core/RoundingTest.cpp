/*
 * Table-driven checks of the rounding helpers: integer division with rounding or ceiling, rounding
 * of doubles and floats, rounding to a fixed number of decimals, byte and word inversion, angle
 * conversion and percentages of a range. Each table row puts edge operands beside ordinary ones:
 * zero divisors, INT_MIN, values outside the int range, NaN and infinity. The expected values
 * record what the double arithmetic actually yields, not what exact decimal arithmetic would give.
 * The percentage checks run inside InBothLocales, so the same texts and numbers must hold in each
 * locale it sets up.
 */
#include "core/Rounding.h"

#include "support/CommaDecimalLocale.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Rounding, IntegerDivisionRoundsAndNeverTraps) {
    struct Case { int a, b, round, ceil; };
    // Round and ceiling differ only for some remainders: 7/3 is about 2.33, giving 2 and 3, while
    // 7/2 is 3.5, giving 4 for both. For negative dividends the expected rounding is not to the
    // nearest: -8/3 is about -2.67, yet both results are -2.
    const Case cases[] = {
        {7, 2, 4, 4}, {5, 2, 3, 3}, {7, 3, 2, 3}, {8, 3, 3, 3}, {6, 3, 2, 2}, {-7, 2, -3, -3}, {-8, 3, -2, -2},
        // A negative divisor gives what the same quotient with a positive one gives.
        {7, -2, -3, -3}, {-7, -2, 4, 4}, {8, -3, -2, -2}, {-8, -3, 3, 3},
        // No trap: a zero divisor gives 0, INT_MIN / -1 saturates.
        {7, 0, 0, 0}, {INT_MIN, 0, 0, 0}, {INT_MIN, -1, INT_MAX, INT_MAX}, {INT_MAX, 1, INT_MAX, INT_MAX},
        {INT_MIN, 2, INT_MIN / 2, INT_MIN / 2}, {INT_MAX, 2, 1073741824, 1073741824},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DivRound(c.a, c.b), c.round) << c.a << "/" << c.b;
        EXPECT_EQ(DivCeil(c.a, c.b), c.ceil) << c.a << "/" << c.b;
    }
    // The unsigned forms behave the same way: 0xFFFFFFFF/2 is 2147483647.5 and gives 0x80000000
    // without wrapping, and a zero divisor again gives 0.
    EXPECT_EQ(DivRoundU(5, 2), 3u);
    EXPECT_EQ(DivRoundU(7, 3), 2u);
    EXPECT_EQ(DivRoundU(0xFFFFFFFFu, 2), 0x80000000u);
    EXPECT_EQ(DivRoundU(5, 0), 0u);
    EXPECT_EQ(DivRoundU64(0xFFFFFFFFFFFFFFFFull, 2), 0x8000000000000000ull);
    EXPECT_EQ(DivRoundU64(1, 0), 0u);
    EXPECT_EQ(DivCeilU(7, 2), 4u);
    EXPECT_EQ(DivCeilU(6, 2), 3u);
    EXPECT_EQ(DivCeilU(7, 0), 0u);
}

TEST(Rounding, HalfAwayFromZeroThroughTheTruncation) {
    struct Case { double x; double rounded; int floor; };
    // Results are bounded by the int range: 1e10 and -1e10 both round to -2147483648.0, and
    // FloorToInt gives INT_MIN for them. FloorToInt(-0.4) is -1, while the rounded value is zero.
    const Case cases[] = {
        {2.5, 3.0, 2}, {-2.5, -3.0, -3}, {0.49999999999999994, 1.0, 0}, {-0.4, 0.0, -1}, {2.9, 3.0, 2},
        {-2.0, -2.0, -2}, {1e10, -2147483648.0, INT_MIN}, {-1e10, -2147483648.0, INT_MIN},
        {-2147483648.5, -2147483648.0, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundD(c.x), c.rounded) << c.x;
        EXPECT_EQ(RoundToWholeD(c.x), c.rounded) << c.x;
        EXPECT_EQ(FloorToInt(c.x), c.floor) << c.x;
    }
    // 0.49999999999999994 + 0.5 is exactly 1 in double arithmetic: that is the rule's own result.
    EXPECT_EQ(RoundToIntF(-0.4f), 0);
    EXPECT_EQ(RoundF(-2.5f), -3.0f);
    // The added half lifts 2147483647.5 to 2147483648, one past INT_MAX, and the result is
    // INT_MIN; at .4 the value stays at INT_MAX.
    EXPECT_EQ(RoundToInt(2147483647.4), INT_MAX);
    EXPECT_EQ(RoundToInt(2147483647.5), INT_MIN);
    // NaN and infinity have no int value and give INT_MIN, as does -2147483648.9 once truncated.
    EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), INT_MIN);
    EXPECT_EQ(TruncToInt(std::numeric_limits<double>::infinity()), INT_MIN);
    EXPECT_EQ(TruncToInt(-2147483648.9), INT_MIN);
    EXPECT_EQ(TruncToIntF(-7.9f), -7);
    // The 64-bit form handles 5e12 without overflow; 1e300 lies beyond int64 and gives INT64_MIN.
    EXPECT_EQ(RoundToInt64(5e12 + 0.5), 5000000000001LL);
    EXPECT_EQ(RoundToInt64(-2.5), -3);
    EXPECT_EQ(RoundToInt64(1e300), INT64_MIN);
    EXPECT_EQ(FloorD(-0.5), -1.0);
    // The remainder keeps the sign of the dividend: -7.5 leaves -1.5.
    EXPECT_EQ(FModD(7.5, 2), 1.5);
    EXPECT_EQ(FModD(-7.5, 2), -1.5);
}

TEST(Rounding, DecimalsFollowTheDoubleArithmetic) {
    EXPECT_EQ(RoundTo2Dec(1.005), 1.0);  // 1.005 * 100 is 100.49999999999999
    EXPECT_EQ(RoundTo2Dec(-1.234), -1.23);
    // 0.25 * 10 is exactly 2.5, so the half goes up to 0.3; -0.0005 goes away from zero to -0.001.
    EXPECT_EQ(RoundTo1Dec(0.25), 0.3);
    EXPECT_EQ(RoundTo3Dec(-0.0005), -0.001);
    EXPECT_EQ(RoundTo4Dec(1.23456), 1.2346);
    EXPECT_EQ(RoundTo5Dec(1.234565), 1.23456);  // 1.234565 * 100000 is 123456.49999999999
    const double x = 3.14159265;
    EXPECT_EQ(RoundTo6Dec(x), 3.141593);
    EXPECT_EQ(RoundToDecimals(x, 6), 3.141593);
    EXPECT_EQ(RoundToDecimals(x, 7), 3.141593);   // six decimals at most
    // A negative count also gives six decimals, while 0 rounds to a whole number.
    EXPECT_EQ(RoundToDecimals(x, -1), 3.141593);
    EXPECT_EQ(RoundToDecimals(x, 0), 3.0);
    EXPECT_EQ(RoundToDecimals(x, 3), 3.142);
    EXPECT_EQ(RoundToDecimalsF(2.25f, 1), 2.3f);
}

TEST(Rounding, InversionsAnglesAndPercentages) {
    EXPECT_EQ(InvertByte(0), 255);
    EXPECT_EQ(InvertByte(255), 0);
    // Inputs outside 0..255 give 0 rather than wrapping around; InvertWord treats 65536 the same
    // way.
    EXPECT_EQ(InvertByte(256), 0);
    EXPECT_EQ(InvertByte(-1), 0);
    EXPECT_EQ(InvertWord(1), 65534);
    EXPECT_EQ(InvertWord(65536), 0);
    EXPECT_DOUBLE_EQ(DegToRad(180), kPi);
    EXPECT_DOUBLE_EQ(RadToDeg(kPi / 2), 90.0);

    InBothLocales([] {
        struct Case { int value, min, max, result; const wchar_t* text; double exact; };
        // The text is a percentage in most rows, "-" for 300 above the maximum 254, and "?" both
        // for -1 and for the empty span 7..7, whose result is -1. The exact value for 300 is
        // 118.1102, and the integer result truncates it to 118.
        const Case cases[] = {
            {127, 0, 254, 50, L"50%", 50.0}, {300, 0, 254, 118, L"-", 118.1102}, {-1, 0, 254, 0, L"?", -0.3937},
            {1, 0, 3, 33, L"33%", 33.3333}, {50, 100, 200, 50, L"50%", 50.0}, {5, 7, 7, -1, L"?", -1.0},
            {1, INT_MIN, INT_MAX, 0, L"0%", 0.0},
        };
        for (const Case& c : cases) {
            CString text;
            double exact = 0;
            EXPECT_EQ(PercentOfRange(c.value, c.min, c.max, &text, &exact), c.result) << c.value;
            EXPECT_EQ(text, c.text) << c.value;
            EXPECT_DOUBLE_EQ(exact, c.exact) << c.value;
        }
        // Both output pointers may be null when only the integer result is needed.
        EXPECT_EQ(PercentOfRange(127, 0, 254, nullptr, nullptr), 50);
    });
    EXPECT_EQ(ValueAtPercent(50, 0, 254), 127);
    EXPECT_EQ(ValueAtPercent(33, 0, 3), 1);
    EXPECT_EQ(ValueAtPercent(100, INT_MIN, INT_MAX), INT_MIN);  // beyond int: the truncation's value

    // A cap of -1 stands for 254 in these rows: 200 plus 50 percent is 300 and comes back as 254,
    // while an explicit cap of 300 is used as given. A negative percent leaves the value
    // unchanged.
    EXPECT_EQ(AddPercentCapped(100, 50, -1), 150);
    EXPECT_EQ(AddPercentCapped(200, 50, -1), 254);
    EXPECT_EQ(AddPercentCapped(100, 100, 300), 300);
    EXPECT_EQ(AddPercentCapped(100, -5, 10), 100);
    EXPECT_EQ(AddPercentCapped(3, 50, -1), 5);  // 4.5 rounds away from zero
}

} // namespace
