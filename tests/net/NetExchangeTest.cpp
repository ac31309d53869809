#include "net/NetBase.h"

#include "net/TcpPeer.h"
#include "platform/PrivateNetns.h"
#include "support/ProcessProbe.h"
#include "support/StderrCapture.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zf::test::HoldUntilClosed;
using zf::test::ReadUntilQuiet;
using zf::test::SendAll;
using zf::test::StderrCapture;
using zf::test::TcpPeer;

long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// A buffer handed out with new[].
struct Answer {
    char* p = nullptr;
    int len = -1;
    ~Answer() { delete[] p; }
    std::string Text() const { return p ? std::string(p, static_cast<size_t>(len < 0 ? 0 : len)) : std::string(); }
};

// A client socket connected to the peer.
struct Client {
    SOCKET s = INVALID_SOCKET;
    explicit Client(int port) { CNetBase::OpenClientSocket(L"127.0.0.1", port, &s, 0, 1, 0); }
    ~Client() { CNetBase::CloseSocket(&s); }
};

std::string Pattern(size_t n) {
    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>('a' + i % 26);
    return data;
}

TEST(NetExchange, TerminatorsAreSearchedInTheTextOnly) {
    const struct {
        std::string data;
        const char* term;
        int found;
    } cases[] = {
        {"ab\x17\x03", "\x17\x03", 1},
        {std::string("ab\0\x17\x03", 5), "\x17\x03", 0},  // after a zero byte nothing counts
        {"ab\x17", "\x17\x03", 0},
        {"abc", "", 0},
        {"abc", nullptr, 0},
        {"", "a", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CNetBase::ResponseHasTerminator(c.data.data(), static_cast<int>(c.data.size()), c.term), c.found) << c.data;
    }
    EXPECT_EQ(CNetBase::ResponseHasTerminator("abc", 2, "c"), 0);  // only the count given
    EXPECT_EQ(CNetBase::ResponseHasTerminator("\x17\x03" "ab", 4, "\x17\x03"), 1);
    // The process-wide terminators count as well, beside the caller's or alone.
    std::strcpy(g_szTerminA2, "zz");
    EXPECT_EQ(CNetBase::ResponseHasTerminator("azzb", 4, nullptr), 1);
    EXPECT_EQ(CNetBase::ResponseHasTerminator("azzb", 4, "#"), 1);
    EXPECT_EQ(CNetBase::ResponseHasTerminator("az#", 3, "x"), 0);
    g_szTerminA2[0] = 0;
    int has = -1;
    EXPECT_EQ(CNetBase::BufferHasTerminator("a;b", 3, "#", ";", &has), 1);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(CNetBase::BufferHasTerminator("a;b", 3, "#", "", &has), 0);
    EXPECT_EQ(CNetBase::BufferHasTerminator("a;b", 3, "", ";", &has), 0);  // no first terminator: only the size counts
    EXPECT_EQ(has, 0);
    EXPECT_EQ(CNetBase::BufferHasTerminator(nullptr, kMaxAnswerBytes, "#", nullptr, &has), 1);
    EXPECT_EQ(has, 0);
}

TEST(NetExchange, ReadResponseGrowsIntoAnOverflowBuffer) {
    ZF_REQUIRE_PRIVATE_NETNS();
    const std::string sent = Pattern(5000);
    TcpPeer peer([&](int fd, const std::atomic<bool>&) { SendAll(fd, sent); });
    Client c(peer.Port());
    ASSERT_NE(c.s, INVALID_SOCKET);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the whole answer is there
    char buf[2048];
    char* overflow = nullptr;
    int count = 0;
    StderrCapture log;
    EXPECT_EQ(CNetBase::ReadResponse(c.s, buf, sizeof buf, &overflow, &count), 1);
    const std::string text = log.Finish();
    std::unique_ptr<char[]> owned(overflow);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(count, 5000);
    EXPECT_EQ(std::string(overflow, 5000), sent);
    EXPECT_EQ(overflow[5000], 0);
    EXPECT_EQ(Count(text, "ReadResponse() - alokovana nova pamet delky nRecBufSize=6144, nGrowBy=4096, nReceived=2047"), 1u) << text;
    EXPECT_EQ(Count(text, "realokovana"), 0u) << text;
}

