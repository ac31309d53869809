#include "core/Ticks.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/posix/WallClock.h"

#include "support/SleepPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

using zf::test::SleepPieces;

TEST(Ticks, SleepInterruptibleSlicesAndStops) {
    struct Case {
        int ms;
        bool withFlag;
        int flagBefore;
        size_t stopDuringPiece;
        std::vector<DWORD> pieces;
    };
    const Case cases[] = {
        {0, false, 0, 0, {}},
        {-5, false, 0, 0, {}},
        {0, true, 0, 0, {}},
        {-1, true, 0, 0, {}},
        {50, true, 1, 0, {}},                  // already stopped: not even a short sleep
        {250, true, 7, 0, {}},
        {50, true, 0, 0, {50}},
        {100, true, 0, 1, {100}},              // one piece; the flag is not looked at during it
        {101, true, 0, 0, {100, 1}},
        {250, true, 0, 0, {100, 100, 50}},
        {250, true, 0, 2, {100, 100}},         // stopped in the second slice: no third, no remainder
        {250, true, 0, 1, {100}},
        {300, true, 0, 3, {100, 100, 100}},    // stopped in the last slice: nothing left to skip
        {250, false, 0, 0, {250}},             // no flag: one piece
    };
    for (const Case& c : cases) {
        SleepPieces pieces;
        SleepPieces::s_flag = c.flagBefore;
        SleepPieces::s_stopDuringPiece = c.stopDuringPiece;
        SleepInterruptible(c.ms, c.withFlag ? &SleepPieces::s_flag : nullptr);
        EXPECT_EQ(SleepPieces::s_pieces, c.pieces) << c.ms << " ms, flag " << c.withFlag << ", stop in piece "
                                                   << c.stopDuringPiece;
    }
}

// The same on the real clock, with another thread setting the flag (generous bounds).
TEST(Ticks, SleepInterruptibleSeesAnotherThreadsStop) {
    int flag = 0;
    // The stopper counts from the moment the sleep begins, not from its own start: on a loaded machine a
    // new thread may start late. Which slices are slept is pinned by the table above; here the flag set by
    // another thread ends a long sleep, never before it was set.
    std::atomic<long long> sleepStartNs{0};
    std::thread stopper([&] {
        long long startNs = 0;
        while ((startNs = sleepStartNs.load()) == 0) std::this_thread::yield();
        std::this_thread::sleep_until(Clock::time_point(Clock::duration(startNs)) + std::chrono::milliseconds(120));
        SetStopFlag(&flag, 1);
    });
    const Clock::time_point start = Clock::now();
    sleepStartNs.store(start.time_since_epoch().count());
    SleepInterruptible(1050, &flag);
    const long long elapsed = MsSince(start);
    stopper.join();
    EXPECT_GE(elapsed, 120);
    EXPECT_LT(elapsed, 800);   // generous: a loaded machine oversleeps, but never by six slices
}

TEST(Ticks, SleepInterruptibleReturnsAtOnceWithNothingToDo) {
    int stopped = 1;
    int running = 0;
    const Clock::time_point start = Clock::now();
    SleepInterruptible(5000, &stopped);
    SleepInterruptible(0, &running);
    SleepInterruptible(-100, nullptr);
    EXPECT_LT(MsSince(start), 1000);
}

TEST(Ticks, SleepInterruptibleSleepsTheWholeTimeWithoutStop) {
    int flag = 0;
    const Clock::time_point start = Clock::now();
    SleepInterruptible(130, &flag);
    EXPECT_GE(MsSince(start), 129);
}

TEST(Ticks, ElapsedAcrossTheWrapOfTheCounter) {
    zf::clock::ScopedFixedClock clock(0, true);
    clock.SetTickMs(0x00000100);
    EXPECT_EQ(GetTicksElapsed(0xFFFFFF00u), 512u);
    clock.SetTickMs(0x1'0000'0005LL);   // the 32-bit count has wrapped once: 5
    DWORD now = 0;
    ReadTickCount(&now);
    EXPECT_EQ(now, 5u);
    EXPECT_EQ(GetTicksElapsed(5), 0u);
    clock.Advance(1234);
    EXPECT_EQ(GetTicksElapsed(5), 1234u);
    ReadTickCount(nullptr);   // does nothing, does not crash
}

TEST(Ticks, WaitMicrosecondsWaitsAtLeastTheTime) {
    std::int64_t before = 0;
    std::int64_t after = 0;
    QueryPerformanceCounter(&before);
    WaitMicroseconds(0);   // still waits for the counter to move on
    QueryPerformanceCounter(&after);
    EXPECT_GT(after, before);

    for (std::uint64_t us : {1ULL, 250ULL, 20000ULL}) {
        QueryPerformanceCounter(&before);
        WaitMicroseconds(us);
        QueryPerformanceCounter(&after);
        EXPECT_GE(static_cast<std::uint64_t>(after - before), us * 1000) << us << " us";   // 1 GHz counter
    }
}

// A counter that stands still for its first readings and then moves on by a step per reading.
struct FakeCounter {
    inline static std::int64_t start = 0, step = 0, last = 0;
    inline static int stall = 0, reads = 0;
    static std::int64_t Read() {
        last = start + std::max(0, reads++ - stall) * step;
        return last;
    }
};

// The wait ends at the first reading at least one count past now + us at the counter's frequency (1 GHz).
TEST(Ticks, WaitMicrosecondsEndsOneCountPastItsTime) {
    struct Case {
        std::uint64_t us;
        std::int64_t start, step;
        int stall;
        std::int64_t last;   // the reading the wait ends at
    };
    const Case cases[] = {
        {0, 7, 1, 3, 8},           // no time at all: still until the counter has moved on
        {1, 0, 500, 0, 1500},      // 1,000 counts: 1,000 itself is not past them
        {2, 100, 1000, 0, 3100},
    };
    for (const Case& c : cases) {
        FakeCounter::start = c.start;
        FakeCounter::step = c.step;
        FakeCounter::stall = c.stall;
        FakeCounter::reads = 0;
        const zf::ticks::CounterFunction previous = zf::ticks::SetCounterFunction(&FakeCounter::Read);
        WaitMicroseconds(c.us);
        zf::ticks::SetCounterFunction(previous);
        EXPECT_EQ(FakeCounter::last, c.last) << c.us << " us, step " << c.step;
    }
}

TEST(Ticks, StopFlagAccessorsTakeNull) {
    EXPECT_EQ(ReadStopFlag(nullptr), 0);
    SetStopFlag(nullptr, 1);
    int flag = 0;
    SetStopFlag(&flag, 3);
    EXPECT_EQ(ReadStopFlag(&flag), 3);
}

} // namespace

namespace {

TEST(Ticks, MicrosecondsToCountsWithoutOverflow) {
    const std::uint64_t kMax = ~0ULL;
    struct Case {
        std::uint64_t us, f, counts;
    };
    const Case cases[] = {
        {0, 1000000000, 0},
        {1, 1000000000, 1000},
        {1, 10000000, 10},
        {3, 10000000, 30},
        {1, 3, 0},                                   // the product divided: 3 / 10^6
        {6ULL * 3600 * 1000000, 1000000000, 6ULL * 3600 * 1000000000},  // six hours at 1 GHz: past 2^64 / f
        {1234567, 1000000000, 1234567000},
        {kMax, 1000000000, kMax},                     // saturates
        {kMax, 1, kMax / 1000000},
    };
    for (const Case& c : cases) EXPECT_EQ(zf::ticks::MicrosecondsToCounts(c.us, c.f), c.counts) << c.us << " us, " << c.f;
}

} // namespace
