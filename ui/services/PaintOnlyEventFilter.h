// The application-wide event filter of a wait on the user-interface thread (UiThreadWait.h): while it is
// installed, the program's windows go on painting and nothing the user does acts.
//
// - Passed on: painting and exposure, geometry, layout, show and hide, focus and activation changes, the
//   windows' own update timers, and the rest of the toolkit's internal traffic.
// - Dropped for good: user input of every kind (mouse, wheel, keys, touch, tablet, hover and enter,
//   context menus, shortcuts, input methods, drag and drop, tool tips). A click or a key pressed during
//   the wait does nothing, then or later.
// - Held: a window's close request (the window manager's close box); ReleaseHeldCloses sends it to the
//   window again once the wait is over, as if the box had been clicked then.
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
    // Installs itself on the application; the destructor removes it.
    CPaintOnlyEventFilter();
    ~CPaintOnlyEventFilter() override;
    CPaintOnlyEventFilter(const CPaintOnlyEventFilter&) = delete;
    CPaintOnlyEventFilter& operator=(const CPaintOnlyEventFilter&) = delete;

    // While suspended every event passes (a message box of the waiting step must take its answer).
    void SetSuspended(bool bSuspended) { m_bSuspended = bSuspended; }
    // Posts every held close request to its window (still there) again.
    void ReleaseHeldCloses();

    // The events that a user's action produces (the filter drops these).
    static bool IsUserInput(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWindow>> m_heldCloses;
    bool m_bSuspended = false;
};
