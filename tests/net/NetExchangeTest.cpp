#include "net/NetBase.h"

#include "platform/posix/WallClock.h"
#include "net/TcpPeer.h"
#include "platform/PrivateNetns.h"
#include "support/ProcessProbe.h"
#include "support/StderrCapture.h"
#include "support/TextCount.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zf::test::CountOf;
using zf::test::HoldUntilClosed;
using zf::test::ReadUntilQuiet;
using zf::test::SendAll;
using zf::test::StderrCapture;
using zf::test::TcpPeer;

long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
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
    // The whole answer waits in the socket, so every receive fills the room it is offered: each growth
    // adds nGrowBy and doubles it (2048, 6144, 14336, 30720).
    const struct {
        size_t size;
        std::vector<std::string> growths;
    } cases[] = {
        {5000, {"ReadResponse() - alokovana nova pamet delky nRecBufSize=6144, nGrowBy=4096, nReceived=2047"}},
        {20000,
         {"ReadResponse() - alokovana nova pamet delky nRecBufSize=6144, nGrowBy=4096, nReceived=2047",
          "ReadResponse() - realokovana nova pamet delky nRecBufSize=14336, nGrowBy=8192, nReceived=6143",
          "ReadResponse() - realokovana nova pamet delky nRecBufSize=30720, nGrowBy=16384, nReceived=14335"}},
    };
    std::atomic<size_t> size{0};
    TcpPeer peer([&](int fd, const std::atomic<bool>&) { SendAll(fd, Pattern(size)); });
    for (const auto& c : cases) {
        size = c.size;
        Client client(peer.Port());
        ASSERT_NE(client.s, INVALID_SOCKET);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the whole answer is there
        char buf[2048];
        char* overflow = nullptr;
        int count = 0;
        StderrCapture log;
        EXPECT_EQ(CNetBase::ReadResponse(client.s, buf, sizeof buf, &overflow, &count), 1);
        const std::string text = log.Finish();
        std::unique_ptr<char[]> owned(overflow);
        ASSERT_NE(overflow, nullptr);
        EXPECT_EQ(count, static_cast<int>(c.size));
        EXPECT_EQ(std::string(overflow, c.size), Pattern(c.size));
        EXPECT_EQ(overflow[c.size], 0);
        for (const std::string& line : c.growths) EXPECT_EQ(CountOf(text, line), 1u) << text;
        EXPECT_EQ(CountOf(text, "alokovana nova pamet"), c.growths.size()) << text;
    }
}

