/*
 * Checks the text readers and writers of times, dates and ISO date-times table by table: what each
 * returns, and what it writes to its outputs on success and on failure. The tables pin edge cases,
 * including values that are read and written but then refused by a range check. The day arithmetic
 * is compared with GNU date run through a shell in the same zone. The readings of "now" use a
 * fixture that fixes both the zone and the wall clock.
 */
#include "core/DateTimeText.h"
#include "platform/posix/WallClock.h"

#include "discovery/PrintCString.h"
#include "support/ScopedTimeZone.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zf::test::kCentralEurope;
using zf::test::ScopedTimeZone;

// Turns a wide string into a narrow one for gtest's failure messages.
std::string Narrow(const CString& s) { return std::string(CStringA(s).c_str()); }

TEST(DateTimeText, ParseTimeHHMM) {
    struct Case {
        const wchar_t* text;
        int result, hour, minute;
    };
    // Hours take one or two digits and minutes exactly two, and "1a:30" is read as 1:30. A refusal
    // leaves both outputs at -1.
    const Case cases[] = {
        {L"7:05", 1, 7, 5},   {L"07:05", 1, 7, 5}, {L"23:59", 1, 23, 59}, {L"0:00", 1, 0, 0}, {L"24:00", 0, -1, -1},
        {L"7:5", 0, -1, -1},  {L"12:60", 0, -1, -1}, {L"1a:30", 1, 1, 30}, {L"12:5", 1, 12, 5}, {L"123:4", 0, -1, -1},
        {L"07:05:", 0, -1, -1}, {L" 7:05", 1, 7, 5}, {L"", 0, -1, -1},   {L"-1:05", 0, -1, -1},
    };
    for (const Case& c : cases) {
        int hour = -1, minute = -1;
        EXPECT_EQ(ParseTimeHHMM(c.text, &hour, &minute), c.result) << Narrow(c.text);
        EXPECT_EQ(hour, c.hour) << Narrow(c.text);
        EXPECT_EQ(minute, c.minute) << Narrow(c.text);
    }
}

