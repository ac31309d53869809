#include "ui/services/PaintOnlyEventFilter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

CPaintOnlyEventFilter::CPaintOnlyEventFilter() { QCoreApplication::instance()->installEventFilter(this); }

CPaintOnlyEventFilter::~CPaintOnlyEventFilter() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool CPaintOnlyEventFilter::IsUserInput(const QEvent* event) {
    // Mouse, wheel, keys (with the shortcut overrides that precede them), touch, tablet, hover and enter,
    // context menus, native gestures.
    if (event->isInputEvent()) return true;
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::StatusTip:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::FileOpen:
        return true;
    default:
        return false;
    }
}

bool CPaintOnlyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (m_bSuspended) return false;
    if (IsUserInput(event)) return true;
    switch (event->type()) {
    case QEvent::Close:
        if (!watched->isWindowType()) return false;
        if (std::none_of(m_heldCloses.begin(), m_heldCloses.end(), [watched](const QPointer<QWindow>& w) { return w == watched; }))
            m_heldCloses.emplace_back(static_cast<QWindow*>(watched));
        return true;
    case QEvent::Timer:
        // A window's own timer delivers its update requests, which paint; nobody else's ticks now.
        return !watched->isWindowType();
    default:
        return false;
    }
}

void CPaintOnlyEventFilter::ReleaseHeldCloses() {
    for (const QPointer<QWindow>& window : m_heldCloses) {
        if (window) QCoreApplication::postEvent(window, new QCloseEvent);
    }
    m_heldCloses.clear();
}
