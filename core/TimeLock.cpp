/*
 * Defines the time lock and takes it with a scoped guard only around the single GetCurrentTime
 * call, releasing it on return.
 */
#include "core/TimeLock.h"

#include <mutex>

constinit CCriticalSection g_csTime;

static_assert(std::is_trivially_destructible_v<CCriticalSection>,
              "the time lock must outlive every static object that logs at exit");

CTime GetCurrentTimeLocked() {
    std::lock_guard<CCriticalSection> g(g_csTime);
    return CTime::GetCurrentTime();
}
