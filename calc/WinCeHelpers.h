// Helpers of the handheld (Windows CE) platform: the IrDA serial port, the name of the current
// connection and closing a connection's window.
//
// They read that platform's registry layout from the registry store (core/Registry.h), so on a machine
// without those keys they report failure: GetIrdaComPort 255, GetCurrentConnectionName an untouched
// buffer, CloseConnectionWindow 1.
//   HKEY_LOCAL_MACHINE "Comm\IrDA"          DWORD "Port"
//   HKEY_LOCAL_MACHINE "Comm\IrDA\Linkage"  multi-string "Bind", the IrDA driver's name first
//   HKEY_LOCAL_MACHINE "Comm\<driver>\Parms" DWORD "Port"
//   HKEY_CURRENT_USER  "ControlPanel\Comm"  string "Cnct", the current connection's name
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

inline constexpr int kConnectionNameChars = 2048;

// The IrDA port number (low byte of "Port", from "Comm\IrDA" or else from the driver named in its
// "Linkage"), or the code of the step that failed, with the thread's last error set to the failing
// call's code: 255 open "Comm\IrDA", 254 close it, 253 open "Linkage", 252 size of "Bind", 251 read
// "Bind", 250 open the driver's "Parms", 249 read its "Port", 248 close the last key. (A port number
// from 248 up cannot be told from these codes.)
uint8_t GetIrdaComPort();

// Copies the current connection's name into out (kConnectionNameChars characters); leaves out as it is
// when the name cannot be read.
void GetCurrentConnectionName(wchar_t* out);

// What CloseConnectionWindow needs of a window: its title and a request to close.
class IConnectionWindow {
public:
    virtual ~IConnectionWindow() = default;
    // Copies at most capacity - 1 characters of the title and a terminator into buffer; the number
    // copied.
    virtual int GetTitle(wchar_t* buffer, int capacity) const = 0;
    // Asks the window to close (a close message); the message's result.
    virtual long SendCloseRequest() = 0;
};

// Asks the window to close when its title (its first 49 characters) contains the current connection's
// name and that name is not "USB Socket Default"; when the request's result is 0 it then waits 200 ms.
// 0 when it asked, else 1 (also without a window or a readable, non-empty connection name).
int CloseConnectionWindow(IConnectionWindow* window);
