#include "ui/services/PaintOnlyEventFilter.h"

#include "core/SysOut.h"
#include "platform/posix/RunCatching.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

CPaintOnlyEventFilter* g_pInstalled = nullptr;  // the filter of the wait running now, if any

void PostCloses(const std::vector<QPointer<QWindow>>& windows) noexcept {
    if (!QCoreApplication::instance()) return;  // the application is going: no windows are left
    for (const QPointer<QWindow>& window : windows) {
        if (!window) continue;
        zf::RunCatching([&window] { QCoreApplication::postEvent(window, new QCloseEvent); }, [](const char* pszWhat) {
            WriteLnErrToLog(L"CPaintOnlyEventFilter::HandOnHeldCloses() - vyjimka (%hs), pozadavek na zavreni okna zahozen", pszWhat);
        });
    }
}

// Held close requests on their way back to their windows: this object posts them as it is deleted, and
// the event loop deletes it. Qt runs a deleteLater() only once control is back in an event loop below the
// event handling that asked for it: not in an event loop entered meanwhile (a message box's), but once
// the waiting handler has returned to the loop that called it. Asked while this object's own event is
// handled (one level below the caller), that holds as well for a wait outside any event loop (a test
// calling a handler directly): then the next processing of events after the caller has returned carries
// it out. A next wait of the same handler processes events at the handler's level and carries it out
// too: that wait then holds the requests in turn (posted, they might reach their windows only after it,
// inside the box that follows it).
class HeldCloses : public QObject {
public:
    // Takes the windows over; the application deletes what is left at its end.
    explicit HeldCloses(std::vector<QPointer<QWindow>>& windows) : QObject(QCoreApplication::instance()) { m_windows.swap(windows); }
    ~HeldCloses() override {
        if (g_pInstalled && zf::RunCatching([this] {
                for (const QPointer<QWindow>& window : m_windows) {
                    if (window) g_pInstalled->HoldClose(window);
                }
            }, [](const char*) {})) {
            return;
        }
        PostCloses(m_windows);
    }
    HeldCloses(const HeldCloses&) = delete;
    HeldCloses& operator=(const HeldCloses&) = delete;

    // Whether the object is now to be deleted later, as described above.
    bool DeleteOnceBackInTheEventLoop() {
        QEvent event(kDeferType);
        QCoreApplication::sendEvent(this, &event);
        return m_bDeferred;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != kDeferType) return QObject::event(e);
        deleteLater();
        m_bDeferred = true;
        return true;
    }

private:
    static inline const QEvent::Type kDeferType = static_cast<QEvent::Type>(QEvent::registerEventType());
    std::vector<QPointer<QWindow>> m_windows;
    bool m_bDeferred = false;
};

} // namespace

CPaintOnlyEventFilter::CPaintOnlyEventFilter() : m_pOuter(g_pInstalled) {
    QCoreApplication::instance()->installEventFilter(this);
    g_pInstalled = this;
}

CPaintOnlyEventFilter::~CPaintOnlyEventFilter() {
    g_pInstalled = m_pOuter;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    HandOnHeldCloses();
}

void CPaintOnlyEventFilter::HoldClose(QWindow* window) {
    if (std::none_of(m_heldCloses.begin(), m_heldCloses.end(), [window](const QPointer<QWindow>& w) { return w == window; }))
        m_heldCloses.emplace_back(window);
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
        HoldClose(static_cast<QWindow*>(watched));
        return true;
    case QEvent::Timer:
        // A window's own timer delivers its update requests, which paint; nobody else's ticks now.
        return !watched->isWindowType();
    default:
        return false;
    }
}

void CPaintOnlyEventFilter::HandOnHeldCloses() noexcept {
    if (m_heldCloses.empty()) return;
    HeldCloses* pHeld = nullptr;
    bool bDeferred = false;
    zf::RunCatching(
        [&] {
            pHeld = new HeldCloses(m_heldCloses);
            bDeferred = pHeld->DeleteOnceBackInTheEventLoop();
        },
        [](const char*) {});
    if (bDeferred) return;
    // Memory ran out on the way: the requests go to their windows now rather than never (a box shown
    // meanwhile is no part of a stack and may go with its window).
    if (pHeld) {
        delete pHeld;
    } else {
        PostCloses(m_heldCloses);
    }
    m_heldCloses.clear();
}
