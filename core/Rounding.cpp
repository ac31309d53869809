/*
 * Implements integer division that rounds to nearest or up, half-away-from-zero rounding of
 * floating values, and percentage helpers. Signed division widens to 64 bits, turns a negative
 * divisor positive by negating both operands, then clamps back to int. Every floating rounding
 * adds or subtracts 0.5 and truncates through TruncToInt, so its range limit and INT_MIN result
 * apply to all of them.
 */
#include "core/Rounding.h"

#include <climits>
#include <cmath>

namespace {

// Saturates rather than wraps: DivRound(INT_MIN, -1) becomes 2147483648 / 1 in 64 bits and returns
// INT_MAX.
int ClampToInt(int64_t v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// The rounding rule for a positive divisor: the quotient goes up by one when the remainder reaches half
// the divisor. The signed callers work in 64 bits so that no step overflows.
template <class T>
T DivRoundPositive(T a, T b) {
    const T q = a / b, r = a % b, h = b / 2;
    // For a non-negative dividend, an even divisor rounds an exact half up (7 / 2: q 3, r 1, h 1,
    // gives 4). An odd divisor has no exact half, so r must pass b / 2 (7 / 3: r 1, h 1, gives 2).
    const bool up = (b % 2 == 0) ? r >= h : r > h;
    return up ? q + 1 : q;
}

double AddHalf(double x) { return x >= 0 ? x + 0.5 : x - 0.5; }

double RoundToScale(double x, double scale) {
    return static_cast<double>(TruncToInt(AddHalf(x * scale))) / scale;
}

} // namespace

int DivRound(int a, int b) {
    if (b == 0) return 0;
    int64_t a64 = a, b64 = b;
    // Negating both operands keeps the quotient, and in 64 bits negating INT_MIN cannot overflow.
    if (b64 < 0) { a64 = -a64; b64 = -b64; }
    return ClampToInt(DivRoundPositive(a64, b64));
}

uint32_t DivRoundU(uint32_t a, uint32_t b) { return b == 0 ? 0 : DivRoundPositive(a, b); }

uint64_t DivRoundU64(uint64_t a, uint64_t b) { return b == 0 ? 0 : DivRoundPositive(a, b); }

int DivCeil(int a, int b) {
    if (b == 0) return 0;
    int64_t a64 = a, b64 = b;
    if (b64 < 0) { a64 = -a64; b64 = -b64; }
    const int64_t q = a64 / b64;
    // A non-positive remainder means truncation already equals the ceiling: DivCeil(-7, 2) gives q
    // -3, r -1, so -3. DivCeil(7, 2) gives q 3, r 1, so 4.
    return ClampToInt(a64 % b64 > 0 ? q + 1 : q);
}

uint32_t DivCeilU(uint32_t a, uint32_t b) {
    if (b == 0) return 0;
    return a / b + (a % b != 0 ? 1u : 0u);
}

int TruncToInt(double x) {
    // The range test comes first: converting an out-of-range double is undefined in C++.
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
    return static_cast<int>(x);
}
int TruncToIntF(float x) { return TruncToInt(static_cast<double>(x)); }

double RoundD(double x) { return static_cast<double>(TruncToInt(AddHalf(x))); }
float RoundF(float x) { return static_cast<float>(RoundD(static_cast<double>(x))); }
int RoundToInt(double x) { return TruncToInt(AddHalf(x)); }
int RoundToIntF(float x) { return RoundToInt(static_cast<double>(x)); }

int64_t RoundToInt64(double x) {
    const double y = AddHalf(x);
    // The upper bound is exclusive because 2^63 itself does not fit in int64_t; NaN fails both
    // tests.
    if (!(y >= -9223372036854775808.0 && y < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(y);
}

double RoundToWholeD(double x) { return RoundD(x); }
double RoundTo1Dec(double x) { return RoundToScale(x, 10.0); }
double RoundTo2Dec(double x) { return RoundToScale(x, 100.0); }
double RoundTo3Dec(double x) { return RoundToScale(x, 1000.0); }
double RoundTo4Dec(double x) { return RoundToScale(x, 10000.0); }
double RoundTo5Dec(double x) { return RoundToScale(x, 100000.0); }
double RoundTo6Dec(double x) { return RoundToScale(x, 1000000.0); }

double RoundToDecimals(double x, int n) {
    switch (n) {
    case 0: return RoundToWholeD(x);
    case 1: return RoundTo1Dec(x);
    case 2: return RoundTo2Dec(x);
    case 3: return RoundTo3Dec(x);
    case 4: return RoundTo4Dec(x);
    case 5: return RoundTo5Dec(x);
    // Every n outside 0 to 5, negative or above 6 included, rounds to six decimals.
    default: return RoundTo6Dec(x);
    }
}
float RoundToDecimalsF(float x, int n) { return static_cast<float>(RoundToDecimals(static_cast<double>(x), n)); }

int FloorToInt(double x) {
    const int t = TruncToInt(x);
    // INT_MIN is also the out-of-range result, so it is returned unchanged rather than decremented
    // into overflow.
    if (x >= 0 || t == INT_MIN) return t;
    // FloorToInt(-2.5): t is -2, which differs from x, so the result is -3.
    return static_cast<double>(t) != x ? t - 1 : t;
}
double FloorD(double x) { return static_cast<double>(FloorToInt(x)); }

// The result takes the sign of a: FModD(-7.5, 2) truncates -3.75 to -3 and gives -1.5.
double FModD(double a, double b) { return a - b * static_cast<double>(TruncToInt(a / b)); }

int InvertByte(int a) { return a >= 0 && a <= 255 ? 255 - a : 0; }
int InvertWord(int a) { return a >= 0 && a <= 65535 ? 65535 - a : 0; }
double DegToRad(double x) { return x * kPi / 180.0; }
double RadToDeg(double x) { return x * 180.0 / kPi; }

int PercentOfRange(int value, int min, int max, CString* text, double* exact) {
    if (max == min) {
        if (text) *text = L"?";
        if (exact) *exact = -1.0;
        return -1;
    }
    // The width in double: max - min in int can overflow.
    const double p = 100.0 * static_cast<double>(value) / (static_cast<double>(max) - static_cast<double>(min));
    const int r = RoundToInt(p);
    if (text) {
        // A negative value shows "?" even when r is within 0 to 100.
        if (value < 0) *text = L"?";
        else if (r > 100) *text = L"-";
        else text->Format(L"%i%%", r);
    }
    if (exact) *exact = RoundTo4Dec(p);
    return r;
}

int ValueAtPercent(int percent, int min, int max) {
    return TruncToInt(RoundD(static_cast<double>(percent) / 100.0 * (static_cast<double>(max) - static_cast<double>(min))));
}

int AddPercentCapped(int value, float percent, int max) {
    // A negative max selects the cap 254.
    if (max < 0) max = 254;
    if (percent < 0) return value;
    if (percent >= 100) return max;
    const float fv = static_cast<float>(value);
    const float v = fv + fv * percent / 100.0f;  // single precision, as the callers' results were made
    const int r = RoundToIntF(v);
    // value 200, percent 10: v is 220, below the cap, so 220.
    return r > max ? max : r;
}
