// A worker thread with one message loop: the stand-in for the desktop framework's user-interface thread.
//
// The loop dispatches, one at a time and on the worker's own thread, the thread messages posted to it,
// the receive notifications of the sockets created on that thread (CUdpSocket) and the ticks of its
// window-less thread timers. On Linux it is a poll() over an eventfd (the message queue) and the
// sockets, with the next timer deadline as the time-out.
//
// Ordering kept from the platform: messages already posted are dispatched before a due timer tick, and
// before a tick is dispatched the datagrams already waiting on the thread's sockets are read, so a timer
// handler that closes the sockets does not lose a datagram that arrived before it. That read-ahead is
// bounded in time (50 ms): under a flood of datagrams the tick still comes on schedule.
//
// Message parameter blocks travel as owned pointers (CThreadParam): a block whose post fails, that a
// handler does not take, or that is still queued when the thread ends is deleted, never leaked.
//
// Nothing leaves the thread: an exception that comes out of a handler (a thread message, a socket
// notification, a timer tick), out of the loop's own work, or out of InitInstance, Run or ExitInstance is
// caught where it came out and reported (OnHandlerException) on the worker's thread; the loop then goes
// on with what is next, and after an entry point the thread ends as it would have. Memory running out
// in one handler therefore costs that handler's work, not the process.
//
// Ending a worker: there is no suspending or killing a thread here. StopThread() posts the quit message
// and joins; the loop then returns through ExitInstance on the worker's thread, where the worker closes
// its own sockets. A derived class calls StopThread() in its own destructor, before its members go away.
//
// An object whose m_bAutoDelete is set when its thread ends deletes itself on that thread, after
// ExitInstance (it must have been created with new). From then on nobody else may touch it: its owner
// asks it to quit and lets go of it, and waits for the end by thread id (WaitForThreadIdEnd) if at all.
#pragma once

#include "platform/winapi/CString.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <typeinfo>
#include <vector>

class CUdpSocket;

// What the loop was doing when an exception came out (see CWorkerThread::OnHandlerException).
enum class LoopStep {
    ThreadMessage,       // a thread message's handler
    SocketNotification,  // a socket's receive notification
    TimerTick,           // a timer's tick
    Loop,                // the loop's own work between handlers, or the thread's entry points
};

// Windows-style message types.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using HWND = void*;
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

inline WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }

// The second message parameter: a number, or a parameter block the message owns. A handler reads the
// block with Get<T>() (null when the message carries none or one of another type) or takes it over with
// Take<T>(); whatever is still owned when the message is done with is deleted.
class CThreadParam {
public:
    CThreadParam() = default;
    CThreadParam(LPARAM value) : m_value(value) {}
    template <class T>
    CThreadParam(std::unique_ptr<T> block)
        : m_value(reinterpret_cast<LPARAM>(block.get())), m_type(block ? &typeid(T) : nullptr),
          m_block(block.release(), &DeleteAs<T>) {}
    CThreadParam(CThreadParam&&) noexcept = default;
    CThreadParam& operator=(CThreadParam&&) noexcept = default;

    // The number (for a block: its address, as the platform's LPARAM would carry it).
    LPARAM Value() const { return m_value; }
    bool HasBlock() const { return m_block != nullptr; }
    template <class T>
    T* Get() const { return m_type && *m_type == typeid(T) ? static_cast<T*>(m_block.get()) : nullptr; }
    template <class T>
    std::unique_ptr<T> Take() {
        T* p = Get<T>();
        if (!p) return nullptr;
        m_block.release();
        m_type = nullptr;
        return std::unique_ptr<T>(p);
    }

private:
    template <class T>
    static void DeleteAs(void* p) { delete static_cast<T*>(p); }
    static void DeleteNothing(void*) {}

    LPARAM m_value = 0;
    const std::type_info* m_type = nullptr;
    std::unique_ptr<void, void (*)(void*)> m_block{nullptr, &DeleteNothing};
};

class CWorkerThread {
public:
    CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    // Stops a thread that still runs (see StopThread); derived classes must have stopped it already.
    virtual ~CWorkerThread();

    // Starts the thread; with CREATE_SUSPENDED it waits for ResumeThread before InitInstance.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0);
    // Lets a thread created suspended run; returns the previous suspend count (0 or 1), or
    // 0xFFFFFFFF when there is no thread.
    DWORD ResumeThread();
    // Queues a message for the loop; FALSE (and the block deleted) when the thread does not run or is
    // ending. Any thread may post.
    BOOL PostThreadMessage(UINT message, WPARAM wParam, CThreadParam lParam = CThreadParam());
    // Ends the loop (WM_QUIT), waits for the thread and returns once it has ended; the loop's sockets
    // are closed by then. Harmless when the thread never ran or has ended; on the worker's own thread it
    // only asks the loop to end.
    void StopThread();
    // Waits up to nMilliseconds for the thread to end by itself; TRUE when it has ended (or never ran).
    BOOL WaitForThreadEnd(DWORD nMilliseconds);
    BOOL IsThreadRunning() const;

