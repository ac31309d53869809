/*
 * Fills and reads the controls of a settings page for one unit record. The Set…WantWrite functions
 * put a preset value into a control and tick its Want Write box. The Show… functions put in a
 * record item, or a "?" placeholder when its valid flag is 0, and untick the box. The Get…
 * functions read a control back and clamp numbers to the range of the record field. Tick and the
 * direct control calls here skip a null pointer, and a null edit reads as 0.
 */
#include "ui/settings/SettingsPageControls.h"

#include "ui/controls/ControlValues.h"
#include "platform/winapi/Crt.h"

namespace {
// A null box is skipped, so a caller may pass an item with no Want Write box.
void Tick(CButton* box, int check) {
    if (box) box->SetCheck(check);
}
CString Unsigned(unsigned v) {
    CString s;
    s.Format(L"%u", v);
    return s;
}
} // namespace

void SetTextWantWrite(CWnd* pCtrl, CString szText, CButton* pWantWrite) {
    if (pCtrl) pCtrl->SetWindowText(szText);
    Tick(pWantWrite, BST_CHECKED);
}

void SetComboDataWantWrite(CComboBox* pCombo, int value, CButton* pWantWrite, BOOL bShowNumber) {
    SelectComboByDataOrShow(pCombo, value, bShowNumber);
    Tick(pWantWrite, BST_CHECKED);
}

void SetComboSelWantWrite(CComboBox* pCombo, int index, CButton* pWantWrite) {
    SetComboSelOrUnknown(pCombo, index);
    Tick(pWantWrite, BST_CHECKED);
}

void SetCheckWantWrite(CButton* pCheck, int value, CButton* pWantWrite) {
    // Any positive value checks the box; 0 and negative values clear it.
    if (pCheck) pCheck->SetCheck(value > 0 ? BST_CHECKED : BST_UNCHECKED);
    Tick(pWantWrite, BST_CHECKED);
}

void SetIpControlWantWrite(CIPAddressCtrl* pCtrl, CString szIP, CButton* pWantWrite) {
    SetIpControlFromText(szIP, pCtrl);
    Tick(pWantWrite, BST_CHECKED);
}

void ShowValueOrUnknown(CWnd* pEdit, WORD value, CButton* pWantWrite, BYTE valid) {
    // When valid is 0 the stored number is not shown: value 1500 with valid 0 shows "?".
    if (pEdit) pEdit->SetWindowText(valid ? Unsigned(value) : CString(L"?"));
    Tick(pWantWrite, BST_UNCHECKED);
}

void ShowByteOrUnknown(CWnd* pEdit, BYTE value, CButton* pWantWrite, BYTE valid) {
    if (pEdit) pEdit->SetWindowText(valid ? Unsigned(value) : CString(L"?"));
    Tick(pWantWrite, BST_UNCHECKED);
}

void ShowCheckValue(CButton* pCheck, BYTE value, CButton* pWantWrite, BYTE) {
    if (pCheck) pCheck->SetCheck(value ? BST_CHECKED : BST_UNCHECKED);
    Tick(pWantWrite, BST_UNCHECKED);
}

void ShowComboSelOrUnknown(CComboBox* pCombo, BYTE position, CButton* pWantWrite, BYTE valid) {
    // An invalid item is passed as index -1, the same index the pages use at start for "nothing
    // selected".
    SetComboSelOrUnknown(pCombo, valid ? static_cast<int>(position) : -1);
    Tick(pWantWrite, BST_UNCHECKED);
}

// Returns FALSE for an invalid item and does no lookup by data. For a valid item it returns what
// SelectComboByDataOrShow reports, called with bShowNumber FALSE.
BOOL ShowComboDataOrUnknown(CComboBox* pCombo, int value, CButton* pWantWrite, BYTE valid) {
    BOOL result = FALSE;
    if (valid) {
        result = SelectComboByDataOrShow(pCombo, value, FALSE);
    } else {
        SetComboSelOrUnknown(pCombo, -1);
    }
    Tick(pWantWrite, BST_UNCHECKED);
    return result;
}

void ShowIpOrUnknown(CWnd* pWnd, const BYTE* pbyIP, CButton* pWantWrite, BYTE valid) {
    if (valid) {
        SetWindowIpText(pWnd, pbyIP);
    } else if (pWnd) {
        pWnd->SetWindowText(L"?.?.?.?");
    }
    Tick(pWantWrite, BST_UNCHECKED);
}

void ShowMacOrUnknown(CWnd* pWnd, const BYTE* pbyMAC, CButton* pWantWrite, BYTE valid) {
    if (valid) {
        SetWindowMacText(pWnd, pbyMAC);
    } else if (pWnd) {
        pWnd->SetWindowText(L"?\?-?\?-?\?-?\?-?\?-?\?");
    }
    Tick(pWantWrite, BST_UNCHECKED);
}

void ShowByteListOrUnknown(CWnd* pWnd, const BYTE* pbyList, int nCount, CButton* pWantWrite, BYTE valid) {
    if (valid) {
        SetWindowByteListText(pWnd, pbyList, nCount);
    } else if (pWnd) {
        pWnd->SetWindowText(L"?,?,?");
    }
    Tick(pWantWrite, BST_UNCHECKED);
}

// Values outside the field's range go to the nearest end: -1 gives 0, 70000 gives 65535 and 300
// stays 300; ClampToU8 turns 300 into 255.
WORD ClampToU16(int value) { return static_cast<WORD>(value < 0 ? 0 : value > 65535 ? 65535 : value); }
BYTE ClampToU8(int value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); }

// The parsed integer is clamped, so "70000" is collected as 65535 and "-5" as 0.
WORD GetEditU16(CWnd* pWnd) { return ClampToU16(pWnd ? zf::crt::_wtoi(pWnd->GetWindowText()) : 0); }
BYTE GetEditU8(CWnd* pWnd) { return ClampToU8(pWnd ? zf::crt::_wtoi(pWnd->GetWindowText()) : 0); }
// Only BST_CHECKED counts, so an indeterminate box reads as unchecked, as does a null pointer.
BOOL IsChecked(CButton* pCheck) { return pCheck && pCheck->GetCheck() == BST_CHECKED ? TRUE : FALSE; }
// A negative selection index clamps to 0.
BYTE GetComboSelU8(CComboBox* pCombo) { return ClampToU8(GetComboSel(pCombo)); }
DWORD_PTR GetComboItemData(CComboBox* pCombo, int* pbValid) { return GetComboSelDataChecked(pCombo, pbValid); }
void GetEditIpBytes(CWnd* pWnd, BYTE* pbyIP) { GetWindowIpBytes(pWnd, pbyIP); }
void GetEditMacBytes(CWnd* pWnd, BYTE* pbyMAC) { GetWindowMacBytes(pWnd, pbyMAC); }
int GetEditByteList(CWnd* pWnd, BYTE* pbyList, int nCount) { return GetWindowByteList(pWnd, pbyList, nCount); }
