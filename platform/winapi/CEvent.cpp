/*
 * Implements the process-private event behind a handle. An EventObject keeps the signalled flag
 * under a mutex with a condition variable, CreateEventW registers one in the handle table, and the
 * free functions and CEvent members look it up again on every call. A handle that names no event
 * makes the call return FALSE with ERROR_INVALID_HANDLE. Pulses use a generation counter and
 * tickets, so they release only the waiters present at that moment.
 */
#include "platform/winapi/CEvent.h"

#include "platform/winapi/SystemError.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

class EventObject final : public CKernelObject {
public:
    EventObject(bool manual, bool initial) : m_manual(manual), m_signalled(initial) {}

    void Set() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_signalled = true;
        }
        // The notify comes after the lock is released, so the woken waiter can take the mutex at
        // once. Auto-reset wakes only one waiter because only one can consume the signal.
        if (m_manual) m_cv.notify_all(); else m_cv.notify_one();
    }
    void Reset() {
        std::lock_guard<std::mutex> g(m_lock);
        m_signalled = false;
    }
    void Pulse() {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_waiters == 0) {
            m_signalled = false;
            return;
        }
        // Hand the pulse to the present waiters: each of them (one for auto-reset) takes a ticket.
        m_pulseTickets = m_manual ? m_waiters : 1;
        // The new generation marks the tickets as belonging to waiters that entered before this
        // pulse. For example, with auto-reset and 3 waiters there is 1 ticket: all 3 wake, the
        // first to get the lock takes the ticket down to 0, and the other two go back to waiting.
        ++m_pulseGeneration;
        m_signalled = false;
        m_cv.notify_all();
    }

    DWORD Wait(DWORD ms) override {
        std::unique_lock<std::mutex> g(m_lock);
        // The generation is captured before this waiter is counted, so a pulse that happened
        // earlier never releases it. Only a later generation with tickets left does.
        const unsigned long long generation = m_pulseGeneration;
        auto ready = [&] { return m_signalled || (m_pulseGeneration != generation && m_pulseTickets > 0); };
        ++m_waiters;
        bool ok;
        if (ms == INFINITE) {
            m_cv.wait(g, ready);
            ok = true;
        } else {
            ok = m_cv.wait_until(g, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), ready);
        }
        --m_waiters;
        // wait_until returns the predicate's last value, so a signal that is present at the
        // deadline still counts as success.
        if (!ok) return WAIT_TIMEOUT;
        if (m_signalled) {
            if (!m_manual) m_signalled = false;  // auto-reset: this waiter takes the signal
        } else {
            --m_pulseTickets;
        }
        return WAIT_OBJECT_0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    const bool m_manual;
    bool m_signalled;
    int m_waiters = 0;
    int m_pulseTickets = 0;
    unsigned long long m_pulseGeneration = 0;
};

std::shared_ptr<EventObject> FindEvent(HANDLE h) {
    auto ev = zf::handles::LookupAs<EventObject>(h);
    if (!ev) SetLastError(ERROR_INVALID_HANDLE);
    return ev;
}

} // namespace

HANDLE CreateEventW(void* /*lpEventAttributes*/, BOOL bManualReset, BOOL bInitialState, LPCWSTR /*lpName*/) {
    try {
        return zf::handles::Open(std::make_shared<EventObject>(bManualReset != 0, bInitialState != 0));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetEvent(HANDLE hEvent) {
    const auto ev = FindEvent(hEvent);
    if (!ev) return FALSE;
    ev->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    const auto ev = FindEvent(hEvent);
    if (!ev) return FALSE;
    ev->Reset();
    return TRUE;
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName, void* lpsaAttribute)
    : m_hObject(CreateEventW(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName)) {
    // The class library throws when the event cannot be created; so do we (only when memory is out).
    if (!m_hObject) throw std::bad_alloc();
}

CEvent::~CEvent() { ::CloseHandle(m_hObject); }

BOOL CEvent::SetEvent() { return ::SetEvent(m_hObject); }

BOOL CEvent::ResetEvent() { return ::ResetEvent(m_hObject); }

BOOL CEvent::PulseEvent() {
    const auto ev = FindEvent(m_hObject);
    if (!ev) return FALSE;
    ev->Pulse();
    return TRUE;
}

BOOL CEvent::Lock(DWORD dwTimeout) { return ::WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0; }
