/*
 * Checks the CNetBase socket helpers against real loopback sockets in a private network namespace.
 * ClosedPort and Listener each hold a loopback port that the system picked: one where connections
 * are refused, one that accepts them. Most tests time their calls with a steady clock to tell one
 * connection attempt from several, or a full wait from an early return. The last test needs no
 * network: it feeds hand-built Art-Net packets to the DMX check, changing one field at a time.
 */
#include "net/NetBase.h"

#include "platform/LoopbackAddress.h"
#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is used so that wall-clock changes cannot stretch or shrink the measured time;
// the result is truncated to whole milliseconds.
long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

using zf::test::Loopback;
using zf::test::PortOf;

// A port on the loopback where nothing listens (bound, so nobody else takes it during the test).
struct ClosedPort {
    // The socket is created when the member is initialised, before the constructor body binds it.
    // Binding to port 0 lets the system choose a free port, and PortOf reads that port back.
    // Because the socket never listens, connects to this port are refused.
    SOCKET s = WsaSocket(AF_INET, SOCK_STREAM, 0);
    uint16_t port = 0;
    ClosedPort() {
        WsaBind(s, Loopback(0));
        port = PortOf(s);
    }
    ~ClosedPort() { closesocket(s); }
};

// A listening TCP socket on the loopback.
struct Listener {
    SOCKET s = INVALID_SOCKET;
    uint16_t port = 0;
    Listener() {
        // The socket is bound to a port the system picks, then put into listening. The port can
        // only be read after the bind.
        CNetBase::CreateSocket(&s, 0, 0);
        WsaBind(s, Loopback(0));
        CNetBase::Listen(s);
        port = PortOf(s);
    }
    ~Listener() { CNetBase::CloseSocket(&s); }
    // A client connected to the listener (*pClient) and the server's end of it (*pServer, peer *pPeer).
    void Connect(SOCKET* pClient, SOCKET* pServer, sockaddr_in* pPeer) {
        // An ASSERT here leaves only this helper, so callers wrap Connect in
        // ASSERT_NO_FATAL_FAILURE to stop the whole test.
        ASSERT_EQ(CNetBase::OpenClientSocket(L"127.0.0.1", port, pClient, 0, 1, 0), 1);
        ASSERT_EQ(CNetBase::Accept(s, pServer, pPeer), 1);
    }
};

TEST(NetBase, ConnectToAClosedPortRetriesOnlyOnRefusal) {
    ZF_REQUIRE_PRIVATE_NETNS();
    ClosedPort closed;
    const struct {
        int tries;
        long long minMs;
        long long maxMs;
    } cases[] = {{-1, 600, 1500}, {1, 200, 700}, {0, 200, 700}};
    for (const auto& c : cases) {
        SOCKET s = INVALID_SOCKET;
        ASSERT_EQ(CNetBase::CreateSocket(&s, 0, 0), 1);
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::ConnectForClient(s, L"127.0.0.1", closed.port, c.tries), 0);
        const long long ms = MsSince(t0);
        // After the last attempt, the error that remains is the refusal itself.
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
        EXPECT_GE(ms, c.minMs) << c.tries;
        EXPECT_LT(ms, c.maxMs) << c.tries;
        CNetBase::CloseSocket(&s);
        EXPECT_EQ(s, INVALID_SOCKET);
    }
}

TEST(NetBase, OpenClientSocketTriesOnceOnPort23AndThreeTimesElsewhere) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // Nothing listens on 23 or 502 in a fresh namespace.
    for (const auto& [port, minMs, maxMs] : {std::tuple{23, 200, 600}, std::tuple{502, 600, 1500}}) {
        // The handle starts at a value other than INVALID_SOCKET, so the check below proves that a
        // failure writes INVALID_SOCKET back.
        SOCKET s = 12345;
        const auto t0 = Clock::now();
        EXPECT_EQ(CNetBase::OpenClientSocket(L"localhost", port, &s, 1, 0, 0), 0);
        EXPECT_GE(MsSince(t0), minMs) << port;
        EXPECT_LT(MsSince(t0), maxMs) << port;
        EXPECT_EQ(s, INVALID_SOCKET);
    }
    Listener l;
    SOCKET s = INVALID_SOCKET;
    EXPECT_EQ(CNetBase::OpenClientSocket(L"127.0.0.1", l.port, &s, 0, 0, 1), 1);  // pinged first
    EXPECT_NE(s, INVALID_SOCKET);
    CNetBase::CloseSocket(&s);
    EXPECT_EQ(CNetBase::OpenClientSocket(L"abc", l.port, &s, 1, 0, 1), 0);  // no address to ping
    EXPECT_EQ(s, INVALID_SOCKET);
}

