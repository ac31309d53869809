#include "net/WhoOccupiesMe.h"

#include "platform/PrivateNetns.h"
#include "support/ProcessProbe.h"
#include "support/StderrCapture.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zf::test::Eventually;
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

} // namespace
