// The boundary between the toolkit and a handler of the program on the user-interface thread.
//
// The toolkit's own code is built without exceptions: one that passes through it skips its clean-ups, so
// whatever a handler of the program lets out (memory that ran out above all) must stop before it gets
// there. The dialogs' notifications, the window commands, Enter, Escape and the close box, the device
// list's fill and the calls handed to the thread from other threads run inside such a guard; the
// application object's notify() catches, as the last resort, what other handlers let out (see
// ui/app/GuardedApplication.h).
//
// A window's handler is what the user started with a click or a key: when the guard cancels it, the user
// is told so, or the window's state (an empty list after a search that ran out of memory) would read as
// the operation's result.
#pragma once

#include <functional>

namespace zf::ui {

// Runs fn; what it lets out goes no further: one error line in the log, "<pszWhere> - vyjimka (<what>),
// akce zrusena". true when fn returned by itself.
bool RunHandler(const wchar_t* pszWhere, const std::function<void()>& fn) noexcept;
// The same for a window's handler (a dialog's notification, a window command): a cancelled handler is
// also a warning box for the user, captioned "ZevlinFinder", saying that the operation failed and why.
bool RunWindowHandler(const wchar_t* pszWhere, const std::function<void()>& fn) noexcept;
// fn to be run by RunWindowHandler whenever it is called (a window's connections and callbacks).
std::function<void()> GuardedHandler(const wchar_t* pszWhere, std::function<void()> fn);

// The warning's text: the first for memory that ran out (std::bad_alloc), the second, with the
// exception's text, for anything else.
inline constexpr const wchar_t* kFailedForMemoryText = L"Can't finish the operation: not enough memory!";
inline constexpr const wchar_t* kFailedForErrorFormat = L"Can't finish the operation: unexpected error (%hs)!";

} // namespace zf::ui