TEST(NetExchange, ReadResponseEndsOnSilenceTerminatorCloseBoundOrOverallLimit) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // The peer sends its pieces gapMs apart, then closes the connection or holds it open.
    struct Script {
        std::vector<std::string> pieces;
        int gapMs = 0;
        bool close = false;
    };
    Script script;
    std::mutex m;
    TcpPeer peer([&](int fd, const std::atomic<bool>& stop) {
        Script s;
        {
            std::lock_guard<std::mutex> g(m);
            s = script;
        }
        for (size_t i = 0; i < s.pieces.size() && !stop; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.gapMs));
            if (!SendAll(fd, s.pieces[i])) return;
        }
        if (!s.close) HoldUntilClosed(fd, stop);
    });
    const std::vector<std::string> trickle(100, "x");  // 5 s of a byte every 50 ms
    const struct {
        Script script;
        int timeoutMs, growBy, overallMs;
        int result;
        std::string answer;
        int error;        // the socket error after it, 0: not looked at
        const char* line;  // a line of the log, null: none looked for
        long long minMs, maxMs;
    } cases[] = {
        // silent: the time-out after one pause
        {{}, 1200, -1, -1, 0, "", 0, "vyprsel timeout 1200 ms pro cekani na odpoved ze socketu (uz nacteno 0 B, pruchod cyklem c. 2)", 1300, 2500},
        // the terminator ends it at once
        {{{"done\x17\x03 and more"}}, 1200, -1, -1, 1, "done\x17\x03 and more", 0, nullptr, 0, 800},
        // a terminator split over two receives
        {{{"abc\x17", "\x03"}, 300}, 1200, -1, -1, 1, "abc\x17\x03", 0, nullptr, 250, 1000},
        // a zero byte first: never complete
        {{{std::string("no\0\x17\x03", 5)}}, 300, -1, -1, 0, "", 0, nullptr, 400, 1500},
        // closed without data
        {{{}, 0, true}, 1200, -1, -1, 0, "", 0, nullptr, 0, 800},
        // six pieces well within the time-out of each other, but not of the first: the time-out counts
        // from the last data
        {{{"one ", "two ", "three ", "four ", "five ", "six"}, 400, true}, 1200, -1, -1, 1, "one two three four five six", 0, nullptr, 1900, 3500},
        // a buffer that cannot grow, full: the answer would be cut
        {{{Pattern(5000)}}, 1200, 0, -1, 0, "", WSAEMSGSIZE, "odpoved nema konec do 2047 B", 0, 800},
        // bytes that never fall silent for the time-out end by the overall limit
        {{trickle, 50}, 1200, -1, 1000, 0, "", WSAETIMEDOUT, "vyprsel celkovy limit 1000 ms pro prijem odpovedi ze socketu", 950, 2500},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> g(m);
            script = c.script;
        }
        const std::string name = c.script.pieces.empty() ? std::string("(none)") : c.script.pieces.front().substr(0, 8);
        Client client(peer.Port());
        ASSERT_NE(client.s, INVALID_SOCKET);
        char buf[2048];
        char* overflow = nullptr;
        int count = -1;
        StderrCapture log;
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::ReadResponse(client.s, buf, sizeof buf, &overflow, &count, c.timeoutMs, c.growBy, "\x17\x03", c.overallMs), c.result)
            << name;
        const int error = WSAGetLastError();
        const long long ms = MsSince(t0);
        const std::string text = log.Finish();
        EXPECT_GE(ms, c.minMs) << name;
        EXPECT_LT(ms, c.maxMs) << name;
        EXPECT_EQ(overflow, nullptr);
        if (c.result == 1) {
            EXPECT_EQ(std::string(buf, static_cast<size_t>(count)), c.answer) << name;
        }
        if (c.error != 0) {
            EXPECT_EQ(error, c.error) << name;
        }
        if (c.line) {
            EXPECT_EQ(CountOf(text, c.line), 1u) << text;
        }
        if (c.script.pieces.empty() && !c.script.close) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(CountOf(text, "zadna data nejsou prijata, uspavam vlakno na 200 ms"), 1u) << text;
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

