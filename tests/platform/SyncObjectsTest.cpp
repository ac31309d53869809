#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CEvent.h"
#include "platform/winapi/SystemError.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/posix/WallClock.h"
#include "support/ProcessProbe.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using zf::test::Eventually;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Threads that each wait once on an event, counting the waits that it satisfied.
class Waiters {
public:
    Waiters(CEvent& ev, int count, DWORD timeoutMs) {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, &ev, timeoutMs] { if (ev.Lock(timeoutMs)) ++m_woken; });
    }
    Waiters(const Waiters&) = delete;
    Waiters& operator=(const Waiters&) = delete;
    ~Waiters() { Join(); }

    int Woken() const { return m_woken.load(); }
    // Waits for every thread to finish its wait; returns how many were woken.
    int Join() {
        for (auto& t : m_threads) {
            if (t.joinable()) t.join();
        }
        return Woken();
    }

private:
    std::atomic<int> m_woken{0};
    std::vector<std::thread> m_threads;
};

TEST(CEvent, AutoResetReleasesOneWaitAndConsumesTheSignal) {
    CEvent ev;  // auto-reset, not signalled
    EXPECT_FALSE(ev.Lock(0));
    ev.SetEvent();
    ev.SetEvent();  // signalling twice is still one signal
    EXPECT_TRUE(ev.Lock(0));
    EXPECT_FALSE(ev.Lock(0));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

    CEvent initially(TRUE);
    EXPECT_EQ(WaitForSingleObject(initially, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initially, 0), WAIT_TIMEOUT);

    ev.SetEvent();
    ev.ResetEvent();
    EXPECT_FALSE(ev.Lock(0));
}

TEST(CEvent, AutoResetWakesExactlyOneOfSeveralWaiters) {
    CEvent ev;
    {
        // Whether the waiters already wait or come later, one signal satisfies exactly one wait; the others
        // run out.
        Waiters waiters(ev, 3, 1000);
        ev.SetEvent();
        EXPECT_EQ(waiters.Join(), 1);
        EXPECT_FALSE(ev.Lock(0));   // the signal was taken
    }
    {
        // A second signal after the first was taken wakes a second waiter.
        Waiters waiters(ev, 3, 5000);
        ev.SetEvent();
        ASSERT_TRUE(Eventually([&] { return waiters.Woken() == 1; }));
        ev.SetEvent();
        ASSERT_TRUE(Eventually([&] { return waiters.Woken() == 2; }));
        ev.SetEvent();
        EXPECT_EQ(waiters.Join(), 3);
    }
}

TEST(CEvent, ManualResetStaysSignalledForEveryWaiterUntilReset) {
    CEvent ev(FALSE, TRUE);
    Waiters waiters(ev, 4, 5000);
    ev.SetEvent();   // early or late, every waiter sees it
    EXPECT_EQ(waiters.Join(), 4);
    EXPECT_TRUE(ev.Lock(0));
    EXPECT_TRUE(ev.Lock(0));
    ev.ResetEvent();
    EXPECT_FALSE(ev.Lock(0));
}

TEST(CEvent, TimedWaitTimesOutAndASetFromAnotherThreadEndsItEarly) {
    CEvent ev;
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 200), WAIT_TIMEOUT);
    EXPECT_GE(MsSince(start), 195);

    start = Clock::now();
    std::thread setter([&] {
        std::this_thread::sleep_for(100ms);
        ev.SetEvent();
    });
    EXPECT_EQ(WaitForSingleObject(ev, 10000), WAIT_OBJECT_0);
    EXPECT_LT(MsSince(start), 5000);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);  // the wait took the signal
}

TEST(CEvent, PulseReleasesPresentWaitersOnlyAndLeavesTheEventReset) {
    CEvent ev(FALSE, TRUE);
    ev.PulseEvent();  // nobody waits: nothing is remembered
    EXPECT_FALSE(ev.Lock(0));
    Waiters waiters(ev, 2, 5000);
    // A pulse releases whoever waits at that moment: pulse until both waits have been released.
    EXPECT_TRUE(Eventually([&] {
        ev.PulseEvent();
        return waiters.Woken() == 2;
    }));
    EXPECT_EQ(waiters.Join(), 2);
    EXPECT_FALSE(ev.Lock(0));
}

TEST(Handles, InvalidOrClosedHandlesFailWithoutBeingTouched) {
    const size_t before = zf::handles::OpenCount();
    HANDLE h = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(zf::handles::OpenCount(), before + 1);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(zf::handles::OpenCount(), before);

    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(h));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x12345678), 0), WAIT_FAILED);
    { CEvent scoped; }
    EXPECT_EQ(zf::handles::OpenCount(), before);  // CEvent closes its handle
}

TEST(CCriticalSection, IsRecursiveAndExcludesOtherThreads) {
    static constinit CCriticalSection cs;  // usable without dynamic initialisation
    ASSERT_TRUE(cs.Lock());
    ASSERT_TRUE(cs.Lock());  // the same thread enters again
    std::atomic<bool> trying{false}, entered{false};
    std::thread other([&] {
        trying = true;
        cs.Lock();
        entered = true;
        cs.Unlock();
    });
    // The other thread is at the lock; that it stays out can only be watched for a while.
    ASSERT_TRUE(Eventually([&] { return trying.load(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered.load());
    cs.Unlock();
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered.load());  // still held once
    cs.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());

    long counter = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                std::lock_guard<CCriticalSection> g(cs);
                ++counter;
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(ThreadHelpers, SleepTicksAndThreadIds) {
    const DWORD t0 = GetTickCount();
    const auto start = Clock::now();
    Sleep(120);
    EXPECT_GE(MsSince(start), 119);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - t0), 119u);
    EXPECT_LT(static_cast<DWORD>(GetTickCount() - t0), 5000u);

    std::int64_t a = 0, b = 0, f = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_EQ(f, 1000000000);
    EXPECT_LE(a, b);

    const DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(other, mine);
    EXPECT_EQ(GetCurrentThreadId(), mine);
}

TEST(ThreadHelpers, TickCountCanBeFixedAndWrapsIn32Bits) {
    zf::clock::ScopedFixedClock clock(0, true);
    clock.SetTickMs(0xFFFFFF00LL);
    const DWORD start = GetTickCount();
    clock.Advance(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 512u);
    EXPECT_EQ(GetTickCount64(), 0x100000100ULL);
}

TEST(ThreadHelpers, PriorityMapsToTheThreadsOwnNiceValue) {
    // In a thread of its own: lowering a priority may not be reversible without privileges.
    std::thread([] {
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
        ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
        ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);
        EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));  // not a priority level
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }).join();
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);  // other threads unchanged
    EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(0x1000)), THREAD_PRIORITY_ERROR_RETURN);
}

} // namespace
