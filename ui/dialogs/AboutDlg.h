// CAboutDlg: the About box (template 100), opened from the main dialog's window menu.
#pragma once

#include "ui/controls/Dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};
