// The application-wide event filter of a wait on the user-interface thread (UiThreadWait.h): while it is
// installed, the program's windows go on painting and nothing the user does acts.
//
// - Passed on: painting and exposure, geometry, layout, show and hide, focus and activation changes, the
//   windows' own update timers, and the rest of the toolkit's internal traffic.
// - Dropped for good: user input of every kind (mouse, wheel, keys, touch, tablet, hover and enter,
//   context menus, shortcuts, input methods, drag and drop, tool tips). A click or a key pressed during
//   the wait does nothing, then or later.
// - Held: a window's close request (the window manager's close box). The destructor hands it on, to be
//   carried out once the handler that waited has returned to the event loop that runs the window, as if
//   the box had been clicked then: a message box that handler shows after the wait is answered first.
//   Carried out earlier, inside that box's own event loop, the close would delete the window under the
//   handler that still runs in it (and the box, a child of the window). For a wait outside any event loop
//   (a test calling a handler directly) it is carried out once events are next processed after the caller
//   has returned. A later wait of the same handler takes the requests over, so that they come after its
//   end too.
// - Held back: timer ticks of every other object. A single-shot timer that falls due fires after the
//   wait; a repeating one skips the ticks that fell into it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <vector>

class QEvent;

class CPaintOnlyEventFilter : public QObject {
public:
    // Installs itself on the application; the destructor removes it and hands the held close requests on.
    CPaintOnlyEventFilter();
    ~CPaintOnlyEventFilter() override;
    CPaintOnlyEventFilter(const CPaintOnlyEventFilter&) = delete;
    CPaintOnlyEventFilter& operator=(const CPaintOnlyEventFilter&) = delete;

    // While suspended every event passes (a message box of the waiting step must take its answer).
    void SetSuspended(bool bSuspended) { m_bSuspended = bSuspended; }
    // Holds a close request for the window as one that came during this wait (once per window).
    void HoldClose(QWindow* window);

    // The events that a user's action produces (the filter drops these).
    static bool IsUserInput(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandOnHeldCloses() noexcept;

    std::vector<QPointer<QWindow>> m_heldCloses;
    bool m_bSuspended = false;
    CPaintOnlyEventFilter* m_pOuter;  // the filter of a wait this one runs inside, if any
};
