#include "platform/posix/WorkerThread.h"

#include "platform/posix/DebugOutput.h"
#include "platform/posix/RunCatching.h"
#include "platform/posix/UdpSocket.h"
#include "platform/posix/WallClock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local CWorkerThread* t_pCurrent = nullptr;

// Timer ids come from one process-wide counter, as the system hands them out; they start well above
// the ids callers ask for, so a caller that keeps its own guess instead of the returned id is caught.
std::atomic<UINT_PTR> g_nextTimerId{0x7F00};

// How long the loop reads what waits on its sockets before a due tick, at most: a flood of datagrams must
// not hold the tick off (a worker's third tick ends its operation on time, and a waiting finder relies on
// that). Datagrams that arrived before the tick and are still waiting then are read after it, as long as
// the sockets stay open.
constexpr std::int64_t kMaxReadAheadBeforeTickUs = 50 * 1000;

// After the loop's own work failed (memory is short), it waits this long before its next round instead
// of failing again at once.
constexpr auto kPauseAfterLoopFailure = std::chrono::milliseconds(10);

const char* StepName(LoopStep step) {
    switch (step) {
    case LoopStep::ThreadMessage: return "thread message";
    case LoopStep::SocketNotification: return "socket notification";
    case LoopStep::TimerTick: return "timer tick";
    case LoopStep::Loop: return "the loop";
    }
    return "the loop";
}

} // namespace

CWorkerThread::CWorkerThread() { m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

CWorkerThread::~CWorkerThread() {
    StopThread();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

BOOL CWorkerThread::CreateThread(DWORD dwCreateFlags, UINT /*nStackSize*/) {
    std::unique_lock<std::mutex> g(m_mutex);
    if (m_thread.joinable() || m_wakeFd < 0) return FALSE;
    m_bRunning = true;
    m_bEnded = false;
    m_bResumed = (dwCreateFlags & CREATE_SUSPENDED) == 0;
    m_nThreadID = 0;
    try {
        m_thread = std::thread(&CWorkerThread::ThreadMain, this);
    } catch (...) {
        m_bRunning = false;
        return FALSE;
    }
    // Like the framework, return once the new thread exists and has its id.
    m_cvStart.wait(g, [this] { return m_nThreadID != 0; });
    return TRUE;
}

DWORD CWorkerThread::ResumeThread() {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_thread.joinable()) return 0xFFFFFFFFu;
    const DWORD previous = m_bResumed ? 0 : 1;
    m_bResumed = true;
    m_cvStart.notify_all();
    return previous;
}

BOOL CWorkerThread::PostThreadMessage(UINT message, WPARAM wParam, CThreadParam lParam) {
    try {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_bRunning) return FALSE;  // lParam's block is deleted on return
        m_queue.push_back(Message{message, wParam, std::move(lParam)});
    } catch (const std::bad_alloc&) {
        return FALSE;  // no room in the queue: the message and its block are gone
    }
    Wake();
    return TRUE;
}

void CWorkerThread::StopThread() {
    if (std::this_thread::get_id() == m_thread.get_id()) {
        PostThreadMessage(WM_QUIT, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_thread.joinable()) return;
        if (m_bRunning) m_queue.push_back(Message{WM_QUIT, 0, CThreadParam()});
        m_bResumed = true;  // a thread still waiting to be resumed starts, sees the quit and ends
        m_cvStart.notify_all();
    }
    Wake();
    m_thread.join();
}

BOOL CWorkerThread::WaitForThreadEnd(DWORD nMilliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (!m_thread.joinable() || m_bEnded) break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id()) m_thread.join();
    return TRUE;
}

BOOL CWorkerThread::IsThreadRunning() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_thread.joinable() && !m_bEnded;
}

UINT_PTR CWorkerThread::SetTimer(HWND hWnd, UINT_PTR /*nIDEvent*/, UINT nElapse, TIMERPROC lpTimerFunc) {
    if (hWnd) return 0;  // only window-less thread timers exist here
    const UINT elapse = std::max<UINT>(nElapse, 10);  // the platform's minimum interval
    const UINT_PTR id = g_nextTimerId.fetch_add(1);
    try {
        std::lock_guard<std::mutex> g(m_mutex);
        m_timers.push_back(Timer{id, elapse, lpTimerFunc, zf::clock::TickNowUs() + std::int64_t{elapse} * 1000});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    Wake();
    return id;
}

BOOL CWorkerThread::KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    if (hWnd) return FALSE;
    std::lock_guard<std::mutex> g(m_mutex);
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.id == uIDEvent; });
    if (it == m_timers.end()) return FALSE;
    m_timers.erase(it);
    return TRUE;
}

CWorkerThread* CWorkerThread::GetCurrent() { return t_pCurrent; }

