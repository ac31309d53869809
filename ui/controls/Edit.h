// CEdit: a single-line edit control (a QLineEdit). Its change notification follows the platform: every
// SetWindowText raises it, also when the text does not change.
#pragma once

#include "ui/controls/Wnd.h"

class CEdit : public CWnd {
public:
    CEdit() = default;
    explicit CEdit(QWidget* widget) : CWnd(widget) {}

    void SetLimitText(int maxChars);
    void SetReadOnly(BOOL readOnly = TRUE);
};

// Makes a line edit, or the text field of an editable combo box, show a text longer than itself from its
// first character (cut at its end) whenever the user is not typing in it: after the program set the
// text, after a choice from the combo box's list, and once the focus has left. Left alone, a line edit
// shows the end of such a text, and "Factory reset Keep net" would read "eset Keep net".
void ShowTextFromItsStart(QWidget* control);
