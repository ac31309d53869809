#include "ui/controls/WholePixelFrame.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

void DrawOnWholePixels(QPainter& painter, const QRect& rect, const std::function<void(const QRect&)>& draw) {
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    const bool bWholeScale = std::abs(ratio - std::round(ratio)) < 1e-6;
    if (bWholeScale || device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio) {
        draw(rect);
        return;
    }
    // The pixels the rectangle owns, rounded as a widget's clip is.
    const QRectF mapped = device.mapRect(QRectF(rect));
    const QPoint topLeft(qRound(mapped.left()), qRound(mapped.top()));
    const QPoint end(qRound(mapped.right()), qRound(mapped.bottom()));
    // A world transform W with W * (the painter's transforms after the world one) = a move to topLeft. The
    // product is exact only up to rounding, and a line on a whole coordinate, which covers half of the pixel
    // on either side, could tip into the pixel before its own, outside the widget: so the move goes an
    // eighth of a pixel further.
    constexpr qreal kTip = 0.125;
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(topLeft.x() + kTip, topLeft.y() + kTip) * device.inverted() *
                              painter.worldTransform());
    draw(QRect(QPoint(0, 0), QSize(end.x() - topLeft.x(), end.y() - topLeft.y())));
    painter.restore();
}
