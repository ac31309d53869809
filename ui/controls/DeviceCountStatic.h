// The unit count next to "Found:", as the discovery system writes it.
#pragma once

#include "discovery/IDeviceCountWnd.h"
#include "ui/controls/Static.h"

class CDeviceCountStatic : public CStatic, public IDeviceCountWnd {
public:
    CDeviceCountStatic() = default;
    explicit CDeviceCountStatic(QWidget* widget) : CStatic(widget) {}

    using CStatic::SetWindowText;
    void SetWindowText(const CString& text) override { CStatic::SetWindowText(text.GetString()); }
};
