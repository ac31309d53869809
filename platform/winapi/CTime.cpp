/*
 * Turns CTime's 64-bit second counts into broken-down time and text. Calendar fields come from
 * localtime_r, gmtime_r or mktime, while text comes from FormatInto, a strftime-like interpreter
 * that walks the format once, appends English names and padded numbers, and expands composite
 * conversions such as %D by calling itself. CTime::Format and FormatGmt choose local or UTC
 * conversion and pass on the zone offset and abbreviation of the resulting tm. CTimeSpan::Format
 * reuses the same number writer for days, hours, minutes and seconds.
 */
#include "platform/winapi/CTime.h"

#include "platform/posix/WallClock.h"

#include <cstdlib>
#include <string>

namespace {

const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

template <size_t N>
const char* Name(const char* const (&names)[N], int index) {
    // An index outside the table gives "?" instead of reading past it, so a malformed tm field
    // still formats.
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "?";
}

void AppendAscii(std::wstring& out, const char* s) {
    if (!s) return;
    // Widens each byte as unsigned, which reproduces the ASCII names exactly.
    for (; *s; ++s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*s)));
}

// A number with at least `width` digits (zero-padded) or, with dropZeros, without padding.
void AppendNumber(std::wstring& out, long long value, int width, bool dropZeros, wchar_t pad = L'0') {
    const bool negative = value < 0;
    // Negates in unsigned arithmetic so the most negative long long converts without overflow.
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    wchar_t digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + u % 10);
        u /= 10;
    } while (u != 0);
    // As printf's "%02d": the sign counts toward the width.
    const int used = n + (negative ? 1 : 0);
    // With zero padding the sign goes before the zeros, with space padding after them: -5 at width
    // 3 gives "-05" or " -5".
    if (negative && pad == L'0') out.push_back(L'-');
    if (!dropZeros)
        for (int i = used; i < width; ++i) out.push_back(pad);
    if (negative && pad != L'0') out.push_back(L'-');
    while (n > 0) out.push_back(digits[--n]);
}

// Weeks of an ISO 8601 year: 53 when it starts on a Thursday, or on a Wednesday in a leap year.
int IsoWeeksInYear(long long year) {
    // p(y) is a weekday number kept in 0..6 for negative years by the second modulo. For 2020:
    // 2020 + 505 - 20 + 5 = 2510, and 2510 % 7 = 4, so 2020 has 53 weeks.
    auto p = [](long long y) { return ((y + y / 4 - y / 100 + y / 400) % 7 + 7) % 7; };
    return p(year) == 4 || p(year - 1) == 3 ? 53 : 52;
}

// ISO 8601 week number and its week-based year.
void IsoWeek(const std::tm& tm, int& week, long long& year) {
    year = tm.tm_year + 1900LL;
    const int isoWeekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    // Counts weeks by the Thursday of the current week. For Friday 1 January 2021 (tm_yday 0,
    // weekday 5) this gives (1 - 5 + 10) / 7 = 0, so the day is in the last week of 2020, week 53.
    week = (tm.tm_yday + 1 - isoWeekday + 10) / 7;
    if (week < 1) {
        --year;
        week = IsoWeeksInYear(year);
    } else if (week > IsoWeeksInYear(year)) {
        ++year;
        week = 1;
    }
}

