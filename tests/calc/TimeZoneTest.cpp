/*
 * Checks the local time zone queries against POSIX TZ rules with the clock pinned to a fixed
 * instant, so each result depends only on the zone string and that moment. Each case sets the zone
 * and the clock through scope objects that undo both when the loop body ends, so no case leaks its
 * zone or time into the next.
 */
#include "calc/TimeZone.h"

#include "discovery/PrintCString.h"
#include "platform/posix/WallClock.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

using zf::test::ScopedTimeZone;

constexpr std::int64_t kSummer2024Ms = 1718971200000;  // 2024-06-21 12:00:00 UTC
constexpr std::int64_t kWinter2024Ms = 1705320000000;  // 2024-01-15 12:00:00 UTC

// Biases are minutes to add to local time to reach UTC, so zones east of UTC are negative:
// "EST5EDT" gives 300 and Central Europe -60. The daylight bias is -60 only when daylight time is
// in force at the pinned instant, which is why the southern zone has it in January and not in
// June.
TEST(TimeZone, BiasesFollowTheZoneRules) {
    struct Case { const char* tz; std::int64_t now; int bias, daylightBias, daylight; };
    const Case cases[] = {
        {zf::test::kCentralEurope, kSummer2024Ms, -60, -60, 1},
        {zf::test::kCentralEurope, kWinter2024Ms, -60, 0, 0},
        {"UTC0", kSummer2024Ms, 0, 0, 0},
        {"EST5EDT,M3.2.0,M11.1.0", kSummer2024Ms, 300, -60, 1},
        {"NST3:30", kSummer2024Ms, 210, 0, 0},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", kWinter2024Ms, -600, -60, 1},  // southern summer
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", kSummer2024Ms, -600, 0, 0},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.tz);
        zf::clock::ScopedFixedClock clock(c.now);
        LocalTimeZoneInfo info;
        ASSERT_EQ(QueryLocalTimeZone(&info), 1);
        EXPECT_EQ(info.nBias, c.bias) << c.tz;
        EXPECT_EQ(info.nDaylightBias, c.daylightBias) << c.tz;
        EXPECT_EQ(info.bDaylight, c.daylight) << c.tz;
    }
}

// The Julian date is that of the day's midnight, 2451544.5 for 1.1.2000, whatever the time of day.
// The text shows the biases as hours with the sign turned, so -60 minutes reads 1.0 h.
TEST(TimeZone, JulianDateOfTheDayAndItsText) {
    ScopedTimeZone zone(zf::test::kCentralEurope);
    zf::clock::ScopedFixedClock clock(kSummer2024Ms);
    int bias = 0, daylightBias = 0;
    CString text;
    EXPECT_DOUBLE_EQ(GetJulianDateAndZone(2000, 1, 1, 15, 30, 10, &bias, &daylightBias, &text), 2451544.5);
    EXPECT_EQ(bias, -60);
    EXPECT_EQ(daylightBias, -60);
    EXPECT_EQ(text, L"Julianske datum k aktualnimu datu 1.1.2000 15:30:10 je: 2451544.5; posun mistni cas zony je: "
                    L"1.0 h, posun zpusob. letnim casem je: 1.0 h");
    for (int hour : {0, 12, 23}) EXPECT_DOUBLE_EQ(GetJulianDateAndZone(2000, 1, 1, hour, 59, 59, nullptr, nullptr, nullptr), 2451544.5);
}

// Offsets here count minutes east of UTC, the opposite sign of the biases. The result is the whole
// hours of the offset plus daylight time: Newfoundland daylight time is -210 + 60 = -150 minutes,
// so -2 hours and the text "-2.-30". The time text is the pinned 12:00 UTC moved by that sum,
// 08:30 for -3:30.
TEST(TimeZone, OffsetTexts) {
    struct Case { const char* tz; const wchar_t* text; int hours, offset, daylightOffset, flag; const wchar_t* time; };
    const Case cases[] = {
        {zf::test::kCentralEurope, L"+2.00", 2, 60, 60, 1, L"14:00:00"},
        {"NST3:30", L"-3.-30", -3, -210, 0, 0, L"08:30:00"},
        {"NST3:30NDT,M3.2.0,M11.1.0", L"-2.-30", -2, -210, 60, 1, L"09:30:00"},
        {"UTC0", L"+0.00", 0, 0, 0, 0, L"12:00:00"},
        {"IST-5:30", L"+5.30", 5, 330, 0, 0, L"17:30:00"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.tz);
        zf::clock::ScopedFixedClock clock(kSummer2024Ms);
        CString text, date, time;
        int offset = 0, daylightOffset = 0, flag = -1;
        EXPECT_EQ(GetTimeZoneOffsetText(&text, &offset, &daylightOffset, &flag, &date, &time), c.hours) << c.tz;
        EXPECT_EQ(text, c.text) << c.tz;
        EXPECT_EQ(offset, c.offset) << c.tz;
        EXPECT_EQ(daylightOffset, c.daylightOffset) << c.tz;
        EXPECT_EQ(flag, c.flag) << c.tz;
        EXPECT_EQ(date, L"21.6.2024") << c.tz;
        EXPECT_EQ(time, c.time) << c.tz;
        // With every output null, the hours are still returned.
        EXPECT_EQ(GetTimeZoneOffsetText(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), c.hours);
    }
}

} // namespace
