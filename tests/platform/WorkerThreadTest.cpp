#include "platform/posix/ProcThread.h"
#include "platform/posix/UdpSocket.h"
#include "platform/posix/WallClock.h"
#include "platform/posix/WorkerThread.h"

#include "platform/PrivateNetns.h"
#include "support/StderrCapture.h"

#include <atomic>
#include <functional>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <new>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts live blocks, so a test sees every block deleted exactly once.
struct Block {
    static inline std::atomic<int> live{0};
    int value;
    explicit Block(int v) : value(v) { ++live; }
    ~Block() { --live; }
};

// A loop whose handlers record what they saw, on which thread.
class RecordingLoop : public CWorkerThread {
public:
    ~RecordingLoop() override { StopThread(); }

    std::mutex lock;
    std::vector<std::string> seen;
    std::atomic<bool> otherThread{false};
    std::atomic<int> exitedOnOwnThread{0};
    std::function<void(UINT, WPARAM, CThreadParam&)> onMessage;
    std::function<void(UINT_PTR)> onTimer;

    void Note(std::string s) {
        std::lock_guard<std::mutex> g(lock);
        seen.push_back(std::move(s));
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> g(lock);
        return seen;
    }

protected:
    BOOL OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) override {
        if (GetCurrent() != this) otherThread = true;
        if (onMessage) onMessage(message, wParam, lParam);
        Note("msg" + std::to_string(message - WM_USER) + ":" + std::to_string(wParam));
        return TRUE;
    }
    void OnThreadTimer(UINT_PTR id, TIMERPROC) override {
        if (GetCurrent() != this) otherThread = true;
        if (onTimer) onTimer(id);
    }
    int ExitInstance() override {
        if (GetCurrent() == this) ++exitedOnOwnThread;
        return 0;
    }
};

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 3000ms) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(WorkerThread, MessagesRunInOrderOnTheWorkerThreadAndBlocksAreNeverLeaked) {
    Block::live = 0;
    {
        RecordingLoop loop;
        // Not started: the post fails and its block is deleted at once.
        EXPECT_FALSE(loop.PostThreadMessage(WM_USER + 2, 0, std::make_unique<Block>(1)));
        EXPECT_EQ(Block::live, 0);

        ASSERT_TRUE(loop.CreateThread(CREATE_SUSPENDED));
        EXPECT_NE(loop.m_nThreadID, 0u);
        std::atomic<int> taken{0};
        loop.onMessage = [&](UINT msg, WPARAM, CThreadParam& p) {
            if (msg == WM_USER + 5) {
                auto b = p.Take<Block>();  // the handler takes the block and deletes it itself
                if (b) taken += b->value;
            }
            EXPECT_EQ(p.Get<std::string>(), nullptr);  // a block of another type is not handed out
        };
        // Queued while suspended, delivered in order after the resume.
        for (int i = 1; i <= 3; ++i) EXPECT_TRUE(loop.PostThreadMessage(WM_USER + 1, static_cast<WPARAM>(i), MAKELPARAM(1, 2)));
        EXPECT_TRUE(loop.PostThreadMessage(WM_USER + 5, 4, std::make_unique<Block>(7)));
        EXPECT_TRUE(loop.PostThreadMessage(WM_USER + 6, 5, std::make_unique<Block>(8)));  // not taken
        EXPECT_EQ(loop.ResumeThread(), 1u);
        ASSERT_TRUE(WaitFor([&] { return loop.Seen().size() == 5; }));
        EXPECT_EQ(loop.Seen(), (std::vector<std::string>{"msg1:1", "msg1:2", "msg1:3", "msg5:4", "msg6:5"}));
        EXPECT_EQ(taken, 7);
        EXPECT_EQ(Block::live, 0);
        EXPECT_FALSE(loop.otherThread);

        // Quit with messages still queued behind a slow handler: their blocks go with the thread.
        loop.onMessage = [&](UINT msg, WPARAM, CThreadParam&) {
            if (msg == WM_USER + 9) std::this_thread::sleep_for(100ms);
        };
        loop.PostThreadMessage(WM_USER + 9, 0);
        loop.PostThreadMessage(WM_QUIT, 0);
        for (int i = 0; i < 10; ++i) loop.PostThreadMessage(WM_USER + 2, 0, std::make_unique<Block>(i));
        loop.StopThread();
        EXPECT_EQ(Block::live, 0);
        EXPECT_EQ(loop.exitedOnOwnThread, 1);
        EXPECT_FALSE(loop.IsThreadRunning());
        // After the end every post fails and frees its block.
        EXPECT_FALSE(loop.PostThreadMessage(WM_USER + 2, 0, std::make_unique<Block>(1)));
        EXPECT_EQ(Block::live, 0);
    }
    // Destroying a loop whose thread still runs with queued blocks stops it and frees them.
    {
        RecordingLoop loop;
        loop.onMessage = [](UINT, WPARAM, CThreadParam&) { std::this_thread::sleep_for(50ms); };
        ASSERT_TRUE(loop.CreateThread());
        for (int i = 0; i < 5; ++i) loop.PostThreadMessage(WM_USER + 2, 0, std::make_unique<Block>(i));
    }
    EXPECT_EQ(Block::live, 0);
}