    // Thread timer of this loop (hWnd must be null): ticks every nElapse ms until killed. As on the
    // platform, nIDEvent is ignored for a new timer and the system chooses the id, which is returned
    // (0 on failure). Call from the worker's own thread; other threads may call too.
    // Timers run on the tick clock (zf::clock::TickNowMs), so a test that fixes that clock decides when
    // they are due.
    UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpTimerFunc);
    BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
    // Gives the timers that are due by the tick clock their ticks, on the calling thread, after reading
    // what waits on the sockets: what the loop does after each wait. The loop calls it itself; a test
    // calls it for a worker whose loop it never started, to drive that worker's timers by a fixed clock.
    void FireDueTimers();

    // The worker whose loop runs on the calling thread, or null.
    static CWorkerThread* GetCurrent();

    // For CUdpSocket: watch / stop watching a socket's descriptor.
    void AddSocket(CUdpSocket* pSocket);
    void RemoveSocket(CUdpSocket* pSocket);
    // For CUdpSocket: datagrams wait for a watched socket inside the process although its descriptor may
    // not show them (a receiving socket shared with another loop read them): the loop calls its OnReceive
    // as for a readable descriptor. Any thread; nothing for a socket that is not watched.
    void NotifyReadable(CUdpSocket* pSocket);

    DWORD m_nThreadID = 0;
    // Set: the object deletes itself when its thread ends (see the file comment). Read by the thread at
    // its end; set it before the thread can end.
    BOOL m_bAutoDelete = FALSE;

    // Waits up to nMilliseconds for the thread with that id to have ended, without touching any object;
    // TRUE when it has ended (or there is no such thread).
    static BOOL WaitForThreadIdEnd(DWORD nThreadId, DWORD nMilliseconds);

protected:
    // Called on the new thread before the loop; FALSE ends the thread at once (ExitInstance runs).
    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance's result.
    virtual int Run();
    // Called on the thread after the loop; the place to close what the worker opened on its thread.
    virtual int ExitInstance();
    // The message map: TRUE when the message was handled. The default handles nothing.
    virtual BOOL OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam);
    // A timer tick. The default calls the timer's procedure with a null window.
    virtual void OnThreadTimer(UINT_PTR nIDEvent, TIMERPROC lpTimerFunc);
    // An exception came out of what the loop ran (step; nMessage: the thread message, else 0; pszWhat:
    // the exception's text, "std::bad_alloc" for memory that ran out); it goes no further. Runs on the
    // worker's thread and must not throw. The default writes one line to the debugger output without
    // allocating.
    virtual void OnHandlerException(LoopStep step, UINT nMessage, const char* pszWhat) noexcept;
    // One thread message to its handler (OnThreadMessage) as the loop hands it over: an exception it lets
    // out is reported as above.
    void DispatchThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam);

private:
    struct Message {
        UINT message;
        WPARAM wParam;
        CThreadParam lParam;
    };
    struct Timer {
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        std::int64_t dueUs;  // on the tick clock (zf::clock::TickNowUs)
    };
    struct Watched {
        CUdpSocket* socket;
        int fd;
        std::uint64_t serial;
    };

    void ThreadMain();
    void Wake();
    // One round of the loop: wait, then messages, sockets and due timers; false once the loop ends.
    bool LoopOnce(std::vector<pollfd>& fds, std::vector<Watched>& watched, std::vector<Watched>& ready);
    bool DispatchQueuedMessages();  // false after WM_QUIT
    void DispatchReadable(const std::vector<Watched>& ready);
    // Adds the sockets told readable by NotifyReadable to ready (once each) and forgets them.
    void TakeNotifiedReadable(std::vector<Watched>& ready);
    void DrainSockets();
    bool StillWatched(const Watched& w);
    int PollTimeoutMs();

    mutable std::mutex m_mutex;
    std::condition_variable m_cvStart;
    std::thread m_thread;
    int m_wakeFd = -1;
    bool m_bRunning = false;     // the thread exists and accepts messages
    bool m_bResumed = false;
    bool m_bEnded = false;       // ThreadMain has returned
    std::deque<Message> m_queue;
    std::vector<Timer> m_timers;
    std::vector<Watched> m_sockets;
    std::vector<std::uint64_t> m_notifiedReadable;  // serials of watched sockets told readable
    std::uint64_t m_nextSerial = 1;
};

using CWinThread = CWorkerThread;
