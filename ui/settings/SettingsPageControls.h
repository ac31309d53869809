// Helpers of the settings pages: set a control and tick its "Want Write" box (presets), show an item
// of a unit's record or its placeholder and untick the box (filling a page), and read values back with
// clamping (collecting a page).
//
// The order matters: setting an edit raises its change notification, whose handler ticks the item's
// box; showing unticks after setting, so a freshly shown page has every box clear.
#pragma once

#include "platform/winapi/CString.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/IPAddressCtrl.h"

void SetTextWantWrite(CWnd* pCtrl, CString szText, CButton* pWantWrite);
void SetComboDataWantWrite(CComboBox* pCombo, int value, CButton* pWantWrite, BOOL bShowNumber);
void SetComboSelWantWrite(CComboBox* pCombo, int index, CButton* pWantWrite);
void SetCheckWantWrite(CButton* pCheck, int value, CButton* pWantWrite);
void SetIpControlWantWrite(CIPAddressCtrl* pCtrl, CString szIP, CButton* pWantWrite);

void ShowValueOrUnknown(CWnd* pEdit, WORD value, CButton* pWantWrite, BYTE valid);
void ShowByteOrUnknown(CWnd* pEdit, BYTE value, CButton* pWantWrite, BYTE valid);
// A check box shows the stored byte whatever its valid flag says.
void ShowCheckValue(CButton* pCheck, BYTE value, CButton* pWantWrite, BYTE valid);
void ShowComboSelOrUnknown(CComboBox* pCombo, BYTE position, CButton* pWantWrite, BYTE valid);
BOOL ShowComboDataOrUnknown(CComboBox* pCombo, int value, CButton* pWantWrite, BYTE valid);
void ShowIpOrUnknown(CWnd* pWnd, const BYTE* pbyIP, CButton* pWantWrite, BYTE valid);
void ShowMacOrUnknown(CWnd* pWnd, const BYTE* pbyMAC, CButton* pWantWrite, BYTE valid);
void ShowByteListOrUnknown(CWnd* pWnd, const BYTE* pbyList, int nCount, CButton* pWantWrite, BYTE valid);

WORD GetEditU16(CWnd* pWnd);
BYTE GetEditU8(CWnd* pWnd);
BOOL IsChecked(CButton* pCheck);
BYTE GetComboSelU8(CComboBox* pCombo);
DWORD_PTR GetComboItemData(CComboBox* pCombo, int* pbValid);
void GetEditIpBytes(CWnd* pWnd, BYTE* pbyIP);
void GetEditMacBytes(CWnd* pWnd, BYTE* pbyMAC);
int GetEditByteList(CWnd* pWnd, BYTE* pbyList, int nCount);
WORD ClampToU16(int value);
BYTE ClampToU8(int value);
