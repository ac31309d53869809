// The platform's event: auto-reset (a successful wait consumes the signal and releases one waiter) or
// manual-reset (stays signalled, releasing every waiter, until reset).
//
// CEvent owns a handle (operator HANDLE) that WaitForSingleObject, SetEvent and ResetEvent accept; the
// object behind it lives until the CEvent and every running wait are done with it.
#pragma once

#include "platform/winapi/Handle.h"

// A standalone event behind a handle (CreateEventW); the CEvent class wraps one.
HANDLE CreateEventW(void* lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

class CEvent {
public:
    // The name and security attributes of the platform's events are not supported: every event is
    // unnamed and private to the process.
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = nullptr,
                    void* lpsaAttribute = nullptr);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    ~CEvent();

    BOOL SetEvent();
    BOOL ResetEvent();
    // Releases the waiters present now (one for auto-reset, all for manual-reset) and leaves the event
    // reset; with no waiter nothing is remembered.
    BOOL PulseEvent();
    // Waits up to dwTimeout ms (INFINITE: no limit); TRUE when signalled (auto-reset: signal consumed).
    BOOL Lock(DWORD dwTimeout = INFINITE);
    BOOL Unlock() { return TRUE; }

    operator HANDLE() const { return m_hObject; }
    HANDLE m_hObject = nullptr;
};
