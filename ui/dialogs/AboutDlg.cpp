/*
 * After CDialog::OnInitDialog, the icon label, if it is a QLabel, shows the program icon at 32 by
 * 32, and the dialog window takes the same icon.
 */
#include "ui/dialogs/AboutDlg.h"

#include "ui/app/AppIcon.h"
#include "ui/dialogs/DialogTemplates.h"
#include "ui/dialogs/Resource.h"

#include <QLabel>

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(AboutDialogTemplate(), parent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(IDC_STATIC_ABOUT_ICON).GetWidget())) {
        icon->setPixmap(ZevlinAppIcon().pixmap(32, 32));
    }
    GetDialog()->setWindowIcon(ZevlinAppIcon());
    return TRUE;
}
