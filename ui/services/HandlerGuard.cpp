#include "ui/services/HandlerGuard.h"

#include "core/SysOut.h"
#include "platform/posix/RunCatching.h"
#include "ui/controls/MessageBox.h"

#include <cstring>
#include <exception>
#include <new>

namespace zf::ui {

namespace {

// Room for the text of an exception, kept beyond the exception's life without allocating.
constexpr size_t kWhatRoom = 120;

struct Failure {
    bool bOutOfMemory = false;
    char szWhat[kWhatRoom] = "";
};

// Runs fn; what it lets out is logged and described in `failure`.
bool RunLogging(const wchar_t* pszWhere, const std::function<void()>& fn, Failure* pFailure) noexcept {
    return zf::RunCatching([&] { fn(); }, [pszWhere, pFailure](const char* pszWhat) {
        WriteLnErrToLog(L"%s - vyjimka (%hs), akce zrusena", pszWhere, pszWhat);
        if (!pFailure) return;
        std::strncpy(pFailure->szWhat, pszWhat, kWhatRoom - 1);
        // Still inside the handler of the exception: asked again, it tells its kind.
        try {
            throw;
        } catch (const std::bad_alloc&) {
            pFailure->bOutOfMemory = true;
        } catch (...) {
        }
    });
}

void TellUser(const wchar_t* pszWhere, const Failure& failure) noexcept {
    zf::RunCatching(
        [&] {
            if (failure.bOutOfMemory) {
                AfxMessageBox(kFailedForMemoryText, MB_OK | MB_ICONWARNING);
            } else {
                CString text;
                text.Format(kFailedForErrorFormat, failure.szWhat);
                AfxMessageBox(text, MB_OK | MB_ICONWARNING);
            }
        },
        [pszWhere](const char* pszWhat) { WriteLnErrToLog(L"%s - vyjimka (%hs), zpravu o zruseni akce nelze zobrazit", pszWhere, pszWhat); });
}

} // namespace

bool RunHandler(const wchar_t* pszWhere, const std::function<void()>& fn) noexcept { return RunLogging(pszWhere, fn, nullptr); }

bool RunWindowHandler(const wchar_t* pszWhere, const std::function<void()>& fn) noexcept {
    Failure failure;
    if (RunLogging(pszWhere, fn, &failure)) return true;
    // Told once the exception is gone: what the handler held is free again, the box needs little.
    TellUser(pszWhere, failure);
    return false;
}

std::function<void()> GuardedHandler(const wchar_t* pszWhere, std::function<void()> fn) {
    return [pszWhere, fn = std::move(fn)] { RunWindowHandler(pszWhere, fn); };
}

} // namespace zf::ui