TEST(WorkerThread, TimerTicksUntilKilledWithASystemChosenId) {
    RecordingLoop loop;
    std::vector<std::pair<UINT_PTR, Clock::time_point>> ticks;
    std::mutex m;
    UINT_PTR id = 0;
    loop.onTimer = [&](UINT_PTR tick) {
        std::lock_guard<std::mutex> g(m);
        ticks.emplace_back(tick, Clock::now());
        if (ticks.size() == 3) loop.KillTimer(nullptr, tick);  // killed from its own tick
    };
    ASSERT_TRUE(loop.CreateThread());
    EXPECT_EQ(loop.SetTimer(reinterpret_cast<HWND>(1), 1, 100, nullptr), 0u);  // only thread timers
    const auto start = Clock::now();
    std::promise<UINT_PTR> set;
    loop.onMessage = [&](UINT, WPARAM, CThreadParam&) { set.set_value(loop.SetTimer(nullptr, 1, 100, nullptr)); };
    loop.PostThreadMessage(WM_USER + 1, 0);
    id = set.get_future().get();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, 1u);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> g(m);
        return ticks.size() >= 3;
    }));
    EXPECT_FALSE(loop.KillTimer(nullptr, id));  // gone: the third tick killed it, so no fourth comes
    std::lock_guard<std::mutex> g(m);
    ASSERT_EQ(ticks.size(), 3u);
    for (auto& t : ticks) EXPECT_EQ(t.first, id);
    const auto third = std::chrono::duration_cast<std::chrono::milliseconds>(ticks[2].second - start).count();
    EXPECT_GE(third, 300);
    EXPECT_LT(third, 550);
}

TEST(WorkerThread, TimersFollowTheTickClock) {
    // A loop that is never started, driven as its thread would drive it: the timers are due by the tick
    // clock, which the test holds still and moves.
    zf::clock::ScopedFixedClock clock(0, true);
    RecordingLoop loop;
    std::vector<UINT_PTR> ticks;
    loop.onTimer = [&](UINT_PTR id) { ticks.push_back(id); };
    const UINT_PTR id = loop.SetTimer(nullptr, 1, 1500, nullptr);
    ASSERT_NE(id, 0u);
    const struct {
        int advanceMs;
        size_t ticksAfter;
    } steps[] = {{1499, 0}, {1, 1}, {1499, 1}, {1, 2}, {4000, 3}};  // a late loop gets one tick, not a burst
    for (const auto& step : steps) {
        clock.Advance(step.advanceMs);
        loop.FireDueTimers();
        EXPECT_EQ(ticks.size(), step.ticksAfter) << step.advanceMs;
    }
    EXPECT_EQ(ticks, std::vector<UINT_PTR>(3, id));
    // The next tick counts from the late one.
    clock.Advance(1499);
    loop.FireDueTimers();
    EXPECT_EQ(ticks.size(), 3u);
    ASSERT_TRUE(loop.KillTimer(nullptr, id));
    clock.Advance(10000);
    loop.FireDueTimers();
    EXPECT_EQ(ticks.size(), 3u);
}

