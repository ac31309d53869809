/*
 * Parses and builds the text forms of times and dates: "H:MM" and "HH:MM", "HH:MM:SS", "D.M.YY" or
 * "D.M.YYYY", ISO "YYYY-MM-DD" and "YYYY-MM-DDTHH:MM:SS". The higher functions, which convert
 * between forms, test time windows, apply offsets, round to minutes and add or count days, are
 * built on ParseTimeHHMM, ParseTimeHHMMSS, ParseDateDMY and ParseIsoDate. ReadIsoDateTime joins
 * SplitIsoDateTime and two of these parsers into a CTime, which the day arithmetic compares with
 * GetCurrentTimeLocked. Most functions return 1 or 0 for validity; several write their outputs
 * even when the text is invalid.
 */
#include "core/DateTimeText.h"

#include "core/DateTime.h"
#include "core/TimeLock.h"
#include "platform/winapi/Crt.h"

#include <cmath>

namespace {

int ReadInt(const CString& text) { return zf::crt::_wtoi(text); }

bool InRange(int value, int min, int max) { return value >= min && value <= max; }

// Empty text is not all digits.
bool AllDigits(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    return !text.IsEmpty();
}

// An "HH:MM:SS" time of 7 or 8 characters with its colons at indexes 2 and 5 after the padding. The
// parts are read even when a check fails.
bool ReadLongTime(CString text, int* hour, int* minute, int* second) {
    if (text.GetLength() == 7) text = L"0" + text;
    bool valid = text.Find(L':') == 2 && text.Find(L':', 3) == 5;
    *hour = ReadInt(text.Mid(0, 2));
    *minute = ReadInt(text.Mid(3, 2));
    *second = ReadInt(text.Mid(6, 2));
    return valid && InRange(*hour, 0, 23) && InRange(*minute, 0, 59) && InRange(*second, 0, 59);
}

// The local time of an ISO date-time "YYYY-MM-DDTHH:MM:SS" (also "…THH:MM").
bool ReadIsoDateTime(const CString& iso, CTime* time) {
    CString date, clock;
    if (!SplitIsoDateTime(iso, &date, &clock, nullptr, nullptr)) return false;
    int hour, minute, second, day, month, year;
    if (!ParseTimeHHMMSS(clock, &hour, &minute, &second, nullptr)) return false;
    if (!ParseIsoDate(date, &day, &month, &year)) return false;
    *time = CTime(year, month, day, hour, minute, second);
    return true;
}

} // namespace

// Accepts "9:05" or "09:05": the colon must be at index 1 or 2. The outputs are written only on
// success.
int ParseTimeHHMM(CString szText, int* pnHour, int* pnMinute) {
    const int length = szText.GetLength();
    if (length != 4 && length != 5) return 0;
    const int colon = szText.Find(L':');
    if (colon != 1 && colon != 2) return 0;
    const int hour = ReadInt(szText.Left(colon));
    const int minute = ReadInt(szText.Mid(colon + 1));
    if (!InRange(hour, 0, 23) || !InRange(minute, 0, 59)) return 0;
    if (pnHour) *pnHour = hour;
    if (pnMinute) *pnMinute = minute;
    return 1;
}

// After trimming, five characters or fewer take the HH:MM path with the second 0, six are
// rejected, and seven or eight take the long form. The outputs are written even when invalid; for
// example, "09:05:07" gives 9 * 3600 + 5 * 60 + 7 = 32707 seconds of the day.
int ParseTimeHHMMSS(CString szText, int* pnHour, int* pnMinute, int* pnSecond, int* pnSecondsOfDay) {
    szText.Trim();
    int hour = 0, minute = 0, second = 0;
    int valid;
    if (szText.GetLength() <= 5) {
        valid = ParseTimeHHMM(szText, &hour, &minute);
    } else {
        if (szText.GetLength() != 7 && szText.GetLength() != 8) return 0;
        valid = ReadLongTime(szText, &hour, &minute, &second) ? 1 : 0;
    }
    if (pnHour) *pnHour = hour;
    if (pnMinute) *pnMinute = minute;
    if (pnSecond) *pnSecond = second;
    if (pnSecondsOfDay) *pnSecondsOfDay = hour * 3600 + minute * 60 + second;
    return valid;
}

