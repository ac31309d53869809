// Date and time texts: reading and checking times of day, dates and ISO date-times, daily windows,
// rounding to the minute, signed offsets, days since or after a date-time, and clock texts of hour and
// second counts.
//
// Forms: "H:MM"/"HH:MM"; "H:MM:SS"/"HH:MM:SS"; day.month.year ("6.5.21", a two-digit year means
// 2000-2098); ISO date "YYYY-MM-DD"; ISO date-time "YYYY-MM-DDTHH:MM:SS". Every numeric field is read as
// the C runtime's decimal reader does (blanks and a sign allowed, reading stops at the first non-digit,
// no digits read as 0); the range checks are the only checks on a field unless said otherwise.
//
// Nothing here throws or logs: failures are 0, -1, -1.0 or the empty text as stated. Out-pointers are
// optional unless marked mandatory; outputs are written only where said.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/CTime.h"

#include <cstdint>

// "H:MM" or "HH:MM" (4 or 5 characters, no trimming), hour 0-23, minute 0-59; outputs only when valid.
int ParseTimeHHMM(CString szText, int* pnHour, int* pnMinute);
// A trimmed "HH:MM:SS" (7 or 8 characters) or "HH:MM" time (second 0). The outputs are written for a text
// of up to 5, 7 or 8 characters (without meaning when the result is 0), for 6 or more than 8 not at all.
int ParseTimeHHMMSS(CString szText, int* pnHour, int* pnMinute, int* pnSecond, int* pnSecondsOfDay);
// A trimmed "D.M.Y" date: day 0-31, month 0-12, year 0-2999 (0-98 become 2000-2098). The parts are
// written when both dots were found, also when a range check failed.
int ParseDateDMY(CString szText, int* pnDay, int* pnMonth, int* pnYear);
// "YYYY-MM-DD": the three fields are read and written whatever the text; 1 only for a text of 10
// characters whose fields are digits and name a real calendar day.
int ParseIsoDate(CString szText, int* pnDay, int* pnMonth, int* pnYear);

// 1 when the time lies in the daily window from start to end (both included; a start after the end runs
// across midnight), 0 outside, -1 when any of the three is no "HH:MM" time.
int IsTimeInWindow(CString szTime, CString szStart, CString szEnd);
// The time on the fixed day 2011-01-01 as an ISO date-time, rebuilt from the values read
// ("12:5" -> "2011-01-01T12:05:00"); the empty text and 0 when the time is not valid.
int TimeToIsoDateTime(CString szTime, CString* pszOut);
// The "HH:MM" at index 11 of an ISO date-time (16 characters or more), else the empty text; with bCheck
// also the empty text when those characters are no valid time.
void GetHHMMFromIsoDateTime(CString* pszOut, CString szIsoDateTime, int bCheck);
// Rounds an "HH:MM:SS" time (or, with bFromDateTime, the time at index 11 of an ISO date-time) to the
// nearest minute; 23:59:30 becomes 00:00. pszOut gets "HH:MM" only when the time was valid.
int RoundTimeToMinutes(CString szText, int bFromDateTime, CString* pszOut);
// Splits an ISO date-time into its date, its time, the date as "DD.MM.YYYY" (0 at once when the date is
// no date) and the time rounded to the minute. 1 when "T" stands at index 10 and the rounding, when asked
// for, succeeded.
int SplitIsoDateTime(CString szIsoDateTime, CString* pszIsoDate, CString* pszTime, CString* pszDateDMY,
                     CString* pszRoundedHHMM);
// A time and a "D.M.Y" date joined into "YYYY-MM-DDTHH:MM:SS"; 0 and the out text untouched when either
// does not parse.
int MakeIsoDateTime(CString szTime, CString szDateDMY, CString* pszOut);
// The "HH:MM" time moved by an offset "HH:MM", "+HH:MM" or "-HH:MM", wrapping around midnight.
int ApplyTimeOffset(CString szTime, CString szOffset, CString* pszOut);
// Days from the local time of the ISO date-time to now (whole hours / 24), -1.0 when unreadable.
double GetDaysSinceIsoDateTime(CString szIsoDateTime, CTimeSpan* pSpan);
// The ISO date-time moved by whole days of 86,400 seconds; the empty text with *pnSuccess 0 when it
// cannot be read or the result's year lies outside 1000-2999. *pbInPast: the result lies in the past (or less
// than an hour ahead); *pszDateDMY: the result's date as "DD.MM.YYYY".
CString AddDaysToIsoDateTime(int nDays, CString szIsoDateTime, int* pbInPast, CString* pszDateDMY, int* pnSuccess);
// Hours as "HH:MM" (fraction in minutes, truncated); with bWithSign or a negative value a sign in front
// unless the value is 0:00.
CString FormatHoursAsHHMM(float fHours, int bWithSign);
// Seconds as "HH:MM:SS"; the hours are not wrapped at 24.
CString FormatSecondsAsHHMMSS(uint64_t nSeconds);
