// The status window of the library's port listener (CStatusWnd, net/WhoOccupiesMe.h) on a Qt widget. The
// listener sets the text on its own thread; the text is queued to the user-interface thread and becomes
// the widget's window text there. A widget that is gone by then is passed over. Texts set faster than the
// user-interface thread takes them (a burst of clients while it is busy) do not pile up: one text at most
// waits, the latest, and the ones it replaced are never shown.
#pragma once

#include "net/WhoOccupiesMe.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>

class CQueuedStatusWnd : public CStatusWnd {
public:
    // Create on the user-interface thread; keep it until the listener that uses it has been destroyed.
    explicit CQueuedStatusWnd(QWidget* widget);
    ~CQueuedStatusWnd() override;
    CQueuedStatusWnd(const CQueuedStatusWnd&) = delete;
    CQueuedStatusWnd& operator=(const CQueuedStatusWnd&) = delete;

    // Any thread.
    void SetWindowText(const CString& text) override;

private:
    // On the user-interface thread: the waiting text becomes the widget's.
    void ShowWaitingText();

    QPointer<QWidget> m_widget;
    std::mutex m_lock;
    CString m_waitingText;  // under m_lock
    bool m_bQueued = false;  // a call of ShowWaitingText is queued (under m_lock)
    std::unique_ptr<QObject> m_relay;  // lives on the user-interface thread; a call still queued dies with it
};
