/*
 * Tests solar noon, sunrise, sunset and the midpoints of civil twilight. Each is computed from a
 * Julian day, zone offsets and a place, and returned as "YYYY-MM-DDTHH:MM:SS" local text, or as
 * kNoSunTimeText when the event does not happen that day. The tests cover fixed dates and places
 * on both sides of Greenwich and the date line, polar days and nights, and the "today" path, which
 * takes the date from a fixed clock and time zone and logs to stderr. They also cover dawn and
 * dusk with text corrections, a century self-test, and a comparison with the astral Python library
 * run through popen.
 */
#include "calc/JulianDay.h"
#include "calc/SunTimes.h"

#include "discovery/PrintCString.h"
#include "platform/posix/WallClock.h"
#include "support/ScopedTimeZone.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"

#include <cstdio>
#include <ctime>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SunTexts {
    CString noon, rise, set, nightFallRise, nightFallSet;
};

// The day is the Julian day of the date's midnight. The offsets are minutes added to local time to
// reach UTC, so places east of Greenwich are negative (Prague -60, New York 300).
SunTexts Calc(int year, int month, int day, int bias, int daylightBias, double latitude, double longitude) {
    SunTexts t;
    SunriseSunsetCalc(JulianDayFromDate(year, month, day), bias, daylightBias, latitude, longitude, &t.noon, &t.rise,
                      &t.set, &t.nightFallRise, &t.nightFallSet);
    return t;
}

TEST(SunTimes, PragueAtMidsummer) {
    // Both offsets together put Prague two hours ahead of UTC, so a noon of about 11:05 UTC reads
    // as 13:05:29.
    const SunTexts t = Calc(2024, 6, 21, -60, -60, 50.09, 14.4);
    EXPECT_EQ(t.noon, L"2024-06-21T13:05:29");
    EXPECT_EQ(t.rise, L"2024-06-21T04:53:52");
    EXPECT_EQ(t.set, L"2024-06-21T21:17:06");
    EXPECT_EQ(t.nightFallRise, L"2024-06-21T04:31:26");
    EXPECT_EQ(t.nightFallSet, L"2024-06-21T21:39:32");
}

// West of Greenwich the day asked for is still the day computed (not the one before).
TEST(SunTimes, PlacesWestStayOnTheirDate) {
    struct Place { const char* name; double latitude, longitude; int bias, daylightBias; };
    // Each place has its standard offset and its summer offset in minutes, using the same signs as
    // Calc.
    const Place places[] = {{"London", 51.5074, -0.1278, 0, -60},   {"New York", 40.7128, -74.006, 300, -60},
                            {"Honolulu", 21.3, -157.86, 600, 0},    {"Auckland", -36.85, 174.76, -720, 0},
                            {"Greenwich", 51.48, 0.0, 0, 0},        {"Date line", 0.0, -179.9, 720, 0}};
    for (const Place& p : places) {
        for (const int day : {1, 21, 30}) {
            const SunTexts t = Calc(2024, 6, day, p.bias, p.daylightBias, p.latitude, p.longitude);
            CString date;
            date.Format(L"2024-06-%02iT", day);
            // Left(11) is the "YYYY-MM-DDT" part of each text.
            for (const CString* text : {&t.noon, &t.rise, &t.set})
                EXPECT_EQ(text->Left(11), date) << p.name << " " << day << ": " << text->GetString();
        }
    }
}

TEST(SunTimes, PolarDayHasNoSunriseOrSunset) {
    // At 70 degrees north in June the sun never sets, but noon is still computed, in the local 12
    // o'clock hour.
    const SunTexts t = Calc(2024, 6, 21, -60, -60, 70.0, 20.0);
    EXPECT_EQ(t.noon.Left(13), L"2024-06-21T12");
    for (const CString* text : {&t.rise, &t.set, &t.nightFallRise, &t.nightFallSet}) EXPECT_EQ(*text, kNoSunTimeText);
    const SunTexts night = Calc(2024, 12, 21, -60, 0, 80.0, 20.0);  // polar night
    EXPECT_EQ(night.rise, kNoSunTimeText);
    EXPECT_EQ(night.nightFallSet, kNoSunTimeText);
    // The sun sets but twilight lasts all night: only the twilight middles are missing.
    const SunTexts white = Calc(2024, 6, 21, -60, -60, 62.0, 20.0);
    EXPECT_NE(white.rise, kNoSunTimeText);
    EXPECT_EQ(white.nightFallRise, kNoSunTimeText);
    Calc(2024, 6, 21, 0, 0, 90.0, 0.0);  // at the pole itself: no division trouble
}

