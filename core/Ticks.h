// Timing helpers: the millisecond tick count, the time elapsed since an earlier tick reading, a busy wait
// of microseconds and a sleep that a caller's stop flag cuts short.
//
// The tick count is the 32-bit GetTickCount (it wraps after about 49.7 days and follows an injected clock,
// zf::clock::ScopedFixedClock); the busy wait spins on QueryPerformanceCounter (or a test's counter,
// zf::ticks::SetCounterFunction).
//
// A stop flag is a plain int owned by the caller: 0 carries on, anything else stops. Another thread sets it
// while the sleeper reads it, so both sides go through SetStopFlag / ReadStopFlag, which access the int
// atomically (relaxed: nothing else is published through the flag).
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// Stores the current tick count through pdwTicks; a null pointer does nothing.
void ReadTickCount(DWORD* pdwTicks);
// Milliseconds since dwStartTicks, in unsigned 32-bit arithmetic, so an interval across one wrap of the
// counter still comes out right.
DWORD GetTicksElapsed(DWORD dwStartTicks);
// Spins (neither sleeps nor yields) until at least us microseconds have passed; 0 waits for the counter to
// move on once. For waits far below the scheduler's time slice: it burns a processor while it waits.
void WaitMicroseconds(std::uint64_t us);
// Sleeps nMs milliseconds (zero or negative: not at all). Without a flag (null), and with a flag for up to
// 100 ms, in one piece. A flag that is already set returns at once. A longer sleep with a flag runs in
// 100 ms slices and reads the flag before each slice and before the remainder: a stop is seen at the
// latest 100 ms after it was set, and nothing more is slept after that.
void SleepInterruptible(int nMs, int* pbStop);

// The flag's two sides (see the file comment); a null flag reads as 0, and setting it does nothing.
int ReadStopFlag(const int* pbStop);
void SetStopFlag(int* pbStop, int nValue);

namespace zf::ticks {
// How SleepInterruptible sleeps one piece; tests install their own to see the pieces. Null: the system's
// Sleep again. Returns the one it replaces.
using SleepFunction = void (*)(DWORD dwMilliseconds);
SleepFunction SetSleepFunction(SleepFunction fn);
// How WaitMicroseconds reads the high-resolution counter (its frequency stays QueryPerformanceFrequency's);
// tests install their own to move the counter as they choose. Null: the system's counter again. Returns
// the one it replaces.
using CounterFunction = std::int64_t (*)();
CounterFunction SetCounterFunction(CounterFunction fn);
// us microseconds in counts of a counter running at f counts per second: us * f / 10^6 without the
// overflow of the product (a 1 GHz counter overflows it after about five hours); saturates at the maximum.
std::uint64_t MicrosecondsToCounts(std::uint64_t us, std::uint64_t f);
} // namespace zf::ticks
