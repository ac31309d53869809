// Julian day numbers: days since the Julian-day epoch, x.0 at noon UTC and x.5 at midnight UTC
// (2000-01-01 12:00 UTC is 2451545.0). Three formulas from a calendar date, two back to one.
#pragma once

// Gregorian calendar; the day may carry a fraction (1.5 is noon of the 1st).
double JulianDayFromDate(int year, int month, double day);
// The method of Meeus (Astronomical Algorithms, chapter 7), with or without the Gregorian correction.
double JulianDayMeeus(int year, int month, double day, bool gregorian);
// 365.25 × Y + 30.6 × (M + 1) + day + 1720981.5, with January and February counted as months 13 and 14
// of the year before, and no whole-number rounding of the terms.
double JulianDayApprox(int year, int month, double day);
// Meeus' way back; every output may be null. Times are cut, not rounded, to the second. A day number
// that is not finite gives values without meaning (never undefined behaviour).
void CalendarFromJulianDay(double jd, int* year, int* month, int* day, int* hour, int* minute, int* second,
                           bool gregorian);
// The calendar switches to Gregorian at Julian day 2299161; the second is rounded and can come out as
// 60 without carrying into the minute. Callers pass all outputs (a null one is skipped).
void JulianDayToDateTime(double jd, int* year, int* month, int* day, int* hour, int* minute, int* second);
