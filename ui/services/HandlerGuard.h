// The boundary between the toolkit and a handler of the program on the user-interface thread.
//
// The toolkit's own code is built without exceptions: one that passes through it skips its clean-ups, so
// whatever a handler of the program lets out (memory that ran out above all) must stop before it gets
// there. The dialogs' notifications, the window commands and the calls handed to the thread from other
// threads run inside such a guard; the application object's notify() catches, as the last resort, what
// other handlers let out (see ui/app/GuardedApplication.h).
#pragma once

#include <functional>

namespace zf::ui {

// Runs fn; what it lets out goes no further: one error line in the log, "<pszWhere> - vyjimka (<what>),
// akce zrusena". true when fn returned by itself.
bool RunHandler(const wchar_t* pszWhere, const std::function<void()>& fn) noexcept;
// fn to be run by RunHandler whenever it is called (for connections and callbacks).
std::function<void()> GuardedHandler(const wchar_t* pszWhere, std::function<void()> fn);

} // namespace zf::ui
