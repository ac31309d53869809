// Linear interpolation on the straight line through two points.
#pragma once

// The value of the line through (x1, y1) and (x2, y2) at x; ok (may be null) = 1. When x1 equals x2
// there is no line: 1.7e308 and ok = 0.
double LinearInterpolate(double x1, double x2, double y1, double y2, double x, int* ok);
// The same in single precision, rounded half away from zero; -1 and ok = 0 when x1 equals x2.
int LinearInterpolateI(int x1, int x2, int y1, int y2, int x, int* ok);