TEST(SunTimes, TodayComesFromTheClockAndTheZoneAndIsLogged) {
    // The time zone and the clock stay fixed for the whole test and are restored when it ends; the
    // clock value is in milliseconds since 1970.
    zf::test::ScopedTimeZone zone(zf::test::kCentralEurope);
    zf::clock::ScopedFixedClock clock(1718971200000);  // 2024-06-21 12:00 UTC
    zf::test::StderrCapture capture;
    SunTexts t;
    // Day 0 and offsets of 999 make the function take the date from the clock and the offsets from
    // the zone. The results must match the explicit Prague summer call. Outputs not wanted are
    // passed as null.
    SunriseSunsetCalc(0, 999, 999, 50.09, 14.4, &t.noon, &t.rise, nullptr, nullptr, &t.nightFallSet);
    SunriseSunsetCalc(JulianDayFromDate(2024, 6, 21), -60, -60, 50.09, 14.4, nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::string log = capture.Finish();
    EXPECT_EQ(t.noon, L"2024-06-21T13:05:29");
    EXPECT_EQ(t.rise, L"2024-06-21T04:53:52");
    EXPECT_EQ(t.nightFallSet, L"2024-06-21T21:39:32");
    // 12:00 UTC is 14:00 in Central European summer time, and that day's midnight is Julian day
    // 2460482.5.
    EXPECT_NE(log.find("] SunriseSunsetCalc() - Julianske datum k aktualnimu datu 21.6.2024 14:00:00 je: 2460482.5; "
                       "posun mistni cas zony je: 1.0 h, posun zpusob. letnim casem je: 1.0 h\n"),
              std::string::npos)
        << log;
    const std::string result = "] SunriseSunsetCalc() - Vysledky: prave slun. poledne: 2024-06-21T13:05:29, vychod slunce: "
                               "2024-06-21T04:53:52, zapad slunce: 2024-06-21T21:17:06\ncas poloviny obcan. soumraku pred "
                               "vychodem sl.: 2024-06-21T04:31:26, cas poloviny obcan. soumraku po zapadu sl.: "
                               "2024-06-21T21:39:32, delka obcan. soumkraku: 45.00 min\n";
    const size_t first = log.find(result);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(result, first + 1), std::string::npos);  // both calls log their results
    EXPECT_EQ(log.find("Julianske", log.find("Julianske") + 1), std::string::npos);  // a given day: no zone line
}

TEST(SunTimes, TodaysDawnAndDuskWithCorrections) {
    zf::test::ScopedTimeZone zone(zf::test::kCentralEurope);
    zf::clock::ScopedFixedClock clock(1718971200000);  // 2024-06-21 12:00 UTC
    zf::test::StderrCapture capture;
    struct Case {
        double latitude;
        const wchar_t *dawnCorrection, *duskCorrection;
        int result;
        const wchar_t *dawn, *dusk, *correctedDawn, *correctedDusk;
    };
    // A correction is a sign followed by "HH:MM". The result is 1 only when both corrections
    // apply. Adding 23:00 to 21:40 wraps past midnight to 20:40. Dawn and dusk are the twilight
    // midpoints rounded to the minute: 21:39:32 shows as 21:40.
    const Case cases[] = {
        {50.09, L"+00:30", L"-00:15", 1, L"04:31", L"21:40", L"05:01", L"21:25"},
        {50.09, L"00:00", L"+23:00", 1, L"04:31", L"21:40", L"04:31", L"20:40"},
        {50.09, L"0:30", L"-00:15", 0, L"04:31", L"21:40", L"04:31", L"21:25"},   // 4 characters: not applied
        {50.09, L"+00:30", L"*01:00", 0, L"04:31", L"21:40", L"05:01", L"21:40"},
        {70.0, L"+00:00", L"+00:00", 0, L"6:00", L"18:00", L"06:00", L"18:00"},    // midnight sun
    };
    for (const Case& c : cases) {
        CString dawn, dusk, correctedDawn, correctedDusk;
        EXPECT_EQ(GetDawnDuskTimes(c.latitude, 14.4, c.dawnCorrection, c.duskCorrection, &dawn, &dusk, &correctedDawn,
                                   &correctedDusk),
                  c.result)
            << c.latitude << " " << c.dawnCorrection;
        EXPECT_EQ(dawn, c.dawn);
        EXPECT_EQ(dusk, c.dusk);
        EXPECT_EQ(correctedDawn, c.correctedDawn);
        EXPECT_EQ(correctedDusk, c.correctedDusk);
    }
    // With every output null, the result still reports that both corrections applied.
    EXPECT_EQ(GetDawnDuskTimes(50.09, 14.4, L"+00:00", L"+00:00", nullptr, nullptr, nullptr, nullptr), 1);
}