void FormatInto(std::wstring& out, const wchar_t* format, const std::tm& tm, long gmtOffset, const char* zone) {
    const long long year = tm.tm_year + 1900LL;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out.push_back(*p);
            continue;
        }
        const wchar_t* start = p;
        bool drop = false;
        // The "#" flag only removes padding in AppendNumber and picks the long forms of %c and %x.
        if (p[1] == L'#') {
            drop = true;
            ++p;
        }
        if (p[1] == L'E' || p[1] == L'O') ++p;  // the alternative-representation modifiers change nothing here
        const wchar_t c = p[1];
        if (c == 0) {  // a lone "%" at the end is kept as it stands
            // Appends from the "%" onward, so a trailing "%#" or "%E" is kept too.
            out.append(start);
            return;
        }
        ++p;
        switch (c) {
        case L'a': AppendAscii(out, Name(kDayShort, tm.tm_wday)); break;
        case L'A': AppendAscii(out, Name(kDayLong, tm.tm_wday)); break;
        case L'b':
        case L'h': AppendAscii(out, Name(kMonthShort, tm.tm_mon)); break;
        case L'B': AppendAscii(out, Name(kMonthLong, tm.tm_mon)); break;
        case L'c':
            if (drop) {
                // Composite conversions recurse with the same tm, offset and zone, so their parts
                // follow the same rules; "%#d" keeps the day unpadded.
                FormatInto(out, L"%A, %B %#d, %Y %H:%M:%S", tm, gmtOffset, zone);
            } else {
                FormatInto(out, L"%m/%d/%y %H:%M:%S", tm, gmtOffset, zone);
            }
            break;
        case L'C': AppendNumber(out, year / 100, 2, drop); break;
        case L'd': AppendNumber(out, tm.tm_mday, 2, drop); break;
        case L'D': FormatInto(out, L"%m/%d/%y", tm, gmtOffset, zone); break;
        // Space-padded: day 5 gives " 5".
        case L'e': AppendNumber(out, tm.tm_mday, 2, drop, L' '); break;
        case L'F': FormatInto(out, L"%Y-%m-%d", tm, gmtOffset, zone); break;
        case L'g':
        case L'G': {
            int week;
            long long isoYear;
            IsoWeek(tm, week, isoYear);
            // The two-digit ISO year stays in 0..99 even for negative years.
            if (c == L'g') AppendNumber(out, (isoYear % 100 + 100) % 100, 2, drop);
            else AppendNumber(out, isoYear, 4, drop);
            break;
        }
        case L'H': AppendNumber(out, tm.tm_hour, 2, drop); break;
        // Twelve-hour clock: hours 0 and 12 both show 12, and 13 shows 01.
        case L'I': AppendNumber(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, 2, drop); break;
        case L'j': AppendNumber(out, tm.tm_yday + 1, 3, drop); break;
        case L'm': AppendNumber(out, tm.tm_mon + 1, 2, drop); break;
        case L'M': AppendNumber(out, tm.tm_min, 2, drop); break;
        case L'n': out.push_back(L'\n'); break;
        case L'p': AppendAscii(out, tm.tm_hour < 12 ? "AM" : "PM"); break;
        case L'r': FormatInto(out, L"%I:%M:%S %p", tm, gmtOffset, zone); break;
        case L'R': FormatInto(out, L"%H:%M", tm, gmtOffset, zone); break;
        case L'S': AppendNumber(out, tm.tm_sec, 2, drop); break;
        case L't': out.push_back(L'\t'); break;
        case L'T':
        case L'X': FormatInto(out, L"%H:%M:%S", tm, gmtOffset, zone); break;
        case L'u': AppendNumber(out, tm.tm_wday == 0 ? 7 : tm.tm_wday, 1, drop); break;
        // Week of the year counted from the first Sunday; days before it are week 00.
        case L'U': AppendNumber(out, (tm.tm_yday + 7 - tm.tm_wday) / 7, 2, drop); break;
        case L'V': {
            int week;
            long long isoYear;
            IsoWeek(tm, week, isoYear);
            AppendNumber(out, week, 2, drop);
            break;
        }
        case L'w': AppendNumber(out, tm.tm_wday, 1, drop); break;
        // As %U with Monday first: (tm_wday + 6) % 7 makes Monday 0.
        case L'W': AppendNumber(out, (tm.tm_yday + 7 - (tm.tm_wday + 6) % 7) / 7, 2, drop); break;
        case L'x':
            if (drop) FormatInto(out, L"%A, %B %#d, %Y", tm, gmtOffset, zone);
            else FormatInto(out, L"%m/%d/%y", tm, gmtOffset, zone);
            break;
        case L'y': AppendNumber(out, (year % 100 + 100) % 100, 2, drop); break;
        case L'Y': AppendNumber(out, year, 4, drop); break;
        case L'z': {
            const long minutes = (gmtOffset < 0 ? -gmtOffset : gmtOffset) / 60;
            out.push_back(gmtOffset < 0 ? L'-' : L'+');
            // The offset in seconds becomes hours and minutes written as hhmm: -19800 gives 330
            // minutes and "-0530"; zero gives "+0000".
            AppendNumber(out, minutes / 60 * 100 + minutes % 60, 4, false);
            break;
        }
        // A null zone writes nothing.
        case L'Z': AppendAscii(out, zone); break;
        case L'%': out.push_back(L'%'); break;
        // Copies from the "%" through the conversion character, modifiers included.
        default: out.append(start, p + 1); break;  // an unknown conversion is kept as written
        }
    }
}

