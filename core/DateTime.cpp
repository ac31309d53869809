/*
 * Reads the current local time into many optional outputs, names and parses the days of the week,
 * formats dates and times as text, and sets the clock. Each current-time reader takes one CTime
 * and passes it to DateTimeOutputs::FillFrom or WriteParts, so every output of one call comes from
 * a single reading. ReadClockTwice instead reads the millisecond wall clock twice and converts
 * both readings with localtime_r, refusing them when they disagree. SetLocalDateTime checks the
 * fields and hands UTC seconds to the installed ClockSetter, or to zf::sys::SetWallClockSeconds
 * when none is installed. The shared state is the test-clock counter (guarded by g_csTime), one
 * tzset flag per reader and the atomic setter.
 */
#include "core/DateTime.h"

#include "core/SysOut.h"
#include "core/TimeLock.h"
#include "platform/posix/ClockSetting.h"
#include "platform/posix/WallClock.h"
#include "platform/winapi/DebugTrace.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cwchar>
#include <ctime>
#include <mutex>

namespace {

// Calls of the test clock so far; changed only under g_csTime.
int g_nTestClockCalls = 0;

// Each reader that goes through the C library's local-time conversion sets the zone data up once.
std::once_flag g_zoneOnce2;
std::once_flag g_zoneOnce3;
std::once_flag g_zoneOnceMs;

// Null means the kernel default in SetLocalDateTime. It is atomic so that SetClockSetter's
// exchange and SetLocalDateTime's load may run on different threads.
std::atomic<zf::time::ClockSetter> g_clockSetter{nullptr};

// Rows are the languages 0 Czech, 1 English and 2 Czech without diacritics. Columns are the day
// index 0-10 from the header, so GetDayOfWeekName can index the table directly once both numbers
// are range-checked.
const wchar_t* const kDayNames[3][11] = {
    {L"-", L"Po", L"\u00DAt", L"St", L"\u010Ct", L"P\u00E1", L"So", L"Ne", L"Denn\u011B", L"Prac.den", L"V\u00EDkend"},
    {L"-", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su", L"Every", L"WorkDay", L"Weekend"},
    {L"-", L"Po", L"Ut", L"St", L"Ct", L"Pa", L"So", L"Ne", L"Denne", L"Prac.den", L"Vikend"},
};

// Whole-text names of the days 0 to 7 and of the weekend, as the parser accepts them (lower case).
struct DayText {
    const wchar_t* text;
    int index;
};
// ParseDayOfWeekName compares these with == after LowerDayText, so every entry must stay lower
// case. Several texts map to one index, and these exact matches are tried before its substring
// rules.
const DayText kDayTexts[] = {
    {L"-", 0},
    {L"mo", 1}, {L"mon", 1}, {L"po", 1},
    {L"tu", 2}, {L"tue", 2}, {L"\u00FAt", 2}, {L"ut", 2},
    {L"we", 3}, {L"wed", 3}, {L"st", 3},
    {L"th", 4}, {L"thu", 4}, {L"\u010Dt", 4}, {L"ct", 4},
    {L"fr", 5}, {L"fri", 5}, {L"p\u00E1", 5}, {L"pa", 5},
    {L"sa", 6}, {L"sat", 6}, {L"so", 6},
    {L"su", 7}, {L"sun", 7}, {L"ne", 7},
};

// Lower case for A-Z and for the capitals of the Czech day names, so "ÚT" or "ČT" are recognised too.
CString LowerDayText(CString text) {
    // MakeLower runs first. These pairs then map the five capitals found in the day names to their
    // small forms, so the result matches the lower-case table however MakeLower treats non-ASCII
    // letters.
    static const std::pair<wchar_t, wchar_t> kCzech[] = {
        {L'\u00DA', L'\u00FA'}, {L'\u010C', L'\u010D'}, {L'\u00C1', L'\u00E1'}, {L'\u011A', L'\u011B'}, {L'\u00CD', L'\u00ED'},
    };
    text.MakeLower();
    for (const auto& [upper, lower] : kCzech) text.Replace(upper, lower);
    return text;
}

// 1 Monday to 7 Sunday from the class library's 1 Sunday to 7 Saturday.
int MondayFirstDayOfWeek(const CTime& t) {
    // For example, the library's 1 (Sunday) becomes 7, and its 2 (Monday) becomes 1.
    const int d = t.GetDayOfWeek();
    return d == 1 ? 7 : d - 1;
}

// Rounds toward negative infinity, which plain integer division does not do for negative values:
// 1500 ms gives 1, but -1500 ms gives -((1500 + 999) / 1000) = -2, the second that contains that
// instant.
int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// The 17 outputs of the current-time readers, filled from one time.
struct DateTimeOutputs {
    int* pnDayOfWeek;
    int* pnHour;
    int* pnMinute;
    int* pnSecond;
    CString* pszHHMM;
    CString* pszHHMMSS;
    CString* pszDateTimeDay;
    CString* pszDayDate;
    CString* pszDate;
    CString* pszDayDateShort;
    CString* pszDayDayMonth;
    CString* pszDateShort;
    int* pnYear;
    int* pnMonth;
    int* pnDay;
    CString* pszIsoDateTime;
    int* pnTime32;

    // The day name is looked up only when some output needs it. Language -1 is clamped to 0 in
    // GetDayOfWeekName, so the name is Czech.
    void FillFrom(const CTime& t) const {
        CString dayName;
        const bool needDay = pnDayOfWeek || pszDateTimeDay || pszDayDate || pszDayDateShort || pszDayDayMonth;
        int dayOfWeek = 0;
        if (needDay) {
            dayOfWeek = MondayFirstDayOfWeek(t);
            dayName = GetDayOfWeekName(dayOfWeek, -1);
        }
        if (pnDayOfWeek) *pnDayOfWeek = dayOfWeek;
        if (pnHour) *pnHour = t.GetHour();
        if (pnMinute) *pnMinute = t.GetMinute();
        if (pnSecond) *pnSecond = t.GetSecond();
        if (pszHHMM) *pszHHMM = t.Format(L"%H:%M");
        if (pszHHMMSS) *pszHHMMSS = t.Format(L"%H:%M:%S");
        if (pszDateTimeDay) *pszDateTimeDay = t.Format(L"%d.%m.%Y %H:%M:%S ") + dayName;
        if (pszDayDate) *pszDayDate = dayName + t.Format(L" %d.%m.%Y");
        if (pszDate) *pszDate = t.Format(L"%d.%m.%Y");
        if (pszDayDateShort) *pszDayDateShort = dayName + t.Format(L" %d.%m.%y");
        if (pszDayDayMonth) *pszDayDayMonth = dayName + t.Format(L" %d.%m");
        // This form starts with a blank, and pszDateTimeDay above ends with one before the name.
        if (pszDateShort) *pszDateShort = t.Format(L" %d.%m.%y");
        if (pnYear) *pnYear = t.GetYear();
        if (pnMonth) *pnMonth = t.GetMonth();
        if (pnDay) *pnDay = t.GetDay();
        if (pszIsoDateTime) *pszIsoDateTime = t.Format(L"%Y-%m-%dT%H:%M:%S");
        // Keeps the low 32 bits of the seconds since 1970, read as a signed int.
        if (pnTime32) *pnTime32 = static_cast<int>(static_cast<uint32_t>(t.GetTime()));
    }
};

// The Monday-first subset of FillFrom, used by the two GetDateTimeParts variants.
void WriteParts(const CTime& t, int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                int* pnYear) {
    if (pnHour) *pnHour = t.GetHour();
    if (pnMinute) *pnMinute = t.GetMinute();
    if (pnSecond) *pnSecond = t.GetSecond();
    if (pnDayOfWeek) *pnDayOfWeek = MondayFirstDayOfWeek(t);
    if (pnDay) *pnDay = t.GetDay();
    if (pnMonth) *pnMonth = t.GetMonth();
    if (pnYear) *pnYear = t.GetYear();
}

// False when localtime_r fails. The seconds are taken as time_t without a range check.
bool ToLocalTm(int64_t seconds, std::tm* tm) {
    const std::time_t tt = static_cast<std::time_t>(seconds);
    return ::localtime_r(&tt, tm) != nullptr;
}

// Only a debug build traces the call; a release build does nothing here.
void ReportNotForUse([[maybe_unused]] const wchar_t* function) {
#ifndef NDEBUG
    DebugTrace(L"%s() - assertion: not meant to be called\n", function);
#endif
}

// The double reading of the seconds clock behind GetActualDateTime2_NotUse and GetActualDateTime3_ForTest.
// bConvertBetween: convert the first reading before taking the second.
int ReadClockTwice(const wchar_t* function, std::once_flag& zoneOnce, bool bConvertBetween, int* pnHour, int* pnMinute,
                   int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth, int* pnYear) {
    // localtime_r need not read TZ itself, so tzset runs once before this reader's first
    // conversion.
    std::call_once(zoneOnce, [] { ::tzset(); });
    std::tm tm1{}, tm2{};
    const int64_t t = FloorSeconds(zf::clock::WallNowMs());
    bool ok1 = true;
    // With bConvertBetween, t is converted before the second reading, so the gap checked below
    // also spans the time the conversion took.
    if (bConvertBetween) ok1 = ToLocalTm(t, &tm1);
    const int64_t t2 = FloorSeconds(zf::clock::WallNowMs());
    if (!bConvertBetween) ok1 = ToLocalTm(t, &tm1);
    if (!ok1) {
        WriteLnErrToLog(L"%s() - _localtime64_s() failed due to an invalid argument.\n", function);
        return 0;
    }
    if (!ToLocalTm(t2, &tm2)) {
        WriteLnErrToLog(bConvertBetween ? L"%s() - _localtime64_s()-2 failed due to an invalid argument.\n"
                                        : L"%s() - _localtime64_s() failed due to an invalid argument.\n",
                        function);
        return 0;
    }
    const int year1 = tm1.tm_year + 1900;
    const int year2 = tm2.tm_year + 1900;
    const int64_t apart = t2 - t;
    // A gap of more than one second, or a change of year, rejects the pair. For example, t at
    // 23:59:59 on 31 December and t2 at 00:00:00 on 1 January are one second apart, but their
    // years differ, so 0 is returned.
    if (apart < -1 || apart > 1 || year1 > 2100 || year2 > 2100 || year1 != year2) {
        WriteLnErrToLog(L"%s() - _time64() failed - returned t=%lu and t2=%lu, years %i and %i!\n", function,
                        static_cast<uint32_t>(t), static_cast<uint32_t>(t2), year1, year2);
        return 0;
    }
    // Every output comes from the first reading. tm_wday 0 (Sunday) becomes 7, giving 1 Monday to
    // 7 Sunday, and the zero-based tm_mon gets 1 added.
    if (pnHour) *pnHour = tm1.tm_hour;
    if (pnMinute) *pnMinute = tm1.tm_min;
    if (pnSecond) *pnSecond = tm1.tm_sec;
    if (pnDayOfWeek) *pnDayOfWeek = tm1.tm_wday == 0 ? 7 : tm1.tm_wday;
    if (pnDay) *pnDay = tm1.tm_mday;
    if (pnMonth) *pnMonth = tm1.tm_mon + 1;
    if (pnYear) *pnYear = year1;
    return 1;
}

} // namespace

void GetActualDateTime(int* pnDayOfWeek, int* pnHour, int* pnMinute, int* pnSecond, CString* pszHHMM,
                       CString* pszHHMMSS, CString* pszDateTimeDay, CString* pszDayDate, CString* pszDate,
                       CString* pszDayDateShort, CString* pszDayDayMonth, CString* pszDateShort, int* pnYear,
                       int* pnMonth, int* pnDay, CString* pszIsoDateTime, int* pnTime32) {
    // A single reading keeps all 17 outputs consistent, even across a second or midnight boundary.
    const CTime now = GetCurrentTimeLocked();
    const DateTimeOutputs outputs{pnDayOfWeek, pnHour,          pnMinute,       pnSecond,     pszHHMM,
                                  pszHHMMSS,   pszDateTimeDay,  pszDayDate,     pszDate,      pszDayDateShort,
                                  pszDayDayMonth, pszDateShort, pnYear,         pnMonth,      pnDay,
                                  pszIsoDateTime, pnTime32};
    outputs.FillFrom(now);
}

void GetActualDateTime_TestClock(int* pnDayOfWeek, int* pnHour, int* pnMinute, int* pnSecond, CString* pszHHMM,
                                 CString* pszHHMMSS, CString* pszDateTimeDay, CString* pszDayDate, CString* pszDate,
                                 CString* pszDayDateShort, CString* pszDayDayMonth, CString* pszDateShort,
                                 int* pnYear, int* pnMonth, int* pnDay, CString* pszIsoDateTime, int* pnTime32,
                                 int* pnCalls) {
    CTime t;
    int calls;
    {
        // The counter is stepped and the CTime built under the lock, so concurrent callers each
        // get a distinct count c.
        std::lock_guard<CCriticalSection> g(g_csTime);
        // Wraps to the first call's values instead of overflowing after 2^31 calls.
        g_nTestClockCalls = g_nTestClockCalls == INT32_MAX ? 1 : g_nTestClockCalls + 1;
        calls = g_nTestClockCalls;
        // For example, c = 3661 gives 01:01:01, and c = 86400 gives (86400 / 3600) % 24 = 0, back
        // to 00:00:00 on the same date.
        t = CTime(2021, 5, 6, (calls / 3600) % 24, (calls % 3600) / 60, calls % 60);
    }
    const DateTimeOutputs outputs{pnDayOfWeek, pnHour,          pnMinute,       pnSecond,     pszHHMM,
                                  pszHHMMSS,   pszDateTimeDay,  pszDayDate,     pszDate,      pszDayDateShort,
                                  pszDayDayMonth, pszDateShort, pnYear,         pnMonth,      pnDay,
                                  pszIsoDateTime, pnTime32};
    outputs.FillFrom(t);
    if (pnCalls) *pnCalls = calls;
}

void GetDateTimePartsLocked(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                            int* pnYear) {
    // Reads through GetCurrentTimeLocked, under g_csTime; GetDateTimeParts below reads
    // CTime::GetCurrentTime without the lock.
    WriteParts(GetCurrentTimeLocked(), pnHour, pnMinute, pnSecond, pnDayOfWeek, pnDay, pnMonth, pnYear);
}

void GetDateTimeParts(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                      int* pnYear) {
    WriteParts(CTime::GetCurrentTime(), pnHour, pnMinute, pnSecond, pnDayOfWeek, pnDay, pnMonth, pnYear);
}

// Unlike the other readers, the day of week is tm_wday as it is, 0 Sunday to 6 Saturday.
void GetLocalTimeParts(int* pnDayOfWeek, int* pnHour, int* pnMinute, int* pnSecond) {
    ReportNotForUse(L"GetLocalTimeParts");
    std::tm tm{};
    ToLocalTm(FloorSeconds(zf::clock::WallNowMs()), &tm);
    if (pnDayOfWeek) *pnDayOfWeek = tm.tm_wday;
    if (pnHour) *pnHour = tm.tm_hour;
    if (pnMinute) *pnMinute = tm.tm_min;
    if (pnSecond) *pnSecond = tm.tm_sec;
}

int GetActualDateTime2_NotUse(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                              int* pnYear) {
    ReportNotForUse(L"GetActualDateTime2_NotUse");
    return ReadClockTwice(L"GetActualDateTime2_NotUse", g_zoneOnce2, false, pnHour, pnMinute, pnSecond, pnDayOfWeek,
                          pnDay, pnMonth, pnYear);
}

int GetActualDateTime3_ForTest(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay,
                               int* pnMonth, int* pnYear) {
    return ReadClockTwice(L"GetActualDateTime3_ForTest", g_zoneOnce3, true, pnHour, pnMinute, pnSecond, pnDayOfWeek,
                          pnDay, pnMonth, pnYear);
}

CString GetCurrentTimeText() {
    const CTime now = GetCurrentTimeLocked();
    CString text;
    // A second of 0 or more makes FormatTimeText give "HH:MM:SS".
    FormatTimeText(&text, now.GetHour(), now.GetMinute(), now.GetSecond());
    return text;
}

CString GetCurrentDateText(int bShortYear) {
    const CTime now = GetCurrentTimeLocked();
    CString text;
    // A day of week of -1 leaves out the day name.
    FormatDateText(&text, now.GetDay(), now.GetMonth(), now.GetYear(), -1, bShortYear);
    return text;
}

CString GetCurrentIsoDateTime() { return GetCurrentTimeLocked().Format(L"%Y-%m-%dT%H:%M:%S"); }

int64_t GetCurrentTimeSeconds() { return GetCurrentTimeLocked().GetTime(); }

// The lock is held for the whole read, and the once flag gives this reader its own tzset call.
int64_t GetCurrentTimeMs() {
    std::lock_guard<CCriticalSection> g(g_csTime);
    std::call_once(g_zoneOnceMs, [] { ::tzset(); });
    // Whole seconds times 1000 plus the milliseconds within the second: the wall clock's own value.
    return zf::clock::WallNowMs();
}

CString GetDateStamp(int bShortYear) {
    const CTime now = GetCurrentTimeLocked();
    int year = now.GetYear();
    CString stamp;
    if (bShortYear) {
        // For example, 2021-05-06 gives "210506", and without bShortYear "20210506".
        if (year > 99) year %= 100;
        stamp.Format(L"%02i%02i%02i", year, now.GetMonth(), now.GetDay());
    } else {
        stamp.Format(L"%04i%02i%02i", year, now.GetMonth(), now.GetDay());
    }
    return stamp;
}

// The caller's buffer must hold at least min(length, kDateStampBufferChars - 1) + 1 wide
// characters; at most 2047 are copied before the terminator.
void GetDateStampBuf(wchar_t* pszBuffer, int bShortYear) {
    if (!pszBuffer) return;
    const CString stamp = GetDateStamp(bShortYear);
    const int n = std::min(stamp.GetLength(), kDateStampBufferChars - 1);
    std::wmemcpy(pszBuffer, stamp.GetString(), static_cast<size_t>(n));
    pszBuffer[n] = L'\0';
}

namespace zf::time {
// Returns the previous setter, so a test can put it back when it ends.
ClockSetter SetClockSetter(ClockSetter setter) { return g_clockSetter.exchange(setter); }

bool IsCalendarDate(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    // Gregorian rule: 1900 is not a leap year, 2000 is, so 29 February 2021 gives false. The year
    // itself is not bounded.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}
} // namespace zf::time

int SetLocalDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    // The kernel cannot go before 1970, and the calendar conversion would carry impossible fields over
    // into another date, so such fields are refused here.
    if (nYear < 1970 || nYear > 9999 || !zf::time::IsCalendarDate(nYear, nMonth, nDay)) return 0;
    if (nHour < 0 || nHour > 23 || nMinute < 0 || nMinute > 59 || nSecond < 0 || nSecond > 59) return 0;
    // The fields are taken as local time and turned into seconds since 1970 UTC.
    const int64_t utc = CTime(nYear, nMonth, nDay, nHour, nMinute, nSecond).GetTime();
    // A local time just after 1970-01-01 00:00 in a zone east of UTC falls before the epoch and is
    // refused.
    if (utc < 0) return 0;
    const zf::time::ClockSetter setter = g_clockSetter.load();
    // An installed setter takes precedence over the kernel call.
    return setter ? setter(utc) : zf::sys::SetWallClockSeconds(utc);
}

CString GetDayOfWeekName(int nIndex, int nLanguage) {
    // Any negative language means Czech, row 0.
    if (nLanguage < 0) nLanguage = 0;
    if (nLanguage > 2 || nIndex < 0 || nIndex > 10) return L"?";
    return kDayNames[nLanguage][nIndex];
}

// Tried in this order: empty text or "?" gives -1, then the exact table, then "every" anywhere or
// a daily word gives 8, "work" or "prac" anywhere gives 9, then the weekend words give 10. For
// example, "Every day" gives 8, "Prac.den" gives 9, and "ST" gives 3 from the table.
int ParseDayOfWeekName(CString szText) {
    szText.Trim();
    const CString text = LowerDayText(szText);
    if (text.IsEmpty() || text == L"?") return -1;
    for (const DayText& d : kDayTexts)
        if (text == d.text) return d.index;
    if (text.Find(L"every") >= 0 || text == L"daily" || text == L"denn\u011B" || text == L"denne") return 8;
    if (text.Find(L"work") >= 0 || text.Find(L"prac") >= 0) return 9;
    if (text == L"weekend" || text == L"v\u00EDkend" || text == L"vikend") return 10;
    return -1;
}

void FormatDateText(CString* pszOut, int nDay, int nMonth, int nYear, int nDayOfWeek, int bShortYear) {
    if (!pszOut) return;
    if (bShortYear) {
        // For example, (6, 5, 2021, -1, 1) gives "06.05.21", and with bShortYear 0 it gives
        // "06.05.2021".
        if (nYear >= 100) nYear %= 100;
        if (nDayOfWeek >= 0) pszOut->Format(L"%s %02i.%02i.%02i", GetDayOfWeekName(nDayOfWeek, 0), nDay, nMonth, nYear);
        else pszOut->Format(L"%02i.%02i.%02i", nDay, nMonth, nYear);
    } else {
        if (nDayOfWeek >= 0) pszOut->Format(L"%s %02i.%02i.%04i", GetDayOfWeekName(nDayOfWeek, 0), nDay, nMonth, nYear);
        else pszOut->Format(L"%02i.%02i.%04i", nDay, nMonth, nYear);
    }
}

void FormatTimeText(CString* pszOut, int nHour, int nMinute, int nSecond) {
    if (!pszOut) return;
    // No range checks are made; the numbers are printed as given.
    if (nSecond < 0) pszOut->Format(L"%02i:%02i", nHour, nMinute);
    else pszOut->Format(L"%02i:%02i:%02i", nHour, nMinute, nSecond);
}