// A converter that sends part of an answer and then resets the connection has cut it: that is neither an
// answer nor a converter's silence, and the exchange fails as the other exchanges do. Data that end with the
// connection's close are an answer, and silence stays an empty answer (above).
TEST(NetExchange, AQuorvelAnswerCutByAResetFails) {
    ZF_REQUIRE_PRIVATE_NETNS();
    std::atomic<size_t> answerBytes{0};
    std::atomic<bool> bReset{true};
    TcpPeer peer([&](int fd, const std::atomic<bool>&) {
        ReadUntilQuiet(fd, 100);
        SendAll(fd, Pattern(answerBytes));   // without the terminator
        if (bReset) {
            linger lg{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);   // the close resets the connection
        }
    });
    const struct {
        size_t bytes;
        bool reset;
        int result;
    } cases[] = {
        {10 * 1024, true, 0},
        {5 * 1024 * 1024, true, 0},
        {10 * 1024, false, 1},   // closed, not reset: the answer as far as it came
    };
    for (const auto& c : cases) {
        answerBytes = c.bytes;
        bReset = c.reset;
        Answer a;
        StderrCapture log;
        EXPECT_EQ(CNetBase::SendToQuorvel(L"127.0.0.1", peer.Port(), "req", 3, 1, &a.p, &a.len), c.result) << c.bytes;
        const std::string text = log.Finish();
        ASSERT_NE(a.p, nullptr);
        if (c.result) {
            EXPECT_EQ(a.Text(), Pattern(c.bytes));
            continue;
        }
        EXPECT_EQ(a.len, 0) << c.bytes;
        EXPECT_EQ(a.p[0], 0);
        EXPECT_EQ(CountOf(text, "CNetBase::SendToQuorvel() - chyba pri prijmu odpovedi na zpravu poslanou na Quorvel 127.0.0.1:"), 1u)
            << text.substr(0, 2000);
        EXPECT_EQ(CountOf(text, "(Err.kod: 10054), prijato: \"abcdefgh"), 1u) << text.substr(0, 2000);
    }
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
            EXPECT_EQ(CountOf(text, "CNetBase::SendToZevlin() - chyba pri prijmu odpovedi na zpravu poslanou na Zevlin 127.0.0.1:"), 1u) << text;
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
    const auto t0 = Clock::now();
    EXPECT_EQ(CNetBase::SendToServer(L"127.0.0.1", peer.Port(), L"Ahoj čau", 1, &a.p, &a.len, 2, 300), 1);
    const long long ms = MsSince(t0);
    const std::string text = log.Finish();
    EXPECT_EQ(a.Text(), "answer 2");  // the data of the last pass
    EXPECT_EQ(CountOf(text, "CNetBase::SendToServer() - chyba pri prijmu odpovedi na zpravu poslanou na server 127.0.0.1:"), 2u) << text;
    EXPECT_NE(text.find("prijato: \"answer 1\", pokus c. 1 ze 2"), std::string::npos) << text;
    // Each pass waits 200 ms before its read and 200 ms after a failed one, and its read waits 200 ms
    // longer than the pass before; a read that finds nothing pauses 200 ms before it gives up: at least
    // (200 + 300 + 200 + 200) + (200 + 500 + 200 + 200) ms in all.
    EXPECT_EQ(CountOf(text, "vyprsel timeout 300 ms pro cekani na odpoved ze socketu (uz nacteno 8 B"), 1u) << text;
    EXPECT_EQ(CountOf(text, "vyprsel timeout 500 ms pro cekani na odpoved ze socketu (uz nacteno 8 B"), 1u) << text;
    EXPECT_GE(ms, 1950);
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
        EXPECT_EQ(CountOf(text, "CNetBase::SendDataToNet() - chyba WSAECONNRESET nebo WSAECONNABORTED pri posilani prikazu na server unit:23"), 2u) << text;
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

TEST(NetExchange, NoPassForZeroTries) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Unit unit;
    unit.Answer("OK\x17\x03", true);
    const int before = unit.peer.Connections();
    Answer a, b, c;
    // The server's exchange connects first (as with any count of passes), the units' make no attempt.
    EXPECT_EQ(CNetBase::SendToServer(L"127.0.0.1", unit.peer.Port(), L"hi", 1, &a.p, &a.len, 0), 0);
    EXPECT_EQ(a.p, nullptr);
    EXPECT_EQ(CNetBase::SendToQuorvel(L"127.0.0.1", unit.peer.Port(), "req", 3, 1, &b.p, &b.len, 0), 0);
    EXPECT_EQ(b.len, 0);
    EXPECT_EQ(CNetBase::SendToZevlin(L"127.0.0.1", unit.peer.Port(), "get", 3, 1, &c.p, &c.len, 0), 0);
    EXPECT_EQ(c.len, 0);
    {
        Client client(unit.peer.Port());
        ASSERT_NE(client.s, INVALID_SOCKET);
        EXPECT_EQ(CNetBase::SendDataToNet(&client.s, L"127.0.0.1", unit.peer.Port(), "data", 4, 0), 0);
    }
    // The unit serves one connection after another: once this one is answered, it has seen all of them.
    Answer last;
    EXPECT_EQ(CNetBase::SendToZevlin(L"127.0.0.1", unit.peer.Port(), "fin", 3, 1, &last.p, &last.len, 1), 1);
    EXPECT_EQ(last.Text(), "OK\x17\x03");
    EXPECT_EQ(unit.Received(), "fin");
    EXPECT_EQ(unit.peer.Connections() - before, 3);
}

TEST(NetExchange, AnAnswerBeyondTheBoundIsNoAnswer) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // 1 MB more than the largest answer, on a connection that the server closes after it.
    TcpPeer peer([](int fd, const std::atomic<bool>&) {
        ReadUntilQuiet(fd, 50);
        const std::string chunk(1 << 20, 'a');
        for (int i = 0; i < kMaxAnswerBytes / (1 << 20) + 1; ++i)
            if (!SendAll(fd, chunk)) return;
    });
    Answer a;
    StderrCapture log;
    EXPECT_EQ(CNetBase::SendToServer(L"127.0.0.1", peer.Port(), L"hi", 1, &a.p, &a.len, 3), 0);
    const std::string text = log.Finish();
    EXPECT_EQ(a.p, nullptr);
    EXPECT_EQ(a.len, 0);
    EXPECT_EQ(CountOf(text, "odpoved nema konec do 262144000 B"), 1u) << text.substr(0, 4000);
    EXPECT_EQ(CountOf(text, "chyba pri prijmu odpovedi na zpravu poslanou na server 127.0.0.1:"), 1u);  // not asked again
    EXPECT_EQ(CountOf(text, "(Err.kod: 10040)"), 1u);
    // The last growth reaches the bound; none follows it to the size the buffer already has.
    EXPECT_EQ(CountOf(text, "realokovana nova pamet delky nRecBufSize=262144001,"), 1u) << text.substr(0, 4000);
}