// For example, "6.5.21" gives 6, 5, 2021. Years 0 to 98 get 2000 added, but 99 does not. Zero day
// and month pass the range check, and the outputs are written even when invalid.
int ParseDateDMY(CString szText, int* pnDay, int* pnMonth, int* pnYear) {
    szText.Trim();
    if (szText.GetLength() < 6) return 0;
    const int dot1 = szText.Find(L'.');
    if (dot1 < 1) return 0;
    const int dot2 = szText.Find(L'.', dot1 + 1);
    if (dot2 < 3) return 0;
    const int day = ReadInt(szText.Left(dot1));
    const int month = ReadInt(szText.Mid(dot1 + 1, dot2 - dot1 - 1));
    int year = ReadInt(szText.Mid(dot2 + 1));
    const bool valid = InRange(day, 0, 31) && InRange(month, 0, 12) && InRange(year, 0, 2999);
    if (InRange(year, 0, 98)) year += 2000;
    if (pnDay) *pnDay = day;
    if (pnMonth) *pnMonth = month;
    if (pnYear) *pnYear = year;
    return valid ? 1 : 0;
}

int ParseIsoDate(CString szText, int* pnDay, int* pnMonth, int* pnYear) {
    const CString dayText = szText.Mid(8, 2), monthText = szText.Mid(5, 2), yearText = szText.Left(4);
    const int day = ReadInt(dayText), month = ReadInt(monthText), year = ReadInt(yearText);
    // Written before the checks, so a caller sees the numbers read even when 0 is returned.
    if (pnDay) *pnDay = day;
    if (pnMonth) *pnMonth = month;
    if (pnYear) *pnYear = year;
    // Ten characters alone would let "2021-13-00" through, and the calendar conversion would quietly make
    // another day of it.
    const bool digits = AllDigits(dayText) && dayText.GetLength() == 2 && AllDigits(monthText) &&
                        monthText.GetLength() == 2 && AllDigits(yearText) && yearText.GetLength() == 4;
    return szText.GetLength() == 10 && digits && zf::time::IsCalendarDate(year, month, day) ? 1 : 0;
}

// Returns -1 when any of the three texts fails to parse. Both ends are inclusive. When start is
// after end, the window spans midnight: 22:00 to 06:00 contains 23:30 but not 12:00.
int IsTimeInWindow(CString szTime, CString szStart, CString szEnd) {
    int h, m, hs, ms, he, me;
    if (!ParseTimeHHMM(szTime, &h, &m) || !ParseTimeHHMM(szStart, &hs, &ms) || !ParseTimeHHMM(szEnd, &he, &me)) return -1;
    const int t = h * 60 + m, s = hs * 60 + ms, e = he * 60 + me;
    if (s <= e) return s <= t && t <= e ? 1 : 0;
    return t >= s || t <= e ? 1 : 0;  // across midnight
}

int TimeToIsoDateTime(CString szTime, CString* pszOut) {
    int hour = 0, minute = 0, second = 0;
    const int valid = ParseTimeHHMMSS(szTime, &hour, &minute, &second, nullptr);
    // Built from the values read, so a one-digit minute or a letter after a digit never reaches the text.
    CString text;
    // The date is fixed. An invalid time leaves the text empty, and that empty text is still
    // stored in pszOut.
    if (valid) text.Format(L"2011-01-01T%02i:%02i:%02i", hour, minute, second);
    if (pszOut) *pszOut = text;
    return valid;
}

