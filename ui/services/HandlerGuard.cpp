#include "ui/services/HandlerGuard.h"

#include "core/SysOut.h"
#include "platform/posix/RunCatching.h"

namespace zf::ui {

bool RunHandler(const wchar_t* pszWhere, const std::function<void()>& fn) noexcept {
    return zf::RunCatching([&] { fn(); }, [pszWhere](const char* pszWhat) {
        WriteLnErrToLog(L"%s - vyjimka (%hs), akce zrusena", pszWhere, pszWhat);
    });
}

std::function<void()> GuardedHandler(const wchar_t* pszWhere, std::function<void()> fn) {
    return [pszWhere, fn = std::move(fn)] { RunHandler(pszWhere, fn); };
}

} // namespace zf::ui
