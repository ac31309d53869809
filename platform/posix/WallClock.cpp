/*
 * Wall and tick readings come from the system's realtime and monotonic clocks unless a source
 * function is installed in g_wall or g_tick, which every reader loads atomically per call.
 * ScopedFixedClock installs FixedWall and FixedTick, which return process-wide values it stores
 * and moves, and its destructor restores the replaced sources.
 */
#include "platform/posix/WallClock.h"

#include <atomic>
#include <time.h>

namespace zf::clock {

namespace {

std::int64_t SystemWallMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Floor division, so a time before 1970 still splits into whole seconds and 0-999 ms.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t SystemTickUs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::int64_t SystemTickMs() { return SystemTickUs() / 1000; }

// A null source means the system clock; constinit makes these null before any static initializer
// can read a clock.
constinit std::atomic<Source> g_wall{nullptr};
constinit std::atomic<Source> g_tick{nullptr};
constinit std::atomic<std::int64_t> g_fixedWall{0};
constinit std::atomic<std::int64_t> g_fixedTick{0};

std::int64_t FixedWall() { return g_fixedWall.load(); }
std::int64_t FixedTick() { return g_fixedTick.load(); }

} // namespace

std::int64_t WallNowMs() {
    const Source s = g_wall.load();
    return s ? s() : SystemWallMs();
}

std::int64_t TickNowMs() {
    const Source s = g_tick.load();
    return s ? s() : SystemTickMs();
}

std::int64_t TickNowUs() {
    const Source s = g_tick.load();
    // An installed source has only millisecond steps: 1500 ms reads as 1500000 µs.
    return s ? s() * 1000 : SystemTickUs();
}

Source SetWallSource(Source source) { return g_wall.exchange(source); }
Source SetTickSource(Source source) { return g_tick.exchange(source); }

ScopedFixedClock::ScopedFixedClock(std::int64_t wallMs, bool fixTicksToo) : m_fixTicks(fixTicksToo) {
    g_fixedWall.store(wallMs);
    // The fixed tick starts at the system tick, so fixing ticks causes no jump from the system
    // clock's reading.
    g_fixedTick.store(SystemTickMs());
    m_previousWall = SetWallSource(&FixedWall);
    // Left null when ticks stay live, and then the destructor does not touch the tick source.
    m_previousTick = fixTicksToo ? SetTickSource(&FixedTick) : nullptr;
}

ScopedFixedClock::~ScopedFixedClock() {
    SetWallSource(m_previousWall);
    if (m_fixTicks) SetTickSource(m_previousTick);
}

void ScopedFixedClock::SetWallMs(std::int64_t wallMs) { g_fixedWall.store(wallMs); }
void ScopedFixedClock::SetTickMs(std::int64_t tickMs) { g_fixedTick.store(tickMs); }

void ScopedFixedClock::Advance(std::int64_t ms) {
    g_fixedWall.fetch_add(ms);
    g_fixedTick.fetch_add(ms);
}

} // namespace zf::clock