CString FormatTime(std::int64_t t, LPCTSTR format, bool local) {
    if (!format) return CString();
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // A failed conversion gives an empty string rather than partial text; offset and abbreviation
    // come from the tm_gmtoff and tm_zone fields that the same call filled in.
    if (!(local ? ::localtime_r(&tt, &tm) : ::gmtime_r(&tt, &tm))) return CString();
    return CString(zf::time::FormatTm(format, tm, tm.tm_gmtoff, tm.tm_zone));
}

std::tm LocalOrZero(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    // On failure every field is zero, so GetYear gives 1900, GetMonth 1, GetDay 0 and GetDayOfWeek
    // 1.
    if (!::localtime_r(&tt, &tm)) tm = std::tm{};
    return tm;
}

} // namespace

namespace zf::time {

std::wstring FormatTm(const wchar_t* format, const std::tm& tm, long gmtOffset, const char* zone) {
    std::wstring out;
    // A null format yields an empty string.
    if (format) FormatInto(out, format, tm, gmtOffset, zone);
    return out;
}

} // namespace zf::time

CTime CTime::GetCurrentTime() noexcept {
    const std::int64_t ms = zf::clock::WallNowMs();
    // Rounds toward negative infinity so times before 1970 are not pulled up: -1500 ms gives -2
    // seconds, not -1.
    return CTime(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) noexcept {
    std::tm tm{};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    // Any negative nDST becomes -1 and any positive one 1, the values mktime's daylight-saving
    // field takes.
    tm.tm_isdst = nDST < 0 ? -1 : nDST > 0 ? 1 : 0;
    // mktime normalizes out-of-range fields in tm and returns -1 when the local time cannot be
    // represented.
    m_time = static_cast<std::int64_t>(::mktime(&tm));
}

std::tm* CTime::GetLocalTm(std::tm* ptm) const noexcept {
    // A null destination gives null without converting.
    if (!ptm) return nullptr;
    const std::time_t tt = static_cast<std::time_t>(m_time);
    return ::localtime_r(&tt, ptm);
}

std::tm* CTime::GetGmtTm(std::tm* ptm) const noexcept {
    if (!ptm) return nullptr;
    const std::time_t tt = static_cast<std::time_t>(m_time);
    return ::gmtime_r(&tt, ptm);
}

// Each accessor converts the whole time again through localtime_r.
int CTime::GetYear() const noexcept { return LocalOrZero(m_time).tm_year + 1900; }
int CTime::GetMonth() const noexcept { return LocalOrZero(m_time).tm_mon + 1; }
int CTime::GetDay() const noexcept { return LocalOrZero(m_time).tm_mday; }
int CTime::GetHour() const noexcept { return LocalOrZero(m_time).tm_hour; }
int CTime::GetMinute() const noexcept { return LocalOrZero(m_time).tm_min; }
int CTime::GetSecond() const noexcept { return LocalOrZero(m_time).tm_sec; }
int CTime::GetDayOfWeek() const noexcept { return LocalOrZero(m_time).tm_wday + 1; }

CString CTime::Format(LPCTSTR pszFormat) const { return FormatTime(m_time, pszFormat, true); }

CString CTime::FormatGmt(LPCTSTR pszFormat) const { return FormatTime(m_time, pszFormat, false); }

CString CTimeSpan::Format(LPCTSTR pszFormat) const {
    std::wstring out;
    if (!pszFormat) return CString();
    for (const wchar_t* p = pszFormat; *p; ++p) {
        // Ordinary characters and a "%" at the very end are copied as they are.
        if (*p != L'%' || p[1] == 0) {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
        // Days are unpadded, and since each part truncates toward zero a negative span writes a
        // minus sign on every nonzero part.
        case L'D': AppendNumber(out, GetDays(), 1, false); break;
        case L'H': AppendNumber(out, GetHours(), 2, false); break;
        case L'M': AppendNumber(out, GetMinutes(), 2, false); break;
        case L'S': AppendNumber(out, GetSeconds(), 2, false); break;
        case L'%': out.push_back(L'%'); break;
        default:  // not a span conversion: kept as written
            out.push_back(L'%');
            out.push_back(*p);
            break;
        }
    }
    return CString(std::move(out));
}