TEST(NetExchange, ReadResponseEndsOnSilenceTerminatorOrClose) {
    ZF_REQUIRE_PRIVATE_NETNS();
    std::string answer;
    std::mutex m;
    TcpPeer peer([&](int fd, const std::atomic<bool>& stop) {
        std::string a;
        {
            std::lock_guard<std::mutex> g(m);
            a = answer;
        }
        if (a == "close") return;
        SendAll(fd, a);
        HoldUntilClosed(fd, stop);
    });
    const struct {
        std::string answer;
        int timeoutMs;
        int result;
        long long minMs, maxMs;
    } cases[] = {
        {"", 1200, 0, 1300, 2500},                                  // silent: the time-out after one pause
        {"done\x17\x03 and more", 1200, 1, 0, 800},                  // the terminator ends it at once
        {std::string("no\0\x17\x03", 5), 300, 0, 400, 1500},         // a zero byte first: never complete
        {"close", 1200, 0, 0, 800},                                  // closed without data
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> g(m);
            answer = c.answer;
        }
        Client client(peer.Port());
        ASSERT_NE(client.s, INVALID_SOCKET);
        char buf[2048];
        char* overflow = nullptr;
        int count = -1;
        StderrCapture log;
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::ReadResponse(client.s, buf, sizeof buf, &overflow, &count, c.timeoutMs, -1, "\x17\x03"), c.result) << c.answer;
        const long long ms = MsSince(t0);
        const std::string text = log.Finish();
        EXPECT_GE(ms, c.minMs) << c.answer;
        EXPECT_LT(ms, c.maxMs) << c.answer;
        EXPECT_EQ(overflow, nullptr);
        if (c.answer.empty()) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(Count(text, "zadna data nejsou prijata, uspavam vlakno na 200 ms"), 1u) << text;
            EXPECT_EQ(Count(text, "vyprsel timeout 1200 ms pro cekani na odpoved ze socketu (uz nacteno 0 B, pruchod cyklem c. 2)"), 1u) << text;
        }
        if (c.result == 1) {
            EXPECT_EQ(std::string(buf, static_cast<size_t>(count)), c.answer);
        }
    }
    char buf[4];
    char* overflow = nullptr;
    EXPECT_EQ(CNetBase::ReadResponse(INVALID_SOCKET, buf, 4, &overflow, nullptr), 0);
    EXPECT_EQ(CNetBase::ReadResponse(INVALID_SOCKET, nullptr, 4, &overflow, nullptr), 0);
    EXPECT_EQ(CNetBase::ReadResponse(INVALID_SOCKET, buf, 4, nullptr, nullptr), 0);
}

// A converter or unit: records what it received, answers as told, then keeps or closes the connection.
struct Unit {
    std::mutex m;
    std::string received;
    std::string answer;
    bool close = false;
    TcpPeer peer{[this](int fd, const std::atomic<bool>& stop) {
        const std::string request = ReadUntilQuiet(fd, 100);
        std::string a;
        bool closeAfter;
        {
            std::lock_guard<std::mutex> g(m);
            received += request;
            a = answer;
            closeAfter = close;
        }
        SendAll(fd, a);
        if (!closeAfter) HoldUntilClosed(fd, stop);
    }};
    void Answer(const std::string& a, bool closeAfter) {
        std::lock_guard<std::mutex> g(m);
        answer = a;
        close = closeAfter;
        received.clear();
    }
    std::string Received() {
        std::lock_guard<std::mutex> g(m);
        return received;
    }
};

TEST(NetExchange, QuorvelAnswersEndWithTheirTerminator) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Unit unit;
    const std::string big = Pattern(3000) + "\x17\x03";
    const struct {
        std::string answer;
        std::string expected;
        long long minMs, maxMs;
    } cases[] = {
        {"OK\x17\x03", "OK\x17\x03", 0, 1000},                         // well before the time-out
        {big, big, 0, 1000},                                           // longer than the first buffer
        {"", "", 1300, 3000},                                          // accepted, never answered
        {std::string("OK\0\x17\x03", 5), "", 1300, 3000},              // a zero byte first: never complete
    };
    for (const auto& c : cases) {
        unit.Answer(c.answer, false);
        Answer a;
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::SendToQuorvel(L"127.0.0.1", unit.peer.Port(), "req", 3, 1, &a.p, &a.len), 1) << c.answer;
        const long long ms = MsSince(t0);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        ASSERT_NE(a.p, nullptr);
        EXPECT_EQ(a.Text(), c.expected);
        EXPECT_EQ(a.p[a.len], 0);
        EXPECT_EQ(unit.Received(), "req");
    }
    // Without an answer wanted nothing is read; without a listener nothing is sent.
    unit.Answer("x", true);
    EXPECT_EQ(CNetBase::SendToQuorvel(L"127.0.0.1", unit.peer.Port(), "req", 3, 0, nullptr, nullptr), 1);
    Answer a;
    SOCKET closedPort = INVALID_SOCKET;
    ASSERT_EQ(CNetBase::CreateSocket(&closedPort, 0, 0), 1);
    ASSERT_EQ(CNetBase::ConnectForServer(closedPort, 40125, 0, 0), 1);  // bound, not listening
    EXPECT_EQ(CNetBase::SendToQuorvel(L"127.0.0.1", 40125, "req", 3, 1, &a.p, &a.len, 1), 0);
    ASSERT_NE(a.p, nullptr);
    EXPECT_EQ(a.len, 0);
    EXPECT_EQ(a.p[0], 0);
    CNetBase::CloseSocket(&closedPort);
}

