/*
 * Evaluates the line through two points in double or single precision, refusing equal x values
 * with a sentinel and a cleared flag.
 */
#include "calc/Interpolation.h"

#include "core/Rounding.h"

double LinearInterpolate(double x1, double x2, double y1, double y2, double x, int* ok) {
    const double dx = x2 - x1;
    if (dx == 0.0) {
        if (ok) *ok = 0;
        return 1.7e308;
    }
    if (ok) *ok = 1;
    // Slope times x plus intercept: for (0, 0) and (2, 4) at x 1, this gives 2 × 1 + 0 = 2.
    return (y2 - y1) / dx * x + (y1 * x2 - y2 * x1) / dx;
}

int LinearInterpolateI(int x1, int x2, int y1, int y2, int x, int* ok) {
    if (x1 == x2) {
        if (ok) *ok = 0;
        return -1;
    }
    const float fx1 = static_cast<float>(x1), fx2 = static_cast<float>(x2);
    const float fy1 = static_cast<float>(y1), fy2 = static_cast<float>(y2);
    const float dx = fx2 - fx1;
    if (ok) *ok = 1;
    return RoundToIntF((fy2 - fy1) / dx * static_cast<float>(x) + (fy1 * fx2 - fy2 * fx1) / dx);
}
