// The device list box of the main dialog, as the discovery system fills it: a list box whose lines the
// finder manager replaces after each search.
#pragma once

#include "discovery/IDeviceListBox.h"
#include "ui/controls/ListBox.h"

class CDeviceListBox : public CListBox, public IDeviceListBox {
public:
    CDeviceListBox() = default;
    explicit CDeviceListBox(QWidget* widget) : CListBox(widget) {}

    using CListBox::AddString;
    void ResetContent() override { CListBox::ResetContent(); }
    int AddString(const CString& text) override { return CListBox::AddString(text.GetString()); }
};