TEST(NetExchange, ZevlinAnswersEndWithTheConnection) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Unit unit;
    const struct {
        std::string answer;
        bool close;
        int result;
        std::string expected;
        long long minMs, maxMs;
    } cases[] = {
        {"state=1", true, 1, "state=1", 0, 1000},
        {"state=1", false, 0, "", 1300, 3000},  // neither closed nor terminated: the time-out
    };
    for (const auto& c : cases) {
        unit.Answer(c.answer, c.close);
        Answer a;
        StderrCapture log;
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::SendToZevlin(L"127.0.0.1", unit.peer.Port(), "get", 3, 1, &a.p, &a.len), c.result) << c.answer;
        const long long ms = MsSince(t0);
        const std::string text = log.Finish();
        EXPECT_GE(ms, c.minMs);
        EXPECT_LT(ms, c.maxMs);
        EXPECT_EQ(a.Text(), c.expected);
        if (c.result == 0) {
            EXPECT_EQ(Count(text, "CNetBase::SendToZevlin() - chyba pri prijmu odpovedi na zpravu poslanou na Zevlin 127.0.0.1:"), 1u) << text;
        }
    }
}

TEST(NetExchange, SendToServerSendsUtf8AndTriesAgainWithoutAnAnswer) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // Each message gets the answer "answer N" on a connection that stays open.
    std::mutex m;
    std::string wire;
    TcpPeer peer([&](int fd, const std::atomic<bool>& stop) {
        int n = 0;
        char buf[4096];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) return;
            {
                std::lock_guard<std::mutex> g(m);
                wire.append(buf, static_cast<size_t>(got));
            }
            SendAll(fd, "answer " + std::to_string(++n));
        }
    });
    Answer a;
    StderrCapture log;
    EXPECT_EQ(CNetBase::SendToServer(L"127.0.0.1", peer.Port(), L"Ahoj čau", 1, &a.p, &a.len, 2, 300), 1);
    const std::string text = log.Finish();
    EXPECT_EQ(a.Text(), "answer 2");  // the data of the last pass
    EXPECT_EQ(Count(text, "CNetBase::SendToServer() - chyba pri prijmu odpovedi na zpravu poslanou na server 127.0.0.1:"), 2u) << text;
    EXPECT_NE(text.find("prijato: \"answer 1\", pokus c. 1 ze 2"), std::string::npos) << text;
    const std::string message("\x41\x68\x6F\x6A\x20\xC4\x8D\x61\x75\x00", 10);
    {
        std::lock_guard<std::mutex> g(m);
        EXPECT_EQ(wire, message + message);
    }
    // Without an answer wanted one pass is enough.
    {
        std::lock_guard<std::mutex> g(m);
        wire.clear();
    }
    EXPECT_EQ(CNetBase::SendToServer(L"localhost", peer.Port(), L"x", 0, nullptr, nullptr), 1);
    EXPECT_TRUE(zf::test::Eventually([&] {
        std::lock_guard<std::mutex> g(m);
        return wire == std::string("x\0", 2);
    }));
}

TEST(NetExchange, SendToServerKeepsWhatFitsOfALongAnswerThatNeverEnds) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // 3000 bytes without a terminator on a connection that stays open: the read fails, and what is handed
    // out is the part that fits the 2048-byte answer buffer, ended by its zero byte inside that buffer.
    const std::string longAnswer = Pattern(3000);
    TcpPeer peer([&](int fd, const std::atomic<bool>& stop) {
        char buf[256];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
            SendAll(fd, longAnswer);
        }
    });
    Answer a;
    StderrCapture log;
    EXPECT_EQ(CNetBase::SendToServer(L"127.0.0.1", peer.Port(), L"hi", 1, &a.p, &a.len, 1, 300), 1);
    log.Finish();
    ASSERT_NE(a.p, nullptr);
    EXPECT_GT(a.len, 0);
    EXPECT_LE(a.len, 2047);
    EXPECT_EQ(a.Text(), longAnswer.substr(0, static_cast<size_t>(a.len)));
    EXPECT_EQ(a.p[a.len], 0);
}

