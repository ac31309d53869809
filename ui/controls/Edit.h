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