// A loop with one UDP socket on the loopback that notes every datagram it reads.
class SocketLoop : public RecordingLoop {
public:
    ~SocketLoop() override { StopThread(); }  // before the socket member goes
    class Sock : public CUdpSocket {
    public:
        explicit Sock(SocketLoop* o) : owner(o) {}
        void OnReceive(int) override {
            char buf[64];
            sockaddr_in from{};
            const int n = ReceiveFrom(buf, sizeof(buf), &from);
            if (n >= 0) owner->Note("rx:" + std::string(buf, static_cast<size_t>(n)));
            else owner->Note("rxerr:" + std::to_string(GetLastError()));
            if (owner->onReceive) owner->onReceive();
        }
        SocketLoop* owner;
    };
    std::unique_ptr<Sock> sock;
    std::function<void()> onReceive;  // after each datagram read (set before the thread starts)
    std::atomic<int> port{0};

protected:
    BOOL InitInstance() override {
        sock = std::make_unique<Sock>(this);
        if (!sock->Create(0, "127.0.0.1")) return FALSE;
        sockaddr_in sa{};
        sock->GetSockName(&sa);
        port = ntohs(sa.sin_port);
        return TRUE;
    }
    int ExitInstance() override {
        if (sock) sock->Close();  // the worker closes its own socket on its own thread
        return RecordingLoop::ExitInstance();
    }
};

TEST(WorkerThread, DatagramsQueuedBeforeATickAreReadBeforeTheTick) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SocketLoop loop;
    std::atomic<bool> busy{false}, sent{false};
    loop.onMessage = [&](UINT msg, WPARAM, CThreadParam&) {
        if (msg == WM_USER + 1) {
            const auto set = Clock::now();
            loop.SetTimer(nullptr, 1, 50, nullptr);
            // Busy past the timer's deadline while the datagrams arrive.
            busy = true;
            WaitFor([&] { return sent.load(); });
            std::this_thread::sleep_until(set + 100ms);
        }
    };
    loop.onTimer = [&](UINT_PTR id) {
        loop.Note("tick");
        loop.KillTimer(nullptr, id);
        loop.sock->Close();  // as the third tick closes the discovery sockets
    };
    ASSERT_TRUE(loop.CreateThread());
    ASSERT_TRUE(WaitFor([&] { return loop.port != 0; }));
    CUdpSocket sender;
    ASSERT_TRUE(sender.Create(0, "127.0.0.1", FALSE));
    sockaddr_in to{};
    ASSERT_TRUE(zf::net::MakeSockAddr("127.0.0.1", static_cast<unsigned>(loop.port.load()), &to));
    loop.PostThreadMessage(WM_USER + 1, 0);
    ASSERT_TRUE(WaitFor([&] { return busy.load(); }));
    EXPECT_EQ(sender.SendTo("a", 1, to), 1);
    EXPECT_EQ(sender.SendTo("bb", 2, to), 2);
    EXPECT_EQ(sender.SendTo("", 0, to), 0);  // an empty datagram is read as 0 bytes
    sent = true;
    // The tick closes the socket and kills its timer: nothing can follow it.
    ASSERT_TRUE(WaitFor([&] { return loop.Seen().size() >= 5; }));
    EXPECT_EQ(loop.Seen(), (std::vector<std::string>{"msg1:0", "rx:a", "rx:bb", "rx:", "tick"}));
}

