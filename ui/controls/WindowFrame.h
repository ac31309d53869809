// The frame of the program's dialogs and message boxes: a caption with the window menu and a close box,
// optionally a minimise box, never a maximise box or a sizing border; and the size such a window takes.
//
// On an X desktop the window manager keeps a window at the size the program fixes, so the user cannot
// resize or maximise it. A Wayland compositor does not: it gives a maximised, full-screen or tiled window
// a size of its own (and Qt's own title bar there offers a maximise button whatever the flags say), and a
// window that does not take that size is a protocol error that ends the program. There the program's
// windows take any size they are given.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QWidget;

// A window with a parent is the parent's transient dialog; one without is a top-level window.
inline Qt::WindowFlags FixedDialogFrameFlags(bool hasParent, bool minimizeBox) {
    Qt::WindowFlags flags = (hasParent ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Whether the window system keeps a window at the size the program fixes (false on Wayland).
bool WindowSystemKeepsFixedSizes();

// Gives a top-level window this size: fixed where the window system keeps fixed sizes, elsewhere only
// its size for now, free to take any other.
void SetFrameSize(QWidget* window, const QSize& size);

// For a window whose own code fixes its size each time it lays itself out (a message box does): where
// the window system does not keep fixed sizes, its upper limit is lifted again right after each time, so
// that it can take a compositor's larger size (its own layout spreads its contents over it).
void LetFrameGrow(QWidget* window);

// The frame the window system draws around the window: as it is around the window once shown, as it is
// around the window's parent or another shown window of the program before, or a guess of the usual
// caption and border when no window shows one yet.
QMargins ExpectedFrameMargins(const QWidget* window);

// The part of the window's screen (its parent's screen for a window with a parent) that panels and docks
// leave free.
QRect AvailableAreaFor(const QWidget* window);

// The largest client size the window can have with its frame inside the available area.
QSize ClientRoomOnScreen(const QWidget* window);

// The window's frame on the screen, with the frame expected (ExpectedFrameMargins) while the window
// system has not reported it yet.
QRect ExpectedFrameGeometry(const QWidget* window);

// Moves the window so that its frame's top left corner is at `topLeft`, or as near to it as keeps the
// frame inside the available area (its top left corner inside, for a frame larger than the area). Where
// the window system has not reported the frame yet, the window is placed by the frame expected: a window
// placed by its client area's corner would show its caption above that corner. A maximised or full-screen
// window stays where the window system put it.
void PlaceFrame(QWidget* window, const QPoint& topLeft);
