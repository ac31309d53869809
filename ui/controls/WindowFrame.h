// The frame of the program's dialogs and message boxes: a caption with the window menu and a close box,
// optionally a minimise box, never a maximise box or a sizing border (the caller fixes the size).
#pragma once

#include <Qt>

// A window with a parent is the parent's transient dialog; one without is a top-level window.
inline Qt::WindowFlags FixedDialogFrameFlags(bool hasParent, bool minimizeBox) {
    Qt::WindowFlags flags = (hasParent ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}
