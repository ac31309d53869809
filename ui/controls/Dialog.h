// CDialog: a dialog built from a template (DialogTemplate.h) on a QDialog, run modally or modeless.
//
// Keys and closing follow the desktop platform's dialog manager: Escape and the close box cancel
// (OnCancel), Enter clicks the push button that has the focus and otherwise calls OnEnterKey, which
// confirms (OnOK); both end the dialog. A child dialog (a page inside another dialog) never ends or
// hides itself: its Enter and Escape go on to the dialog around it. The platform's window menu has no counterpart here, so the items a dialog adds to it
// (AppendSystemMenuItem) are offered in the dialog's context menu and may carry a keyboard shortcut;
// choosing one calls OnSysCommand with its command id.
#pragma once

#include "ui/controls/DialogTemplate.h"
#include "ui/controls/Wnd.h"

#include <QDialog>
#include <QFont>
#include <QKeySequence>

#include <functional>
#include <map>
#include <vector>

class DialogWidget;

class CDialog : public CWnd {
public:
    explicit CDialog(const DlgTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Builds the window and its controls when needed, initialises it and runs it; the EndDialog value.
    int DoModal();
    // Builds the window without running it (modeless); FALSE when it exists already.
    BOOL Create(CWnd* parent = nullptr);
    void DestroyWindow();
    void EndDialog(int result);
    bool HasWindow() const { return IsValid(); }
    QDialog* GetDialog() const;
    // The surface the template's controls lie on, of the template's size: inside a top-level dialog's
    // window, which scrolls it where the screen is too small for it; a page's window itself.
    QWidget* GetClientArea() const;

    CWnd GetDlgItem(int id) const { return CWnd::GetDlgItem(id); }
    const DlgTemplate& GetTemplate() const { return m_template; }

    // Pixels of a dialog-unit rectangle with this dialog's font.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // Items of the window menu (here the context menu), added once the window exists.
    void AppendSystemMenuItem(unsigned command, const wchar_t* text, const QKeySequence& shortcut = QKeySequence());

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    // Enter with the focus outside a push button.
    virtual void OnEnterKey() { OnOK(); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnSysCommand(unsigned command, long long lParam);

protected:
    // Binds the control members to the new window's controls.
    virtual void DoDataExchange() {}
    // The dialog's notification table: connects control `id`'s notification to a handler. The base
    // connects the buttons IDOK and IDCANCEL to OnOK and OnCancel.
    virtual void BindNotifications();
    void OnNotify(int id, Notify code, std::function<void()> handler);
    // Destroys the window from inside one of its own handlers (a button's click): the window and the
    // child dialogs in it let go of their owners at once and are deleted once the handler has returned.
    void DestroyWindowFromHandler();

private:
    friend class DialogWidget;
    void BuildWindow(QWidget* parentWidget);
    void BuildControl(const DlgControl& control, std::vector<QWidget*>& tabOrder, class QButtonGroup*& radioGroup);

    DlgTemplate m_template;
    CWnd* m_parent;
    QFont m_font;
    int m_baseX = 7;
    int m_baseY = 16;
    struct MenuItem {
        unsigned command;
        CString text;
        QKeySequence shortcut;
    };
    std::vector<MenuItem> m_systemMenu;
};
