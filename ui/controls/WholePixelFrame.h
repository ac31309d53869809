// Frames that stay whole at fractional scales (QT_SCALE_FACTOR 1.25 or 1.5, a font DPI of 144).
//
// There a widget often starts in the middle of a device pixel. The toolkit gives that pixel to the parent
// (a widget's clip is its rectangle rounded to whole pixels), but the style draws a frame's left and top
// line into just that pixel: the lines are cut away. Drawn here, a frame takes the first and the last
// whole pixel rows and columns the widget owns, with lines one device pixel wide; at whole scales (1, 2)
// the style draws it as it always does.
#pragma once

#include <QRect>

#include <functional>

class QPainter;

// Calls draw with the rectangle in which to draw the frame of `rect` (in the painter's coordinates); at a
// fractional scale the painter then counts in device pixels, and the rectangle covers the whole pixels
// that `rect` owns.
void DrawOnWholePixels(QPainter& painter, const QRect& rect, const std::function<void(const QRect&)>& draw);