// A socket that never runs dry (a sender keeps it full, and reading is slow) does not hold a due tick off:
// the loop reads ahead before a tick for a bounded time only, then ticks, and goes on reading after it.
TEST(WorkerThread, AStreamOfDatagramsDoesNotHoldATickOff) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SocketLoop loop;
    std::atomic<bool> stop{false};
    std::atomic<long> readBeforeTick{-1};
    std::atomic<Clock::time_point::rep> tickedAt{0};
    loop.onMessage = [&](UINT msg, WPARAM, CThreadParam&) {
        if (msg == WM_USER + 1) loop.SetTimer(nullptr, 1, 200, nullptr);
    };
    loop.onTimer = [&](UINT_PTR id) {
        loop.KillTimer(nullptr, id);
        readBeforeTick = static_cast<long>(loop.Seen().size());
        tickedAt = Clock::now().time_since_epoch().count();
    };
    // Each datagram read takes a while, so that what waits always outlasts the tick's deadline.
    loop.onReceive = [] { std::this_thread::sleep_for(200us); };
    ASSERT_TRUE(loop.CreateThread());
    ASSERT_TRUE(WaitFor([&] { return loop.port != 0; }));
    std::thread sender([&] {
        CUdpSocket s;
        sockaddr_in to{};
        if (!s.Create(0, "127.0.0.1", FALSE) || !zf::net::MakeSockAddr("127.0.0.1", static_cast<unsigned>(loop.port.load()), &to)) return;
        while (!stop) s.SendTo("x", 1, to);
    });
    const auto start = Clock::now();
    loop.PostThreadMessage(WM_USER + 1, 0);
    const bool ticked = WaitFor([&] { return tickedAt.load() != 0; }, 10000ms);
    stop = true;
    sender.join();
    ASSERT_TRUE(ticked) << "no tick while the socket stayed full";
    const auto late = Clock::time_point(Clock::duration(tickedAt.load())) - (start + 200ms);
    // Generous: the read-ahead allows 50 ms; a loaded machine adds its own delays.
    EXPECT_LT(late, 1500ms);
    EXPECT_GT(readBeforeTick.load(), 0);
}

TEST(UdpSocket, OversizedDatagramIsDroppedNotCut) {
    ZF_REQUIRE_PRIVATE_NETNS();
    CUdpSocket rx, tx;
    ASSERT_TRUE(rx.Create(0, "127.0.0.1", FALSE));
    ASSERT_TRUE(tx.Create(0, "127.0.0.1", FALSE));
    sockaddr_in to{};
    rx.GetSockName(&to);
    std::vector<char> big(3000, 'x');
    ASSERT_EQ(tx.SendTo(big.data(), 3000, to), 3000);
    ASSERT_EQ(tx.SendTo(big.data(), 2048, to), 2048);
    pollfd ready{rx.m_hSocket, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 3000), 1);
    std::vector<char> buf(2048 + 4);
    sockaddr_in from{};
    EXPECT_EQ(rx.ReceiveFrom(buf.data(), 2048, &from), SOCKET_ERROR);
    EXPECT_EQ(rx.GetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(rx.ReceiveFrom(buf.data(), 2048, &from), 2048);  // exactly the buffer still fits
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(rx.ReceiveFrom(buf.data(), 2048, &from), SOCKET_ERROR);
    EXPECT_EQ(rx.GetLastError(), WSAEWOULDBLOCK);
}

