/*
 * Routes ExitWindowsEx to an installed handler or, when none is set, to a systemctl request that
 * is started and not waited for.
 */
#include "platform/posix/SystemPower.h"

#include "platform/posix/Process.h"
#include "platform/winapi/SystemError.h"

#include <atomic>

namespace {

// Atomic, so SetHandler and ExitWindowsEx may run on different threads without a lock; nullptr
// selects the systemd request.
constinit std::atomic<zf::power::Handler> g_handler{nullptr};

BOOL AskSystemd(UINT uFlags) {
    CString parameters;
    // Reboot wins when both the reboot and the shutdown bits are set; EWX_LOGOFF, being 0, ends in
    // ERROR_INVALID_PARAMETER.
    if (uFlags & EWX_REBOOT) {
        parameters = L"reboot";
    } else if (uFlags & (EWX_SHUTDOWN | EWX_POWEROFF)) {
        parameters = L"poweroff";
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (uFlags & EWX_FORCE) parameters += L" -i";
    zf::proc::LaunchRequest request;
    request.file = L"systemctl";
    request.parameters = parameters;
    request.hidden = true;
    const HANDLE h = zf::proc::Launch(request);
    // Only the start is checked: the handle is closed at once, so systemctl's exit status is never
    // seen.
    if (!h) return FALSE;
    CloseHandle(h);
    return TRUE;
}

} // namespace

BOOL ExitWindowsEx(UINT uFlags, DWORD /*dwReason*/) {
    const zf::power::Handler h = g_handler.load();
    return h ? h(uFlags) : AskSystemd(uFlags);
}

namespace zf::power {
Handler SetHandler(Handler handler) { return g_handler.exchange(handler); }
} // namespace zf::power
