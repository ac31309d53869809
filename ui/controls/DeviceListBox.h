// The device list box of the main dialog, as the discovery system fills it: a list box whose lines the
// finder manager replaces after each search.
#pragma once

#include "discovery/IDeviceListBox.h"
#include "ui/controls/ListBox.h"

#include <QStringList>

class CDeviceListBox : public CListBox, public IDeviceListBox {
public:
    CDeviceListBox() = default;
    explicit CDeviceListBox(QWidget* widget) : CListBox(widget) {}

    using CListBox::AddString;
    void ResetContent() override;
    int AddString(const CString& text) override;
    // A fill keeps its lines here and hands them to the list widget in one step at its end, with the
    // repainting held meanwhile: line by line, every line is an insertion of its own into the widget's model
    // and view, which costs a search of 20,000 units tens of milliseconds.
    void BeginFill() override;
    void EndFill() override;

private:
    bool m_bFilling = false;
    QStringList m_fillLines;  // the lines of the running fill, not yet in the widget
};
