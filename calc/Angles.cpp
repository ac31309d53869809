/*
 * Splits and joins angles in degrees, minutes and seconds and converts them to and from text.
 * FormatDMSText builds on DegreesToDMS, and both use RoundUpMinutes to round to whole minutes, but
 * only when the seconds are not kept.
 */
#include "calc/Angles.h"

#include "core/Rounding.h"
#include "platform/winapi/Crt.h"

#include <climits>

namespace {

constexpr wchar_t kDegreeSign = L'\u00B0';

// 30 seconds or more round the minutes up; 60 minutes carry into the degrees; 360 degrees wrap to 0.
void RoundUpMinutes(int* d, int* m) {
    // Only 59 minutes or more carry. The degree stops at INT_MAX so it cannot overflow. The 360
    // check runs after either branch, so 360°10' also becomes 0°11'.
    if (*m > 58) {
        *m = 0;
        if (*d < INT_MAX) ++*d;
    } else {
        ++*m;
    }
    if (*d == 360) *d = 0;
}

} // namespace

void DegreesToDMS(double degrees, int* deg, int* min, int* sec) {
    int d = TruncToInt(degrees);
    const double f = (degrees - d) * 60.0;
    int m = TruncToInt(f);
    // For 12.51: d is 12, f is 30.6, m is 30, and s is the truncation of 36.5, which is 36.
    const int s = TruncToInt((f - m) * 60.0 + 0.5);
    if (!sec && s > 29) RoundUpMinutes(&d, &m);
    if (deg) *deg = d;
    if (min) *min = m;
    if (sec) *sec = s;
}

double DMSToDegrees(int deg, int min, int sec) { return deg + min / 60.0 + sec / 3600.0; }

BOOL ParseDMSText(const CString& text, int* deg, int* min, int* sec) {
    const int degreeAt = text.Find(kDegreeSign);
    if (degreeAt < 0) return 0;
    int d = zf::crt::_wtoi(text.Left(degreeAt));
    int m = 0, s = 0;
    const int minuteAt = text.Find(L'\'', degreeAt + 1);
    if (minuteAt >= 0) {
        m = zf::crt::_wtoi(text.Mid(degreeAt + 1, minuteAt - degreeAt - 1));
        const int secondAt = text.Find(L'"', minuteAt + 1);
        if (secondAt >= 0) s = zf::crt::_wtoi(text.Mid(minuteAt + 1, secondAt - minuteAt - 1));
    }
    if (deg) *deg = d;
    if (min) *min = m;
    if (sec) *sec = s;
    return 1;
}

CString FormatDMSText(double degrees, BOOL withSeconds) {
    int d = 0, m = 0, s = 0;
    DegreesToDMS(degrees, &d, &m, &s);
    CString text;
    if (withSeconds) {
        text.Format(L"%03i\u00B0%02i'%02i\"", d, m, s);
    } else {
        // The split above kept the seconds, so the minutes are rounded here instead.
        if (s > 29) RoundUpMinutes(&d, &m);
        text.Format(L"%03i\u00B0%02i'", d, m);
    }
    return text;
}
