#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CEvent.h"
#include "platform/winapi/SystemError.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/posix/WallClock.h"
#include "support/ProcessProbe.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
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

// The calling thread's own nice value.
int OwnNice() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
    EXPECT_EQ(errno, 0);
    return nice;
}

// The tests hold whatever nice value the runner starts them with (a busy machine may run the suite under
// "nice -n 19") and whether or not it may lower nice values: raising a thread's nice value is always
// allowed, lowering it needs CAP_SYS_NICE or room under RLIMIT_NICE, and where the system refuses, the
// thread keeps its priority. Each part runs on a thread of its own, which starts at the runner's value.
TEST(ThreadHelpers, PriorityMapsToTheThreadsOwnNiceValue) {
    const int mainPriority = GetThreadPriority(GetCurrentThread());
    ASSERT_NE(mainPriority, THREAD_PRIORITY_ERROR_RETURN);

    // Every nice value reads as the nearest level, from the thread's own value up.
    std::thread([] {
        const struct {
            int nice;
            int priority;
        } rows[] = {
            {-20, THREAD_PRIORITY_TIME_CRITICAL}, {-16, THREAD_PRIORITY_TIME_CRITICAL}, {-12, THREAD_PRIORITY_HIGHEST},
            {-8, THREAD_PRIORITY_HIGHEST},        {-6, THREAD_PRIORITY_ABOVE_NORMAL},    {-3, THREAD_PRIORITY_ABOVE_NORMAL},
            {-2, THREAD_PRIORITY_NORMAL},         {0, THREAD_PRIORITY_NORMAL},           {2, THREAD_PRIORITY_NORMAL},
            {3, THREAD_PRIORITY_BELOW_NORMAL},    {7, THREAD_PRIORITY_BELOW_NORMAL},     {8, THREAD_PRIORITY_LOWEST},
            {14, THREAD_PRIORITY_LOWEST},         {15, THREAD_PRIORITY_IDLE},            {19, THREAD_PRIORITY_IDLE},
        };
        const int start = OwnNice();
        int checked = 0;
        for (const auto& r : rows) {
            SCOPED_TRACE(r.nice);
            const bool lower = r.nice < OwnNice();
            if (::setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), r.nice) != 0) {
                EXPECT_TRUE(lower);  // only a lower value may be refused
                continue;
            }
            EXPECT_EQ(GetThreadPriority(GetCurrentThread()), r.priority);
            ++checked;
        }
        EXPECT_GE(checked, 1);
        EXPECT_EQ(OwnNice(), 19) << "started at " << start;
    }).join();

    // Each level sets its nice value; a level below the thread's present one may be refused.
    std::thread([] {
        const struct {
            int priority;
            int nice;
        } levels[] = {
            {THREAD_PRIORITY_TIME_CRITICAL, -20}, {THREAD_PRIORITY_HIGHEST, -10}, {THREAD_PRIORITY_ABOVE_NORMAL, -5},
            {THREAD_PRIORITY_NORMAL, 0},          {THREAD_PRIORITY_BELOW_NORMAL, 5}, {THREAD_PRIORITY_LOWEST, 10},
            {THREAD_PRIORITY_IDLE, 19},
        };
        for (const auto& l : levels) {
            SCOPED_TRACE(l.priority);
            const int before = OwnNice();
            if (SetThreadPriority(GetCurrentThread(), l.priority)) {
                EXPECT_EQ(OwnNice(), l.nice);
                EXPECT_EQ(GetThreadPriority(GetCurrentThread()), l.priority);
            } else {
                EXPECT_LT(l.nice, before);
                EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
                EXPECT_EQ(OwnNice(), before);
            }
        }
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);
        EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));  // not a priority level
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(OwnNice(), 19);
    }).join();

    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), mainPriority);  // other threads unchanged
    EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(0x1000)), THREAD_PRIORITY_ERROR_RETURN);
}

} // namespace
