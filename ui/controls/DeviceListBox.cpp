#include "ui/controls/DeviceListBox.h"

#include "ui/controls/QtText.h"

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
    AddStrings(m_fillLines);
    m_fillLines = QStringList();
    SetRedraw(TRUE);
}
