// The clock side of the library: the current date and time in its many text forms, the names of the days
// of the week and their parser, the date and time formatters other helpers reuse, the millisecond wall
// clock, a fixed-date test clock and setting the local time.
//
// Day-of-week index used everywhere here: 0 none, 1 Monday ... 7 Sunday, 8 every day, 9 working days,
// 10 weekend, -1 a text that names no day. Languages: -1 or 0 Czech, 1 English, 2 Czech without
// diacritics.
//
// Every read of the current time goes through the wall clock of platform/posix/WallClock.h (so a test's
// zf::clock::ScopedFixedClock fixes it) and, where said, under the time lock g_csTime, held only for the
// read. Local time follows the process's time zone (TZ). Out-pointers are optional: null means the value
// is not wanted and is not computed.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/CTime.h"

#include <cstdint>

// The current time as all the forms callers ask for (see the .cpp for the list); the day name is the
// Czech one. Reads the clock once, under g_csTime.
void GetActualDateTime(int* pnDayOfWeek, int* pnHour, int* pnMinute, int* pnSecond, CString* pszHHMM,
                       CString* pszHHMMSS, CString* pszDateTimeDay, CString* pszDayDate, CString* pszDate,
                       CString* pszDayDateShort, CString* pszDayDayMonth, CString* pszDateShort, int* pnYear,
                       int* pnMonth, int* pnDay, CString* pszIsoDateTime, int* pnTime32);

// The same outputs for a clock that stands on Thursday 2021-05-06 and moves one second per call: call c
// (counted process-wide from 1) gives the time of day c seconds after midnight, modulo one day. The
// 18th output receives c.
void GetActualDateTime_TestClock(int* pnDayOfWeek, int* pnHour, int* pnMinute, int* pnSecond, CString* pszHHMM,
                                 CString* pszHHMMSS, CString* pszDateTimeDay, CString* pszDayDate, CString* pszDate,
                                 CString* pszDayDateShort, CString* pszDayDayMonth, CString* pszDateShort,
                                 int* pnYear, int* pnMonth, int* pnDay, CString* pszIsoDateTime, int* pnTime32,
                                 int* pnCalls);

// The current time's parts; the day of week is 1 Monday to 7 Sunday. The first reads under g_csTime.
void GetDateTimePartsLocked(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                            int* pnYear);
void GetDateTimeParts(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                      int* pnYear);
// The local time read directly, with the system's own day numbering (0 Sunday to 6 Saturday). Not meant
// for use: a debug build reports each call on the debug trace.
void GetLocalTimeParts(int* pnDayOfWeek, int* pnHour, int* pnMinute, int* pnSecond);
// Read the seconds clock twice and accept the reading only when both agree (at most one second apart,
// the same year, not after 2100); 1 with the outputs written, else 0 with an error line logged. The
// first is not meant for use (reported on the debug trace in a debug build).
int GetActualDateTime2_NotUse(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay, int* pnMonth,
                              int* pnYear);
int GetActualDateTime3_ForTest(int* pnHour, int* pnMinute, int* pnSecond, int* pnDayOfWeek, int* pnDay,
                               int* pnMonth, int* pnYear);

CString GetCurrentTimeText();                 // "HH:MM:SS"
CString GetCurrentDateText(int bShortYear);   // "DD.MM.YY" or "DD.MM.YYYY"
CString GetCurrentIsoDateTime();              // "%Y-%m-%dT%H:%M:%S"
int64_t GetCurrentTimeSeconds();              // since 1970-01-01 00:00:00 UTC
int64_t GetCurrentTimeMs();                   // the same in milliseconds, read under g_csTime
// Today as "yymmdd" (bShortYear) or "yyyymmdd".
CString GetDateStamp(int bShortYear);
// GetDateStamp copied into a buffer of kDateStampBufferChars wide characters (cut to fit, terminated).
inline constexpr int kDateStampBufferChars = 2048;
void GetDateStampBuf(wchar_t* pszBuffer, int bShortYear);

// Sets the system's local time (milliseconds 0). Fields that form no real time of day on a real date
// (month 13, 31 April, hour 24, ...) are refused without asking the system. Non-zero on success; 0 also
// when the process lacks the right to set the clock. Logs nothing.
int SetLocalDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

namespace zf::time {
// The step that actually sets the clock, given the new time as seconds since 1970-01-01 00:00:00 UTC;
// non-zero on success. The default asks the kernel (it needs the right to set the clock); tests install
// their own so that no test ever moves the machine's clock. Returns the setter it replaces; null puts
// the default back.
using ClockSetter = int (*)(int64_t utcSeconds);
ClockSetter SetClockSetter(ClockSetter setter);

// A real day of the Gregorian calendar: month 1-12, day 1 to the month's last (29 February only in leap
// years).
bool IsCalendarDate(int year, int month, int day);
} // namespace zf::time

// Day names and their parser (tables in the .cpp). An index outside 0-10 or a language above 2 gives "?".
CString GetDayOfWeekName(int nIndex, int nLanguage);
// Trims and lower-cases the text, then matches it; -1 when it names no day.
int ParseDayOfWeekName(CString szText);

// "DD.MM.YYYY", or with bShortYear "DD.MM.YY" (year modulo 100 when 100 or more); a day of week of 0 or
// more puts its Czech name and a blank in front.
void FormatDateText(CString* pszOut, int nDay, int nMonth, int nYear, int nDayOfWeek, int bShortYear);
// "HH:MM" when the second is negative, else "HH:MM:SS".
void FormatTimeText(CString* pszOut, int nHour, int nMinute, int nSecond);
