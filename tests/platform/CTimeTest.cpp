/*
 * Checks CTime and CTimeSpan: each strftime-style conversion with the platform's # flag, agreement
 * with glibc's strftime over four years, construction from local parts across a daylight-saving
 * change, arithmetic, and the current time read from an injected clock. Time zones are set through
 * ScopedTimeZone for the length of a test; locales are switched and restored around each
 * formatting pass.
 */
#include "platform/winapi/CTime.h"
#include "platform/posix/WallClock.h"

#include "support/ScopedTimeZone.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

using zf::test::kCentralEurope;
using zf::test::ScopedTimeZone;

// Each constant is the Unix time of the moment its name gives, read as local time in the zone
// noted beside it.
constexpr std::int64_t kWed9Dec2026_090507 = 1796803507;   // local time in Central Europe (CET, UTC+1)
constexpr std::int64_t kThu6May2021_140309 = 1620302589;   // CEST, UTC+2

// A format and the exact text CTime::Format must produce for it.
struct FormatCase {
    const wchar_t* format;
    const wchar_t* expected;
};

// Runs the cases in the current locale and again in a comma-decimal German one: the text never changes.
void CheckFormats(const CTime& t, std::initializer_list<FormatCase> cases) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // Copied into a string, since the pointer setlocale returns may be overwritten by the next
        // call.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        const bool switched = std::setlocale(LC_ALL, locale) != nullptr;
        for (const FormatCase& c : cases) EXPECT_EQ(t.Format(c.format), c.expected) << "format " << CStringA(CString(c.format)).GetString() << " locale " << locale;
        std::setlocale(LC_ALL, saved.c_str());
        // A locale that cannot be set still runs its pass, in the locale left in place, but fails
        // the test.
        if (!switched) ADD_FAILURE() << "locale " << locale << " missing";
    }
}

TEST(CTime, FormatImplementsThePlatformConversionsWithoutLeadingZerosAfterHash) {
    ScopedTimeZone tz(kCentralEurope);
    // The # flag drops leading zeros (9, not 09); %c, %x and %X use short numeric forms while %#x
    // gives the long date; unknown conversions and a lone % pass through unchanged.
    CheckFormats(CTime(kWed9Dec2026_090507), {
        {L"[%d.%m.%y %#H:%M:%S] ", L"[09.12.26 9:05:07] "},
        {L"%H|%#H|%I|%#I|%p|%M|%#M|%S|%#S", L"09|9|09|9|AM|05|5|07|7"},
        {L"%#d.%#m.%Y v %#H:%M:%S", L"9.12.2026 v 9:05:07"},
        {L"%a %A %b %B %h", L"Wed Wednesday Dec December Dec"},
        {L"%j|%#j|%U|%W|%V|%G|%g|%u|%w", L"343|343|49|49|50|2026|26|3|3"},
        {L"%c|%x|%X", L"12/09/26 09:05:07|12/09/26|09:05:07"},
        {L"%#x", L"Wednesday, December 9, 2026"},
        {L"%D|%F|%R|%T|%r", L"12/09/26|2026-12-09|09:05|09:05:07|09:05:07 AM"},
        {L"%e|%#e|%C|%y|%n%t", L" 9|9|20|26|\n\t"},
        {L"%z %Z", L"+0100 CET"},
        {L"100%% %q %", L"100% %q %"},
        {L"", L""},
    });
    CheckFormats(CTime(kThu6May2021_140309), {
        {L"%d.%m.%Y %H:%M:%S", L"06.05.2021 14:03:09"},
        {L"%#d.%#m. %#I%p %z %Z", L"6.5. 2PM +0200 CEST"},
        {L"%Y-%m-%dT%H:%M:%S", L"2021-05-06T14:03:09"},
    });
}

