#include "ui/controls/DialogClientArea.h"

#include <QScrollBar>

#include <algorithm>

DialogClientArea::DialogClientArea(QWidget* window, const QSize& surfaceSize) : QScrollArea(window) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroller is no stop of the dialog's tab order, and neither are its bars: the keyboard goes
    // from control to control, and the scroller brings each one into view as it gets the focus.
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // Its size first: a surface set into a scroller still of the default size would show scroll bars
    // until the next layout pass.
    setGeometry(QRect(QPoint(0, 0), surfaceSize));
    auto* surface = new QWidget;
    surface->resize(surfaceSize);
    setWidget(surface);
}

QSize DialogClientArea::ClientSizeWithin(const QSize& room) const {
    const QSize surface = Surface()->size();
    const int verticalBar = verticalScrollBar()->sizeHint().width();
    const int horizontalBar = horizontalScrollBar()->sizeHint().height();
    bool vertical = surface.height() > room.height();
    const bool horizontal = surface.width() + (vertical ? verticalBar : 0) > room.width();
    if (horizontal && !vertical) vertical = surface.height() + horizontalBar > room.height();
    return QSize(std::min(surface.width() + (vertical ? verticalBar : 0), room.width()),
                 std::min(surface.height() + (horizontal ? horizontalBar : 0), room.height()));
}