TEST(NetExchange, SendToServerReturnsAnAnswerThatEndsWithTheConnection) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Unit unit;
    const std::string big = Pattern(9000);
    unit.Answer(big, true);
    Answer a;
    const auto t0 = Clock::now();
    EXPECT_EQ(CNetBase::SendToServer(L"127.0.0.1", unit.peer.Port(), L"hi", 1, &a.p, &a.len), 1);
    EXPECT_LT(MsSince(t0), 1000);
    EXPECT_EQ(a.Text(), big);
    EXPECT_EQ(a.p[a.len], 0);
    EXPECT_EQ(unit.Received(), std::string("hi\0", 3));
    Answer none;
    EXPECT_EQ(CNetBase::SendToServer(L"no address", unit.peer.Port(), L"hi", 1, &none.p, &none.len), 0);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(none.len, 0);
}

TEST(NetExchange, SendsAndReadsOnTheCallersSocket) {
    ZF_REQUIRE_PRIVATE_NETNS();
    {
        SOCKET none = INVALID_SOCKET;
        StderrCapture log;
        EXPECT_EQ(CNetBase::SendDataToNet(&none, L"127.0.0.1", 23, "x", 1), 0);
        EXPECT_EQ(CNetBase::SendDataToNet(nullptr, L"127.0.0.1", 23, "x", 1), 0);
        EXPECT_EQ(log.Finish(), "");
    }
    std::mutex m;
    std::string wire;
    TcpPeer peer([&](int fd, const std::atomic<bool>& stop) {
        const std::string got = ReadUntilQuiet(fd, 200);
        {
            std::lock_guard<std::mutex> g(m);
            wire = got;
        }
        if (got == "reset") {
            linger lg{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
            return;
        }
        SendAll(fd, "hello\nrest");
        HoldUntilClosed(fd, stop);
    });
    {
        Client c(peer.Port());
        int sent = -1;
        EXPECT_EQ(CNetBase::SendMsgToHalvina(&c.s, L"127.0.0.1", peer.Port(), "ping", 4, &sent, 1, g_pLockSend), 1);
        EXPECT_EQ(sent, 4);
        char* msg = nullptr;
        int len = -1, error = -1, noData = -1;
        EXPECT_EQ(CNetBase::ReadMsgFromNet(&c.s, &msg, &len, '\n', 1200, &error, &noData), 1);
        std::unique_ptr<char[]> owned(msg);
        ASSERT_NE(msg, nullptr);
        EXPECT_EQ(std::string(msg), "hello\nrest");  // what has arrived with the terminator
        EXPECT_EQ(len, 10);
        EXPECT_EQ(error + noData, 0);
        // Nothing more comes.
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::ReadMsgFromNet(&c.s, &msg, &len, '\n', 300, &error, &noData), 0);
        EXPECT_GE(MsSince(t0), 290);
        EXPECT_EQ(msg, nullptr);
        EXPECT_EQ(len, 0);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(noData, 1);
        std::lock_guard<std::mutex> g(m);
        EXPECT_EQ(wire, "ping");
    }
    {
        // A peer that resets: the send is tried again and fails; the caller's socket stays open.
        Client c(peer.Port());
        ASSERT_EQ(CNetBase::Send(c.s, "reset", 5), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        StderrCapture log;
        EXPECT_EQ(CNetBase::SendDataToNet(&c.s, L"unit", 0, "again", 5, 2), 0);
        const std::string text = log.Finish();
        EXPECT_EQ(Count(text, "CNetBase::SendDataToNet() - chyba WSAECONNRESET nebo WSAECONNABORTED pri posilani prikazu na server unit:23"), 2u) << text;
        EXPECT_NE(c.s, INVALID_SOCKET);
        int error = -1, noData = -1;
        EXPECT_EQ(CNetBase::ReadMsgFromNet(&c.s, nullptr, nullptr, 0, 300, &error, &noData), 0);
        EXPECT_EQ(error, 1);
    }
    {
        // Another error (here: a datagram socket without a destination) closes the caller's socket.
        SOCKET unconnected = INVALID_SOCKET;
        ASSERT_EQ(CNetBase::CreateSocket(&unconnected, 1, 0), 1);
        EXPECT_EQ(CNetBase::SendDataToNet(&unconnected, L"unit", 0, "x", 1), 0);
        EXPECT_EQ(unconnected, INVALID_SOCKET);
    }
    int error = -1, noData = -1;
    SOCKET none = INVALID_SOCKET;
    EXPECT_EQ(CNetBase::ReadMsgFromNet(&none, nullptr, nullptr, 0, 100, &error, &noData), 0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(noData, 0);
    EXPECT_EQ(CNetBase::ReadMsgFromNet(nullptr, nullptr, nullptr, 0, 100, &error, &noData), 0);
}

} // namespace
