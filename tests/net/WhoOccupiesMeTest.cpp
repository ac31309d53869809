#include "net/WhoOccupiesMe.h"

#include "platform/PrivateNetns.h"
#include "platform/posix/WallClock.h"
#include "support/ProcessProbe.h"
#include "support/SanitizerBuild.h"
#include "support/StderrCapture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zf::test::Eventually;
using zf::test::kSanitized;
using zf::test::StatusKb;
using zf::test::StderrCapture;

constexpr int kPort = 40130;

long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

class RecordingStatus : public CStatusWnd {
public:
    void SetWindowText(const CString& text) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_texts.push_back(text);
    }
    std::vector<CString> Texts() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_texts;
    }
    CString Last() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_texts.empty() ? CString() : m_texts.back();
    }

private:
    mutable std::mutex m_lock;
    std::vector<CString> m_texts;
};

// A client of the listener, with plain POSIX sockets.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendText(int port, const std::string& text) {
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

bool Listening(const RecordingStatus& status) {
    return Eventually([&] { return status.Last() == L"listen on port 40130..."; });
}

bool Logged(const StderrCapture& log, const std::string& text) {
    return Eventually([&] { return log.Text().find(text) != std::string::npos; });
}

TEST(PortListener, APortInUseEndsTheListenerAndTheDestructorIsQuick) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SOCKET taken = INVALID_SOCKET;
    ASSERT_EQ(CNetBase::CreateSocket(&taken, 0, 0), 1);
    ASSERT_EQ(CNetBase::ConnectForServer(taken, kPort, 1, 0), 1);
    StderrCapture log;
    RecordingStatus status;
    auto listener = std::make_unique<CWhoOccupiesMe>(kPort, &status);
    EXPECT_TRUE(Logged(log, "CNetBase::WhoOccupiesMe_ServerThread() - nelze provest otevreni portu 40130 pro naslouchani! Err.kod: 10048"));
    const auto t0 = Clock::now();
    listener.reset();
    EXPECT_LT(MsSince(t0), 750);
    EXPECT_EQ(status.Texts(), std::vector<CString>{L"..."});
    CNetBase::CloseSocket(&taken);
}

TEST(PortListener, LogsEachClientsTextWithItsLabel) {
    ZF_REQUIRE_PRIVATE_NETNS();
    StderrCapture log;
    RecordingStatus status;
    CWhoOccupiesMe listener(kPort, &status);
    ASSERT_TRUE(Listening(status));
    SendText(kPort, "Ahoj čau");
    EXPECT_TRUE(Logged(log, "CNetBase::WhoOccupiesMe_ServerThread() - prijata zprava od stanice IP=127.0.0.1:40130!. Zprava:\nAhoj čau\n"))
        << log.Text();
    EXPECT_NE(log.Text().find("prijata nejaka zprava - od stanice 127.0.0.1:40130..."), std::string::npos);
    EXPECT_EQ(status.Last(), L"127.0.0.1:40130");
    // Two more in quick succession are served one after the other; a line break a client sends is shown,
    // so its text can't pass for a log line of its own.
    SendText(kPort, "first\n[01.01.26 00:00:00] forged");
    SendText(kPort, "second");
    EXPECT_TRUE(Logged(log, "Zprava:\nfirst\\x0A[01.01.26 00:00:00] forged\n"));
    EXPECT_TRUE(Logged(log, "Zprava:\nsecond\n"));
    // Of a long request the log shows its start and its length.
    SendText(kPort, std::string(100000, 'a'));
    EXPECT_TRUE(Logged(log, "Zprava:\n" + std::string(4096, 'a') + "... (zprava zkracena, celkem 100000 B)\n"));
    EXPECT_EQ(log.Text().find(std::string(4097, 'a')), std::string::npos);
}

TEST(PortListener, ARequestIsLoggedByItsStartAndLength) {
    const std::string a4095(4095, 'a');
    const struct {
        std::string request;
        CString logged;
    } cases[] = {
        {"Ahoj \xC4\x8D" "au", L"Ahoj \u010Dau"},
        {"line\r\nnext\x01", L"line\\x0D\\x0Anext\\x01"},
        {std::string("before\0after", 12), L"before"},  // the text ends at a zero byte
        {std::string(4096, 'a'), CString(std::wstring(4096, L'a'))},
        {std::string(5000, 'a'), CString(std::wstring(4096, L'a')) + L"... (zprava zkracena, celkem 5000 B)"},
        // a character across the cut is left out whole
        {a4095 + "\xC4\x8D" + "b", CString(std::wstring(4095, L'a')) + L"... (zprava zkracena, celkem 4098 B)"},
        {std::string(6000, '\x01'), [] {
             CString t;
             for (int i = 0; i < 4096; ++i) t += L"\\x01";
             return t + L"... (zprava zkracena, celkem 6000 B)";
         }()},
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CWhoOccupiesMe::RequestLogText(c.request.data(), static_cast<int>(c.request.size())), c.logged) << c.request.substr(0, 20);
    }
    EXPECT_EQ(CWhoOccupiesMe::RequestLogText(nullptr, 5), L"");
}

