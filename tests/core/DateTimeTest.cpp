/*
 * Pins the time zone to Central European time and the wall clock to a fixed instant, then checks
 * each reader and formatter of the current date and time against known texts and numbers. The
 * fixture holds both for the life of each test, and single tests swap the clock source or the
 * clock setter and put the previous one back. The clock setter is replaced by a recorder, so
 * SetLocalDateTime is checked by the UTC seconds it would set. Failure reports written to stderr
 * are captured and searched for their text.
 */
#include "core/DateTime.h"
#include "platform/posix/WallClock.h"

#include "discovery/PrintCString.h"
#include "support/ScopedTimeZone.h"
#include "support/StderrCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace {

using zf::test::kCentralEurope;
using zf::test::ScopedTimeZone;
using zf::test::StderrCapture;

// Thursday 2021-05-06 14:03:09 in Central European summer time.
class DateTimeTest : public ::testing::Test {
protected:
    // m_tz is declared before m_clock, so the zone is already set when this CTime is converted.
    // 14:03:09 in summer time is UTC+2, giving 1620302589 s, and the extra 123 ms show up only in
    // GetCurrentTimeMs.
    DateTimeTest() : m_tz(kCentralEurope), m_clock(CTime(2021, 5, 6, 14, 3, 9).GetTime() * 1000 + 123) {}

    ScopedTimeZone m_tz;
    zf::clock::ScopedFixedClock m_clock;
};

