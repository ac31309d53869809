// Moving values between dialog controls and their stored form: combo-box and list-box selections, the
// IP address control, and window texts of IPv4 addresses, MAC addresses and byte lists.
//
// Unknown values show as "?"; readers never fail: an unreadable text gives a fixed fallback (0.0.0.0
// for an address, six 0xFF bytes for a MAC). Every helper runs on the user-interface thread.
#pragma once

#include "platform/winapi/CString.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/IPAddressCtrl.h"
#include "ui/controls/ListBox.h"

// Text of the selected line; "" when there is no list box or no valid selection.
CString GetListSelText(CListBox* pList);
// The combo box's text when an item is selected; "?" when there is no combo box or no valid selection.
CString GetComboSelText(CComboBox* pCombo);
// Selects the first item whose data's low byte equals `value` (read as a signed byte when `bSigned`);
// returns its index. No match: the text becomes "?" and the selection stays; -1 (also without a combo box).
int SelectComboByByteData(CComboBox* pCombo, int value, BOOL bSigned);
// Item data of the selection; CB_ERR (-1) without a selection, 0 without a combo box.
DWORD_PTR GetComboSelItemData(CComboBox* pCombo);
// Widens the drop-down list to its widest item (text + scroll bar + 8 pixels).
void FitComboDropWidth(CComboBox* pCombo);

// The control's four fields as "%i.%i.%i.%i"; also into `pbyIP` (4 bytes) when given.
CString GetIpControlText(CIPAddressCtrl* pCtrl, BYTE* pbyIP);
// Sets the control from a dotted text (read leniently); an empty text changes nothing.
void SetIpControlFromText(CString szIP, CIPAddressCtrl* pCtrl);

// Selects item `index`, or, for an index outside the items, clears the selection and shows "?".
void SetComboSelOrUnknown(CComboBox* pCombo, int index);
// Selects the first item whose data equals `value`; TRUE. None: clears the selection and shows "?", or
// with `bShowNumber` the value as an unsigned decimal number; FALSE.
BOOL SelectComboByDataOrShow(CComboBox* pCombo, int value, BOOL bShowNumber);
// The selection, -1 for none.
int GetComboSel(CComboBox* pCombo);
// Item data of the selection with *pbValid = 1; no selection: 0 with *pbValid = 0.
DWORD_PTR GetComboSelDataChecked(CComboBox* pCombo, int* pbValid);

void SetWindowIpText(CWnd* pWnd, const BYTE* pbyIP);                 // "%u.%u.%u.%u"
void SetWindowMacText(CWnd* pWnd, const BYTE* pbyMAC);               // "%02X-%02X-%02X-%02X-%02X-%02X"
void SetWindowByteListText(CWnd* pWnd, const BYTE* pbyList, int nCount);  // "1,2,3"; nothing for no bytes
// Four numbers of 0 to 255 from the text, else 0.0.0.0.
void GetWindowIpBytes(CWnd* pWnd, BYTE* pbyIP);
// Six bytes from the MAC text, else six 0xFF bytes.
void GetWindowMacBytes(CWnd* pWnd, BYTE* pbyMAC);
// `nCount` comma-separated values (empty, "-", "?" and missing ones give 0), low bytes into the
// buffer; returns nCount, or -1 for no buffer or a count of 0 or less.
int GetWindowByteList(CWnd* pWnd, BYTE* pbyList, int nCount);
