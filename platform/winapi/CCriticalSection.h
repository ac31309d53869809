// The platform's critical section: a recursive lock.
//
// The constructor is constexpr and the destructor trivial, so a namespace-scope lock declared
// `constinit` exists before any dynamic initialisation and is still usable while other static objects
// are destroyed at exit (the process-wide time lock relies on this). It also meets the standard's
// Lockable requirements, so std::lock_guard / std::unique_lock work with it.
#pragma once

#include "platform/winapi/CString.h"

#include <pthread.h>

class CCriticalSection {
public:
    constexpr CCriticalSection() noexcept = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    // glibc's mutex holds no resources, so nothing needs destroying (and a static one stays usable).
    ~CCriticalSection() = default;

    // Enters the section; the owning thread may enter again and must leave as often as it entered.
    BOOL Lock() noexcept { return ::pthread_mutex_lock(&m_mutex) == 0; }
    // The platform's critical section ignores a time-out: it always waits.
    BOOL Lock(DWORD /*dwTimeout*/) noexcept { return Lock(); }
    BOOL Unlock() noexcept { return ::pthread_mutex_unlock(&m_mutex) == 0; }

    void lock() noexcept { Lock(); }
    void unlock() noexcept { Unlock(); }
    bool try_lock() noexcept { return ::pthread_mutex_trylock(&m_mutex) == 0; }

private:
    pthread_mutex_t m_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};
