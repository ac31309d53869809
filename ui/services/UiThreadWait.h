// Waits of the user-interface thread that keep the windows painted.
//
// A search, a send, or a settings read or write blocks the user-interface thread on purpose: the user
// gets the result when it is there, and nothing else happens meanwhile. The library routes each such
// wait through the UI hooks (BlockingWait, platform/winapi/UiHooks.h) to RunWaitKeepingPainted. The
// waiting step then runs on a helper thread of its own while the user-interface thread runs a
// restricted event loop under CPaintOnlyEventFilter: the windows repaint when they are uncovered or
// changed and the window manager sees a living program, but no user input acts (it is dropped, not
// kept for later) and no handler of the program runs before the step has returned, as if the thread
// were blocked.
//
// Calls for the user-interface thread from other threads (the hooks' cursors, sounds and message
// boxes) go through RunOnUiThread, which holds them back while a wait runs. A call made by the waiting
// step itself runs at once, in order, as it would have on the blocked thread.
#pragma once

#include <functional>

namespace zf::ui {

// Runs fnWait as described above and returns when it has returned (an exception it throws comes out
// here). On any other thread than the user-interface one, without an application, or inside another
// such wait, fnWait simply runs here.
void RunWaitKeepingPainted(const std::function<void()>& fnWait);

// Runs f on the user-interface thread: right here when called there; at once, while the caller waits,
// when called by a running wait's step; otherwise queued, and not while a wait runs. Nothing runs
// without an application.
void RunOnUiThread(std::function<void()> f);
// The same, and the caller waits until f has run, or until it is certain that f never will (the
// application went before it got to f).
void RunOnUiThreadAndWait(const std::function<void()>& f);

// Whether a wait is running (user-interface thread).
bool IsUiThreadWaiting();

} // namespace zf::ui