void GetHHMMFromIsoDateTime(CString* pszOut, CString szIsoDateTime, int bCheck) {
    if (!pszOut) return;
    pszOut->Empty();
    // Characters 11 to 15 are the "HH:MM" of an ISO date-time. Without bCheck, any five characters
    // are returned.
    if (szIsoDateTime.GetLength() < 16) return;
    const CString hhmm = szIsoDateTime.Mid(11, 5);
    if (bCheck && !ParseTimeHHMM(hhmm, nullptr, nullptr)) return;
    *pszOut = hhmm;
}

// Rounds half up and wraps past midnight without touching a date: 09:05:29 gives "09:05", 09:05:30
// gives "09:06", and 23:59:30 gives "00:00".
int RoundTimeToMinutes(CString szText, int bFromDateTime, CString* pszOut) {
    CString text = bFromDateTime ? szText.Mid(11, 8) : szText;
    if (text.GetLength() != 7 && text.GetLength() != 8) return 0;
    if (text.GetLength() == 7) text = L"0" + text;
    const int second = ReadInt(text.Mid(6, 2));
    if (!InRange(second, 0, 59) || text.Find(L':') != 2) return 0;
    int hour = ReadInt(text.Mid(0, 2));
    int minute = ReadInt(text.Mid(3, 2));
    if (!InRange(hour, 0, 23) || !InRange(minute, 0, 59)) return 0;
    if (second >= 30 && ++minute == 60) {
        minute = 0;
        if (++hour == 24) hour = 0;
    }
    if (pszOut) pszOut->Format(L"%02i:%02i", hour, minute);
    return 1;
}

// Outputs are written as they are computed: a failing DMY conversion returns 0 before pszTime is
// set. A rounded HH:MM needs seconds, so "…THH:MM" fails when pszRoundedHHMM is given. For
// example, "2021-05-06T09:05:30" gives "2021-05-06", "09:05:30", "06.05.2021" and "09:06", and
// returns 1.
int SplitIsoDateTime(CString szIsoDateTime, CString* pszIsoDate, CString* pszTime, CString* pszDateDMY,
                     CString* pszRoundedHHMM) {
    szIsoDateTime.Trim();
    const int t = szIsoDateTime.Find(L'T');
    const CString date = szIsoDateTime.Left(10);
    if (pszIsoDate) *pszIsoDate = date;
    if (pszDateDMY) {
        int day, month, year;
        if (!ParseIsoDate(date, &day, &month, &year)) return 0;
        pszDateDMY->Format(L"%02i.%02i.%4i", day, month, year);
    }
    const CString time = szIsoDateTime.Mid(11);
    if (pszTime) *pszTime = time;
    int valid = 1;
    if (pszRoundedHHMM) valid = RoundTimeToMinutes(time, 0, pszRoundedHHMM);
    return t == 10 && valid ? 1 : 0;
}

int MakeIsoDateTime(CString szTime, CString szDateDMY, CString* pszOut) {
    int day, month, year, hour, minute, second;
    if (!ParseDateDMY(szDateDMY, &day, &month, &year)) return 0;
    if (!ParseTimeHHMMSS(szTime, &hour, &minute, &second, nullptr)) return 0;
    // For example, "9:05" with "6.5.21" gives "2021-05-06T09:05:00".
    if (pszOut) pszOut->Format(L"%4i-%02i-%02iT%02i:%02i:%02i", year, month, day, hour, minute, second);
    return 1;
}

// The offset is "HH:MM", "+HH:MM" or "-HH:MM". Because ParseTimeHHMM caps it at 23:59, the sum is
// never below -1439, so one added 1440 is enough. For example, 01:30 with "-02:00" gives -30, then
// 1410, which is "23:30"; 23:00 with "02:00" gives 1500, which is "01:00".
int ApplyTimeOffset(CString szTime, CString szOffset, CString* pszOut) {
    int sign = 1;
    CString offset = szOffset;
    if (szOffset.GetLength() == 6) {
        if (szOffset[0] == L'+') sign = 1;
        else if (szOffset[0] == L'-') sign = -1;
        else return 0;
        offset = szOffset.Right(5);
    } else if (szOffset.GetLength() != 5) {
        return 0;
    }
    int h, m, oh, om;
    if (!ParseTimeHHMM(szTime, &h, &m) || !ParseTimeHHMM(offset, &oh, &om)) return 0;
    int minutes = h * 60 + m + sign * (oh * 60 + om);
    if (minutes < 0) minutes += 1440;
    if (pszOut) pszOut->Format(L"%02i:%02i", (minutes / 60) % 24, minutes % 60);
    return 1;
}

