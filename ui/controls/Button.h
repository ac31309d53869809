// CButton: push button, check box or radio button. Setting the check state by code raises no click
// notification; only the user's click does.
#pragma once

#include "ui/controls/Wnd.h"

#include <QPushButton>

class CButton : public CWnd {
public:
    CButton() = default;
    explicit CButton(QWidget* widget) : CWnd(widget) {}

    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; 0 for a push button.
    int GetCheck() const;
    // A radio button can be cleared by code although the user cannot clear it.
    void SetCheck(int check);
};

// A push button whose text wraps onto several lines when it does not fit its width.
class MultiLinePushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