TEST(PortListener, ASilentClientIsNotServed) {
    ZF_REQUIRE_PRIVATE_NETNS();
    StderrCapture log;
    RecordingStatus status;
    CWhoOccupiesMe listener(kPort, &status);
    ASSERT_TRUE(Listening(status));
    const int fd = Connect(kPort);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(Logged(log, "pozadavek od stanice 127.0.0.1:40130 neobslouzen!"));
    // The listener closed the connection.
    char c;
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0);
    ::close(fd);
}

TEST(PortListener, ClientsThatHoldTheConnectionDoNotHoldUpTheStop) {
    ZF_REQUIRE_PRIVATE_NETNS();
    for (const bool dribble : {true, false}) {
        RecordingStatus status;
        auto listener = std::make_unique<CWhoOccupiesMe>(kPort, &status);
        ASSERT_TRUE(Listening(status));
        const int fd = Connect(kPort);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Eventually([&] { return status.Last() == L"127.0.0.1:40130"; }));
        // A byte every 100 ms keeps restarting the listener's read time-out.
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            while (dribble && !stop && ::send(fd, "x", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past one read time-out
        const auto t0 = Clock::now();
        listener.reset();
        EXPECT_LT(MsSince(t0), 750) << dribble;
        stop = true;
        sender.join();
        ::close(fd);
    }
}

// A status window that fails, as a window would that cannot get the memory for its text: it throws
// std::bad_alloc when it is given throwOn (the first time only).
class FailingStatus : public RecordingStatus {
public:
    explicit FailingStatus(const CString& throwOn) : m_throwOn(throwOn) {}
    void SetWindowText(const CString& text) override {
        if (text == m_throwOn && !m_thrown.exchange(true)) throw std::bad_alloc();
        RecordingStatus::SetWindowText(text);
    }

private:
    CString m_throwOn;
    std::atomic<bool> m_thrown{false};
};

TEST(PortListener, AnExceptionFailsOnlyTheRequestOrEndsOnlyTheListener) {
    ZF_REQUIRE_PRIVATE_NETNS();
    {
        // While the first client is served: that request fails, the next one is served.
        StderrCapture log;
        FailingStatus status(L"127.0.0.1:40130");
        CWhoOccupiesMe listener(kPort, &status);
        ASSERT_TRUE(Listening(status));
        SendText(kPort, "first");
        EXPECT_TRUE(Logged(log, "CNetBase::WhoOccupiesMe_ServerThread() - pri obsluze pozadavku nastala vyjimka (std::bad_alloc), pozadavek neobslouzen!"))
            << log.Text();
        SendText(kPort, "second");
        EXPECT_TRUE(Logged(log, "Zprava:\nsecond\n")) << log.Text();
        EXPECT_EQ(log.Text().find("Zprava:\nfirst"), std::string::npos);
    }
    {
        // Before it listens: the listener ends with its line, and is destroyed as quickly as ever.
        StderrCapture log;
        FailingStatus status(L"listen on port 40130...");
        auto listener = std::make_unique<CWhoOccupiesMe>(kPort, &status);
        EXPECT_TRUE(Logged(log, "CWhoOccupiesMe::WhoOccupiesMeThreadProc() - vlakno serveru ukonceno vyjimkou (std::bad_alloc)!")) << log.Text();
        EXPECT_LT(Connect(kPort), 0);  // its port is closed again
        const auto t0 = Clock::now();
        listener.reset();
        EXPECT_LT(MsSince(t0), 750);
    }
}

TEST(PortListener, ATricklingClientHoldsTheListenerNoLongerThanItsLimit) {
    ZF_REQUIRE_PRIVATE_NETNS();
    StderrCapture log;
    RecordingStatus status;
    CWhoOccupiesMe listener(kPort, &status);
    ASSERT_TRUE(Listening(status));
    // The client's byte every 20 ms never lets the listener's read time out; the tick clock stands still
    // until the test moves it on by a client's 10 s.
    zf::clock::ScopedFixedClock clock(zf::clock::WallNowMs(), true);
    const int slow = Connect(kPort);
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(Eventually([&] { return status.Texts().size() >= 3; }));  // it is being served
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const auto end = Clock::now() + std::chrono::seconds(15);
        while (!stop && Clock::now() < end && ::send(slow, "x", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    const auto t0 = Clock::now();
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clock.Advance(10000);
    });
    SendText(kPort, "waiting");
    EXPECT_TRUE(Logged(log, "Zprava:\nwaiting\n")) << log.Text();
    const long long ms = MsSince(t0);
    EXPECT_GE(ms, 250);  // not before the limit
    EXPECT_LT(ms, 2500);
    EXPECT_NE(log.Text().find("vyprsel celkovy limit 10000 ms pro prijem odpovedi ze socketu"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("(Err.kod: 10060), pozadavek od stanice 127.0.0.1:40130 neobslouzen! Zprava:\nxxx"), std::string::npos);
    stop = true;
    later.join();
    trickle.join();
    ::close(slow);
}

// The listener in a child process of its own, whose address space is limited to what it uses once
// listening plus limitMb, and whose log the test reads. The child ends when the test closes its hold pipe.
class ListenerProcess {
public:
    explicit ListenerProcess(long limitMb) {
        int log[2], hold[2], ready[2];
        if (::pipe2(log, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0 || ::pipe2(ready, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(log[1], STDERR_FILENO);
            ::close(hold[1]);
            int code = 1;
            {
                CWhoOccupiesMe listener(kPort, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its thread runs and listens
                const rlim_t limit = static_cast<rlim_t>(StatusKb(::getpid(), "VmSize") + limitMb * 1024) * 1024;
                const rlimit r{limit, limit};
                if (::setrlimit(RLIMIT_AS, &r) == 0) {
                    [[maybe_unused]] const ssize_t n = ::write(ready[1], "R", 1);
                    char c;
                    while (::read(hold[0], &c, 1) < 0 && errno == EINTR) {
                    }
                    code = 0;
                }
            }
            ::_exit(code);
        }
        ::close(log[1]);
        ::close(hold[0]);
        ::close(ready[1]);
        m_hold = hold[1];
        m_log = log[0];
        char said = 0;
        m_bReady = m_pid > 0 && ::read(ready[0], &said, 1) == 1;
        ::close(ready[0]);
        m_reader = std::thread([this] {
            char buf[65536];
            for (ssize_t n; (n = ::read(m_log, buf, sizeof buf)) > 0;) {
                std::lock_guard<std::mutex> g(m_lock);
                m_text.append(buf, static_cast<size_t>(n));
            }
        });
    }
    ~ListenerProcess() { Stop(); }
    ListenerProcess(const ListenerProcess&) = delete;
    ListenerProcess& operator=(const ListenerProcess&) = delete;

    // Listening, with its memory limited.
    bool Ready() const { return m_bReady; }
    pid_t Pid() const { return m_pid; }
    bool Logged(const std::string& text) {
        return Eventually([&] {
            std::lock_guard<std::mutex> g(m_lock);
            return m_text.find(text) != std::string::npos;
        }, std::chrono::seconds(30));
    }
    std::string Text() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_text;
    }
    // Ends the child; its exit status (-1: none).
    int Stop() {
        if (m_hold >= 0) ::close(m_hold);
        m_hold = -1;
        int status = -1;
        if (m_pid > 0) {
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
        if (m_reader.joinable()) m_reader.join();
        if (m_log >= 0) ::close(m_log);
        m_log = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    bool m_bReady = false;
    int m_hold = -1;
    int m_log = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::string m_text;
};

// Sends bytes of one value to the listener in pieces and closes; false when the listener closed first.
bool SendBytes(int port, size_t bytes, char value) {
    const int fd = Connect(port);
    if (fd < 0) return false;
    const std::string piece(1 << 20, value);
    bool all = true;
    for (size_t sent = 0; sent < bytes && all; sent += piece.size()) {
        const size_t n = std::min(piece.size(), bytes - sent);
        all = ::send(fd, piece.data(), n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
    }
    ::close(fd);
    return all;
}

TEST(PortListener, ALargeRequestCostsAboutItsSizeAndOneWithoutMemoryFailsAlone) {
    ZF_REQUIRE_PRIVATE_NETNS();
    if (kSanitized) GTEST_SKIP() << "memory sizes and limits mean nothing under a sanitizer";
    // 300 MB of address space beyond what the listening child uses: a 100 MB request fits, 300 MB do not.
    ListenerProcess child(300);
    ASSERT_TRUE(child.Ready());
    ASSERT_TRUE(Eventually([] {
        const int fd = Connect(kPort);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }));
    ASSERT_TRUE(child.Logged("neobslouzen"));  // that probe was a client without a request
    const long before = StatusKb(child.Pid(), "VmRSS");
    ASSERT_TRUE(SendBytes(kPort, 100000000, '\x01'));
    ASSERT_TRUE(child.Logged("... (zprava zkracena, celkem 100000000 B)\n")) << child.Text().substr(0, 2000);
    const long peak = StatusKb(child.Pid(), "VmHWM");
    std::printf("[ memory   ] 100 MB request: peak %ld MB over %ld MB before\n", (peak - before) / 1024, before / 1024);
    EXPECT_LT(peak - before, 2 * 100000000 / 1024);
    // A request the memory cannot hold: that one fails, the next is served.
    SendBytes(kPort, 300000000, 'x');
    EXPECT_TRUE(child.Logged("CNetBase::ReadResponse() - nelze alokovat pamet delky nRecBufSize=")) << child.Text().substr(child.Text().size() - std::min<size_t>(child.Text().size(), 4000));
    EXPECT_TRUE(child.Logged("neobslouzen! Zprava:\nxxx"));
    ASSERT_TRUE(SendBytes(kPort, 10, 'z'));
    EXPECT_TRUE(child.Logged("Zprava:\nzzzzzzzzzz\n")) << child.Text().substr(0, 4000);
    const int status = child.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
