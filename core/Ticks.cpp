#include "core/Ticks.h"

#include "platform/posix/ThreadHelpers.h"

#include <atomic>
#include <limits>

namespace {

constexpr int kSliceMs = 100;
constexpr std::uint64_t kMicrosPerSecond = 1000000;

constinit std::atomic<zf::ticks::SleepFunction> g_sleep{nullptr};
constinit std::atomic<zf::ticks::CounterFunction> g_counter{nullptr};

void SleepPiece(int nMs) {
    const zf::ticks::SleepFunction fn = g_sleep.load();
    if (fn) fn(static_cast<DWORD>(nMs));
    else Sleep(static_cast<DWORD>(nMs));
}

std::int64_t ReadCounter() {
    const zf::ticks::CounterFunction fn = g_counter.load();
    if (fn) return fn();
    std::int64_t now = 0;
    QueryPerformanceCounter(&now);
    return now;
}

} // namespace

void ReadTickCount(DWORD* pdwTicks) {
    if (pdwTicks) *pdwTicks = GetTickCount();
}

DWORD GetTicksElapsed(DWORD dwStartTicks) { return GetTickCount() - dwStartTicks; }

void WaitMicroseconds(std::uint64_t us) {
    const std::int64_t now = ReadCounter();
    std::int64_t frequency = 0;
    QueryPerformanceFrequency(&frequency);
    const std::uint64_t counts = zf::ticks::MicrosecondsToCounts(us, static_cast<std::uint64_t>(frequency));
    // Unsigned arithmetic throughout, as the counter's wrap demands; a target past the end saturates.
    const std::uint64_t start = static_cast<std::uint64_t>(now);
    std::uint64_t target = start + counts + 1;
    if (target < start) target = std::numeric_limits<std::uint64_t>::max();
    while (static_cast<std::uint64_t>(ReadCounter()) < target) continue;  // spins: neither sleeps nor yields
}

void SleepInterruptible(int nMs, int* pbStop) {
    if (!pbStop) {
        if (nMs > 0) SleepPiece(nMs);
        return;
    }
    if (ReadStopFlag(pbStop)) return;
    if (nMs <= kSliceMs) {
        if (nMs > 0) SleepPiece(nMs);
        return;
    }
    const int nSlices = nMs / kSliceMs;
    const int nRest = nMs % kSliceMs;
    for (int i = 0; i < nSlices; ++i) {
        if (ReadStopFlag(pbStop)) return;
        SleepPiece(kSliceMs);
    }
    if (nRest > 0 && !ReadStopFlag(pbStop)) SleepPiece(nRest);
}

int ReadStopFlag(const int* pbStop) {
    if (!pbStop) return 0;
    // The caller's int is never const itself: only this view of it is.
    return std::atomic_ref<int>(*const_cast<int*>(pbStop)).load(std::memory_order_relaxed);
}

void SetStopFlag(int* pbStop, int nValue) {
    if (pbStop) std::atomic_ref<int>(*pbStop).store(nValue, std::memory_order_relaxed);
}

namespace zf::ticks {
SleepFunction SetSleepFunction(SleepFunction fn) { return g_sleep.exchange(fn); }
CounterFunction SetCounterFunction(CounterFunction fn) { return g_counter.exchange(fn); }

std::uint64_t MicrosecondsToCounts(std::uint64_t us, std::uint64_t f) {
    // Whole seconds and the rest apart: (s * 10^6 + r) * f / 10^6 = s * f + r * f / 10^6 exactly.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t seconds = us / kMicrosPerSecond;
    const std::uint64_t rest = us % kMicrosPerSecond;
    if (f != 0 && seconds > kMax / f) return kMax;
    const std::uint64_t whole = seconds * f;
    // rest < 10^6, so rest * f overflows only for counters faster than about 1.8 * 10^13 counts per second.
    const std::uint64_t part = (f != 0 && rest > kMax / f) ? kMax : rest * f / kMicrosPerSecond;
    return whole > kMax - part ? kMax : whole + part;
}
} // namespace zf::ticks
