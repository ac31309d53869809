// Thread and tick helpers with the platform's names: sleeping, the thread id, the millisecond tick
// count, the high-resolution counter and the calling thread's priority.
#pragma once

#include "platform/winapi/Handle.h"

#include <cstdint>

// Sleeps at least dwMilliseconds (0 only yields); a signal does not cut the sleep short.
void Sleep(DWORD dwMilliseconds);

// The kernel's id of the calling thread (unique among the running threads of the system).
DWORD GetCurrentThreadId();

// Milliseconds of the monotonic tick clock (zf::clock::TickNowMs); the 32-bit form wraps after about
// 49.7 days, so intervals are computed in unsigned 32-bit arithmetic.
DWORD GetTickCount();
std::uint64_t GetTickCount64();

// The high-resolution monotonic counter: nanoseconds, frequency 1,000,000,000 counts per second.
BOOL QueryPerformanceCounter(std::int64_t* lpPerformanceCount);
BOOL QueryPerformanceFrequency(std::int64_t* lpFrequency);

// Thread priorities of the platform. Here they map to the calling thread's nice value (IDLE 19,
// LOWEST 10, BELOW_NORMAL 5, NORMAL 0, ABOVE_NORMAL -5, HIGHEST -10, TIME_CRITICAL -20); raising a
// priority above normal needs the right to lower nice values and fails without it.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The pseudo handle of the calling thread; the only thread handle the priority calls accept.
HANDLE GetCurrentThread();
// The priority level nearest to the thread's nice value; THREAD_PRIORITY_ERROR_RETURN on failure.
int GetThreadPriority(HANDLE hThread);
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
