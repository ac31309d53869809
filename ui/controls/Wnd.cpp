/*
 * Gives dialog code a window handle over a Qt widget held by a QPointer, so a destroyed widget
 * leaves the handle null. Each method here except ControlObjectName checks for that first, and
 * then does nothing or returns 0, FALSE, an empty string or an invalid handle. Control ids live in
 * object names: ControlObjectName writes them, GetDlgCtrlID reads them back and GetDlgItem
 * searches for them.
 */
#include "ui/controls/Wnd.h"

#include "ui/controls/IPAddressCtrl.h"
#include "ui/controls/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// For id 1001 this gives "id1001"; a negative id gives "id-5", which GetDlgCtrlID reads back as
// -5.
QString ControlObjectName(int id) { return QStringLiteral("id%1").arg(id); }

int CWnd::GetDlgCtrlID() const {
    if (!m_widget) return 0;
    const QString name = m_widget->objectName();
    if (!name.startsWith(QLatin1String("id"))) return 0;
    bool ok = false;
    // For "id1001", mid(2) is "1001", which gives 1001; a name like "idle" fails toInt and yields
    // 0, as does "id0", so id 0 cannot be told from no id.
    const int id = name.mid(2).toInt(&ok);
    return ok ? id : 0;
}

CWnd CWnd::GetDlgItem(int id) const {
    if (!m_widget) return CWnd();
    // findChild searches the whole subtree by default, so a control inside a group box or page is
    // found; if two descendants share the id it returns one of them, and if none has it the handle
    // is invalid.
    return CWnd(m_widget->findChild<QWidget*>(ControlObjectName(id)));
}

void CWnd::SetWindowText(const wchar_t* text) {
    if (!m_widget) return;
    const QString q = ToQString(text);
    QWidget* w = m_widget.data();
    // The first branch whose type matches decides, and GetWindowText tests the types in the same
    // order, so text set through one branch is read back through the same one.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() == q) {
            emit edit->textChanged(q);  // the platform's edit notifies every set, changed or not
        } else {
            edit->setText(q);
        }
    } else if (auto* ip = dynamic_cast<IPAddressWidget*>(w)) {
        ip->SetText(q);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(q);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable()) {
            combo->setEditText(q);
        } else {
            // A drop-down list shows a text of its own only while nothing is selected; the
            // selection stays as it is.
            combo->setPlaceholderText(q);
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(q);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(q);
    } else {
        w->setWindowTitle(q);
    }
}

CString CWnd::GetWindowText() const {
    if (!m_widget) return CString();
    QWidget* w = m_widget.data();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQString(edit->text());
    if (auto* ip = dynamic_cast<IPAddressWidget*>(w)) return FromQString(ip->Text());
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQString(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQString(button->text());
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A non-editable combo with no selection (index -1) reports the placeholder that
        // SetWindowText put there, so setting and reading back agree.
        if (combo->isEditable() || combo->currentIndex() >= 0) return FromQString(combo->currentText());
        return FromQString(combo->placeholderText());
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return FromQString(plain->toPlainText());
    if (auto* group = qobject_cast<QGroupBox*>(w)) return FromQString(group->title());
    return FromQString(w->windowTitle());
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    // isEnabled is also false while an ancestor is disabled, so such a widget counts as having
    // been disabled.
    const BOOL wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(enable != 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled() ? TRUE : FALSE; }

BOOL CWnd::ShowWindow(int showCommand) {
    if (!m_widget) return FALSE;
    const BOOL wasVisible = IsShownByStyle() ? TRUE : FALSE;
    m_widget->setVisible(showCommand != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible() ? TRUE : FALSE; }

bool CWnd::IsShownByStyle() const { return m_widget && !m_widget->isHidden(); }

BOOL CWnd::IsIconic() const { return m_widget && m_widget->isMinimized() ? TRUE : FALSE; }

void CWnd::SetFocus() {
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetFont(const QFont& font) {
    if (m_widget) m_widget->setFont(font);
}
