// CComboBox: a combo box (a QComboBox), editable or a drop-down list. Selecting by code raises no
// selection-change notification; only the user's choice does.
#pragma once

#include "ui/controls/Wnd.h"

#include <cstdint>

using DWORD_PTR = std::uintptr_t;

class CComboBox : public CWnd {
public:
    static constexpr int CB_ERR = -1;

    CComboBox() = default;
    explicit CComboBox(QWidget* widget) : CWnd(widget) {}

    int GetCount() const;
    int GetCurSel() const;
    // An index outside the items clears the selection; returns the new selection or CB_ERR.
    int SetCurSel(int index);
    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);  // -1 appends
    int DeleteString(int index);
    void ResetContent();
    void GetLBText(int index, CString& text) const;
    CString GetLBText(int index) const;
    DWORD_PTR GetItemData(int index) const;  // 0 for an index outside the items
    int SetItemData(int index, DWORD_PTR data);
    // Width of the drop-down list in pixels.
    int SetDroppedWidth(int width);
    int GetDroppedWidth() const;
};
