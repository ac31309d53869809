#include "ui/controls/DeviceListBox.h"

#include "ui/controls/QtText.h"
#include "ui/services/HandlerGuard.h"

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
    // A fill also ends while an exception passes (its lines could not all be made): nothing more leaves here,
    // and the list box paints again whatever became of the lines.
    zf::ui::RunHandler(L"CDeviceListBox::EndFill()", [this] { AddStrings(m_fillLines); });
    m_fillLines = QStringList();
    SetRedraw(TRUE);
}
