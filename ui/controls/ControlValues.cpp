/*
 * Moves values between dialog controls and their stored forms, and each helper returns a fallback
 * when its control pointer is null. The combo helpers work through CComboBox's selection and item
 * data and write "?" for an unknown value. The address and byte-list helpers format or parse
 * window texts with the core text and address routines.
 */
#include "ui/controls/ControlValues.h"

#include "ui/controls/QtText.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "core/ValueConversion.h"
#include "net/AddressText.h"
#include "net/TypedValues.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>

CString GetListSelText(CListBox* pList) {
    if (!pList) return CString();
    const int sel = pList->GetCurSel();
    if (sel < 0 || sel >= pList->GetCount()) return CString();
    return pList->GetText(sel);
}

// Returns the box's shown text, not the list text of the selected item.
CString GetComboSelText(CComboBox* pCombo) {
    if (!pCombo) return CString(L"?");
    const int sel = pCombo->GetCurSel();
    if (sel < 0 || sel >= pCombo->GetCount()) return CString(L"?");
    return pCombo->GetWindowText();
}

int SelectComboByByteData(CComboBox* pCombo, int value, BOOL bSigned) {
    if (!pCombo) return -1;
    for (int i = 0; i < pCombo->GetCount(); ++i) {
        // Only the low byte of the data counts: data 0x1FE has low byte 0xFE, which matches 254,
        // or -2 when read as signed.
        const BYTE low = static_cast<BYTE>(pCombo->GetItemData(i) & 0xFF);
        const int itemValue = bSigned ? UnsignedToSigned8(low) : low;
        if (itemValue == value) {
            pCombo->SetCurSel(i);
            return i;
        }
    }
    pCombo->SetWindowText(L"?");
    return -1;
}

DWORD_PTR GetComboSelItemData(CComboBox* pCombo) {
    if (!pCombo) return 0;
    const int sel = pCombo->GetCurSel();
    // -1 is cast to DWORD_PTR, so the caller sees the largest value of that type.
    if (sel < 0) return static_cast<DWORD_PTR>(CComboBox::CB_ERR);  // the platform's answer for no selection
    return pCombo->GetItemData(sel);
}

void FitComboDropWidth(CComboBox* pCombo) {
    if (!pCombo) return;
    auto* combo = qobject_cast<QComboBox*>(pCombo->GetWidget());
    if (!combo) return;
    const QFontMetrics metrics(combo->font());
    const int scrollBar = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        // Example: a 100-pixel text with a 16-pixel scroll bar needs 124 pixels.
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)) + scrollBar + 8);
    }
    // An empty combo box keeps its drop width.
    if (widest > 0) pCombo->SetDroppedWidth(widest);
}

CString GetIpControlText(CIPAddressCtrl* pCtrl, BYTE* pbyIP) {
    BYTE f[4] = {0, 0, 0, 0};
    if (pCtrl) pCtrl->GetAddress(f[0], f[1], f[2], f[3]);
    if (pbyIP) for (int i = 0; i < 4; ++i) pbyIP[i] = f[i];
    CString text;
    text.Format(L"%i.%i.%i.%i", f[0], f[1], f[2], f[3]);
    return text;
}

void SetIpControlFromText(CString szIP, CIPAddressCtrl* pCtrl) {
    if (szIP.IsEmpty() || !pCtrl) return;
    const uint32_t memoryOrder = IPv4TextToDword(szIP);  // first octet in the lowest byte
    const DWORD hostOrder = ((memoryOrder & 0xFFu) << 24) | ((memoryOrder & 0xFF00u) << 8) | ((memoryOrder >> 8) & 0xFF00u) |
                            (memoryOrder >> 24);
    pCtrl->SetAddress(hostOrder);
}

void SetComboSelOrUnknown(CComboBox* pCombo, int index) {
    if (!pCombo) return;
    if (index >= 0 && index < pCombo->GetCount()) {
        pCombo->SetCurSel(index);
    } else {
        // Clearing first also empties an editable box's text before "?" is written.
        pCombo->SetCurSel(-1);
        pCombo->SetWindowText(L"?");
    }
}

BOOL SelectComboByDataOrShow(CComboBox* pCombo, int value, BOOL bShowNumber) {
    if (!pCombo) return FALSE;
    for (int i = 0; i < pCombo->GetCount(); ++i) {
        // Compares the low 32 bits as a signed number, so data 0xFFFFFFFF matches -1.
        if (static_cast<int32_t>(static_cast<uint32_t>(pCombo->GetItemData(i))) == value) {
            pCombo->SetCurSel(i);
            return TRUE;
        }
    }
    pCombo->SetCurSel(-1);
    pCombo->SetWindowText(L"?");
    // This replaces the "?": a value of -1 shows as 4294967295.
    if (bShowNumber) pCombo->SetWindowText(ULongToCStr(static_cast<uint32_t>(value)));
    return FALSE;
}

int GetComboSel(CComboBox* pCombo) { return pCombo ? pCombo->GetCurSel() : -1; }

DWORD_PTR GetComboSelDataChecked(CComboBox* pCombo, int* pbValid) {
    // GetComboSel gives -1 for a null box, so past this check pCombo is never null.
    const int sel = GetComboSel(pCombo);
    if (sel < 0) {
        if (pbValid) *pbValid = 0;
        return 0;
    }
    if (pbValid) *pbValid = 1;
    return pCombo->GetItemData(sel);
}

void SetWindowIpText(CWnd* pWnd, const BYTE* pbyIP) {
    if (!pWnd || !pbyIP) return;
    CString text;
    BytesToIPv4Text(pbyIP, &text);
    pWnd->SetWindowText(text);
}

void SetWindowMacText(CWnd* pWnd, const BYTE* pbyMAC) {
    if (!pWnd || !pbyMAC) return;
    CString text;
    MacBytesToText(pbyMAC, &text);
    pWnd->SetWindowText(text);
}

void SetWindowByteListText(CWnd* pWnd, const BYTE* pbyList, int nCount) {
    if (!pWnd || !pbyList || nCount <= 0) return;
    // Widens each byte to int for FormatIntList.
    std::vector<int> values(pbyList, pbyList + nCount);
    CString text;
    FormatIntList(values.data(), nCount, &text, 0, -1, L',');
    pWnd->SetWindowText(text);
}

void GetWindowIpBytes(CWnd* pWnd, BYTE* pbyIP) {
    // A missing window is read as an empty text, and a null buffer gets nothing written.
    if (pbyIP) ReadDottedIPv4Bytes(pWnd ? pWnd->GetWindowText() : CString(), pbyIP);
}

void GetWindowMacBytes(CWnd* pWnd, BYTE* pbyMAC) {
    if (pbyMAC) ReadMacBytesOrNone(pWnd ? pWnd->GetWindowText() : CString(), pbyMAC);
}

int GetWindowByteList(CWnd* pWnd, BYTE* pbyList, int nCount) {
    // The buffer and count go to ReadByteList unchecked, and a missing window gives it an empty
    // text.
    return ReadByteList(pWnd ? pWnd->GetWindowText() : CString(), pbyList, nCount);
}
