// The wheel over a control that holds a value (a combo box, a spin box, a slider) changes that value only
// while the control has the keyboard focus, as on the platform the dialogs come from, where the wheel goes
// to the focused control. Qt's controls take the wheel wherever the pointer is. Without the focus the wheel
// goes on to the window, which scrolls where the screen is too small for it: a technician scrolling a
// settings page past a combo box would otherwise change the unit's setting under the pointer, unseen.
#pragma once

#include <QObject>

class QWidget;

class WheelNeedsFocus : public QObject {
public:
    // Lets `control` take the wheel only with the keyboard focus when it is of a kind that changes its
    // value by the wheel; any other control is left as it is.
    static void InstallOnValueControl(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelNeedsFocus(QObject* parent) : QObject(parent) {}
};