TEST(NetBase, AcceptReadinessAndWholeSends) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Listener l;
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;
    sockaddr_in peer{};
    ASSERT_NO_FATAL_FAILURE(l.Connect(&client, &server, &peer));
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // With no connection pending, a second Accept returns 0. Passing nullptr for the peer is
    // allowed.
    EXPECT_EQ(CNetBase::Accept(l.s, &server, nullptr), 0);

    int flag = -1;
    auto t0 = Clock::now();
    // A fresh connection is writable at once, so the wait ends well before its 200 ms.
    EXPECT_EQ(CNetBase::IsWritable(client, &flag, 200), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_LT(MsSince(t0), 100);
    t0 = Clock::now();
    // Nothing was sent, so the call still returns 1 but reports flag 0, and only after it has
    // waited out its full 300 ms. The 290 ms bound leaves room for timer granularity.
    EXPECT_EQ(CNetBase::IsReadible(client, &flag, 300), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_GE(MsSince(t0), 290);
    EXPECT_EQ(CNetBase::IsSocketReady(client), 0);  // writable, nothing to read

    // A message far larger than the socket buffers goes out whole while the peer reads it.
    std::vector<BYTE> message(32 * 1024 * 1024);
    // The value i*7 is truncated to a byte, which gives a repeating pattern; for example, i=37
    // gives 259, stored as 3. Lost or reordered chunks would break the final comparison.
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<BYTE>(i * 7);
    std::vector<BYTE> received;
    // The server end has to be drained while Send runs, or Send could never finish. The loop stops
    // once the full size has arrived, or when a Receive returns 0 or less.
    std::thread reader([&] {
        std::vector<BYTE> buf(65536);
        while (received.size() < message.size()) {
            const int n = CNetBase::Receive(server, buf.data(), static_cast<int>(buf.size()));
            if (n <= 0) break;
            received.insert(received.end(), buf.begin(), buf.begin() + n);
        }
    });
    EXPECT_EQ(CNetBase::Send(client, message.data(), static_cast<int>(message.size())), 1);
    reader.join();
    EXPECT_TRUE(received == message);

    // Nobody reads: the message cannot go out whole, and that is a failure, not a success.
    EXPECT_EQ(CNetBase::Send(client, message.data(), static_cast<int>(message.size())), 0);
    EXPECT_EQ(CNetBase::IsSocketReady(server), 1);  // data waits for the server now

    CNetBase::CloseSocket(&client);
    CNetBase::CloseSocket(&server);
    // An invalid socket makes both Send and Receive return 0.
    EXPECT_EQ(CNetBase::Send(INVALID_SOCKET, "x", 1), 0);
    EXPECT_EQ(CNetBase::Receive(INVALID_SOCKET, message.data(), 1), 0);
}

TEST(NetBase, APeersResetDoesNotKillTheProcess) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // std::signal both installs SIG_DFL and returns the previous handler. This confirms that
    // nothing had ignored SIGPIPE before, so the process really depends on Send not raising it.
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);  // the default would end the process
    Listener l;
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;
    sockaddr_in peer{};
    ASSERT_NO_FATAL_FAILURE(l.Connect(&client, &server, &peer));
    // The peer goes away with a reset.
    linger lg{1, 0};
    ASSERT_EQ(WsaSetSockOpt(server, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg)), 0);
    CNetBase::CloseSocket(&server);
    // The pause gives the reset time to reach the client before it sends.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int results = 0;
    // Each successful Send adds 1, so a total of 0 means every one of the five sends failed.
    for (int i = 0; i < 5; ++i) results += CNetBase::Send(client, "hello", 5);
    EXPECT_EQ(results, 0);
    BYTE buf[8];
    EXPECT_LE(CNetBase::Receive(client, buf, sizeof(buf)), 0);
    CNetBase::CloseSocket(&client);
}

TEST(NetBase, ServerBindBufferAndListen) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SOCKET s = INVALID_SOCKET;
    ASSERT_EQ(CNetBase::CreateSocket(&s, 0, 0), 1);
    // Port 40123 is fixed; that works because the namespace is fresh. The receive buffer size read
    // back must equal the 65536 requested.
    EXPECT_EQ(CNetBase::ConnectForServer(s, 40123, 1, 65536), 1);
    int v = 0;
    WsaGetSockOptInt(s, SOL_SOCKET, SO_RCVBUF, &v);
    EXPECT_EQ(v, 65536);
    SOCKET s2 = INVALID_SOCKET;
    ASSERT_EQ(CNetBase::CreateSocket(&s2, 0, 0), 1);
    EXPECT_EQ(CNetBase::ConnectForServer(s2, 40123, 1, 0), 0);  // the port is taken
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    EXPECT_EQ(CNetBase::ConnectForServer(INVALID_SOCKET, 40123, 1, 0), 0);
    CNetBase::CloseSocket(&s);
    CNetBase::CloseSocket(&s2);
}