TEST(CTime, NumericConversionsAgreeWithTheCLibraryOverFourYears) {
    // glibc's strftime is the reference for the week and day numbers (it differs only in "%#").
    ScopedTimeZone tz("UTC0");
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // Steps a day plus 3607 s, so the samples drift through the hours, minutes and seconds of the
    // day instead of always landing at midnight; about 1400 samples over four years.
    for (std::int64_t t = 1609459200 /* 2021-01-01 */; t < 1609459200 + 4LL * 366 * 86400; t += 86400 + 3607) {
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        // With UTC0 the local time CTime formats equals the broken-down time gmtime gives.
        gmtime_r(&tt, &tm);
        char expected[128];
        std::strftime(expected, sizeof expected, "%Y %m %d %H %M %S %j %U %W %V %G %g %u %w %y %C %e %a %b", &tm);
        EXPECT_EQ(CStringA(CTime(t).Format(L"%Y %m %d %H %M %S %j %U %W %V %G %g %u %w %y %C %e %a %b")), CStringA(expected)) << t;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(CTime, LocalPartsConstructionAndArithmetic) {
    ScopedTimeZone tz(kCentralEurope);
    const CTime t(2021, 5, 6, 14, 3, 9);  // daylight saving decided by the zone's rules
    // Construction from local parts lands on the same instant as the CEST constant.
    EXPECT_EQ(t.GetTime(), kThu6May2021_140309);
    EXPECT_EQ(t.GetYear(), 2021);
    EXPECT_EQ(t.GetMonth(), 5);
    EXPECT_EQ(t.GetDay(), 6);
    EXPECT_EQ(t.GetHour(), 14);
    EXPECT_EQ(t.GetMinute(), 3);
    EXPECT_EQ(t.GetSecond(), 9);
    EXPECT_EQ(t.GetDayOfWeek(), 5);  // 1 Sunday ... 5 Thursday
    // Out-of-range fields carry over as mktime does.
    EXPECT_EQ(CTime(2020, 13, 1, 0, 0, 0), CTime(2021, 1, 1, 0, 0, 0));
    // Winter time one day, summer time the next: a day is 23 hours across the change.
    EXPECT_EQ((CTime(2021, 3, 28, 12, 0, 0) - CTime(2021, 3, 27, 12, 0, 0)).GetTotalHours(), 23);

    const CTimeSpan span(1, 2, 3, 4);
    // 1 day, 2 h, 3 min, 4 s is 86400 + 7200 + 180 + 4 = 93784 s.
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    // 14:03:09 on 6 May plus that span is 16:06:13 on 7 May.
    EXPECT_EQ((t + span).Format(L"%d.%m. %H:%M:%S"), L"07.05. 16:06:13");
    EXPECT_EQ((t + span) - t, span);
    CTime u = t;
    u += CTimeSpan(60);
    u -= CTimeSpan(1);
    // +60 s then -1 s leaves 59 s.
    EXPECT_EQ(u - t, CTimeSpan(59));
    EXPECT_LT(t, u);
}

TEST(CTimeSpan, FormatAndPartsIncludingNegativeSpans) {
    const CTimeSpan span(3, 4, 5, 6);
    // %D prints the whole days without padding; %H, %M and %S print two digits each.
    EXPECT_EQ(span.Format(L"celkovy cas spusteni (d:hh:mm:ss): %D:%H:%M:%S"), L"celkovy cas spusteni (d:hh:mm:ss): 3:04:05:06");
    // %% gives a percent sign and an unknown conversion such as %x is left as it is.
    EXPECT_EQ(CTimeSpan(0).Format(L"%D:%H:%M:%S %% %x"), L"0:00:00:00 % %x");
    const CTimeSpan negative(-3723);  // -1 h 2 min 3 s
    // Each part of a negative span keeps the sign: -3723 s is -1 h, -2 min, -3 s, and Format
    // prints each part with its own minus.
    EXPECT_EQ(negative.GetDays(), 0);
    EXPECT_EQ(negative.GetHours(), -1);
    EXPECT_EQ(negative.GetMinutes(), -2);
    EXPECT_EQ(negative.GetSeconds(), -3);
    EXPECT_EQ(negative.Format(L"%H:%M:%S"), L"-1:-2:-3");
    EXPECT_EQ(CTimeSpan(100 * 86400LL).Format(L"%D"), L"100");
}

TEST(CTime, CurrentTimeFollowsTheInjectedClockAndRoundsDown) {
    {
        // The fixed clock counts milliseconds; 999 ms past a second still reads as that second.
        zf::clock::ScopedFixedClock clock(kWed9Dec2026_090507 * 1000 + 999);
        EXPECT_EQ(CTime::GetCurrentTime().GetTime(), kWed9Dec2026_090507);
        clock.Advance(1);
        EXPECT_EQ(CTime::GetCurrentTime().GetTime(), kWed9Dec2026_090507 + 1);
        clock.SetWallMs(-1);  // a moment before 1970 belongs to the second before
        // -1 ms rounds down to second -1, not toward zero to 0.
        EXPECT_EQ(CTime::GetCurrentTime().GetTime(), -1);
    }
    // Restored: the system clock again.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // Once the scope ends the system clock is back; 2 s allows for the second turning over between
    // the two reads.
    EXPECT_NEAR(static_cast<double>(CTime::GetCurrentTime().GetTime()), static_cast<double>(now), 2.0);
}

} // namespace
