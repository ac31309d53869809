// The system time zone in the desktop platform's terms, and the texts built from it.
//
// Bias: minutes with UTC = local time + bias (a zone one hour east of UTC has -60); the daylight bias is
// added on top while daylight saving is in force (usually -60). Both come from the process's TZ rules
// (tzset/localtime_r) at the wall clock's current time, which tests can fix.
#pragma once

#include "platform/winapi/CString.h"

struct LocalTimeZoneInfo {
    int nBias = 0;          // standard-time bias
    int nDaylightBias = 0;  // extra bias while daylight saving is in force, else 0
    int bDaylight = 0;      // 1 while daylight saving is in force
};

// 1 with the zone at the current wall-clock time; 0 (and zero offsets) when it cannot be read.
int QueryLocalTimeZone(LocalTimeZoneInfo* info);

// The Julian day of the date at 0:00 (the time of day is not added, so it ends in .5), the zone's bias
// and daylight bias (0 while no daylight saving is in force) and a text naming both in hours. Outputs
// may be null. A zone that cannot be read counts as zero offsets.
double GetJulianDateAndZone(int year, int month, int day, int hour, int minute, int second, int* bias,
                            int* daylightBias, CString* text);

// The zone's total offset east of UTC: the text "%+02i.%02i" of its hours and remaining minutes (both
// signed, so 3:30 west is "-3.-30"), the standard and daylight offsets in minutes, the daylight flag,
// and the local date "%i.%i.%4i" and time "%02i:%02i:%02i". Outputs may be null. Returns whole hours.
int GetTimeZoneOffsetText(CString* offsetText, int* offsetMinutes, int* daylightOffsetMinutes, int* daylightFlag,
                          CString* dateText, CString* timeText);