TEST(NetBase, ReceiveQueueSizeIsVerifiedAfterSetting) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SOCKET s = INVALID_SOCKET;
    // With -1 as the third argument, the receive time-out reads back as about 5000 ms.
    ASSERT_EQ(CNetBase::CreateSocket(&s, 1, -1), 1);
    int timeout = 0;
    WsaGetSockOptInt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout);
    EXPECT_NEAR(timeout, 5000, 10);
    EXPECT_EQ(CNetBase::SetSystemRecvQueueSize(s, 0xFFFFFFFFu, 65536), 1);
    EXPECT_EQ(CNetBase::SetSystemRecvQueueSize(s, 0xFFFFFFFFu, -1), 1);  // nothing asked: success
    // The largest message size cannot be set; a buffer beyond the system's limit is cut: both fail.
    EXPECT_EQ(CNetBase::SetSystemRecvQueueSize(s, 65536, -1), 0);
    EXPECT_EQ(CNetBase::SetSystemRecvQueueSize(s, 0xFFFFFFFFu, 512 * 1024 * 1024), 0);
    EXPECT_EQ(CNetBase::SetSystemRecvQueueSize(INVALID_SOCKET, 0, 0), 0);
    CNetBase::CloseSocket(&s);
}

TEST(NetBase, ReadDatagramGivesTheSenderAndRefusesOversizedDatagrams) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SOCKET rx = INVALID_SOCKET;
    // The third argument, 300, shows up later as the 300 ms wait before the time-out error.
    ASSERT_EQ(CNetBase::CreateSocket(&rx, 1, 300), 1);
    ASSERT_EQ(CNetBase::ConnectForServer(rx, 40124, 0, 0), 1);
    SOCKET tx = INVALID_SOCKET;
    ASSERT_EQ(CNetBase::CreateSocket(&tx, 1, -1), 1);
    std::vector<BYTE> data(12000, 0x5A);
    const sockaddr_in to = Loopback(40124);
    // Both datagrams are queued before any read. The first read takes the 10035-byte one at once.
    // The second read offers 2048 bytes for the 3000-byte datagram, which is too large for it.
    ASSERT_EQ(WsaSendTo(tx, data.data(), 10035, to), 10035);
    ASSERT_EQ(WsaSendTo(tx, data.data(), 3000, to), 3000);
    std::vector<BYTE> buf(12000);
    CString ip;
    int len = 0;
    auto t0 = Clock::now();
    EXPECT_EQ(CNetBase::ReadDatagram(&rx, buf.data(), 12000, &ip, &len), 1);
    EXPECT_LT(MsSince(t0), 100);
    EXPECT_EQ(len, 10035);
    EXPECT_EQ(ip, L"127.0.0.1");
    EXPECT_EQ(CNetBase::ReadDatagram(&rx, buf.data(), 2048, &ip, &len), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(len, -1);
    // Nothing more: the receive time-out ends the wait.
    t0 = Clock::now();
    EXPECT_EQ(CNetBase::ReadDatagram(&rx, buf.data(), 2048, &ip, &len), 0);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_GE(MsSince(t0), 290);
    CNetBase::CloseSocket(&rx);
    CNetBase::CloseSocket(&tx);
    // A null socket pointer makes the read fail without touching the socket.
    EXPECT_EQ(CNetBase::ReadDatagram(nullptr, buf.data(), 10, &ip, &len), 0);
}

TEST(NetBase, BroadcastClientNeedsARouteOut) {
    ZF_REQUIRE_PRIVATE_NETNS();
    SOCKET s = 77;
    // The handle starts at 77, so the check below proves that a failure resets it to
    // INVALID_SOCKET.
    EXPECT_EQ(CNetBase::OpenClientBcastSocket(0, &s, 0), 0);  // only the loopback: no way out
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
    EXPECT_EQ(s, INVALID_SOCKET);
    // The shell commands create a veth pair with an address and a default route. This only works
    // because the namespace is private. The route gives the broadcast somewhere to go, even though
    // nothing answers at 10.77.0.2.
    ASSERT_EQ(std::system("ip link add zfpc type veth peer name zfunit && ip addr add 10.77.0.1/24 dev zfpc && "
                          "ip link set zfpc up && ip link set zfunit up && ip route add default via 10.77.0.2"),
              0);
    EXPECT_EQ(CNetBase::OpenClientBcastSocket(20034, &s, 0), 1);
    EXPECT_EQ(CNetBase::Send(s, "x", 1), 1);
    CNetBase::CloseSocket(&s);
}

