// Restarting and shutting down the machine (the platform's ExitWindowsEx).
//
// The default asks systemd ("systemctl reboot" / "systemctl poweroff", with "-i" for a forced request
// that ignores inhibitors); systemd and polkit decide whether this user may. The request is started and
// not waited for, as on the platform. Tests install a handler of their own, so nothing real happens.
#pragma once

#include "platform/winapi/CString.h"

constexpr UINT EWX_LOGOFF = 0x0;
constexpr UINT EWX_SHUTDOWN = 0x1;
constexpr UINT EWX_REBOOT = 0x2;
constexpr UINT EWX_FORCE = 0x4;
constexpr UINT EWX_POWEROFF = 0x8;

// TRUE when the request was passed on (the machine goes down later); logging off is not supported.
BOOL ExitWindowsEx(UINT uFlags, DWORD dwReason);

namespace zf::power {
using Handler = BOOL (*)(UINT uFlags);
// Replaces what ExitWindowsEx does (null: the systemd request again); returns the previous handler.
Handler SetHandler(Handler handler);
} // namespace zf::power
