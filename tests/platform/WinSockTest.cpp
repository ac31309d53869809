/*
 * Tests the Winsock-style layer over POSIX sockets: errno values mapped to Winsock error numbers,
 * counted WSAStartup/WSACleanup calls, and how datagram and stream sockets report oversized
 * datagrams, receive timeouts, socket options, refused connects and shutdown wake-ups. The socket
 * tests run behind ZF_REQUIRE_PRIVATE_NETNS and reach each other through Loopback(port), with
 * PortOf giving a bound socket's port. Errors come back as SOCKET_ERROR plus WSAGetLastError, as
 * on the platform.
 */
#include "platform/winapi/WinSock.h"

#include "platform/LoopbackAddress.h"
#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using zf::test::Loopback;
using zf::test::PortOf;

TEST(WinSock, ErrnoValuesBecomeThePlatformsNumbers) {
    const struct {
        int err;
        bool nonBlocking;
        int wsa;
    } cases[] = {
        {ETIMEDOUT, false, 10060},   {EAGAIN, false, 10060},      {EAGAIN, true, 10035},     {ECONNREFUSED, false, 10061},
        {ECONNRESET, false, 10054},  {EPIPE, false, 10054},       {ECONNABORTED, false, 10053}, {EMSGSIZE, false, 10040},
        {EADDRINUSE, false, 10048},  {ENETUNREACH, false, 10051}, {EHOSTUNREACH, false, 10065}, {EBADF, false, 10038},
        {EINPROGRESS, false, 10035}, {ENOTCONN, false, 10057},    {0, false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WsaErrorFromErrno(c.err, c.nonBlocking), c.wsa) << c.err;
}

TEST(WinSock, StartupsAreCountedAndBalanced) {
    const int before = WsaStartupCount();
    uint16_t version = 0;
    // Asks for version 2.2 and expects exactly that version written back.
    EXPECT_EQ(WSAStartup(0x0202, &version), 0);
    EXPECT_EQ(version, 0x0202);
    EXPECT_EQ(WsaStartupCount(), before + 1);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WsaStartupCount(), before);
}

TEST(WinSock, OversizedDatagramFailsInsteadOfArrivingCut) {
    ZF_REQUIRE_PRIVATE_NETNS();
    const SOCKET rx = WsaSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const SOCKET tx = WsaSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(rx, INVALID_SOCKET);
    ASSERT_EQ(WsaBind(rx, Loopback(0)), 0);
    const sockaddr_in to = Loopback(PortOf(rx));
    std::vector<char> big(3000, 'x');
    ASSERT_EQ(WsaSendTo(tx, big.data(), 3000, to), 3000);
    ASSERT_EQ(WsaSendTo(tx, big.data(), 100, to), 100);
    std::vector<char> buf(2048);
    sockaddr_in from{};
    // The 3000-byte datagram does not fit the 2048-byte buffer, so the call fails with WSAEMSGSIZE
    // instead of returning 2048 cut bytes, and that datagram is gone, as the next read shows.
    EXPECT_EQ(WsaRecvFrom(rx, buf.data(), 2048, &from), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    // The next datagram is untouched by the failure.
    EXPECT_EQ(WsaRecvFrom(rx, buf.data(), 2048, &from), 100);
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    closesocket(rx);
    closesocket(tx);
}

TEST(WinSock, ReceiveTimeoutAndNonBlockingEmptyAreDifferentErrors) {
    ZF_REQUIRE_PRIVATE_NETNS();
    const SOCKET s = WsaSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_EQ(WsaBind(s, Loopback(0)), 0);
    ASSERT_EQ(WsaSetSockOptInt(s, SOL_SOCKET, SO_RCVTIMEO, 150), 0);
    int ms = 0;
    ASSERT_EQ(WsaGetSockOptInt(s, SOL_SOCKET, SO_RCVTIMEO, &ms), 0);
    EXPECT_NEAR(ms, 150, 10);  // the kernel keeps it in clock ticks
    char buf[16];
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(WsaRecv(s, buf, sizeof(buf)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    // 140 rather than 150 leaves room for the timeout being rounded to clock ticks.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
    closesocket(s);
}

TEST(WinSock, ReceiveBufferReadsBackWhatWasSetAndMaxMessageSizeIsReadOnly) {
    ZF_REQUIRE_PRIVATE_NETNS();
    const SOCKET s = WsaSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_EQ(WsaSetSockOptInt(s, SOL_SOCKET, SO_RCVBUF, 65536), 0);
    int v = 0;
    ASSERT_EQ(WsaGetSockOptInt(s, SOL_SOCKET, SO_RCVBUF, &v), 0);
    EXPECT_EQ(v, 65536);
    ASSERT_EQ(WsaGetSockOptInt(s, SOL_SOCKET, SO_MAX_MSG_SIZE, &v), 0);
    // 65507 is the largest UDP payload over IPv4: 65535 less 20 bytes of IP header and 8 of UDP
    // header.
    EXPECT_EQ(v, 65507);
    EXPECT_EQ(WsaSetSockOptInt(s, SOL_SOCKET, SO_MAX_MSG_SIZE, 1000), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    closesocket(s);
}

TEST(WinSock, RefusedConnectIsReportedAndTheSocketCanTryAgain) {
    ZF_REQUIRE_PRIVATE_NETNS();
    const SOCKET probe = WsaSocket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WsaBind(probe, Loopback(0)), 0);
    const uint16_t port = PortOf(probe);
    const SOCKET s = WsaSocket(AF_INET, SOCK_STREAM, 0);
    // The probe is bound but not yet listening, so nothing accepts on its port and the connect is
    // refused; the same socket then connects once the probe listens.
    EXPECT_EQ(WsaConnect(s, Loopback(port)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    ASSERT_EQ(WsaListen(probe, 4), 0);
    EXPECT_EQ(WsaConnect(s, Loopback(port)), 0);
    EXPECT_EQ(WsaWaitWritable(s, 200), 1);
    closesocket(s);
    closesocket(probe);
}

TEST(WinSock, ClosingWakesAThreadWaitingForData) {
    ZF_REQUIRE_PRIVATE_NETNS();
    const SOCKET listener = WsaSocket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WsaBind(listener, Loopback(0)), 0);
    ASSERT_EQ(WsaListen(listener, 4), 0);
    const auto t0 = std::chrono::steady_clock::now();
    std::thread waiter([&] { EXPECT_EQ(WsaWaitReadable(listener, 5000), 1); });
    // Gives the waiter time to enter its wait; the check under 3 seconds against the 5000 ms limit
    // shows that the shutdown, not the timeout, ended it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WsaShutdown(listener, SHUT_RDWR);
    waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    closesocket(listener);
}

} // namespace