void CWorkerThread::AddSocket(CUdpSocket* pSocket) {
    if (!pSocket || pSocket->m_hSocket == INVALID_SOCKET) return;
    std::lock_guard<std::mutex> g(m_mutex);
    m_sockets.push_back(Watched{pSocket, pSocket->m_hSocket, m_nextSerial++});
}

void CWorkerThread::RemoveSocket(CUdpSocket* pSocket) {
    std::lock_guard<std::mutex> g(m_mutex);
    std::erase_if(m_sockets, [&](const Watched& w) { return w.socket == pSocket; });
}

void CWorkerThread::NotifyReadable(CUdpSocket* pSocket) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        const auto it = std::find_if(m_sockets.begin(), m_sockets.end(), [&](const Watched& w) { return w.socket == pSocket; });
        if (it == m_sockets.end()) return;
        if (std::find(m_notifiedReadable.begin(), m_notifiedReadable.end(), it->serial) != m_notifiedReadable.end()) return;
        m_notifiedReadable.push_back(it->serial);
    }
    Wake();
}

void CWorkerThread::TakeNotifiedReadable(std::vector<Watched>& ready) {
    std::lock_guard<std::mutex> g(m_mutex);
    for (const std::uint64_t serial : m_notifiedReadable) {
        if (std::any_of(ready.begin(), ready.end(), [&](const Watched& w) { return w.serial == serial; })) continue;
        const auto it = std::find_if(m_sockets.begin(), m_sockets.end(), [&](const Watched& w) { return w.serial == serial; });
        if (it != m_sockets.end()) ready.push_back(*it);
    }
    m_notifiedReadable.clear();
}

BOOL CWorkerThread::InitInstance() { return TRUE; }

int CWorkerThread::ExitInstance() { return 0; }

BOOL CWorkerThread::OnThreadMessage(UINT, WPARAM, CThreadParam&) { return FALSE; }

void CWorkerThread::OnHandlerException(LoopStep step, UINT nMessage, const char* pszWhat) noexcept {
    char line[256];
    const int n = std::snprintf(line, sizeof line, "CWorkerThread (thread %u): %s caught (%s, message %u)\n",
                                static_cast<unsigned>(m_nThreadID), pszWhat ? pszWhat : "?", StepName(step), nMessage);
    if (n > 0) zf::debug::WriteRaw(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

void CWorkerThread::DispatchThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) {
    zf::RunCatching([&] { OnThreadMessage(message, wParam, lParam); },
                    [&](const char* pszWhat) { OnHandlerException(LoopStep::ThreadMessage, message, pszWhat); });
}

void CWorkerThread::OnThreadTimer(UINT_PTR nIDEvent, TIMERPROC lpTimerFunc) {
    if (lpTimerFunc) lpTimerFunc(nullptr, WM_TIMER, nIDEvent, static_cast<DWORD>(zf::clock::TickNowMs()));
}

void CWorkerThread::ThreadMain() {
    {
        std::unique_lock<std::mutex> g(m_mutex);
        m_nThreadID = static_cast<DWORD>(::syscall(SYS_gettid));
        m_cvStart.notify_all();
        m_cvStart.wait(g, [this] { return m_bResumed; });
    }
    t_pCurrent = this;
    zf::RunCatching(
        [this] {
            if (InitInstance()) {
                Run();
            } else {
                ExitInstance();
            }
        },
        [this](const char* pszWhat) { OnHandlerException(LoopStep::Loop, 0, pszWhat); });
    t_pCurrent = nullptr;
    std::deque<Message> leftover;
    bool bDeleteSelf = false;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bRunning = false;
        leftover.swap(m_queue);  // blocks still queued are deleted below, outside the lock
        m_timers.clear();
        m_sockets.clear();
        m_notifiedReadable.clear();
        m_bEnded = true;
        bDeleteSelf = m_bAutoDelete != FALSE;
        // Nobody joins a thread whose object is gone: it runs out on its own.
        if (bDeleteSelf) m_thread.detach();
    }
    leftover.clear();
    if (bDeleteSelf) delete this;
}

