// The day's solar noon, sunrise, sunset and the middles of morning and evening civil twilight by the
// sunrise equation, as local date-time texts "YYYY-MM-DDTHH:MM:SS"; today's dawn and dusk (those
// twilight middles) as "HH:MM" with user corrections; and a self test over a century of days.
//
// Angles are degrees, latitude north and longitude east positive. When the sun does not rise or set on
// the day (polar day or night) the texts that cannot be computed are "-".
#pragma once

#include "platform/winapi/CString.h"

// The text that stands for a time the sun never reaches on the day.
inline constexpr const wchar_t* kNoSunTimeText = L"-";

// julianDay 0 or less: today's local date with the system zone's bias and daylight bias (which then
// replace the given ones). Otherwise the Julian day names the local date whose 0:00 it falls on or after
// (a date's own Julian day ends in .5), in the zone of bias + daylight bias (minutes, UTC = local + bias):
// the times are that date's solar noon and the sunrise, sunset and twilight around it, as local times.
// Every output may be null; the results are logged in one line.
void SunriseSunsetCalc(double julianDay, int bias, int daylightBias, double latitude, double longitude,
                       CString* szSolarNoon, CString* szSunrise, CString* szSunset, CString* szNightFallRise,
                       CString* szNightFallSet);

// Today's dawn and dusk in the system's zone, rounded to the minute, and the same moved by the
// corrections ("HH:MM", "+HH:MM" or "-HH:MM"). When a time cannot be computed (the sun does not set or
// rise) dawn and dusk are "6:00" and "18:00"; a correction that cannot be applied leaves its time as
// it is. Outputs may be null. 1 when every step succeeded, else 0.
int GetDawnDuskTimes(double latitude, double longitude, const CString& dawnCorrection, const CString& duskCorrection,
                     CString* dawn, CString* dusk, CString* correctedDawn, CString* correctedDusk);
// Computes dawn and dusk at 50.09 N 14.4 E (dawn corrected by "+01:00") for every day of the years
// 2000 to 2100 in the system's current zone and logs the earliest dawn and the latest dusk; after a day
// that fails, the rest of its month is skipped. 1 when every day computed succeeded, else 0. Each day
// also logs its result line (37,572 in a full run).
int TestDawnDuskTimesCalculation();
