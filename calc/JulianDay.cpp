/*
 * Converts calendar dates to Julian day numbers and back with floating-point formulas that share
 * one rule, applied by ShiftEarlyMonths. FloorD rounds toward minus infinity where a formula needs
 * it and std::trunc toward zero elsewhere; Put cuts each result to an int and skips null outputs.
 */
#include "calc/JulianDay.h"

#include "core/Rounding.h"

#include <cmath>

namespace {

// January and February count as months 13 and 14 of the year before.
void ShiftEarlyMonths(int year, int month, double* y, double* m) {
    *y = month < 3 ? year - 1.0 : year;
    *m = month < 3 ? month + 12.0 : month;
}

void Put(int* out, double value) {
    if (out) *out = TruncToInt(value);
}

} // namespace

double JulianDayFromDate(int year, int month, double day) {
    double y = 0, m = 0;
    ShiftEarlyMonths(year, month, &y, &m);
    // For 2000-01-01.5: y 1999, m 13, trunc(1532 / 5) = 306, 365 × 1999 = 729635, floors 499, 19
    // and 4, so 1.5 + 306 + 729635 + 499 − 19 + 4 + 1721118.5 = 2451545.
    return day + std::trunc((153.0 * m - 457.0) / 5.0) + 365.0 * y + FloorD(y / 4.0) - FloorD(y / 100.0) +
           FloorD(y / 400.0) + 1721118.5;
}

double JulianDayMeeus(int year, int month, double day, bool gregorian) {
    double y = 0, m = 0;
    ShiftEarlyMonths(year, month, &y, &m);
    double b = 0.0;
    if (gregorian) {
        const double a = std::trunc(y / 100.0);
        // For year 2000, shifted to 1999: a is 19 and b = 4 − 19 + 2 = −13.
        b = std::trunc(a / 4.0) - a + 2.0;
    }
    return FloorD(365.25 * (y + 4716.0)) + FloorD(30.6001 * (m + 1.0)) + day + b - 1524.5;
}

double JulianDayApprox(int year, int month, double day) {
    double y = 0, m = 0;
    ShiftEarlyMonths(year, month, &y, &m);
    return 365.25 * y + 30.6 * (m + 1.0) + day + 1720981.5;
}

void CalendarFromJulianDay(double jd, int* year, int* month, int* day, int* hour, int* minute, int* second,
                           bool gregorian) {
    const double z = std::trunc(jd + 0.5);
    const double f = jd + 0.5 - z;
    double a = z;
    if (gregorian) {
        // For jd 2451545.0: z 2451545, f 0.5, alpha 15, a = 2451545 + 1 + 15 − 3 = 2451558.
        const double alpha = FloorD((z - 1867216.25) / 36524.25);
        a = z + 1.0 + alpha - FloorD(alpha / 4.0);
    }
    const double b = a + 1524.0;
    const double c = FloorD((b - 122.1) / 365.25);
    const double d = FloorD(365.25 * c);
    const double e = FloorD((b - d) / 30.6001);
    const double dayWithFraction = b - d - FloorD(30.6001 * e) + f;
    const double wholeDay = std::trunc(dayWithFraction);
    // Continuing: b 2453082, c 6715, d 2452653, e 14, day 1.5, month 1, year 2000, and the 0.5
    // fraction gives hour 12.
    const double mon = e < 14.0 ? e - 1.0 : e - 13.0;
    const double yr = mon > 2.0 ? c - 4716.0 : c - 4715.0;
    const double frac = dayWithFraction - wholeDay;
    const double h = FloorD(frac * 24.0);
    const double mi = FloorD((frac - h / 24.0) * 1440.0);
    const double s = FloorD((frac - h / 24.0 - mi / 1440.0) * 86400.0);
    Put(year, yr);
    Put(month, mon);
    Put(day, wholeDay);
    Put(hour, h);
    Put(minute, mi);
    Put(second, s);
}

void JulianDayToDateTime(double jd, int* year, int* month, int* day, int* hour, int* minute, int* second) {
    const double z = FloorD(jd + 0.5);
    const double f = jd + 0.5 - z;
    double b = 0.0;
    // Below day 2299161 the Julian calendar applies without correction; from that day on, alpha
    // adds the Gregorian one.
    if (z < 2299161.0) {
        b = z + 1524.0;
    } else {
        const double alpha = FloorD((z - 1867216.25) / 36524.25);
        b = z + alpha - FloorD(alpha / 4.0) + 1525.0;
    }
    const double c = FloorD((b - 122.1) / 365.25);
    const double d = 365.0 * c + FloorD(c / 4.0);
    const double e = FloorD((b - d) / 30.6001);
    const double dayWithFraction = FloorD(b - d + 0.5) - FloorD(30.6001 * e) + f;
    // The floor of e / 14 wraps e 14 and 15 to months 1 and 2.
    const double mon = e - 1.0 - 12.0 * FloorD(e / 14.0);
    // The floor of (7 + month) / 10 is 1 only for months 3-12, so January and February take c −
    // 4715.
    const double yr = c - 4715.0 - FloorD((7.0 + mon) / 10.0);
    const double wholeDay = std::trunc(dayWithFraction);
    const double h = 24.0 * (dayWithFraction - wholeDay);
    const double wholeHour = std::trunc(h);
    const double m = 60.0 * (h - wholeHour);
    const double wholeMinute = std::trunc(m);
    Put(year, yr);
    Put(month, mon);
    Put(day, wholeDay);
    Put(hour, wholeHour);
    Put(minute, wholeMinute);
    if (second) *second = RoundToInt(60.0 * (m - wholeMinute));
}
