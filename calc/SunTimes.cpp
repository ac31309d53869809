#include "calc/SunTimes.h"

#include "calc/JulianDay.h"
#include "calc/TimeZone.h"
#include "core/DateTimeText.h"
#include "core/Rounding.h"
#include "core/SysOut.h"
#include "platform/winapi/CTime.h"

#include <cmath>

namespace {

constexpr double kJ2000 = 2451545.0;

double SinD(double degrees) { return std::sin(DegToRad(degrees)); }
double CosD(double degrees) { return std::cos(DegToRad(degrees)); }

// The local date-time text of a Julian day already shifted by the zone.
CString JulianDayText(double jd) {
    if (!std::isfinite(jd)) return kNoSunTimeText;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    CalendarFromJulianDay(jd, &y, &mo, &d, &h, &mi, &s, true);
    CString text;
    text.Format(L"%4i-%02i-%02iT%02i:%02i:%02i", y, mo, d, h, mi, s);
    return text;
}

// The hour angle (degrees) at which the sun's centre stands at the given altitude; NaN when it never
// gets there on the day.
double HourAngle(double altitude, double latitude, double declination) {
    const double cosine =
        (SinD(altitude) - SinD(latitude) * SinD(declination)) / (CosD(latitude) * CosD(declination));
    return cosine >= -1.0 && cosine <= 1.0 ? RadToDeg(std::acos(cosine)) : std::nan("");
}

void Store(CString* out, const CString& text) {
    if (out) *out = text;
}

struct DawnDusk {
    CString dawn, dusk, correctedDawn, correctedDusk;
};

// Dawn and dusk from the twilight middles' date-time texts, rounded to the minute and corrected; 0 when
// a time could not be read (then "6:00" and "18:00") or a correction not applied (then the time itself).
int DeriveDawnDusk(const CString& nightFallRise, const CString& nightFallSet, const CString& dawnCorrection,
                   const CString& duskCorrection, DawnDusk* out) {
    int ok = 1;
    if (!RoundTimeToMinutes(nightFallRise, 1, &out->dawn) || !RoundTimeToMinutes(nightFallSet, 1, &out->dusk)) {
        out->dawn = L"6:00";
        out->dusk = L"18:00";
        ok = 0;
    }
    if (!ApplyTimeOffset(out->dawn, dawnCorrection, &out->correctedDawn)) {
        out->correctedDawn = out->dawn;
        ok = 0;
    }
    if (!ApplyTimeOffset(out->dusk, duskCorrection, &out->correctedDusk)) {
        out->correctedDusk = out->dusk;
        ok = 0;
    }
    return ok;
}

} // namespace

void SunriseSunsetCalc(double julianDay, int bias, int daylightBias, double latitude, double longitude,
                       CString* szSolarNoon, CString* szSunrise, CString* szSunset, CString* szNightFallRise,
                       CString* szNightFallSet) {
    if (julianDay <= 0.0) {
        const CTime now = CTime::GetCurrentTime();
        CString zoneText;
        julianDay = GetJulianDateAndZone(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(),
                                         now.GetSecond(), &bias, &daylightBias, &zoneText);
        WriteLnToLog(L"SunriseSunsetCalc() - %s", zoneText);
    }
    const double j = RoundTo1Dec(julianDay);
    const double tz = (-bias / 60.0 - daylightBias / 60.0) / 24.0;
    const double lw = -longitude;
    // The day asked for is the local date whose 0:00 (x.5) the Julian day falls on or after. The sun's
    // transit nearest to that date's noon, in UTC the zone's offset earlier, is the one of that date: so
    // every place keeps its date, also where the zone lies far from the longitude's own time, as on both
    // sides of the date line (the day count rounded from the longitude alone is a day off there).
    const double localNoonUtc = FloorD(j + 0.5) - tz;
    const double n = RoundD(localNoonUtc - kJ2000 - 0.0009 - lw / 360.0);
    const double jStar = kJ2000 + 0.0009 + lw / 360.0 + n;
    const double m = FModD(357.5291 + 0.98560028 * (jStar - kJ2000), 360.0);
    const double c = 1.9148 * SinD(m) + 0.02 * SinD(2.0 * m) + 0.0003 * SinD(3.0 * m);
    const double lambda = FModD(m + 102.9372 + c + 180.0, 360.0);
    const double equationOfTime = 0.0053 * SinD(m) - 0.0069 * SinD(2.0 * lambda);
    const double jTransit = jStar + equationOfTime;
    const double declination = RadToDeg(std::asin(SinD(lambda) * SinD(23.45)));
    const double omega0 = HourAngle(-0.83, latitude, declination);
    const double jSet = kJ2000 + 0.0009 + (omega0 + lw) / 360.0 + n + equationOfTime;
    const double jRise = jTransit - (jSet - jTransit);
    const double omega6 = HourAngle(-6.0, latitude, declination);
    const double twilightHours = (omega6 - omega0) / 15.0;
    const double twilightMinutes = std::isfinite(twilightHours) ? RoundD(twilightHours * 60.0) : twilightHours;
    const double half = twilightHours / 24.0 / 2.0;

    const CString noon = JulianDayText(jTransit + tz);
    const CString rise = JulianDayText(jRise + tz);
    const CString set = JulianDayText(jSet + tz);
    const CString fallRise = JulianDayText(jRise - half + tz);
    const CString fallSet = JulianDayText(jSet + half + tz);
    Store(szSolarNoon, noon);
    Store(szSunrise, rise);
    Store(szSunset, set);
    Store(szNightFallRise, fallRise);
    Store(szNightFallSet, fallSet);
    WriteLnToLog(L"SunriseSunsetCalc() - Vysledky: prave slun. poledne: %s, vychod slunce: %s, zapad slunce: %s\n"
                 L"cas poloviny obcan. soumraku pred vychodem sl.: %s, cas poloviny obcan. soumraku po zapadu sl.: %s, "
                 L"delka obcan. soumkraku: %0.2f min",
                 noon, rise, set, fallRise, fallSet, twilightMinutes);
}

