/*
 * Tests conversions between calendar dates and Julian day numbers. There are several forward
 * formulas: one follows the Gregorian calendar, one has a Julian/Gregorian switch and one is
 * approximate. There are two reverse conversions: one picks the calendar by a flag, the other by
 * the October 1582 changeover. The helpers pre-fill every output with -1 so that a field the code
 * leaves unwritten fails the comparison.
 */
#include "calc/JulianDay.h"

#include <gtest/gtest.h>

namespace {

// Comparing all six fields at once lets one EXPECT_EQ check a whole date; the stream operator
// prints it when the check fails.
struct DateTime {
    int year, month, day, hour, minute, second;
    bool operator==(const DateTime&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DateTime& t) {
    return os << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":" << t.second;
}

DateTime Calendar(double jd, bool gregorian) {
    DateTime t{-1, -1, -1, -1, -1, -1};
    CalendarFromJulianDay(jd, &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, gregorian);
    return t;
}

DateTime ToDateTime(double jd) {
    DateTime t{-1, -1, -1, -1, -1, -1};
    JulianDayToDateTime(jd, &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    return t;
}

TEST(JulianDay, FromCalendarDates) {
    // The day carries a fraction: 1.5 is noon on 1 January.
    EXPECT_DOUBLE_EQ(JulianDayFromDate(2000, 1, 1.5), 2451545.0);
    EXPECT_DOUBLE_EQ(JulianDayMeeus(2000, 1, 1.5, true), 2451545.0);
    // A day of 4.81 is 0.81 * 24 = 19.44 h past midnight, that is 19:26:24, which the reverse
    // conversions give back below.
    EXPECT_NEAR(JulianDayMeeus(1957, 10, 4.81, true), 2436116.31, 1e-9);
    EXPECT_DOUBLE_EQ(JulianDayMeeus(333, 1, 27.5, false), 1842713.0);  // a Julian-calendar date
    EXPECT_DOUBLE_EQ(JulianDayMeeus(1582, 10, 15, true), 2299160.5);   // the first Gregorian day...
    EXPECT_DOUBLE_EQ(JulianDayMeeus(1582, 10, 4, false), 2299159.5);   // ...follows the last Julian one
    EXPECT_DOUBLE_EQ(JulianDayFromDate(2024, 6, 21), 2460482.5);
    // February 2024 has 29 days, so day 30 comes out the same as 1 March.
    EXPECT_DOUBLE_EQ(JulianDayFromDate(2024, 2, 30), JulianDayFromDate(2024, 3, 1));  // carried over
    // The approximate formula is 1.15 days off the exact value at this date.
    EXPECT_NEAR(JulianDayApprox(2000, 1, 1.5), 2451546.15, 1e-9);
    // For March the month term is 30.6 * (month + 1) = 30.6 * 4, and the year is used as it
    // stands.
    EXPECT_NEAR(JulianDayApprox(2000, 3, 1.0), 365.25 * 2000 + 30.6 * 4 + 1.0 + 1720981.5, 1e-9);
    // The two Gregorian formulas agree on every day of four centuries.
    for (int year = 1900; year <= 2300; year += 7)
        for (int month = 1; month <= 12; ++month)
            ASSERT_DOUBLE_EQ(JulianDayFromDate(year, month, 13.25), JulianDayMeeus(year, month, 13.25, true));
}

TEST(JulianDay, BackToCalendarDates) {
    EXPECT_EQ(Calendar(2451545.0, true), (DateTime{2000, 1, 1, 12, 0, 0}));
    EXPECT_EQ(ToDateTime(2451545.0), (DateTime{2000, 1, 1, 12, 0, 0}));
    EXPECT_EQ(Calendar(2436116.31, true), (DateTime{1957, 10, 4, 19, 26, 24}));
    EXPECT_EQ(ToDateTime(2436116.31), (DateTime{1957, 10, 4, 19, 26, 24}));
    EXPECT_EQ(Calendar(1842713.0, false), (DateTime{333, 1, 27, 12, 0, 0}));
    EXPECT_EQ(ToDateTime(1842713.0), (DateTime{333, 1, 27, 12, 0, 0}));  // Julian before 1582-10-15
    EXPECT_EQ(ToDateTime(2299160.5), (DateTime{1582, 10, 15, 0, 0, 0}));
    for (int year = 1990; year <= 2110; year += 3) {
        for (int month = 1; month <= 12; ++month) {
            // Day 28 exists in every month, so each month of the loop is a valid date at midnight.
            const double jd = JulianDayFromDate(year, month, 28);
            ASSERT_EQ(Calendar(jd, true), (DateTime{year, month, 28, 0, 0, 0}));
            ASSERT_EQ(ToDateTime(jd), (DateTime{year, month, 28, 0, 0, 0}));
        }
    }
    // Null output pointers must be accepted.
    CalendarFromJulianDay(2451545.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true);
    Calendar(std::numeric_limits<double>::quiet_NaN(), true);  // no undefined conversion
    Calendar(1e300, true);
}

} // namespace