TEST(UdpSocket, SendsFromAChosenInterfaceAndSourceAndRefusesBadArguments) {
    ZF_REQUIRE_PRIVATE_NETNS();
    CUdpSocket rx, tx;
    ASSERT_TRUE(rx.Create(0, "127.0.0.1", FALSE));
    ASSERT_TRUE(tx.Socket(FALSE));
    sockaddr_in to{};
    rx.GetSockName(&to);
    in_addr src{};
    src.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(tx.SendToFrom("hi", 2, to, if_nametoindex("lo"), src), 2);
    char buf[8];
    sockaddr_in from{};
    ASSERT_TRUE(WaitFor([&] { return rx.ReceiveFrom(buf, sizeof(buf), &from) == 2; }));
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    EXPECT_FALSE(tx.BindToDevice(""));
    EXPECT_FALSE(tx.BindToDevice("a-name-too-long-for-a-device"));
    EXPECT_FALSE(tx.Bind(0, "300.1.1.1"));
    EXPECT_EQ(tx.GetLastError(), WSAEINVAL);
    CUdpSocket a, b;
    ASSERT_TRUE(a.Create(0, "127.0.0.1", FALSE));
    sockaddr_in held{};
    a.GetSockName(&held);
    EXPECT_FALSE(b.Create(ntohs(held.sin_port), "127.0.0.1", FALSE));
    EXPECT_EQ(b.GetLastError(), WSAEADDRINUSE);
    EXPECT_FALSE(b.IsOpen());
    EXPECT_TRUE(a.SetReceiveBufferSize(1 << 20));  // as root the system limit does not apply
}

// A loop that reports its deletion and where it happened.
class SelfDeletingLoop : public CWorkerThread {
public:
    SelfDeletingLoop(std::atomic<int>* deletions, std::atomic<DWORD>* deletedOn, BOOL bInitOk)
        : m_deletions(deletions), m_deletedOn(deletedOn), m_bInitOk(bInitOk) {
        m_bAutoDelete = TRUE;
    }
    ~SelfDeletingLoop() override {
        StopThread();
        *m_deletedOn = static_cast<DWORD>(::gettid());
        ++*m_deletions;
    }

protected:
    BOOL InitInstance() override { return m_bInitOk; }

private:
    std::atomic<int>* m_deletions;
    std::atomic<DWORD>* m_deletedOn;
    BOOL m_bInitOk;
};

TEST(WorkerThread, AnObjectWithAutoDeleteDeletesItselfWhenItsThreadEnds) {
    for (const BOOL bInitOk : {TRUE, FALSE}) {
        Block::live = 0;
        std::atomic<int> deletions{0};
        std::atomic<DWORD> deletedOn{0};
        auto* loop = new SelfDeletingLoop(&deletions, &deletedOn, bInitOk);
        ASSERT_TRUE(loop->CreateThread(CREATE_SUSPENDED));
        const DWORD id = loop->m_nThreadID;
        if (bInitOk) {
            // A block still queued behind the quit message goes with the loop.
            EXPECT_TRUE(loop->PostThreadMessage(WM_QUIT, 0));
            loop->PostThreadMessage(WM_USER + 1, 0, std::make_unique<Block>(1));
        }
        loop->ResumeThread();
        loop = nullptr;   // the owner lets go; only the thread may touch the object now
        EXPECT_TRUE(CWorkerThread::WaitForThreadIdEnd(id, 3000)) << bInitOk;
        EXPECT_EQ(deletions, 1) << bInitOk;
        EXPECT_EQ(deletedOn, id) << bInitOk;
        EXPECT_EQ(Block::live, 0) << bInitOk;
    }
    EXPECT_TRUE(CWorkerThread::WaitForThreadIdEnd(0, 0));
}

// A socket loop that notes what its handlers let out instead of ending the process.
class ThrowingLoop : public SocketLoop {
public:
    ~ThrowingLoop() override { StopThread(); }
    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> g(reportLock);
        return reports;
    }

protected:
    void OnHandlerException(LoopStep step, UINT nMessage, const char* pszWhat) noexcept override {
        static const char* const kSteps[] = {"message", "socket", "tick", "loop"};
        std::lock_guard<std::mutex> g(reportLock);
        reports.push_back(std::string(kSteps[static_cast<int>(step)]) + ":" + std::to_string(nMessage) + ":" + pszWhat);
    }

private:
    std::mutex reportLock;
    std::vector<std::string> reports;
};

