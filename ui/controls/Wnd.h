// CWnd: a window of the dialog layer, a thin handle on a Qt widget.
//
// A control is found by its template id: the widget's object name is "id" followed by the decimal id
// (for example "id1001"), so tests can look controls up the same way the dialogs do. The handle does not
// own its widget; the widget tree does. A handle whose widget is gone behaves as a missing window.
#pragma once

#include "platform/winapi/CString.h"
#include "ui/controls/DialogDefs.h"

#include <QPointer>
#include <QWidget>

class QFont;

class CWnd {
public:
    CWnd() = default;
    explicit CWnd(QWidget* widget) : m_widget(widget) {}
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = default;
    CWnd& operator=(const CWnd&) = default;

    void Attach(QWidget* widget) { m_widget = widget; }
    QWidget* GetWidget() const { return m_widget.data(); }
    bool IsValid() const { return !m_widget.isNull(); }

    // The template id, 0 when the widget has none.
    int GetDlgCtrlID() const;
    // The child control with the template id; an invalid handle when there is none.
    CWnd GetDlgItem(int id) const;

    // Window text. For an edit or an IP address control, setting the text raises its change
    // notification even when the text stays the same (the dialogs' change handlers rely on it).
    void SetWindowText(const wchar_t* text);
    void SetWindowText(const CString& text) { SetWindowText(text.GetString()); }
    void GetWindowText(CString& text) const { text = GetWindowText(); }
    CString GetWindowText() const;
    int GetWindowTextLength() const { return GetWindowText().GetLength(); }

    // Returns non-zero when the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    // Returns non-zero when the window was visible before.
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    void SetFocus();
    void SetFont(const QFont& font);

    // Static creation: a window that is not visible before its dialog is shown still counts as
    // visible by its own style; this reports the style (the widget's hidden flag).
    bool IsShownByStyle() const;

protected:
    QPointer<QWidget> m_widget;
};

// The object name a control with template id `id` carries.
QString ControlObjectName(int id);
