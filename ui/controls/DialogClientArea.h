// The client area of a top-level dialog: the template's controls lie on a surface of the template's size,
// inside a scroller that fills the window. A window of the surface's size shows it as it always has, with
// nothing to scroll. A larger window (one a compositor maximised) shows the controls as laid out, with
// empty room right of and below them; a smaller one (on a screen too small for the template) scrolls
// them, so that every control can still be reached.
#pragma once

#include <QScrollArea>

class DialogClientArea : public QScrollArea {
public:
    DialogClientArea(QWidget* window, const QSize& surfaceSize);

    // The surface the template's controls lie on.
    QWidget* Surface() const { return widget(); }
    // The client size for a window that may be at most `room`: the surface's size when it fits;
    // otherwise the room in each direction that is short of it, with a scroll bar there and, where the
    // room allows, space for that bar beside the surface so that the other direction does not scroll too.
    QSize ClientSizeWithin(const QSize& room) const;
};
