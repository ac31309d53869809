// The control that shows the number of units found next to "Found:"; the list filling writes the number as
// its text. The dialog's implementation wraps a label; tests use a plain fake.
#pragma once

#include "platform/winapi/CString.h"

class IDeviceCountWnd {
public:
    virtual ~IDeviceCountWnd() = default;
    virtual void SetWindowText(const CString& text) = 0;
};