// Whatever a handler lets out (memory that ran out above all) stops at the loop: it is reported once, on
// the worker's thread, and the loop serves what comes next as if nothing had happened.
TEST(WorkerThread, AnExceptionOutOfAHandlerIsReportedAndTheLoopGoesOn) {
    ZF_REQUIRE_PRIVATE_NETNS();
    ThrowingLoop loop;
    std::atomic<int> received{0};
    loop.onMessage = [&](UINT msg, WPARAM, CThreadParam&) {
        if (msg == WM_USER + 1) throw std::bad_alloc();
        if (msg == WM_USER + 3) loop.SetTimer(nullptr, 1, 20, nullptr);
    };
    loop.onTimer = [&](UINT_PTR id) {
        loop.KillTimer(nullptr, id);
        throw std::runtime_error("tick failed");
    };
    loop.onReceive = [&] {
        if (++received == 1) throw 7;
    };
    ASSERT_TRUE(loop.CreateThread());
    ASSERT_TRUE(WaitFor([&] { return loop.port != 0; }));
    loop.PostThreadMessage(WM_USER + 1, 0, std::make_unique<Block>(1));
    loop.PostThreadMessage(WM_USER + 2, 0);
    loop.PostThreadMessage(WM_USER + 3, 0);
    ASSERT_TRUE(WaitFor([&] { return loop.Reports().size() == 2; }));
    CUdpSocket sender;
    ASSERT_TRUE(sender.Create(0, "127.0.0.1", FALSE));
    sockaddr_in to{};
    ASSERT_TRUE(zf::net::MakeSockAddr("127.0.0.1", static_cast<unsigned>(loop.port.load()), &to));
    EXPECT_EQ(sender.SendTo("a", 1, to), 1);
    ASSERT_TRUE(WaitFor([&] { return loop.Reports().size() == 3; }));
    EXPECT_EQ(sender.SendTo("b", 1, to), 1);
    ASSERT_TRUE(WaitFor([&] { return loop.Seen().size() == 4; }));
    loop.PostThreadMessage(WM_USER + 4, 0);
    ASSERT_TRUE(WaitFor([&] { return loop.Seen().size() == 5; }));
    EXPECT_EQ(loop.Reports(), (std::vector<std::string>{"message:1025:std::bad_alloc", "tick:0:tick failed",
                                                        "socket:0:unknown exception"}));
    // The failed message's block went with it; everything after each failure was served.
    EXPECT_EQ(Block::live, 0);
    EXPECT_EQ(loop.Seen(), (std::vector<std::string>{"msg2:0", "msg3:0", "rx:a", "rx:b", "msg4:0"}));
    loop.StopThread();
    EXPECT_EQ(loop.exitedOnOwnThread, 1);
}

// A thread's own entry (here a procedure thread's procedure) that lets an exception out ends that thread
// only: the default report is one line on the debugger output, and the owner finds the thread ended.
TEST(WorkerThread, AnExceptionOutOfAThreadsEntryEndsOnlyThatThread) {
    zf::test::StderrCapture capture;
    CWinThread* thread = AfxBeginThread([](void*) -> UINT { throw std::bad_alloc(); }, nullptr);
    ASSERT_NE(thread, nullptr);
    const DWORD id = thread->m_nThreadID;
    EXPECT_TRUE(thread->WaitForThreadEnd(3000));
    delete thread;
    const std::string out = capture.Finish();
    EXPECT_EQ(out, "CWorkerThread (thread " + std::to_string(id) + "): std::bad_alloc caught (the loop, message 0)\n");
}

// Without the flag the object outlives its thread, as before.
TEST(WorkerThread, WithoutAutoDeleteTheOwnerDeletesTheObject) {
    RecordingLoop loop;
    ASSERT_TRUE(loop.CreateThread());
    const DWORD id = loop.m_nThreadID;
    EXPECT_FALSE(CWorkerThread::WaitForThreadIdEnd(id, 0));
    loop.StopThread();
    EXPECT_TRUE(CWorkerThread::WaitForThreadIdEnd(id, 3000));
    EXPECT_FALSE(loop.IsThreadRunning());
}

} // namespace
