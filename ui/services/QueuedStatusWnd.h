// The status window of the library's port listener (CStatusWnd, net/WhoOccupiesMe.h) on a Qt widget. The
// listener sets the text on its own thread; the text is queued to the user-interface thread and becomes
// the widget's window text there. A widget that is gone by then is passed over.
#pragma once

#include "net/WhoOccupiesMe.h"

#include <QPointer>
#include <QWidget>
#include <memory>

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
    QPointer<QWidget> m_widget;
    std::unique_ptr<QObject> m_relay;  // lives on the user-interface thread; texts still queued die with it
};
