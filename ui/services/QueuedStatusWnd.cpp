/*
 * Relays status texts from any thread to a widget. Each set replaces the waiting text, and only
 * the first set since the last display queues a ShowWaitingText on the relay.
 */
#include "ui/services/QueuedStatusWnd.h"

#include "ui/controls/Wnd.h"

#include <QMetaObject>

#include <utility>

CQueuedStatusWnd::CQueuedStatusWnd(QWidget* widget) : m_widget(widget), m_relay(std::make_unique<QObject>()) {}

CQueuedStatusWnd::~CQueuedStatusWnd() = default;

void CQueuedStatusWnd::SetWindowText(const CString& text) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_waitingText = text;
        if (std::exchange(m_bQueued, true)) return;  // the call already queued shows it
    }
    QMetaObject::invokeMethod(m_relay.get(), [this] { ShowWaitingText(); }, Qt::QueuedConnection);
}

void CQueuedStatusWnd::ShowWaitingText() {
    CString text;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Text and flag change under one lock, so a text set after this point queues a new call.
        text = std::move(m_waitingText);
        m_bQueued = false;
    }
    CWnd window(m_widget.data());
    if (window.IsValid()) window.SetWindowText(text);
}
