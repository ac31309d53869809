// Threads that run one procedure instead of a message loop, started the framework's way:
// AfxBeginThread(procedure, parameter, ...).
//
// The thread object is a CWinThread, so StopWorkerThread and the other thread helpers work on it; its
// "loop" is the procedure, which ends when the procedure returns. Nothing can stop the procedure from
// outside: its owner tells it to end (a flag of its own, a socket shut down) and then waits for it.
// Like every CWinThread here the object never deletes itself; the owner deletes it after the thread ended.
#pragma once

#include "platform/posix/ThreadHelpers.h"
#include "platform/posix/WorkerThread.h"

#include <new>

using AFX_THREADPROC = UINT (*)(void* pParam);

class CProcThread : public CWinThread {
public:
    CProcThread(AFX_THREADPROC pfnThreadProc, void* pParam) : m_pfnThreadProc(pfnThreadProc), m_pParam(pParam) {}
    // Waits for the procedure to return.
    ~CProcThread() override { StopThread(); }

    // The procedure's result once the thread has ended.
    UINT GetExitCode() const { return m_exitCode; }

protected:
    int Run() override {
        m_exitCode = m_pfnThreadProc ? m_pfnThreadProc(m_pParam) : 0;
        return ExitInstance();
    }

private:
    AFX_THREADPROC m_pfnThreadProc;
    void* m_pParam;
    UINT m_exitCode = 0;
};

// Creates the thread (suspended with CREATE_SUSPENDED, to be started with ResumeThread) and returns its
// object, or null when it cannot be created. Every thread runs at normal priority here: nPriority and
// nStackSize are accepted for the framework's signature only.
inline CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, void* pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0) {
    (void)nPriority;
    auto* thread = new (std::nothrow) CProcThread(pfnThreadProc, pParam);
    if (!thread) return nullptr;
    if (!thread->CreateThread(dwCreateFlags, nStackSize)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
