#include "ui/controls/DeviceListBox.h"

#include "ui/controls/QtText.h"
#include "ui/services/HandlerGuard.h"

#include <QScopeGuard>

#include <exception>

void CDeviceListBox::ResetContent() {
    m_fillLines.clear();
    CListBox::ResetContent();
}

int CDeviceListBox::AddString(const CString& text) {
    if (!m_bFilling) return CListBox::AddString(text.GetString());
    if (!IsValid()) return LB_ERR;
    m_fillLines.append(ToQString(text));
    return GetCount() + static_cast<int>(m_fillLines.size()) - 1;
}

void CDeviceListBox::BeginFill() {
    m_bFilling = true;
    m_fillLines.clear();
    SetRedraw(FALSE);
}

void CDeviceListBox::EndFill() {
    if (!m_bFilling) return;
    m_bFilling = false;
    const auto addLines = [this] {
        // Whatever became of the lines, the list box paints again, before any box tells the user.
        const auto paintAgain = qScopeGuard([this] {
            m_fillLines = QStringList();
            SetRedraw(TRUE);
        });
        AddStrings(m_fillLines);
    };
    // Nothing leaves here. A fill that fails here is a failure of what the user started (a search), and the
    // user is told so; a fill that ends while an exception passes (its lines could not all be made) only
    // logs, since the guard that exception reaches tells the user.
    if (std::uncaught_exceptions() > 0) {
        zf::ui::RunHandler(L"CDeviceListBox::EndFill()", addLines);
    } else {
        zf::ui::RunWindowHandler(L"CDeviceListBox::EndFill()", addLines);
    }
}
