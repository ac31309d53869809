// The clocks the system reads: the wall clock (milliseconds since 1970-01-01 00:00:00 UTC, behind
// CTime::GetCurrentTime and every time stamp) and the monotonic tick clock (milliseconds since an
// arbitrary start, behind GetTickCount).
//
// Both can be replaced process-wide by a test, which then controls "now" exactly; the replacement is a
// plain function pointer swapped atomically, so readers on other threads are safe at any moment.
#pragma once

#include <cstdint>

namespace zf::clock {

using Source = std::int64_t (*)();

// Milliseconds since 1970-01-01 00:00:00 UTC.
std::int64_t WallNowMs();
// Monotonic milliseconds (never goes back; unrelated to the date).
std::int64_t TickNowMs();
// The same clock in microseconds, for deadlines that must not come a fraction of a millisecond early
// (an installed source: its milliseconds times 1000).
std::int64_t TickNowUs();

// Install a source (null: the system clock again); returns the one it replaces.
Source SetWallSource(Source source);
Source SetTickSource(Source source);

// For tests: while it lives, the wall clock stands at a value the test sets and moves (and, when asked,
// the tick clock too); the destructor puts back the sources that were installed before. One at a time:
// the fixed values are process-wide.
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(std::int64_t wallMs, bool fixTicksToo = false);
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;
    ~ScopedFixedClock();

    void SetWallMs(std::int64_t wallMs);
    void SetTickMs(std::int64_t tickMs);
    // Moves both clocks on by ms.
    void Advance(std::int64_t ms);

private:
    Source m_previousWall;
    Source m_previousTick;
    bool m_fixTicks;
};

} // namespace zf::clock