BOOL CWorkerThread::WaitForThreadIdEnd(DWORD nThreadId, DWORD nMilliseconds) {
    // A thread's entry under /proc/self/task goes when the thread has ended.
    const std::string task = "/proc/self/task/" + std::to_string(nThreadId);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (nThreadId != 0 && ::access(task.c_str(), F_OK) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return TRUE;
}

void CWorkerThread::Wake() {
    const uint64_t one = 1;
    if (m_wakeFd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof(one));
}

int CWorkerThread::Run() {
    std::vector<pollfd> fds;
    std::vector<Watched> watched;
    std::vector<Watched> ready;
    for (;;) {
        bool bGoOn = true;
        // The handlers report their own exceptions; what comes out here is the loop's own work failing.
        const bool bDone = zf::RunCatching([&] { bGoOn = LoopOnce(fds, watched, ready); },
                                           [this](const char* pszWhat) { OnHandlerException(LoopStep::Loop, 0, pszWhat); });
        if (!bGoOn) break;
        if (!bDone) std::this_thread::sleep_for(kPauseAfterLoopFailure);
    }
    return ExitInstance();
}

bool CWorkerThread::LoopOnce(std::vector<pollfd>& fds, std::vector<Watched>& watched, std::vector<Watched>& ready) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        watched = m_sockets;
    }
    fds.clear();
    fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    for (const Watched& w : watched) fds.push_back(pollfd{w.fd, POLLIN, 0});
    const int rc = ::poll(fds.data(), fds.size(), PollTimeoutMs());
    if (rc < 0 && errno != EINTR) return false;  // cannot happen with valid descriptors; do not spin
    if (rc > 0 && (fds[0].revents & POLLIN)) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof(count));
    }
    // Messages first: the platform retrieves posted messages before input and timers.
    if (!DispatchQueuedMessages()) return false;
    ready.clear();
    if (rc > 0) {
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) ready.push_back(watched[i - 1]);
    }
    TakeNotifiedReadable(ready);
    DispatchReadable(ready);
    FireDueTimers();
    return true;
}

bool CWorkerThread::DispatchQueuedMessages() {
    // Only the messages that are queued now: a handler that posts to its own thread cannot starve
    // the sockets and timers.
    size_t pending;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        pending = m_queue.size();
    }
    for (; pending > 0; --pending) {
        Message m;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_queue.empty()) break;
            m = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (m.message == WM_QUIT) return false;
        DispatchThreadMessage(m.message, m.wParam, m.lParam);
    }
    return true;
}

bool CWorkerThread::StillWatched(const Watched& w) {
    std::lock_guard<std::mutex> g(m_mutex);
    return std::any_of(m_sockets.begin(), m_sockets.end(), [&](const Watched& x) { return x.serial == w.serial; });
}

void CWorkerThread::DispatchReadable(const std::vector<Watched>& ready) {
    for (const Watched& w : ready) {
        // A handler before this one may have closed the socket (and its number may be in use again).
        if (!StillWatched(w)) continue;
        zf::RunCatching([&] { w.socket->OnReceive(0); },
                        [this](const char* pszWhat) { OnHandlerException(LoopStep::SocketNotification, 0, pszWhat); });
    }
}

void CWorkerThread::DrainSockets() {
    std::vector<Watched> watched;
    std::vector<pollfd> fds;
    std::vector<Watched> ready;
    // Real time, not the tick clock a test may hold still: this bounds work, not a schedule.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(kMaxReadAheadBeforeTickUs);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            watched = m_sockets;
        }
        if (watched.empty()) return;
        fds.clear();
        for (const Watched& w : watched) fds.push_back(pollfd{w.fd, POLLIN, 0});
        const int rc = ::poll(fds.data(), fds.size(), 0);
        ready.clear();
        for (size_t i = 0; rc > 0 && i < fds.size(); ++i)
            if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) ready.push_back(watched[i]);
        TakeNotifiedReadable(ready);
        if (ready.empty()) return;
        DispatchReadable(ready);
    }
}

int CWorkerThread::PollTimeoutMs() {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_queue.empty() || !m_notifiedReadable.empty()) return 0;
    if (m_timers.empty()) return -1;
    std::int64_t next = m_timers.front().dueUs;
    for (const Timer& t : m_timers) next = std::min(next, t.dueUs);
    const std::int64_t now = zf::clock::TickNowUs();
    if (next <= now) return 0;
    // Round up, so the loop does not wake a moment early and spin until the deadline.
    return static_cast<int>(std::min<std::int64_t>((next - now + 999) / 1000, 60000));
}

void CWorkerThread::FireDueTimers() {
    for (;;) {
        Timer due{};
        bool found = false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            const std::int64_t now = zf::clock::TickNowUs();
            for (Timer& t : m_timers) {
                if (t.dueUs <= now && (!found || t.dueUs < due.dueUs)) {
                    due = t;
                    found = true;
                }
            }
            if (!found) return;
            for (Timer& t : m_timers) {
                if (t.id == due.id) {
                    // The next tick counts from this deadline; a late loop gets one tick, not a burst.
                    t.dueUs += std::int64_t{t.elapse} * 1000;
                    if (t.dueUs <= now) t.dueUs = now + std::int64_t{t.elapse} * 1000;
                }
            }
        }
        // What arrived before the tick is read before the tick.
        zf::RunCatching([this] { DrainSockets(); },
                        [this](const char* pszWhat) { OnHandlerException(LoopStep::Loop, 0, pszWhat); });
        {
            // A receive handler may have killed the timer meanwhile: a killed timer does not tick.
            std::lock_guard<std::mutex> g(m_mutex);
            if (std::none_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.id == due.id; })) continue;
        }
        zf::RunCatching([&] { OnThreadTimer(due.id, due.proc); },
                        [this](const char* pszWhat) { OnHandlerException(LoopStep::TimerTick, 0, pszWhat); });
    }
}