int GetDawnDuskTimes(double latitude, double longitude, const CString& dawnCorrection, const CString& duskCorrection,
                     CString* dawn, CString* dusk, CString* correctedDawn, CString* correctedDusk) {
    CString nightFallRise, nightFallSet;
    SunriseSunsetCalc(0.0, 0, 0, latitude, longitude, nullptr, nullptr, nullptr, &nightFallRise, &nightFallSet);
    DawnDusk times;
    const int ok = DeriveDawnDusk(nightFallRise, nightFallSet, dawnCorrection, duskCorrection, &times);
    Store(dawn, times.dawn);
    Store(dusk, times.dusk);
    Store(correctedDawn, times.correctedDawn);
    Store(correctedDusk, times.correctedDusk);
    return ok;
}

int TestDawnDuskTimesCalculation() {
    constexpr double kLatitude = 50.09, kLongitude = 14.4;
    const CString dawnCorrection = L"+01:00", duskCorrection = L"+00:00";
    int earliestDawn = 23 * 60 + 59, latestDusk = 0;
    CString earliestText, latestText;
    int ok = 1;
    const CTime now = CTime::GetCurrentTime();
    for (int year = 2000; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                int bias = 0, daylightBias = 0;
                const double jd = GetJulianDateAndZone(year, month, day, now.GetHour(), now.GetMinute(), now.GetSecond(),
                                                       &bias, &daylightBias, nullptr);
                CString noon, rise, set, fallRise, fallSet;
                SunriseSunsetCalc(jd, bias, daylightBias, kLatitude, kLongitude, &noon, &rise, &set, &fallRise, &fallSet);
                DawnDusk times;
                if (!DeriveDawnDusk(fallRise, fallSet, dawnCorrection, duskCorrection, &times)) ok = 0;
                int hour = 0, minute = 0;
                if (ParseTimeHHMM(times.dawn, &hour, &minute)) {
                    if (hour * 60 + minute < earliestDawn) {
                        earliestDawn = hour * 60 + minute;
                        earliestText.Format(L"min (dawn): %i-%02i-%02i : %02i:%02i", year, month, day, hour, minute);
                    }
                } else {
                    ok = 0;
                }
                if (ParseTimeHHMM(times.dusk, &hour, &minute)) {
                    if (hour * 60 + minute > latestDusk) {
                        latestDusk = hour * 60 + minute;
                        latestText.Format(L"max (dusk): %i-%02i-%02i : %02i:%02i", year, month, day, hour, minute);
                    }
                } else {
                    ok = 0;
                }
                if (!ok) break;  // the rest of the month is skipped
            }
        }
    }
    WriteLnToLog(L"TestDawnDuskTimesCalculation() - %s, %s", earliestText, latestText);
    return ok;
}