TEST(DateTimeText, ParseTimeHHMMSS) {
    struct Case {
        const wchar_t* text;
        int result, hour, minute, second, secondsOfDay;
    };
    // The total is h*3600 + m*60 + s, so 7:05:09 gives 25509. Once three numbers are read they are
    // written even if out of range or split by "-", with result 0. Malformed text leaves -1, and
    // empty text gives zeros.
    const Case cases[] = {
        {L" 7:05:09 ", 1, 7, 5, 9, 25509}, {L"07:05", 1, 7, 5, 0, 25500},   {L"25:00:00", 0, 25, 0, 0, 90000},
        {L"23:59:59", 1, 23, 59, 59, 86399}, {L"12:30:60", 0, 12, 30, 60, 45060}, {L"12-30-00", 0, 12, 30, 0, 45000},
        {L"7:05:9", 0, -1, -1, -1, -1},    {L"123:45:678", 0, -1, -1, -1, -1}, {L"", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int h = -1, m = -1, s = -1, total = -1;
        const int r = ParseTimeHHMMSS(c.text, &h, &m, &s, &total);
        EXPECT_EQ(r, c.result) << Narrow(c.text);
        EXPECT_EQ(std::vector<int>({h, m, s, total}), std::vector<int>({c.hour, c.minute, c.second, c.secondsOfDay}))
            << Narrow(c.text);
    }
}

// One row of a date reader's table: the text, the result and the day, month and year written (-1: none).
struct DateCase {
    const wchar_t* text;
    int result, day, month, year;
};

template <size_t N>
void CheckDateReader(int (*reader)(CString, int*, int*, int*), const DateCase (&cases)[N]) {
    for (const DateCase& c : cases) {
        int d = -1, m = -1, y = -1;
        EXPECT_EQ(reader(c.text, &d, &m, &y), c.result) << Narrow(c.text);
        EXPECT_EQ(std::vector<int>({d, m, y}), std::vector<int>({c.day, c.month, c.year})) << Narrow(c.text);
    }
}

TEST(DateTimeText, ParseDateDMY) {
    // "21" becomes 2021 and "0000" becomes 2000, but "99" stays 99. Out-of-range values are
    // written before the refusal, while wrong separators or missing fields write nothing.
    const DateCase cases[] = {
        {L"6.5.21", 1, 6, 5, 2021},      {L"6.5.99", 1, 6, 5, 99},      {L" 06.05.2021 ", 1, 6, 5, 2021},
        {L"6.13.2021", 0, 6, 13, 2021},  {L"32.1.2021", 0, 32, 1, 2021}, {L"1.1.3000", 0, 1, 1, 3000},
        {L"6.5", 0, -1, -1, -1},         {L"6-5-2021", 0, -1, -1, -1},   {L".5.2021", 0, -1, -1, -1},
        {L"0.0.0000", 1, 0, 0, 2000},
    };
    CheckDateReader(&ParseDateDMY, cases);
}

TEST(DateTimeText, ParseIsoDateAcceptsOnlyRealDays) {
    // Only real calendar days pass, so 2021-02-29 fails while 2024-02-29 passes. Fields read
    // before a failure are still written, and text with no usable fields writes zeros.
    const DateCase cases[] = {
        {L"2021-05-06", 1, 6, 5, 2021}, {L"2024-02-29", 1, 29, 2, 2024}, {L"2021-02-29", 0, 29, 2, 2021},
        {L"2021-13-06", 0, 6, 13, 2021}, {L"2021-05-00", 0, 0, 5, 2021}, {L"2021-04-31", 0, 31, 4, 2021},
        {L"2021-05-06T", 0, 6, 5, 2021}, {L"abcdefghij", 0, 0, 0, 0},    {L"2021-5-6xx", 0, 0, 5, 2021},
        {L"2021-+5-06", 0, 6, 5, 2021}, {L"", 0, 0, 0, 0},
    };
    CheckDateReader(&ParseIsoDate, cases);
}

TEST(DateTimeText, TimeWindowsRoundingAndOffsets) {
    // When the start is later than the end, the window wraps past midnight. Both bounds count as
    // inside, and an unreadable bound gives -1.
    EXPECT_EQ(IsTimeInWindow(L"23:30", L"22:00", L"06:00"), 1);
    EXPECT_EQ(IsTimeInWindow(L"06:00", L"22:00", L"06:00"), 1);
    EXPECT_EQ(IsTimeInWindow(L"12:00", L"22:00", L"06:00"), 0);
    EXPECT_EQ(IsTimeInWindow(L"08:00", L"08:00", L"17:00"), 1);
    EXPECT_EQ(IsTimeInWindow(L"17:00", L"08:00", L"17:00"), 1);
    EXPECT_EQ(IsTimeInWindow(L"17:01", L"08:00", L"17:00"), 0);
    EXPECT_EQ(IsTimeInWindow(L"17:00", L"8:00", L"25:00"), -1);

    // Thirty seconds or more round up, carrying into the hour and past midnight, so 23:59:30 gives
    // 00:00. The flag 1 skips a date before the time, and a failure leaves the output untouched.
    const std::tuple<const wchar_t*, int, int, const wchar_t*> rounding[] = {
        {L"23:59:30", 0, 1, L"00:00"},  {L"7:05:29", 0, 1, L"07:05"}, {L"2021-05-06T14:03:30", 1, 1, L"14:04"},
        {L"12:59:45", 0, 1, L"13:00"},  {L"12:00:60", 0, 0, L"-"},    {L"12.00:00", 0, 0, L"-"},
        {L"2021-05-06", 1, 0, L"-"},    {L"24:00:00", 0, 0, L"-"},
    };
    for (const auto& [text, fromDateTime, result, rounded] : rounding) {
        CString out = L"-";
        EXPECT_EQ(RoundTimeToMinutes(text, fromDateTime, &out), result) << Narrow(text);
        EXPECT_EQ(out, rounded) << Narrow(text);
    }

    // The offset needs two hour digits and takes an optional "+" or "-". The sum wraps around the
    // day, so 23:59 + 23:59 = 47:58 becomes 23:58, and 00:00 - 23:59 becomes 00:01.
    const std::tuple<const wchar_t*, const wchar_t*, int, const wchar_t*> offsets[] = {
        {L"00:30", L"-01:00", 1, L"23:30"}, {L"23:30", L"01:00", 1, L"00:30"}, {L"23:30", L"+01:00", 1, L"00:30"},
        {L"00:30", L"*01:00", 0, L"-"},     {L"00:30", L"1:00", 0, L"-"},      {L"00:30", L"+1:00", 1, L"01:30"},
        {L"23:59", L"+23:59", 1, L"23:58"}, {L"00:00", L"-23:59", 1, L"00:01"}, {L"7:5", L"01:00", 0, L"-"},
    };
    for (const auto& [time, offset, result, moved] : offsets) {
        CString out = L"-";
        EXPECT_EQ(ApplyTimeOffset(time, offset, &out), result) << Narrow(time) << " " << Narrow(offset);
        EXPECT_EQ(out, moved) << Narrow(time) << " " << Narrow(offset);
    }
}

TEST(DateTimeText, IsoDateTimesAreBuiltFromTheValuesRead) {
    // A bare time gets the fixed date 2011-01-01, with seconds 00 when none are given. A failure
    // empties the output.
    const std::tuple<const wchar_t*, int, const wchar_t*> cases[] = {
        {L"7:05", 1, L"2011-01-01T07:05:00"},  {L"7:05:09", 1, L"2011-01-01T07:05:09"}, {L"12:5", 1, L"2011-01-01T12:05:00"},
        {L"1a:30", 1, L"2011-01-01T01:30:00"}, {L" 23:59:59 ", 1, L"2011-01-01T23:59:59"}, {L"12345", 0, L""},
        {L"7:5", 0, L""},                      {L"24:00:00", 0, L""},                      {L"07:05:09x", 0, L""},
        {L" 7:05 ", 1, L"2011-01-01T07:05:00"}, {L"12:34:", 0, L""},                        {L"", 0, L""},
    };
    for (const auto& [time, result, iso] : cases) {
        CString out = L"-";
        EXPECT_EQ(TimeToIsoDateTime(time, &out), result) << Narrow(time);
        EXPECT_EQ(out, iso) << Narrow(time);
    }

    CString out = L"-";
    EXPECT_EQ(MakeIsoDateTime(L"7:05", L"6.5.21", &out), 1);
    EXPECT_EQ(out, L"2021-05-06T07:05:00");
    EXPECT_EQ(MakeIsoDateTime(L"14:03:09", L"31.12.1999", &out), 1);
    EXPECT_EQ(out, L"1999-12-31T14:03:09");
    out = L"-";
    // Unlike TimeToIsoDateTime, a failure here leaves the output as it was.
    EXPECT_EQ(MakeIsoDateTime(L"25:00", L"6.5.21", &out), 0);
    EXPECT_EQ(MakeIsoDateTime(L"7:05", L"6.13.21", &out), 0);
    EXPECT_EQ(out, L"-");

    // With 1 the hour and minute are range-checked, so 25:00 gives an empty text. With 0 the
    // characters after "T" are copied unchecked, and too few give an empty text.
    GetHHMMFromIsoDateTime(&out, L"2021-05-06T14:03:09", 1);
    EXPECT_EQ(out, L"14:03");
    GetHHMMFromIsoDateTime(&out, L"2021-05-06Tab:cd", 0);
    EXPECT_EQ(out, L"ab:cd");
    GetHHMMFromIsoDateTime(&out, L"2021-05-06T25:00", 1);
    EXPECT_EQ(out, L"");
    GetHHMMFromIsoDateTime(&out, L"2021-05-06T14:0", 0);
    EXPECT_EQ(out, L"");
}

TEST(DateTimeText, SplitIsoDateTime) {
    CString date, time, dmy, rounded;
    // Surrounding spaces are trimmed, and 14:03:30 rounds to 14:04.
    EXPECT_EQ(SplitIsoDateTime(L" 2021-05-06T14:03:30 ", &date, &time, &dmy, &rounded), 1);
    EXPECT_EQ(date, L"2021-05-06");
    EXPECT_EQ(time, L"14:03:30");
    EXPECT_EQ(dmy, L"06.05.2021");
    EXPECT_EQ(rounded, L"14:04");
    // "T" elsewhere: the parts are handed out, the result is 0.
    EXPECT_EQ(SplitIsoDateTime(L"2021-05-06 14:03:30", &date, &time, nullptr, nullptr), 0);
    EXPECT_EQ(time, L"14:03:30");
    // A date that is no date stops before the time outputs.
    time = L"-";
    EXPECT_EQ(SplitIsoDateTime(L"2021-13-06T14:03:30", &date, &time, &dmy, nullptr), 0);
    EXPECT_EQ(time, L"-");
    // A time that does not round fails only when the rounding is asked for.
    EXPECT_EQ(SplitIsoDateTime(L"2021-05-06T14:03", nullptr, &time, nullptr, nullptr), 1);
    EXPECT_EQ(SplitIsoDateTime(L"2021-05-06T14:03", nullptr, nullptr, nullptr, &rounded), 0);
}

TEST(DateTimeText, HourAndSecondCounts) {
    // Hours become minutes rounded to the nearest, so 0.35 h is 21 min, and 25.25 h keeps its 25
    // hours. The sign flag adds "+" only to positive values, and a value that rounds to zero shows
    // no sign.
    const std::tuple<float, int, const wchar_t*> hours[] = {
        {1.5f, 0, L"01:30"},  {1.5f, 1, L"+01:30"}, {-0.5f, 0, L"-00:30"}, {-0.5f, 1, L"-00:30"}, {0.0f, 1, L"00:00"},
        {0.0f, 0, L"00:00"},  {0.35f, 0, L"00:21"}, {25.25f, 0, L"25:15"}, {-0.001f, 0, L"00:00"},
    };
    for (const auto& [value, withSign, text] : hours) EXPECT_EQ(FormatHoursAsHHMM(value, withSign), text) << value << " " << withSign;
    // Hours are not reduced modulo 24: 90061 s is 25 h 1 min 1 s, and the largest 64-bit count
    // still prints in full.
    EXPECT_EQ(FormatSecondsAsHHMMSS(90061), L"25:01:01");
    EXPECT_EQ(FormatSecondsAsHHMMSS(0), L"00:00:00");
    EXPECT_EQ(FormatSecondsAsHHMMSS(18446744073709551615ULL), L"5124095576030431:00:15");
}

// GNU date with the same zone: an independent reference for the local-time arithmetic.
std::string GnuDate(const std::string& arguments) {
    // The zone and the arguments go into a shell command line. An empty text comes back when the
    // command cannot start, and trailing newlines are cut.
    const std::string command = std::string("TZ='") + kCentralEurope + "' date " + arguments;
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

class DaysAndNowTest : public ::testing::Test {
protected:
    // Same instant as DateTimeTest but with no milliseconds. m_tz again precedes m_clock, so the
    // CTime is read in the zone.
    DaysAndNowTest() : m_tz(kCentralEurope), m_clock(CTime(2021, 5, 6, 14, 3, 9).GetTime() * 1000) {}
    ScopedTimeZone m_tz;
    zf::clock::ScopedFixedClock m_clock;
};

TEST_F(DaysAndNowTest, DaysAddedAcrossDaylightSavingMatchGnuDate) {
    const std::pair<const char*, int> cases[] = {
        {"2021-03-27T12:00:00", 1},  {"2021-10-30T12:00:00", 1},   {"2021-03-28T01:30:00", 1}, {"2021-05-06T14:03:09", -200},
        {"2020-02-28T23:30:00", 1},  {"1999-12-31T23:59:59", 365}, {"2021-01-01T00:00:00", -24855}, {"2021-01-01T00:00:00", 30000},
        {"2999-12-30T12:00:00", 1},  {"1000-01-02T12:00:00", -1},
    };
    for (const auto& [iso, days] : cases) {
        std::string start = iso;
        // GNU date wants a space where ISO has "T".
        start[10] = ' ';
        const long long epoch = std::stoll(GnuDate("-d '" + start + "' +%s"));
        // The expected value adds days × 86400 s, so across a clock change the local hour moves:
        // 2021-03-27T12:00:00 plus one day is 2021-03-28T13:00:00.
        const std::string expected = GnuDate("-d @" + std::to_string(epoch + days * 86400LL) + " +%Y-%m-%dT%H:%M:%S");
        const std::string expectedDate = GnuDate("-d @" + std::to_string(epoch + days * 86400LL) + " +%d.%m.%Y");
        int inPast = -1, success = -1;
        CString dmy;
        const CString result = AddDaysToIsoDateTime(days, CString(zf::cp::DecodeUtf8(iso)), &inPast, &dmy, &success);
        EXPECT_EQ(Narrow(result), expected) << iso << " " << days;
        EXPECT_EQ(Narrow(dmy), expectedDate) << iso << " " << days;
        EXPECT_EQ(success, 1);
        // Zero-padded ISO texts compare as strings in time order, so inPast follows from comparing
        // with the fixed now.
        EXPECT_EQ(inPast, expected <= "2021-05-06T14:03:09" ? 1 : 0) << iso << " " << days;
    }
}

TEST_F(DaysAndNowTest, AddingDaysFailsForUnreadableTextsAndYearsTheDateTextCannotCarry) {
    // These fail: a space for "T", a bad month or hour, results in year 3000 or 999, and empty
    // text.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"2021-05-06 14:03:09", 1}, {L"2021-13-06T14:03:09", 1}, {L"2021-05-06T25:00:00", 1},
        {L"2999-12-31T12:00:00", 1}, {L"1000-01-01T12:00:00", -1}, {L"", 1},
    };
    for (const auto& [iso, days] : cases) {
        int inPast = -1, success = -1;
        CString dmy = L"-";
        // A failure returns an empty text, sets success and inPast to 0 and leaves dmy untouched.
        EXPECT_EQ(AddDaysToIsoDateTime(days, iso, &inPast, &dmy, &success), L"") << Narrow(iso);
        EXPECT_EQ(success, 0);
        EXPECT_EQ(inPast, 0);
        EXPECT_EQ(dmy, L"-");
    }
    // Less than an hour ahead still counts as in the past.
    int inPast = -1;
    EXPECT_EQ(AddDaysToIsoDateTime(0, L"2021-05-06T14:30:00", &inPast, nullptr, nullptr), L"2021-05-06T14:30:00");
    EXPECT_EQ(inPast, 1);
    // 14:30:00 is 27 minutes ahead and still counts as past, while 15:03:09 is exactly an hour
    // ahead and does not.
    EXPECT_EQ(AddDaysToIsoDateTime(0, L"2021-05-06T15:03:09", &inPast, nullptr, nullptr), L"2021-05-06T15:03:09");
    EXPECT_EQ(inPast, 0);
}

TEST_F(DaysAndNowTest, DaysSinceADateTime) {
    CTimeSpan span;
    // The result is the whole hours between that time and now, divided by 24. 48 h gives 2.0, and
    // span gets the exact difference.
    EXPECT_DOUBLE_EQ(GetDaysSinceIsoDateTime(L"2021-05-04T14:03:09", &span), 2.0);
    EXPECT_EQ(span.GetTotalSeconds(), 2 * 86400);
    EXPECT_DOUBLE_EQ(GetDaysSinceIsoDateTime(L"2021-05-05T02:03:09", nullptr), 1.5);
    EXPECT_DOUBLE_EQ(GetDaysSinceIsoDateTime(L"2021-05-06T13:33:09", nullptr), 0.0);  // half an hour: 0 whole hours
    EXPECT_DOUBLE_EQ(GetDaysSinceIsoDateTime(L"2021-05-07T14:03:09", nullptr), -1.0);  // exactly 24 hours ahead
    EXPECT_DOUBLE_EQ(GetDaysSinceIsoDateTime(L"2021-03-28T01:00:00", nullptr), 39.5);  // 948 hours across the change to summer time
    // Unreadable or impossible texts give -1.0, the same value a time exactly one day ahead gives.
    for (const wchar_t* bad : {L"", L"2021-05-06", L"2021-02-30T12:00:00", L"2021-05-06T12:00:60", L"2021-05-06X12:00:00"})
        EXPECT_DOUBLE_EQ(GetDaysSinceIsoDateTime(bad, &span), -1.0) << Narrow(bad);
}

} // namespace
