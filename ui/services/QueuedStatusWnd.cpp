#include "ui/services/QueuedStatusWnd.h"

#include "ui/controls/Wnd.h"

#include <QMetaObject>

CQueuedStatusWnd::CQueuedStatusWnd(QWidget* widget) : m_widget(widget), m_relay(std::make_unique<QObject>()) {}

CQueuedStatusWnd::~CQueuedStatusWnd() = default;

void CQueuedStatusWnd::SetWindowText(const CString& text) {
    QMetaObject::invokeMethod(
        m_relay.get(),
        [widget = m_widget, text] {
            CWnd window(widget.data());
            if (window.IsValid()) window.SetWindowText(text);
        },
        Qt::QueuedConnection);
}