// A century of days at one place: every day computes, and the extremes come out of the summer days.
TEST(SunTimes, SelfTestOverACentury) {
    zf::test::ScopedTimeZone zone(zf::test::kCentralEurope);
    zf::clock::ScopedFixedClock clock(1718971200000);
    zf::test::StderrCapture capture;
    // The self-test returns 1 when it has run every day and logged its summary.
    EXPECT_EQ(TestDawnDuskTimesCalculation(), 1);
    const std::string log = capture.Finish();
    const size_t summary = log.find("] TestDawnDuskTimesCalculation() - min (dawn): ");
    ASSERT_NE(summary, std::string::npos);
    const std::string line = log.substr(summary, log.find('\n', summary) - summary);
    EXPECT_NE(line.find("-06-"), std::string::npos) << line;
    EXPECT_NE(line.find(", max (dusk): "), std::string::npos) << line;
    size_t results = 0;
    for (size_t p = log.find("Vysledky:"); p != std::string::npos; p = log.find("Vysledky:", p + 1)) ++results;
    // It runs 101 years of 12 months with days 1 to 31 each, including days that do not exist,
    // which are carried over into the next month: 101 * 12 * 31 = 37572 result lines.
    EXPECT_EQ(results, 101u * 12u * 31u);
}

// "YYYY-MM-DDTHH:MM:SS" of UTC as seconds since 1970.
long long UtcSeconds(const CString& text) {
    // timegm reads the fields as UTC. tm_year counts from 1900 and tm_mon from 0, hence the
    // corrections below.
    std::tm tm{};
    // Any text that is not six numbers, such as the no-time text, gives -1.
    if (swscanf(text.GetString(), L"%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                &tm.tm_sec) != 6)
        return -1;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<long long>(::timegm(&tm));
}

// The same days computed by an independent implementation (Debian's python3-astral); its noon differs
// from the sunrise equation's by up to about 80 s. Each day is a local date in the place's zone (minutes
// east of UTC): its noon must fall on that date, also where the zone is far from the longitude's own
// time, as on both sides of the date line.
TEST(SunTimes, AgreeWithAnIndependentComputation) {
    struct Case { const char* place; double latitude, longitude; int year, month, day, zoneMinutes; };
    const Case cases[] = {
        {"Prague", 50.09, 14.4, 2000, 1, 1, 0},     {"Prague", 50.09, 14.4, 2024, 3, 20, 0},
        {"Prague", 50.09, 14.4, 2024, 6, 21, 0},    {"Prague", 50.09, 14.4, 2024, 9, 23, 0},
        {"Prague", 50.09, 14.4, 2024, 12, 21, 0},   {"Prague", 50.09, 14.4, 2100, 12, 31, 0},
        {"London", 51.5074, -0.1278, 2024, 6, 21, 0}, {"New York", 40.7128, -74.006, 2024, 6, 21, 0},
        {"New York", 40.7128, -74.006, 2030, 11, 5, 0}, {"Sydney", -33.87, 151.21, 2024, 6, 21, 0},
        {"Cape Town", -33.92, 18.42, 2025, 1, 10, 0}, {"Quito", -0.18, -78.47, 2024, 4, 1, 0},
        {"Tokyo", 35.68, 139.69, 2024, 8, 15, 0},   {"Los Angeles", 34.05, -118.24, 2024, 2, 29, 0},
        {"Honolulu", 21.3, -157.86, 2024, 10, 31, 0}, {"Auckland", -36.85, 174.76, 2024, 5, 5, 0},
        {"Reykjavik", 64.15, -21.94, 2024, 3, 1, 0},
        // In the places' own zones.
        {"Prague", 50.09, 14.42, 2024, 6, 21, 120},
        {"Reykjavik", 64.15, -21.94, 2024, 6, 21, 0},        // the sun sets after midnight
        {"Honolulu", 21.31, -157.86, 2024, 12, 21, -600},
        {"Apia", -13.83, -171.76, 2024, 6, 21, 780},
        {"Nuku'alofa", -21.14, -175.2, 2024, 6, 21, 780},
        {"Kiritimati", 1.87, -157.43, 2024, 6, 21, 840},
        {"Attu", 52.9, 173.2, 2024, 6, 21, -540},            // summer time
        {"Attu", 52.9, 173.2, 2024, 6, 21, -600},            // the zone's standard time
        {"Attu", 52.9, 173.2, 2025, 1, 15, -600},
        {"Auckland", -36.85, 174.76, 2024, 6, 21, 720},
        {"Auckland", -36.85, 174.76, 2024, 12, 21, 780},
        {"Tromso", 69.65, 18.96, 2024, 6, 21, 120},           // midnight sun: no sunrise, no sunset
        {"Ushuaia", -54.8, -68.3, 2024, 12, 21, -180},
    };
    zf::test::TempDir dir;
    // astral computes the sun's day of a UTC date; the one whose noon falls on the local date is taken.
    const std::string script = dir.Write("sun.py", R"(import sys, datetime, calendar, astral
a = astral.Astral()
def seconds(t): return str(calendar.timegm(t.utctimetuple()))
for line in sys.stdin:
    lat, lon, y, m, d, zone = line.split()
    lat, lon, zone = float(lat), float(lon), datetime.timedelta(minutes=int(zone))
    date = datetime.date(int(y), int(m), int(d))
    day = next(date + datetime.timedelta(days=k) for k in (-1, 0, 1)
               if (a.solar_noon_utc(date + datetime.timedelta(days=k), lon) + zone).date() == date)
    times = [seconds(a.solar_noon_utc(day, lon))]
    for event in (a.sunrise_utc, a.sunset_utc, a.dawn_utc, a.dusk_utc):
        try:
            times.append(seconds(event(day, lat, lon)))
        except astral.AstralError:
            times.append("-")
    print(" ".join(times))
)");
    std::ostringstream input;
    // The cases are written in order, one line each, and the output lines are read back in the
    // same order below.
    for (const Case& c : cases)
        input << c.latitude << " " << c.longitude << " " << c.year << " " << c.month << " " << c.day << " " << c.zoneMinutes << "\n";
    const std::string inputFile = dir.Write("days.txt", input.str());
    // The shell feeds the input file to python3 on stdin; all the output is read before pclose.
    FILE* pipe = ::popen(("/usr/bin/python3 " + script + " < " + inputFile).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    // A non-zero exit status means the script failed, for instance because astral could not be
    // imported.
    ASSERT_EQ(::pclose(pipe), 0) << "python3-astral (scripts/deps.sh installs it) did not run:\n" << output;

    // A time of the reference: seconds since 1970, or -1 when the sun does not get there that day.
    const auto secondsOf = [](const std::string& token) { return token == "-" ? -1LL : std::stoll(token); };
    // The twilight midpoint is the mean of dawn and sunrise (or of sunset and dusk), or -1 when
    // either is missing.
    const auto middle = [](long long a, long long b) { return a < 0 || b < 0 ? -1LL : (a + b) / 2; };
    std::istringstream lines(output);
    for (const Case& c : cases) {
        std::string noon, rise, set, dawn, dusk;
        ASSERT_TRUE(lines >> noon >> rise >> set >> dawn >> dusk) << output;
        // The zone minutes already include any summer time, so they go into the standard offset
        // with the opposite sign and the summer offset is 0.
        const SunTexts t = Calc(c.year, c.month, c.day, -c.zoneMinutes, 0, c.latitude, c.longitude);
        const auto near = [&](const CString& text, long long reference, const char* what) {
            const std::string where = std::string(what) + " at " + c.place + " on " + std::to_string(c.year) + "-" +
                                      std::to_string(c.month) + "-" + std::to_string(c.day) + ": " +
                                      CStringA(text).GetString();
            if (reference < 0) {
                EXPECT_EQ(text, kNoSunTimeText) << where;
                return;
            }
            // The text is local clock time, so subtracting the zone gives UTC seconds; results
            // within 120 s of the reference pass.
            EXPECT_NEAR(UtcSeconds(text) - c.zoneMinutes * 60LL, reference, 120) << where;
        };
        near(t.noon, secondsOf(noon), "noon");
        near(t.rise, secondsOf(rise), "sunrise");
        near(t.set, secondsOf(set), "sunset");
        near(t.nightFallRise, middle(secondsOf(dawn), secondsOf(rise)), "middle of morning twilight");
        near(t.nightFallSet, middle(secondsOf(set), secondsOf(dusk)), "middle of evening twilight");
        CString date;
        date.Format(L"%04i-%02i-%02iT", c.year, c.month, c.day);
        // Noon must fall on the local date asked for, even where the zone is far from the time the
        // longitude would give.
        EXPECT_EQ(t.noon.Left(11), date) << c.place << ": " << CStringA(t.noon).GetString();
    }
}

} // namespace