TEST_F(DateTimeTest, TheCurrentTimeComesOutInAllSeventeenForms) {
    int dow = 0, hour = 0, minute = 0, second = 0, year = 0, month = 0, day = 0, t32 = 0;
    CString hhmm, hhmmss, dateTimeDay, dayDate, date, dayDateShort, dayDayMonth, dateShort, iso;
    GetActualDateTime(&dow, &hour, &minute, &second, &hhmm, &hhmmss, &dateTimeDay, &dayDate, &date, &dayDateShort,
                      &dayDayMonth, &dateShort, &year, &month, &day, &iso, &t32);
    // Days of the week run from 1 for Monday to 7 for Sunday, so Thursday is 4.
    EXPECT_EQ(dow, 4);
    EXPECT_EQ(hour, 14);
    EXPECT_EQ(minute, 3);
    EXPECT_EQ(second, 9);
    EXPECT_EQ(hhmm, L"14:03");
    EXPECT_EQ(hhmmss, L"14:03:09");
    EXPECT_EQ(dateTimeDay, L"06.05.2021 14:03:09 \u010Ct");
    EXPECT_EQ(dayDate, L"\u010Ct 06.05.2021");
    EXPECT_EQ(date, L"06.05.2021");
    EXPECT_EQ(dayDateShort, L"\u010Ct 06.05.21");
    EXPECT_EQ(dayDayMonth, L"\u010Ct 06.05");
    // The short date with no day name keeps its separating space at the front.
    EXPECT_EQ(dateShort, L" 06.05.21");
    EXPECT_EQ(year, 2021);
    EXPECT_EQ(month, 5);
    EXPECT_EQ(day, 6);
    EXPECT_EQ(iso, L"2021-05-06T14:03:09");
    // t32 counts UTC seconds: 14:03:09 at UTC+2 is 12:03:09 UTC.
    EXPECT_EQ(t32, 1620302589);
    // Nothing wanted: nothing touched, nothing fails.
    GetActualDateTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(DateTimeTest, SundayIsSevenAndTheSecondsAreCutTo32Bits) {
    m_clock.SetWallMs(CTime(2021, 5, 9, 0, 0, 0).GetTime() * 1000);
    int dow = 0;
    CString dayDate;
    GetActualDateTime(&dow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dayDate, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(dow, 7);
    EXPECT_EQ(dayDate, L"Ne 09.05.2021");

    // 2^32 + 5 seconds keeps only its low 32 bits, so t32 reads 5.
    m_clock.SetWallMs((0x100000000LL + 5) * 1000);  // 2106: beyond 32 bits
    int t32 = 0;
    GetActualDateTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, &t32);
    EXPECT_EQ(t32, 5);
}

TEST_F(DateTimeTest, TheTestClockMovesOneSecondPerCallOnItsFixedThursday) {
    int calls = 0, dow = 0, hour = -1, minute = -1, second = -1;
    CString dayDate;
    GetActualDateTime_TestClock(&dow, &hour, &minute, &second, nullptr, nullptr, nullptr, &dayDate, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &calls);
    ASSERT_GE(calls, 1);
    EXPECT_EQ(dow, 4);
    EXPECT_EQ(dayDate, L"\u010Ct 06.05.2021");
    // The test clock ignores the fixed wall clock. Its time of day is the process-wide call count
    // modulo 86400, always on Thursday 2021-05-06.
    EXPECT_EQ(hour * 3600 + minute * 60 + second, calls % 86400);
    // The counter is process-wide: go on to the 3,661st call of a day.
    while (calls % 86400 != 3661)
        GetActualDateTime_TestClock(nullptr, &hour, &minute, &second, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &calls);
    // Call 3661 is 1 h 1 min 1 s.
    EXPECT_EQ(hour, 1);
    EXPECT_EQ(minute, 1);
    EXPECT_EQ(second, 1);
    CString iso;
    GetActualDateTime_TestClock(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, &iso, nullptr, &calls);
    // One more call moves the counter to 3662, hence 01:01:02.
    EXPECT_EQ(iso, L"2021-05-06T01:01:02");
}

TEST_F(DateTimeTest, PartsReadersAndTexts) {
    int h = 0, m = 0, s = 0, dow = 0, d = 0, mo = 0, y = 0;
    // The locked and unlocked part readers give the same seven values in the same order: hour,
    // minute, second, weekday, day, month, year.
    GetDateTimePartsLocked(&h, &m, &s, &dow, &d, &mo, &y);
    EXPECT_EQ(std::vector<int>({h, m, s, dow, d, mo, y}), std::vector<int>({14, 3, 9, 4, 6, 5, 2021}));
    h = m = s = dow = d = mo = y = 0;
    GetDateTimeParts(&h, &m, &s, &dow, &d, &mo, &y);
    EXPECT_EQ(std::vector<int>({h, m, s, dow, d, mo, y}), std::vector<int>({14, 3, 9, 4, 6, 5, 2021}));
    h = m = s = dow = 0;
    GetLocalTimeParts(&dow, &h, &m, &s);
    EXPECT_EQ(std::vector<int>({dow, h, m, s}), std::vector<int>({4, 14, 3, 9}));  // 0 would be Sunday

    EXPECT_EQ(GetCurrentTimeText(), L"14:03:09");
    // 1 asks for a two-digit year and 0 for four. The same flag works for GetDateStamp and
    // GetDateStampBuf, whose buffer is sized by kDateStampBufferChars.
    EXPECT_EQ(GetCurrentDateText(1), L"06.05.21");
    EXPECT_EQ(GetCurrentDateText(0), L"06.05.2021");
    EXPECT_EQ(GetCurrentIsoDateTime(), L"2021-05-06T14:03:09");
    EXPECT_EQ(GetCurrentTimeSeconds(), 1620302589);
    EXPECT_EQ(GetCurrentTimeMs(), 1620302589123);
    EXPECT_EQ(GetDateStamp(1), L"210506");
    EXPECT_EQ(GetDateStamp(0), L"20210506");
    wchar_t buffer[kDateStampBufferChars];
    GetDateStampBuf(buffer, 1);
    EXPECT_STREQ(buffer, L"210506");
    GetDateStampBuf(buffer, 0);
    EXPECT_STREQ(buffer, L"20210506");
}

TEST_F(DateTimeTest, TheDoubleClockReadAcceptsOnlyAgreeingReadings) {
    const struct {
        CTime now;
        std::vector<int> parts;  // hour, minute, second, day of week, day, month, year
    } readings[] = {
        {CTime(2021, 5, 6, 14, 3, 9), {14, 3, 9, 4, 6, 5, 2021}},
        {CTime(2021, 5, 9, 23, 59, 58), {23, 59, 58, 7, 9, 5, 2021}},   // Sunday is 7
        {CTime(2021, 5, 10, 0, 0, 0), {0, 0, 0, 1, 10, 5, 2021}},
    };
    for (const auto& r : readings) {
        m_clock.SetWallMs(r.now.GetTime() * 1000);
        // Both double readers must match a plain time, late on a Sunday and midnight. They return
        // 1 even when every output is null.
        for (auto* read : {&GetActualDateTime2_NotUse, &GetActualDateTime3_ForTest}) {
            int h = 0, m = 0, s = 0, dow = 0, d = 0, mo = 0, y = 0;
            EXPECT_EQ(read(&h, &m, &s, &dow, &d, &mo, &y), 1);
            EXPECT_EQ(std::vector<int>({h, m, s, dow, d, mo, y}), r.parts);
            EXPECT_EQ(read(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        }
    }

    // After 2100 the reading is not trusted.
    m_clock.SetWallMs(CTime(2101, 1, 1, 12, 0, 0).GetTime() * 1000);
    StderrCapture capture;
    int hour = -7;
    // A refused reading returns 0, writes no output and reports both readings and their years on
    // stderr.
    EXPECT_EQ(GetActualDateTime3_ForTest(&hour, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(hour, -7);
    const std::string out = capture.Finish();
    EXPECT_NE(out.find("[Error]"), std::string::npos);
    EXPECT_NE(out.find("GetActualDateTime3_ForTest() - _time64() failed - returned t=4134020400 and t2=4134020400, "
                       "years 2101 and 2101!\n\n"),
              std::string::npos)
        << out;
}

// A clock that jumps two seconds between two reads.
std::atomic<std::int64_t> g_jumpingMs{0};
// fetch_add returns the value before the increase, so two consecutive reads give 1620302589 s and
// 1620302591 s.
std::int64_t JumpingClock() { return g_jumpingMs.fetch_add(2000); }

TEST_F(DateTimeTest, TwoReadingsMoreThanASecondApartAreRefused) {
    g_jumpingMs = 1620302589000;
    // The previous source is kept and put back right after the call, so later tests see the fixed
    // clock again.
    const zf::clock::Source previous = zf::clock::SetWallSource(&JumpingClock);
    StderrCapture capture;
    const int result = GetActualDateTime2_NotUse(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::string out = capture.Finish();
    zf::clock::SetWallSource(previous);
    // Readings two seconds apart are more than the reader accepts, so it returns 0.
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find("GetActualDateTime2_NotUse() - _time64() failed - returned t=1620302589 and t2=1620302591, "
                       "years 2021 and 2021!"),
              std::string::npos)
        << out;
}

// Index 0 is "-", 1 to 7 are Monday to Sunday, 8 is every day, 9 working days and 10 weekend.
// Language 0 and -1 give Czech with diacritics, 1 English and 2 Czech without them.
TEST(DayOfWeekNames, EveryLanguageAndTheUnknownIndexes) {
    const wchar_t* const czech[] = {L"-", L"Po", L"\u00DAt", L"St", L"\u010Ct", L"P\u00E1", L"So", L"Ne",
                                    L"Denn\u011B", L"Prac.den", L"V\u00EDkend"};
    const wchar_t* const english[] = {L"-", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su", L"Every", L"WorkDay", L"Weekend"};
    const wchar_t* const plain[] = {L"-", L"Po", L"Ut", L"St", L"Ct", L"Pa", L"So", L"Ne", L"Denne", L"Prac.den", L"Vikend"};
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(GetDayOfWeekName(i, 0), czech[i]) << i;
        EXPECT_EQ(GetDayOfWeekName(i, -1), czech[i]) << i;
        EXPECT_EQ(GetDayOfWeekName(i, 1), english[i]) << i;
        EXPECT_EQ(GetDayOfWeekName(i, 2), plain[i]) << i;
    }
    // An index outside 0 to 10, or an unknown language, gives "?".
    EXPECT_EQ(GetDayOfWeekName(11, 0), L"?");
    EXPECT_EQ(GetDayOfWeekName(-1, 1), L"?");
    EXPECT_EQ(GetDayOfWeekName(4, 3), L"?");
}

TEST(DayOfWeekNames, ParserTable) {
    const std::pair<const wchar_t*, int> cases[] = {
        {L"", -1},          {L"?", -1},          {L"  Mon  ", 1},     {L"mo", 1},           {L"PO", 1},
        {L"ut", 2},         {L"\u00DAt", 2},     {L"\u00DAT", 2},     {L"tue", 2},          {L"WED", 3},
        {L"\u010Dt", 4},    {L"\u010CT", 4},     {L"ct", 4},          {L"Thu", 4},          {L"P\u00E1", 5},
        {L"fri", 5},        {L"sat", 6},         {L"so", 6},          {L"Sun", 7},          {L"ne", 7},
        {L"-", 0},          {L"Everyday", 8},    {L"every day", 8},   {L"daily", 8},        {L"Denn\u011B", 8},
        {L"denne", 8},      {L"working days", 9}, {L"Prac.den", 9},   {L"WorkDay", 9},      {L"Weekend", 10},
        {L"V\u00EDkend", 10}, {L"vikend", 10},   {L"Weekends", -1},   {L"Monday", -1},      {L"dailyx", -1},
    };
    // The parser trims spaces and ignores case, including accented capitals. It takes two- and
    // three-letter forms and several spellings of the day groups, while full day names such as
    // "Monday" and near misses give -1.
    for (const auto& [text, index] : cases) EXPECT_EQ(ParseDayOfWeekName(text), index) << CStringA(CString(text)).c_str();
}

TEST(DateTimeFormatters, DateAndTimeTexts) {
    struct Case {
        int day, month, year, dayOfWeek, shortYear;
        const wchar_t* text;
    };
    const Case cases[] = {
        {6, 5, 2021, -1, 0, L"06.05.2021"}, {6, 5, 2021, -1, 1, L"06.05.21"}, {6, 5, 2021, 4, 1, L"\u010Ct 06.05.21"},
        {6, 5, 5, -1, 1, L"06.05.05"},      {6, 5, 2021, 0, 0, L"- 06.05.2021"}, {31, 12, 1999, 7, 0, L"Ne 31.12.1999"},
    };
    for (const Case& c : cases) {
        CString out;
        // A dayOfWeek of -1 omits the name and 0 prints "-". A short year keeps two padded digits,
        // so year 5 gives "05".
        FormatDateText(&out, c.day, c.month, c.year, c.dayOfWeek, c.shortYear);
        EXPECT_EQ(out, c.text);
    }
    CString out;
    // A seconds value of -1 drops the seconds field, and a null output is accepted without a
    // crash.
    FormatTimeText(&out, 7, 5, -1);
    EXPECT_EQ(out, L"07:05");
    FormatTimeText(&out, 7, 5, 9);
    EXPECT_EQ(out, L"07:05:09");
    FormatTimeText(nullptr, 7, 5, 9);
}

// The kernel's clock is never set by a test: a recording setter stands in for it.
std::vector<std::int64_t> g_clockSets;
int g_clockSetResult = 1;
// Records each UTC second count it is asked to set and answers with g_clockSetResult.
int RecordClockSet(std::int64_t utc) {
    g_clockSets.push_back(utc);
    return g_clockSetResult;
}

TEST(SetLocalDateTime, ConvertsTheLocalTimeAndRefusesFieldsThatAreNoTime) {
    ScopedTimeZone tz(kCentralEurope);
    g_clockSets.clear();
    const zf::time::ClockSetter previous = zf::time::SetClockSetter(&RecordClockSet);
    g_clockSetResult = 1;
    EXPECT_EQ(SetLocalDateTime(2021, 5, 6, 14, 3, 9), 1);      // summer time: UTC+2
    EXPECT_EQ(SetLocalDateTime(2024, 2, 29, 0, 0, 0), 1);      // a leap day
    EXPECT_EQ(SetLocalDateTime(2021, 12, 31, 23, 59, 59), 1);  // winter time: UTC+1
    const int refused[][6] = {
        {2021, 13, 1, 0, 0, 0}, {2021, 0, 1, 0, 0, 0},  {2021, 4, 31, 0, 0, 0}, {2021, 2, 29, 0, 0, 0},
        {2021, 5, 0, 0, 0, 0},  {2021, 5, 6, 24, 0, 0}, {2021, 5, 6, 0, 60, 0}, {2021, 5, 6, 0, 0, 60},
        {2021, 5, 6, -1, 0, 0}, {1969, 12, 31, 0, 0, 0}, {10000, 1, 1, 0, 0, 0},
    };
    // None of these rows reaches the setter: the four recorded values come only from the accepted
    // calls.
    for (const auto& r : refused) EXPECT_EQ(SetLocalDateTime(r[0], r[1], r[2], r[3], r[4], r[5]), 0) << r[0] << "-" << r[1] << "-" << r[2];
    g_clockSetResult = 0;  // the system refuses (no right to set the clock)
    EXPECT_EQ(SetLocalDateTime(2021, 5, 6, 14, 3, 9), 0);
    zf::time::SetClockSetter(previous);
    // 14:03:09 at UTC+2 gives 1620302589, midnight of 2024-02-29 at UTC+1 gives 1709161200 and
    // 23:59:59 on 2021-12-31 at UTC+1 gives 1640991599. The last call is recorded even though the
    // setter then fails.
    EXPECT_EQ(g_clockSets, std::vector<std::int64_t>({1620302589, 1709161200, 1640991599, 1620302589}));
}

} // namespace
