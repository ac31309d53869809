/*
 * Reads the process's time zone through tzset and localtime_r at the wall clock's current time and
 * turns it into the desktop platform's bias terms, then builds Julian-day and offset texts from
 * them. QueryLocalTimeZone reads the offset in force now; while daylight saving is on, it also
 * searches for the standard offset, and the daylight bias is the difference between the two.
 * GetJulianDateAndZone and GetTimeZoneOffsetText each call it again and only copy or format its
 * fields.
 */
#include "calc/TimeZone.h"

#include "calc/JulianDay.h"
#include "platform/winapi/CTime.h"

#include <ctime>

namespace {

constexpr long kDaySeconds = 86400;

bool LocalTmAt(std::time_t t, std::tm* tm) { return ::localtime_r(&t, tm) != nullptr; }

// The UTC offset (seconds east) of standard time: the offset of the nearest moment within a year
// around now at which no daylight saving is in force. A zone that is never off daylight saving
// counts one hour less than now.
long StandardOffsetAround(std::time_t now, long offsetNow) {
    // Looks alternately 28 days back and then forward, nearest first, up to 13 steps (364 days). A
    // zone with a summer half therefore reaches a winter date within about six months. A tm_isdst
    // of 0 or below, including "unknown", counts as standard time.
    for (int step = 1; step <= 13; ++step) {
        for (const int sign : {-1, 1}) {
            std::tm tm{};
            if (LocalTmAt(now + static_cast<std::time_t>(sign * step) * 28 * kDaySeconds, &tm) && tm.tm_isdst <= 0)
                return tm.tm_gmtoff;
        }
    }
    return offsetNow - 3600;
}

} // namespace

int QueryLocalTimeZone(LocalTimeZoneInfo* info) {
    LocalTimeZoneInfo zone;
    ::tzset();
    const std::time_t now = static_cast<std::time_t>(CTime::GetCurrentTime().GetTime());
    std::tm tm{};
    const bool ok = LocalTmAt(now, &tm);
    if (ok) {
        const bool daylight = tm.tm_isdst > 0;
        const long standard = daylight ? StandardOffsetAround(now, tm.tm_gmtoff) : tm.tm_gmtoff;
        // The bias is minutes west, so a standard offset of 3600 s east gives -60. With 7200 s
        // now, the daylight bias is -(7200 - 3600) / 60 = -60.
        zone.nBias = static_cast<int>(-standard / 60);
        zone.nDaylightBias = daylight ? static_cast<int>(-(tm.tm_gmtoff - standard) / 60) : 0;
        zone.bDaylight = daylight ? 1 : 0;
    }
    // When the zone cannot be read, the zero defaults are still copied out.
    if (info) *info = zone;
    return ok ? 1 : 0;
}

double GetJulianDateAndZone(int year, int month, int day, int hour, int minute, int second, int* bias,
                            int* daylightBias, CString* text) {
    const double jd = JulianDayFromDate(year, month, static_cast<double>(day));
    LocalTimeZoneInfo zone;
    QueryLocalTimeZone(&zone);
    if (text) {
        text->Format(L"Julianske datum k aktualnimu datu %i.%i.%4i %02i:%02i:%02i je: %0.1f; posun mistni cas zony je: "
                     L"%0.1f h, posun zpusob. letnim casem je: %0.1f h",
                     day, month, year, hour, minute, second, jd, -zone.nBias / 60.0, -zone.nDaylightBias / 60.0);
    }
    if (bias) *bias = zone.nBias;
    if (daylightBias) *daylightBias = zone.nDaylightBias;
    return jd;
}

int GetTimeZoneOffsetText(CString* offsetText, int* offsetMinutes, int* daylightOffsetMinutes, int* daylightFlag,
                          CString* dateText, CString* timeText) {
    LocalTimeZoneInfo zone;
    QueryLocalTimeZone(&zone);
    const int offset = -zone.nBias;
    const int daylightOffset = -zone.nDaylightBias;
    const int total = offset + daylightOffset;
    if (offsetText) offsetText->Format(L"%+02i.%02i", total / 60, total % 60);
    if (dateText || timeText) {
        const CTime now = CTime::GetCurrentTime();
        if (dateText) dateText->Format(L"%i.%i.%4i", now.GetDay(), now.GetMonth(), now.GetYear());
        if (timeText) timeText->Format(L"%02i:%02i:%02i", now.GetHour(), now.GetMinute(), now.GetSecond());
    }
    if (offsetMinutes) *offsetMinutes = offset;
    if (daylightOffsetMinutes) *daylightOffsetMinutes = daylightOffset;
    if (daylightFlag) *daylightFlag = zone.bDaylight;
    // Integer division truncates toward zero, so 5:30 east returns 5 and 5:30 west returns -5.
    return total / 60;
}
