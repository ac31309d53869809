// A combo box of devices as the combo filling sees it (entries, selection, edit text). The dialog's
// implementation wraps its combo widget; tests use a plain fake.
#pragma once

#include "platform/winapi/CString.h"

class IDeviceComboBox {
public:
    virtual ~IDeviceComboBox() = default;
    virtual void ResetContent() = 0;
    // Appends an entry; returns its index.
    virtual int AddString(const CString& text) = 0;
    // Inserts an entry before index (at the end for -1 or an index past the end); returns its index.
    virtual int InsertString(int index, const CString& text) = 0;
    virtual int GetCount() const = 0;
    // Selects an entry (-1: none).
    virtual void SetCurSel(int index) = 0;
    // Sets the text of the edit part.
    virtual void SetWindowText(const CString& text) = 0;
};