TEST(NetExchange, ExchangesEndAtTheirOverallLimitAndLetTheSendLockGo) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // A peer that answers a byte every 20 ms for up to 20 s: never silent for a time-out. The tick clock
    // stands still until the test moves it on by the half minute of an exchange.
    TcpPeer trickle([](int fd, const std::atomic<bool>& stop) {
        ReadUntilQuiet(fd, 50);
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!stop && Clock::now() < end && SendAll(fd, "x")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    Unit unit;
    unit.Answer("OK\x17\x03", false);
    zf::clock::ScopedFixedClock clock(zf::clock::WallNowMs(), true);
    const int port = trickle.Port();
    const struct {
        const char* name;
        std::function<int()> exchange;
        const char* failedRead;
    } cases[] = {
        {"SendToZevlin",
         [&] {
             Answer a;
             const int r = CNetBase::SendToZevlin(L"127.0.0.1", port, "get", 3, 1, &a.p, &a.len);
             EXPECT_EQ(a.Text(), "");
             return r;
         },
         "CNetBase::SendToZevlin() - chyba pri prijmu odpovedi na zpravu poslanou na Zevlin 127.0.0.1:"},
        {"SendToQuorvel",
         [&] {
             Answer a;
             const int r = CNetBase::SendToQuorvel(L"127.0.0.1", port, "req", 3, 1, &a.p, &a.len);
             EXPECT_EQ(a.Text(), "");
             return r;
         },
         "CNetBase::SendToQuorvel() - chyba pri prijmu odpovedi na zpravu poslanou na Quorvel 127.0.0.1:"},
        {"SendToServer",
         [&] {
             Answer a;
             const int r = CNetBase::SendToServer(L"127.0.0.1", port, L"hi", 1, &a.p, &a.len);
             EXPECT_EQ(a.p, nullptr);
             return r;
         },
         "CNetBase::SendToServer() - chyba pri prijmu odpovedi na zpravu poslanou na server 127.0.0.1:"},
        {"ReadMsgFromNet",
         [&] {
             Client client(port);
             char* msg = nullptr;
             int len = -1, error = -1, noData = -1;
             const int r = CNetBase::ReadMsgFromNet(&client.s, &msg, &len, '\n', -1, &error, &noData);
             EXPECT_EQ(msg, nullptr);
             EXPECT_EQ(error, 1);
             return r;
         },
         "CNetBase::ReadMsgFromNet() - provedena ReadResponse(), vratila 0"},
    };
    for (const auto& c : cases) {
        StderrCapture log;
        // Meanwhile another exchange waits for the send lock.
        std::atomic<long long> otherDoneMs{-1};
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Answer b;
            const auto t = Clock::now();
            EXPECT_EQ(CNetBase::SendToQuorvel(L"127.0.0.1", unit.peer.Port(), "req", 3, 1, &b.p, &b.len), 1);
            EXPECT_EQ(b.Text(), "OK\x17\x03");
            otherDoneMs = MsSince(t) + 100;
        });
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            clock.Advance(30000);
        });
        const auto t0 = Clock::now();
        EXPECT_EQ(c.exchange(), 0) << c.name;
        const long long ms = MsSince(t0);
        later.join();
        other.join();
        const std::string text = log.Finish();
        EXPECT_GE(ms, 950) << c.name;  // not before the limit
        EXPECT_LT(ms, 6000) << c.name;
        EXPECT_EQ(CountOf(text, "vyprsel celkovy limit 30000 ms pro prijem odpovedi ze socketu"), 1u) << c.name << text;
        EXPECT_EQ(CountOf(text, c.failedRead), 1u) << c.name << text;
        if (std::string(c.name).find("SendToZevlin") == 0 || std::string(c.name).find("SendToQuorvel") == 0) {
            // It held the send lock until it ended, and not longer.
            EXPECT_GE(otherDoneMs, ms);
            EXPECT_LT(otherDoneMs, ms + 2000);
        } else {
            EXPECT_LT(otherDoneMs, ms) << c.name;  // ReadMsgFromNet and SendToServer hold no lock
        }
    }
}

} // namespace
