#include "ui/controls/WheelNeedsFocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool ChangesItsValueByTheWheel(const QWidget* control) {
    return qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QAbstractSlider*>(control);
}

// The focus may lie in a part of the control (an editable combo box's or a spin box's line edit).
bool HasKeyboardFocus(const QWidget* control) { return control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()); }

} // namespace

void WheelNeedsFocus::InstallOnValueControl(QWidget* control) {
    if (control && ChangesItsValueByTheWheel(control)) control->installEventFilter(new WheelNeedsFocus(control));
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || HasKeyboardFocus(static_cast<QWidget*>(watched))) return QObject::eventFilter(watched, event);
    // Filtered but not accepted: the application hands the wheel on to the control's parent, and so up to
    // the scroller, exactly as over a place without a control.
    event->ignore();
    return true;
}
