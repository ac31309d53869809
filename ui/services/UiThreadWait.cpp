#include "ui/services/UiThreadWait.h"

#include "ui/services/HandlerGuard.h"
#include "ui/services/PaintOnlyEventFilter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zf::ui {

namespace {

// A call that a wait's step hands to the user-interface thread and waits for.
struct StepCall {
    const std::function<void()>* f;
    bool done = false;
    std::exception_ptr error;
};

struct RunningWait {
    QAbstractEventDispatcher* dispatcher = nullptr;  // the user-interface thread's, woken by the step
    CPaintOnlyEventFilter* filter = nullptr;
    std::mutex lock;                 // guards what follows
    std::condition_variable answered;
    std::deque<StepCall*> calls;
    bool finished = false;           // the step has returned
};

RunningWait* g_running = nullptr;              // user-interface thread only
thread_local RunningWait* t_stepOf = nullptr;  // on a step's helper thread: its wait
// Calls from other threads that fell into a wait, in order (user-interface thread only).
std::vector<std::function<void()>> g_heldCalls;

bool IsUiThread(const QCoreApplication* app) { return app && QThread::currentThread() == app->thread(); }

void RunOrHold(const std::function<void()>& f) {
    if (g_running) g_heldCalls.push_back(f);
    else f();
}

void Post(QCoreApplication* app, std::function<void()> f) {
    // The call runs from the toolkit's event loop: nothing it lets out may pass through the toolkit.
    QMetaObject::invokeMethod(app, [f = std::move(f)] { RunHandler(L"RunOnUiThread()", [&f] { RunOrHold(f); }); },
                              Qt::QueuedConnection);
}

// Queues the calls held back during a wait again, to run once the event loop gets to them.
void ReleaseHeldCalls(QCoreApplication* app) {
    std::vector<std::function<void()>> held;
    held.swap(g_heldCalls);
    for (auto& f : held) Post(app, std::move(f));
}

// Runs the step's calls that are waiting; true once the step has returned and none is left.
bool ServeStep(RunningWait& wait) {
    for (;;) {
        StepCall* call = nullptr;
        {
            std::lock_guard<std::mutex> g(wait.lock);
            if (wait.calls.empty()) return wait.finished;
            call = wait.calls.front();
            wait.calls.pop_front();
        }
        // As on the blocked thread itself: a message box the step shows takes the user's answer, and
        // whatever runs meanwhile runs as it would in that box.
        wait.filter->SetSuspended(true);
        g_running = nullptr;
        try {
            (*call->f)();
        } catch (...) {
            call->error = std::current_exception();
        }
        g_running = &wait;
        wait.filter->SetSuspended(false);
        {
            std::lock_guard<std::mutex> g(wait.lock);
            call->done = true;
        }
        wait.answered.notify_all();
    }
}

// Hands f to the user-interface thread that waits for this step, and waits until it has run there.
void CallFromStep(RunningWait& wait, const std::function<void()>& f) {
    StepCall call{&f, false, nullptr};
    {
        std::lock_guard<std::mutex> g(wait.lock);
        wait.calls.push_back(&call);
    }
    wait.dispatcher->wakeUp();
    std::unique_lock<std::mutex> g(wait.lock);
    wait.answered.wait(g, [&call] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
}

// What a thread waits on until a call it queued is done with: set when the token goes.
class Completion {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_done = true;
        }
        m_cv.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait(g, [this] { return m_done; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
};

// Shared by every copy of a queued call; when the last copy goes (after running, or dropped unrun with
// the application), the completion is set.
class CompletionToken {
public:
    explicit CompletionToken(std::shared_ptr<Completion> completion) : m_completion(std::move(completion)) {}
    ~CompletionToken() { m_completion->Set(); }
    CompletionToken(const CompletionToken&) = delete;
    CompletionToken& operator=(const CompletionToken&) = delete;

private:
    std::shared_ptr<Completion> m_completion;
};

} // namespace

void RunWaitKeepingPainted(const std::function<void()>& fnWait) {
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = IsUiThread(app) ? QAbstractEventDispatcher::instance() : nullptr;
    if (!dispatcher || g_running) {
        fnWait();
        return;
    }
    RunningWait wait;
    wait.dispatcher = dispatcher;
    CPaintOnlyEventFilter filter;
    wait.filter = &filter;

    std::exception_ptr error;
    std::thread step;
    try {
        step = std::thread([&wait, &fnWait, &error, dispatcher] {
            t_stepOf = &wait;
            try {
                fnWait();
            } catch (...) {
                error = std::current_exception();
            }
            t_stepOf = nullptr;
            {
                std::lock_guard<std::mutex> g(wait.lock);
                wait.finished = true;
            }
            dispatcher->wakeUp();
        });
    } catch (const std::exception&) {
        // No thread for the step (memory or threads ran out): it runs here, as a plain blocking wait.
        fnWait();
        return;
    }
    g_running = &wait;
    // Sleeps until the window system, a posted event or the step has something; the filter decides
    // what of it may act.
    do {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } while (!ServeStep(wait));
    step.join();

    g_running = nullptr;
    ReleaseHeldCalls(app);
    if (error) std::rethrow_exception(error);
}  // the filter goes and hands the close requests it held on

void RunOnUiThread(std::function<void()> f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (RunningWait* wait = t_stepOf) {
        CallFromStep(*wait, f);
    } else if (IsUiThread(app)) {
        f();
    } else {
        Post(app, std::move(f));
    }
}

void RunOnUiThreadAndWait(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || t_stepOf || IsUiThread(app)) {
        RunOnUiThread(f);
        return;
    }
    auto completion = std::make_shared<Completion>();
    {
        auto token = std::make_shared<CompletionToken>(completion);
        Post(app, [&f, token] { f(); });
    }
    completion->Wait();
}

bool IsUiThreadWaiting() { return g_running != nullptr; }

} // namespace zf::ui
