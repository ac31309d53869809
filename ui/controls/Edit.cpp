#include "ui/controls/Edit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

// Puts the line edit's cursor, and with it the part of the text in view, back to the start when the
// focus leaves the control for another one (not when the window or a popup takes it for a moment). The
// program giving it the focus puts the cursor at the end, ready to add, as a line edit has it by itself
// (the user's tab selects the text, the user's click places the cursor).
class StartUnlessFocused : public QObject {
public:
    StartUnlessFocused(QObject* parent, QLineEdit* edit) : QObject(parent), m_edit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                m_edit->setCursorPosition(0);
            } else if (event->type() == QEvent::FocusIn && reason == Qt::OtherFocusReason) {
                m_edit->end(false);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
};

} // namespace

void CEdit::SetLimitText(int maxChars) {
    if (auto* e = qobject_cast<QLineEdit*>(m_widget.data())) e->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* e = qobject_cast<QLineEdit*>(m_widget.data())) e->setReadOnly(readOnly != 0);
}

void ShowTextFromItsStart(QWidget* control) {
    auto* combo = qobject_cast<QComboBox*>(control);
    QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
    if (!edit) return;
    // A combo box takes the focus events of its text field itself.
    control->installEventFilter(new StartUnlessFocused(control, edit));
    // Setting the text clears its modified mark, each key the user types sets it.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        if (!edit->isModified() && !edit->hasFocus()) edit->setCursorPosition(0);
    });
    if (combo) QObject::connect(combo, &QComboBox::currentIndexChanged, edit, [edit] { edit->setCursorPosition(0); });
}
