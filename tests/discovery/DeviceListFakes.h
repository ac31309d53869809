// Plain fakes of the dialog controls that the list filling writes into.
#pragma once

#include "PrintCString.h"
#include "discovery/IDeviceComboBox.h"
#include "discovery/IDeviceCountWnd.h"
#include "discovery/IDeviceListBox.h"

#include <gtest/gtest.h>

#include <vector>

// A list box that, like the dialog's, shows a fill's lines only when the fill ends: a fill that never ends
// shows nothing new.
class FakeListBox : public IDeviceListBox {
public:
    void ResetContent() override {
        Target().clear();
        ++resets;
    }
    int AddString(const CString& text) override {
        Target().push_back(text);
        return static_cast<int>(Target().size()) - 1;
    }
    void BeginFill() override {
        if (filling) ADD_FAILURE() << "a fill began inside another";
        filling = true;
        held = lines;
    }
    void EndFill() override {
        if (!filling) ADD_FAILURE() << "a fill ended that never began";
        filling = false;
        lines = std::move(held);
        held.clear();
        ++fills;
    }
    std::vector<CString> lines;  // what the list box shows
    int resets = 0;
    int fills = 0;  // fills ended
    bool filling = false;

private:
    std::vector<CString>& Target() { return filling ? held : lines; }
    std::vector<CString> held;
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