double GetDaysSinceIsoDateTime(CString szIsoDateTime, CTimeSpan* pSpan) {
    CTime then;
    // -1.0 marks text that does not parse.
    if (!ReadIsoDateTime(szIsoDateTime, &then)) return -1.0;
    const CTimeSpan span = GetCurrentTimeLocked() - then;
    if (pSpan) *pSpan = span;
    // The day count is the span's total hours divided by 24.
    return static_cast<double>(span.GetTotalHours()) / 24.0;
}

CString AddDaysToIsoDateTime(int nDays, CString szIsoDateTime, int* pbInPast, CString* pszDateDMY, int* pnSuccess) {
    // Both flags are reset first, so any failure leaves them at 0.
    if (pbInPast) *pbInPast = 0;
    if (pnSuccess) *pnSuccess = 0;
    CTime start;
    if (!ReadIsoDateTime(szIsoDateTime, &start)) return CString();
    // For example, 30 days from "2021-05-06T09:05:00" gives "2021-06-05T09:05:00" and
    // "05.06.2021".
    const CTime result = start + CTimeSpan(static_cast<int64_t>(nDays) * 86400);
    // The day.month.year text that carries the result reads a year below 99 as 20xx and stops at 2999.
    const int year = result.GetYear();
    if (year < 1000 || year > 2999) return CString();
    CString dateText, iso;
    dateText.Format(L"%02i.%02i.%4i", result.GetDay(), result.GetMonth(), year);
    iso.Format(L"%4i-%02i-%02iT%02i:%02i:%02i", year, result.GetMonth(), result.GetDay(), result.GetHour(),
               result.GetMinute(), result.GetSecond());
    const CTimeSpan ago = GetCurrentTimeLocked() - result;
    // 1 when the result is not later than now.
    if (pbInPast) *pbInPast = static_cast<double>(ago.GetTotalHours()) / 24.0 >= 0.0 ? 1 : 0;
    if (pszDateDMY) *pszDateDMY = dateText;
    if (pnSuccess) *pnSuccess = 1;
    return iso;
}

// Minutes are truncated, not rounded. The sign appears only for a negative value or with
// bWithSign, and never for 00:00: 1.75 gives "01:45", -1.5 gives "-01:30", and -0.001 gives
// "00:00".
CString FormatHoursAsHHMM(float fHours, int bWithSign) {
    const bool negative = fHours < 0.0f;
    float hours = negative ? -fHours : fHours;
    if (std::isnan(hours)) hours = 0.0f;
    // The clamp keeps the conversion to int in range.
    if (hours > 2147483520.0f) hours = 2147483520.0f;  // the largest float below 2^31 hours
    const int h = static_cast<int>(hours);
    const int m = static_cast<int>((hours - static_cast<float>(h)) * 60.0f);
    CString text;
    if ((!bWithSign && !negative) || (h == 0 && m == 0)) text.Format(L"%02i:%02i", h, m);
    else text.Format(L"%c%02i:%02i", negative ? L'-' : L'+', h, m);
    return text;
}

// Hours do not wrap at 24: 90061 seconds gives "25:01:01".
CString FormatSecondsAsHHMMSS(uint64_t nSeconds) {
    CString text;
    text.Format(L"%02llu:%02i:%02i", static_cast<unsigned long long>(nSeconds / 3600),
                static_cast<int>((nSeconds % 3600) / 60), static_cast<int>(nSeconds % 60));
    return text;
}
