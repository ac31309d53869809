// The class library's calendar time (CTime) and time span (CTimeSpan).
//
// CTime holds whole seconds since 1970-01-01 00:00:00 UTC in 64 bits; its accessors and Format give
// local time (the TZ rules of the process, through localtime_r/mktime). GetCurrentTime reads the wall
// clock of platform/posix/WallClock.h, which tests can fix.
//
// Format implements the strftime conversions itself, with the platform's meanings and always in the
// "C" locale (English names, whatever setlocale says): "#" after "%" drops leading zeros ("%#H" gives
// "9", not "09"); "%c", "%x", "%X" are "%m/%d/%y %H:%M:%S", "%m/%d/%y" and "%H:%M:%S". CTimeSpan::Format
// knows "%D" (whole days), "%H", "%M", "%S" (two digits each) and "%%".
#pragma once

#include "platform/winapi/CString.h"

#include <compare>
#include <cstdint>
#include <ctime>

class CTimeSpan {
public:
    constexpr CTimeSpan() noexcept = default;
    constexpr CTimeSpan(std::int64_t seconds) noexcept : m_span(seconds) {}
    constexpr CTimeSpan(long long lDays, int nHours, int nMins, int nSecs) noexcept
        : m_span(nSecs + 60 * (nMins + 60 * (nHours + 24 * lDays))) {}

    // Parts truncate toward zero, so a negative span has negative parts.
    constexpr long long GetDays() const noexcept { return m_span / 86400; }
    constexpr long long GetTotalHours() const noexcept { return m_span / 3600; }
    constexpr int GetHours() const noexcept { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    constexpr long long GetTotalMinutes() const noexcept { return m_span / 60; }
    constexpr int GetMinutes() const noexcept { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    constexpr long long GetTotalSeconds() const noexcept { return m_span; }
    constexpr int GetSeconds() const noexcept { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    constexpr std::int64_t GetTimeSpan() const noexcept { return m_span; }

    CString Format(LPCTSTR pszFormat) const;

    constexpr CTimeSpan operator+(CTimeSpan s) const noexcept { return CTimeSpan(m_span + s.m_span); }
    constexpr CTimeSpan operator-(CTimeSpan s) const noexcept { return CTimeSpan(m_span - s.m_span); }
    constexpr CTimeSpan operator-() const noexcept { return CTimeSpan(-m_span); }
    constexpr CTimeSpan& operator+=(CTimeSpan s) noexcept { m_span += s.m_span; return *this; }
    constexpr CTimeSpan& operator-=(CTimeSpan s) noexcept { m_span -= s.m_span; return *this; }
    constexpr auto operator<=>(const CTimeSpan&) const noexcept = default;

private:
    std::int64_t m_span = 0;
};

class CTime {
public:
    // The wall clock now, in whole seconds (rounded down).
    static CTime GetCurrentTime() noexcept;

    constexpr CTime() noexcept = default;
    constexpr CTime(std::int64_t time) noexcept : m_time(time) {}
    // A local time; nDST < 0 lets the time-zone rules decide about daylight saving. Fields out of their
    // ranges are carried over as mktime does (month 13 is January of the next year); a time that
    // cannot be represented gives -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1) noexcept;

    constexpr std::int64_t GetTime() const noexcept { return m_time; }
    // Broken-down local / UTC time; null when the time cannot be converted.
    std::tm* GetLocalTm(std::tm* ptm) const noexcept;
    std::tm* GetGmtTm(std::tm* ptm) const noexcept;

    int GetYear() const noexcept;
    int GetMonth() const noexcept;      // 1-12
    int GetDay() const noexcept;        // 1-31
    int GetHour() const noexcept;       // 0-23
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;  // 1 Sunday to 7 Saturday

    // strftime-style text of the local time (see above); empty when the time cannot be converted.
    CString Format(LPCTSTR pszFormat) const;
    CString FormatGmt(LPCTSTR pszFormat) const;

    constexpr CTime operator+(CTimeSpan s) const noexcept { return CTime(m_time + s.GetTimeSpan()); }
    constexpr CTime operator-(CTimeSpan s) const noexcept { return CTime(m_time - s.GetTimeSpan()); }
    constexpr CTimeSpan operator-(CTime t) const noexcept { return CTimeSpan(m_time - t.m_time); }
    constexpr CTime& operator+=(CTimeSpan s) noexcept { m_time += s.GetTimeSpan(); return *this; }
    constexpr CTime& operator-=(CTimeSpan s) noexcept { m_time -= s.GetTimeSpan(); return *this; }
    constexpr auto operator<=>(const CTime&) const noexcept = default;

private:
    std::int64_t m_time = 0;
};

namespace zf::time {
// The strftime-style formatter behind CTime::Format, for a broken-down time with its UTC offset in
// seconds and its zone abbreviation (may be null).
std::wstring FormatTm(const wchar_t* format, const std::tm& tm, long gmtOffset, const char* zone);
} // namespace zf::time
