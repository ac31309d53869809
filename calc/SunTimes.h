// The day's solar noon, sunrise, sunset and the middles of morning and evening civil twilight by the
// sunrise equation, as local date-time texts "YYYY-MM-DDTHH:MM:SS".
//
// Angles are degrees, latitude north and longitude east positive. When the sun does not rise or set on
// the day (polar day or night) the texts that cannot be computed are "-".
#pragma once

#include "platform/winapi/CString.h"

// The text that stands for a time the sun never reaches on the day.
inline constexpr const wchar_t* kNoSunTimeText = L"-";

// julianDay 0 or less: today's local date with the system zone's bias and daylight bias (which then
// replace the given ones). Otherwise the times are those of the calendar day (UTC) that the Julian day
// falls on, shifted to local time by bias + daylight bias (minutes, UTC = local + bias). Every output may
// be null; the results are logged in one line.
void SunriseSunsetCalc(double julianDay, int bias, int daylightBias, double latitude, double longitude,
                       CString* szSolarNoon, CString* szSunrise, CString* szSunset, CString* szNightFallRise,
                       CString* szNightFallSet);