TEST(NetBase, CloseSocketPointers) {
    // The two close functions disagree on a null pointer: CloseSocket returns 0,
    // CloseSocketWithoutLock returns 1. Closing a handle that is already INVALID_SOCKET counts as
    // success.
    EXPECT_EQ(CNetBase::CloseSocket(nullptr), 0);
    EXPECT_EQ(CNetBase::CloseSocketWithoutLock(nullptr), 1);
    SOCKET s = INVALID_SOCKET;
    EXPECT_EQ(CNetBase::CloseSocket(&s), 1);
    ASSERT_EQ(CNetBase::CreateSocket(&s, 1, 0), 1);
    EXPECT_EQ(CNetBase::CloseSocketWithoutLock(&s), 1);
    EXPECT_EQ(s, INVALID_SOCKET);
    ASSERT_NE(g_pLockCloseSocket, nullptr);
    ASSERT_NE(g_pLockSend, nullptr);
    {
        CNetBase a;
        CNetBase b;
    }
    // Objects come and go; the locks stay.
    std::lock_guard<CCriticalSection> g(*g_pLockSend);
    // InitWinSock must still succeed while this thread holds the send lock. WSACleanup then
    // balances that initialisation.
    EXPECT_EQ(CNetBase::InitWinSock(), 1);
    WSACleanup();
}

TEST(NetBase, ArtDmxPackets) {
    // The packet is 530 bytes: an 18-byte header plus 512 bytes of data. The memcpy of 8 bytes
    // includes the identifier's terminating zero. Bytes 8 and 9 carry the operation code low byte
    // first, byte 11 the protocol version, and bytes 16 and 17 the data length high byte first:
    // 0x0200 = 512. The universe works out as Net*256 + SubUni = 1*256 + 3 = 259.
    std::vector<BYTE> p(530, 0);
    std::memcpy(p.data(), "Art-Net", 8);
    p[8] = 0x00;
    p[9] = 0x50;
    p[11] = 14;
    p[14] = 3;  // SubUni
    p[15] = 1;  // Net
    p[16] = 0x02;
    p[17] = 0x00;
    int len = 0, universe = 0, reason = 0;
    EXPECT_EQ(CNetBase::IsArtDmxPacket(p.data(), 530, 530, &len, &universe, &reason), 1);
    EXPECT_EQ(len, 512);
    EXPECT_EQ(universe, 259);
    EXPECT_EQ(reason, 0);
    const struct {
        int offset;
        BYTE value;
        int nLen;
        int reason;
    } cases[] = {
        {17, 0xFF, 530, 4},  // 511 bytes: odd
        {11, 13, 530, 3},    // protocol version 13
        {9, 0x51, 530, 3},   // another operation
        {0, 'a', 530, 2},    // identifier
        {7, 'x', 530, 1},    // identifier not terminated
        {0, 'A', 19, 1},     // too short
        {16, 0x03, 530, 4},  // 768 bytes
        {17, 0x00, 100, 4},  // more data than the datagram holds
    };
    for (const auto& c : cases) {
        // Each case copies the valid packet and changes a single byte, so only that field can
        // cause the rejection. Every failure sets the length and universe to -1.
        std::vector<BYTE> q = p;
        q[c.offset] = c.value;
        EXPECT_EQ(CNetBase::IsArtDmxPacket(q.data(), 530, c.nLen, &len, &universe, &reason), 0) << c.offset;
        EXPECT_EQ(reason, c.reason) << c.offset;
        EXPECT_EQ(len, -1);
        EXPECT_EQ(universe, -1);
    }
    // The second argument is the buffer size and the third the datagram length. A buffer of 100 is
    // smaller than the datagram and counts as reason 1. Null output pointers are allowed.
    EXPECT_EQ(CNetBase::IsArtDmxPacket(p.data(), 100, 530, nullptr, nullptr, &reason), 0);  // buffer below length
    EXPECT_EQ(reason, 1);
    // A null packet pointer is rejected.
    EXPECT_EQ(CNetBase::IsArtDmxPacket(nullptr, 530, 530, &len, &universe, &reason), 0);
}

} // namespace
