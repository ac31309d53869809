/*
 * Maps the platform's thread and timing calls onto clock_nanosleep, clock_gettime, the gettid
 * system call and per-thread nice values. The priority calls accept only the current-thread pseudo
 * handle. Priorities translate in both directions through one table of seven levels.
 */
#include "platform/posix/ThreadHelpers.h"

#include "platform/winapi/SystemError.h"
#include "platform/posix/WallClock.h"

#include <cerrno>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(~std::uintptr_t{1});  // -2, as on the platform

struct PriorityLevel {
    int priority;
    int nice;
};
// Ordered from lowest to highest priority; GetThreadPriority relies on this order to settle ties.
constexpr PriorityLevel kLevels[] = {
    {THREAD_PRIORITY_IDLE, 19},   {THREAD_PRIORITY_LOWEST, 10},  {THREAD_PRIORITY_BELOW_NORMAL, 5},
    {THREAD_PRIORITY_NORMAL, 0},  {THREAD_PRIORITY_ABOVE_NORMAL, -5}, {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
};

} // namespace

void Sleep(DWORD dwMilliseconds) {
    // Example: 1500 ms becomes 1 s and 500000000 ns.
    timespec req{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    if (dwMilliseconds == 0) {
        ::sched_yield();
        return;
    }
    // clock_nanosleep returns its error number rather than setting errno, so the result itself is
    // compared with EINTR. After a signal, the remaining time in rem becomes the next request. The
    // monotonic clock keeps wall-clock changes from stretching the sleep.
    timespec rem{};
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &req, &rem) == EINTR) req = rem;
}

// The kernel's thread id from the gettid system call, which the priority calls use as their
// target.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

// Truncates to the low 32 bits: 4294967301 ms (2^32 + 5) reads as 5.
DWORD GetTickCount() { return static_cast<DWORD>(static_cast<std::uint64_t>(zf::clock::TickNowMs())); }

std::uint64_t GetTickCount64() { return static_cast<std::uint64_t>(zf::clock::TickNowMs()); }

// Nanoseconds of CLOCK_MONOTONIC, matching the fixed frequency that QueryPerformanceFrequency
// reports.
BOOL QueryPerformanceCounter(std::int64_t* lpPerformanceCount) {
    if (!lpPerformanceCount) return FALSE;
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    *lpPerformanceCount = static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* lpFrequency) {
    if (!lpFrequency) return FALSE;
    *lpFrequency = 1000000000LL;
    return TRUE;
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

int GetThreadPriority(HANDLE hThread) {
    if (hThread != kCurrentThreadPseudoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    // getpriority can return -1 as a valid nice value, so errno is cleared first and checked
    // afterwards to tell a failure apart.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
    if (nice == -1 && errno != 0) {
        SetLastError(zf::sys::ErrorFromErrno(errno));
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    const PriorityLevel* best = &kLevels[0];
    // Strict < keeps the earlier entry on a tie: nice -15 is 5 away from both -10 and -20 and maps
    // to HIGHEST, while nice 3 maps to BELOW_NORMAL (distance 2 versus 3).
    for (const PriorityLevel& l : kLevels)
        if (std::abs(l.nice - nice) < std::abs(best->nice - nice)) best = &l;
    return best->priority;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
    if (hThread != kCurrentThreadPseudoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const PriorityLevel* level = nullptr;
    // Only the seven exact levels are accepted; any other value, such as 3, fails with
    // ERROR_INVALID_PARAMETER.
    for (const PriorityLevel& l : kLevels)
        if (l.priority == nPriority) level = &l;
    if (!level) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // On Linux, nice values belong to threads, so passing the thread id as the PRIO_PROCESS target
    // changes only the calling thread.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), level->nice) != 0) {
        SetLastError(zf::sys::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
