// Integer division with rounding, rounding of floating-point values, truncation, floor, a remainder,
// byte and word inversion, angle units and percentages of a range.
//
// Rounding is half away from zero: the (scaled) value gets +0.5 when it is >= 0 and -0.5 when it is
// negative and the sum is truncated toward zero, every step in double precision. The truncation to int
// gives -2147483648 for a value outside the 32-bit range or NaN (what the processor's truncating
// conversion yields), without undefined behaviour; the helpers that go through int therefore need
// |x| * 10^n < 2147483647.5.
//
// Integer division: a zero divisor gives 0 instead of a trap, a quotient beyond the int range (INT_MIN / -1)
// saturates, and a negative divisor gives the same result as the same quotient with a positive one
// (DivRound(a, b) == DivRound(-a, -b)).
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

int DivRound(int a, int b);
uint32_t DivRoundU(uint32_t a, uint32_t b);
uint64_t DivRoundU64(uint64_t a, uint64_t b);
int DivCeil(int a, int b);
uint32_t DivCeilU(uint32_t a, uint32_t b);

double RoundD(double x);
float RoundF(float x);
int RoundToInt(double x);
int RoundToIntF(float x);
int64_t RoundToInt64(double x);   // a value outside the 64-bit range or NaN gives INT64_MIN
double RoundToWholeD(double x);
double RoundTo1Dec(double x);
double RoundTo2Dec(double x);
double RoundTo3Dec(double x);
double RoundTo4Dec(double x);
double RoundTo5Dec(double x);
double RoundTo6Dec(double x);
double RoundToDecimals(double x, int n);
float RoundToDecimalsF(float x, int n);
int TruncToInt(double x);
int TruncToIntF(float x);
int FloorToInt(double x);
double FloorD(double x);
double FModD(double a, double b);

int InvertByte(int a);
int InvertWord(int a);
double DegToRad(double x);
double RadToDeg(double x);

// 100 * value / (max - min) rounded; text (may be null) gets "?" for a negative value, "-" above 100,
// else "57%"; exact (may be null) gets the percentage to 4 decimals. An empty range (max == min) gives
// -1, the text "?" and exact -1.0.
int PercentOfRange(int value, int min, int max, CString* text, double* exact);
int ValueAtPercent(int percent, int min, int max);
int AddPercentCapped(int value, float percent, int max);

inline constexpr double kPi = 3.141592653589793;
