// Nothing leaves the user-interface thread's handlers: whatever an event handler, a timer or a queued call
// lets out stops at the application object, and a call handed over from another thread at its own guard
// (one error line each), and the program goes on with the next event; a wait of the thread that cannot
// start its helper thread still waits, and leaves nothing held. (The dialogs' handlers: the main dialog's
// tests.)
#include "UiTestSupport.h"

#include "ui/app/GuardedApplication.h"
#include "ui/services/UiThreadWait.h"
#include "support/StderrCapture.h"
#include "support/TextCount.h"
#include "tools/testsupport/FailingAllocation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>
#include <string>
#include <thread>

namespace {

using zf::test::CountOf;

// An object whose event handler runs what the test gives it, for events the test posts.
class EventTarget : public QObject {
public:
    static inline const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    std::function<void()> onEvent;

protected:
    bool event(QEvent* e) override {
        if (e->type() != kType) return QObject::event(e);
        onEvent();
        return true;
    }
};

// Handlers that run from the event loop, the last resort's cases: what they let out is one error line, and
// the next event is served. No box: none of them is what the user started (that is a window's handler's).
TEST(GuardedApplication, WhatAHandlerLetsOutIsOneLineAndTheNextEventIsServed) {
    ASSERT_NE(dynamic_cast<CGuardedApplication*>(QCoreApplication::instance()), nullptr);
    int served = 0;
    bool fail = true;
    // Fails the first time, then counts.
    const auto handler = [&] {
        if (fail) {
            fail = false;
            throw std::bad_alloc();
        }
        ++served;
    };
    EventTarget target;
    target.onEvent = handler;
    struct Case {
        const char* what;
        std::function<void()> deliver;  // one event that runs the handler
        const char* line;
    };
    const Case cases[] = {
        {"an event handler", [&] {
             QCoreApplication::postEvent(&target, new QEvent(EventTarget::kType));
             QCoreApplication::processEvents();
         }, "CZevlinFinderApp::notify() - vyjimka (std::bad_alloc) pri udalosti"},
        {"a timer", [&] {
             QTimer::singleShot(0, handler);
             QTest::qWait(20);
         }, "CZevlinFinderApp::notify() - vyjimka (std::bad_alloc) pri udalosti"},
        {"a queued call", [&] {
             QMetaObject::invokeMethod(QCoreApplication::instance(), handler, Qt::QueuedConnection);
             QCoreApplication::processEvents();
         }, "CZevlinFinderApp::notify() - vyjimka (std::bad_alloc) pri udalosti"},
        {"a call from another thread", [&] {
             std::thread other([&] { zf::ui::RunOnUiThread(handler); });
             other.join();
             QCoreApplication::processEvents();
         }, "RunOnUiThread() - vyjimka (std::bad_alloc), akce zrusena"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fail = true;
        served = 0;
        MessageBoxRecorder boxes;
        zf::test::StderrCapture capture;
        c.deliver();
        c.deliver();
        const std::string log = capture.Finish();
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(served, 1);
        EXPECT_EQ(CountOf(log, c.line), 1u) << log;
        EXPECT_EQ(CountOf(log, "[Error]"), 1u) << log;
    }
}

// Every allocation of a wait on the user-interface thread fails in turn: the waiting step runs (at most
// once), and afterwards no wait is left running, so calls from other threads are not held back for ever.
TEST(UiThreadWait, MemoryRunningOutInAWaitLeavesNothingHeld) {
    // A first wait makes what the toolkit keeps from one wait to the next (room in lists), so that each
    // run below allocates the same.
    zf::ui::RunWaitKeepingPainted([] {});
    for (long n = 1; n < 10000; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        int ran = 0;
        bool threw = false;
        const std::function<void()> step = [&ran] { ++ran; };
        zf::test::FailNthAllocationHere(n);
        try {
            zf::ui::RunWaitKeepingPainted(step);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool injected = zf::test::DisarmAllocationFailure();
        EXPECT_FALSE(zf::ui::IsUiThreadWaiting());
        EXPECT_TRUE(ran == 1 || (threw && ran == 0)) << ran << " " << threw;
        // A call from another thread reaches this thread.
        bool called = false;
        std::thread other([&called] { zf::ui::RunOnUiThread([&called] { called = true; }); });
        other.join();
        QCoreApplication::processEvents();
        EXPECT_TRUE(called);
        if (!injected || HasFailure()) break;
    }
}

} // namespace
