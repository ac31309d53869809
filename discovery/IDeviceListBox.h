// The device list box of the main dialog as the list filling sees it: emptied, then one line per record.
// The dialog's implementation wraps its list widget (no sorting, fixed-pitch font); tests use a plain fake.
#pragma once

#include "platform/winapi/CString.h"

class IDeviceListBox {
public:
    virtual ~IDeviceListBox() = default;
    // Removes every line.
    virtual void ResetContent() = 0;
    // Appends a line at the end; returns its index.
    virtual int AddString(const CString& text) = 0;
    // Around a whole fill, the emptying and every line: the list box may hold the lines and its repainting
    // until EndFill and then show them all at once (a search fills thousands). Each BeginFill is followed by
    // exactly one EndFill; what the list box shows after it is what the calls between them say.
    virtual void BeginFill() {}
    virtual void EndFill() {}
};
