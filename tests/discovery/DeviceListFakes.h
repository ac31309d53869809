// Plain fakes of the dialog controls that the list filling writes into.
#pragma once

#include "PrintCString.h"
#include "discovery/IDeviceComboBox.h"
#include "discovery/IDeviceCountWnd.h"
#include "discovery/IDeviceListBox.h"

#include <vector>

class FakeListBox : public IDeviceListBox {
public:
    void ResetContent() override { lines.clear(); ++resets; }
    int AddString(const CString& text) override {
        lines.push_back(text);
        return static_cast<int>(lines.size()) - 1;
    }
    std::vector<CString> lines;
    int resets = 0;
};

class FakeCountWnd : public IDeviceCountWnd {
public:
    void SetWindowText(const CString& t) override { text = t; }
    CString text;
};

class FakeComboBox : public IDeviceComboBox {
public:
    void ResetContent() override { entries.clear(); sel = -1; text.Empty(); }
    int AddString(const CString& t) override {
        entries.push_back(t);
        return static_cast<int>(entries.size()) - 1;
    }
    int InsertString(int index, const CString& t) override {
        if (index < 0 || index > GetCount()) index = GetCount();
        entries.insert(entries.begin() + index, t);
        return index;
    }
    int GetCount() const override { return static_cast<int>(entries.size()); }
    void SetCurSel(int index) override {
        sel = index;
        if (index >= 0 && index < GetCount()) text = entries[static_cast<size_t>(index)];
    }
    void SetWindowText(const CString& t) override { text = t; }
    std::vector<CString> entries;
    int sel = -1;
    CString text;
};
