#include "platform/posix/NetInterfaces.h"
#include "platform/posix/UdpSocket.h"
#include "platform/posix/WorkerThread.h"

#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <poll.h>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Rx {
    std::string data;
    std::string from;
};

// Reads what waits now; a datagram longer than 256 bytes is dropped by the socket.
std::vector<Rx> ReadAll(CUdpSocket& s) {
    std::vector<Rx> out;
    char buf[256];
    sockaddr_in from{};
    for (;;) {
        const int n = s.ReceiveFrom(buf, sizeof(buf), &from);
        if (n < 0 && s.GetLastError() == WSAEMSGSIZE) continue;
        if (n < 0) break;
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
        out.push_back({std::string(buf, static_cast<size_t>(n)), ip});
    }
    return out;
}

// Waits up to 5 s until at least n datagrams have been read, then takes what else waits: a datagram
// delivered twice, or to another socket as well, is delivered together with the first copy, so it is
// there by then.
std::vector<Rx> WaitRead(CUdpSocket& s, size_t n) {
    std::vector<Rx> out;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
        pollfd p{s.m_hSocket, POLLIN, 0};
        ::poll(&p, 1, 10);  // a shared socket's datagrams may wait inside the process: read anyway
        for (Rx& r : ReadAll(s)) out.push_back(std::move(r));
    }
    return out;
}

// Waits up to 5 s for the datagram data; what it holds (empty when it did not come).
Rx WaitFor(CUdpSocket& s, const std::string& data) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const Rx& r : WaitRead(s, 1))
            if (r.data == data) return r;
    }
    return {};
}

sockaddr_in At(const char* ip, unsigned port) {
    sockaddr_in sa{};
    zf::net::MakeSockAddr(ip, port, &sa);
    return sa;
}

// Two networks, a peer on each; the PC has one socket per interface on one port.
TEST(InterfaceSocket, EachSocketSendsOutOfItsInterfaceAndHearsUnicastAndBroadcastOnce) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns a, b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    ASSERT_TRUE(a.Link("pc1", "10.61.1.1/24", "ua", "10.61.1.2/24"));
    ASSERT_TRUE(b.Link("pc2", "10.61.2.1/24", "ub", "10.61.2.2/24"));
    // The peers' limited broadcasts need a route (a unit has its default route on its one network).
    ASSERT_EQ(a.Exec("ip route add default dev ua"), 0);
    ASSERT_EQ(b.Exec("ip route add default dev ub"), 0);
    const auto ifaces = zf::net::ListIPv4Interfaces();
    ASSERT_EQ(ifaces.size(), 3u);

    CUdpSocket pc[3];
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(pc[i].CreateOnInterface(ifaces[i], 20034, nullptr, nullptr, FALSE)) << i;
    EXPECT_TRUE(pc[0].IsDeviceReceiver());
    // A second socket for a device on the same port is refused, as a second finder would be.
    CUdpSocket again;
    EXPECT_FALSE(again.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE));
    EXPECT_EQ(again.GetLastError(), WSAEADDRINUSE);
    // A wildcard socket without a device on that port is refused too.
    CUdpSocket wildcard;
    EXPECT_FALSE(wildcard.Create(20034, nullptr, FALSE));

    CUdpSocket peerA, peerB;
    const int on = 1;
    a.Run([&] { ASSERT_TRUE(peerA.Create(20034, nullptr, FALSE)); peerA.SetSockOpt(SO_BROADCAST, &on, sizeof(on)); });
    b.Run([&] { ASSERT_TRUE(peerB.Create(20034, nullptr, FALSE)); peerB.SetSockOpt(SO_BROADCAST, &on, sizeof(on)); });

    // Requests to the limited broadcast address leave each interface with its own source address.
    const sockaddr_in bcast = At("255.255.255.255", 20034);
    EXPECT_EQ(pc[0].SendTo("req1", 4, bcast), 4);
    EXPECT_EQ(pc[1].SendTo("req2", 4, bcast), 4);
    EXPECT_EQ(pc[2].SendTo("req3", 4, bcast), 4);  // the loopback too, without a default route
    auto gotA = WaitRead(peerA, 1), gotB = WaitRead(peerB, 1);
    ASSERT_EQ(gotA.size(), 1u);
    EXPECT_EQ(gotA[0].data, "req1");
    EXPECT_EQ(gotA[0].from, "10.61.1.1");
    ASSERT_EQ(gotB.size(), 1u);
    EXPECT_EQ(gotB[0].data, "req2");
    EXPECT_EQ(gotB[0].from, "10.61.2.1");

    // Our own broadcasts come back to the sending socket; nothing crosses to another interface.
    auto own0 = WaitRead(pc[0], 1), own1 = WaitRead(pc[1], 1), own2 = WaitRead(pc[2], 1);
    ASSERT_EQ(own0.size(), 1u);
    EXPECT_EQ(own0[0].data, "req1");
    ASSERT_EQ(own1.size(), 1u);
    EXPECT_EQ(own1[0].data, "req2");
    ASSERT_EQ(own2.size(), 1u);
    EXPECT_EQ(own2[0].data, "req3");

    // Replies by unicast, limited broadcast and directed broadcast each arrive once, on their interface.
    EXPECT_EQ(peerA.SendTo("uni", 3, At("10.61.1.1", 20034)), 3);
    EXPECT_EQ(peerA.SendTo("lim", 3, bcast), 3);
    EXPECT_EQ(peerA.SendTo("dir", 3, At("10.61.1.255", 20034)), 3);
    EXPECT_EQ(peerB.SendTo("bee", 3, bcast), 3);
    auto r0 = WaitRead(pc[0], 3), r1 = WaitRead(pc[1], 1), r2 = ReadAll(pc[2]);
    ASSERT_EQ(r0.size(), 3u);
    EXPECT_EQ(r0[0].data + r0[1].data + r0[2].data, "unilimdir");
    EXPECT_EQ(r0[0].from, "10.61.1.2");
    ASSERT_EQ(r1.size(), 1u);
    EXPECT_EQ(r1[0].data, "bee");
    EXPECT_TRUE(r2.empty());
}

TEST(InterfaceSocket, SecondAddressOfADeviceSendsWithItsOwnSourceAndTheDeviceHearsOnce) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns a;
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(a.Link("pc1", "10.62.1.1/24", "ua", "10.62.1.2/16"));
    ASSERT_EQ(std::system("ip addr add 10.62.9.1/24 brd + dev pc1"), 0);
    const auto ifaces = zf::net::ListIPv4Interfaces();
    ASSERT_EQ(ifaces.size(), 3u);
    ASSERT_EQ(ifaces[1].AddressText(), "10.62.9.1");
    CUdpSocket first, second;
    ASSERT_TRUE(first.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE));
    ASSERT_TRUE(second.CreateOnInterface(ifaces[1], 20034, &first, nullptr, FALSE));
    EXPECT_FALSE(second.IsDeviceReceiver());
    CUdpSocket peer;
    a.Run([&] { ASSERT_TRUE(peer.Create(20034, nullptr, FALSE)); });
    EXPECT_EQ(second.SendTo("q", 1, At("255.255.255.255", 20034)), 1);
    auto got = WaitRead(peer, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "10.62.9.1");
    EXPECT_EQ(WaitFor(first, "q").data, "q");  // our own broadcast, heard back once
    EXPECT_EQ(peer.SendTo("u1", 2, At("10.62.9.1", 20034)), 2);
    EXPECT_EQ(peer.SendTo("u2", 2, At("10.62.1.1", 20034)), 2);
    auto all = WaitRead(first, 2);
    auto again = ReadAll(second);  // the same queue: nothing twice
    EXPECT_EQ(all.size() + again.size(), 2u);
    // Closing the first does not close the second's descriptor.
    first.Close();
    EXPECT_EQ(second.SendTo("q", 1, At("10.62.1.2", 20034)), 1);
}

} // namespace

namespace {

// Where the system refuses to tie a socket to its device, the socket falls back to the interface's
// address: it still sends from that interface and hears unicast, but no broadcast, and says so.
TEST(InterfaceSocket, WithoutTheDeviceBindingTheSocketHearsUnicastOnly) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns a;
    ASSERT_TRUE(a.Ok() && a.Link("pc1", "10.63.1.1/24", "ua", "10.63.1.2/24"));
    ASSERT_EQ(a.Exec("ip route add default dev ua"), 0);
    auto ifaces = zf::net::ListIPv4Interfaces();
    ASSERT_FALSE(ifaces.empty());
    INTERFACE_INFO nameless = ifaces[0];
    nameless.szName[0] = 0;  // a device the socket cannot be tied to
    CUdpSocket pc;
    BOOL deaf = FALSE;
    ASSERT_TRUE(pc.CreateOnInterface(nameless, 20034, nullptr, &deaf, FALSE));
    EXPECT_TRUE(deaf);
    EXPECT_FALSE(pc.IsDeviceReceiver());
    CUdpSocket peer;
    a.Run([&] { ASSERT_TRUE(peer.Create(20034, nullptr, FALSE)); const int on = 1; peer.SetSockOpt(SO_BROADCAST, &on, sizeof(on)); });
    EXPECT_EQ(pc.SendTo("q", 1, At("10.63.1.2", 20034)), 1);
    EXPECT_EQ(peer.SendTo("uni", 3, At("10.63.1.1", 20034)), 3);
    EXPECT_EQ(peer.SendTo("bc", 2, At("255.255.255.255", 20034)), 2);
    EXPECT_EQ(peer.SendTo("end", 3, At("10.63.1.1", 20034)), 3);  // after the broadcast on the same path
    auto got = WaitRead(pc, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data, "uni");
    EXPECT_EQ(got[1].data, "end");
    EXPECT_EQ(WaitFor(peer, "q").from, "10.63.1.1");
}

} // namespace

namespace {

bool ClaimsA(const void* p, int n) { return n >= 1 && static_cast<const char*>(p)[0] == 'A'; }
bool ClaimsB(const void* p, int n) { return n >= 1 && static_cast<const char*>(p)[0] == 'B'; }

// Two protocols of one program on one device and port: one receiving socket is shared, every datagram
// reaches one of them by its claim (or the first one when nobody claims it); a second socket of the same
// protocol and an unshared socket are refused as another program would be, and the port is free again
// once both have closed.
TEST(InterfaceSocket, SocketsOfTwoProtocolsShareTheDeviceAndEachDatagramReachesOne) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns a;
    ASSERT_TRUE(a.Ok() && a.Link("pc1", "10.64.1.1/24", "ua", "10.64.1.2/24"));
    ASSERT_EQ(a.Exec("ip route add default dev ua"), 0);
    const auto ifaces = zf::net::ListIPv4Interfaces();
    ASSERT_EQ(ifaces.size(), 2u);
    CUdpSocket first, second;
    ASSERT_TRUE(first.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE, ClaimsA));
    ASSERT_TRUE(second.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE, ClaimsB));
    EXPECT_TRUE(second.IsDeviceReceiver());
    CUdpSocket sameProtocol, unshared;
    EXPECT_FALSE(sameProtocol.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE, ClaimsA));
    EXPECT_EQ(sameProtocol.GetLastError(), WSAEADDRINUSE);
    EXPECT_FALSE(unshared.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE));
    EXPECT_EQ(unshared.GetLastError(), WSAEADDRINUSE);

    CUdpSocket peer;
    a.Run([&] { ASSERT_TRUE(peer.Create(20034, nullptr, FALSE)); const int on = 1; peer.SetSockOpt(SO_BROADCAST, &on, sizeof(on)); });
    EXPECT_EQ(peer.SendTo("B-uni", 5, At("10.64.1.1", 20034)), 5);
    EXPECT_EQ(peer.SendTo("A-bcast", 7, At("255.255.255.255", 20034)), 7);
    EXPECT_EQ(peer.SendTo("nobody", 6, At("10.64.1.1", 20034)), 6);
    EXPECT_EQ(peer.SendTo(std::string(300, 'B').c_str(), 300, At("10.64.1.1", 20034)), 300);
    EXPECT_EQ(peer.SendTo("B-last", 6, At("10.64.1.255", 20034)), 6);
    // The second protocol reads first: what it reads for the first one waits there.
    const auto gotB = WaitRead(second, 2);
    ASSERT_EQ(gotB.size(), 2u);
    EXPECT_EQ(gotB[0].data, "B-uni");
    EXPECT_EQ(gotB[0].from, "10.64.1.2");
    EXPECT_EQ(gotB[1].data, "B-last");  // the 300 bytes did not fit the 256-byte buffer: dropped
    const auto gotA = ReadAll(first);
    ASSERT_EQ(gotA.size(), 2u);
    EXPECT_EQ(gotA[0].data, "A-bcast");
    EXPECT_EQ(gotA[1].data, "nobody");

    // Each sends out of the interface with its address.
    EXPECT_EQ(first.SendTo("q", 1, At("10.64.1.2", 20034)), 1);
    EXPECT_EQ(WaitFor(peer, "q").from, "10.64.1.1");

    first.Close();
    EXPECT_FALSE(unshared.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE));
    second.Close();
    EXPECT_TRUE(unshared.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE));
}

// A worker loop that runs whatever a message carries, on its own thread.
class RunningLoop : public CWorkerThread {
public:
    ~RunningLoop() override { StopThread(); }
    // Runs fn on the loop's thread and waits for it.
    void Run(const std::function<void()>& fn) {
        std::promise<void> done;
        PostThreadMessage(WM_USER, 0, CThreadParam(std::make_unique<std::function<void()>>([&] {
                              fn();
                              done.set_value();
                          })));
        done.get_future().wait();
    }
    // Runs fn on the loop's thread without waiting.
    void Post(std::function<void()> fn) {
        PostThreadMessage(WM_USER, 0, CThreadParam(std::make_unique<std::function<void()>>(std::move(fn))));
    }

protected:
    BOOL OnThreadMessage(UINT, WPARAM, CThreadParam& lParam) override {
        if (auto* fn = lParam.Get<std::function<void()>>()) (*fn)();
        return TRUE;
    }
};

// A socket that notes what its loop hands it, and on which thread.
class NotingSocket : public CUdpSocket {
public:
    void OnReceive(int) override {
        char buf[64];
        sockaddr_in from{};
        const int n = ReceiveFrom(buf, sizeof(buf), &from);
        if (n < 0) return;
        std::lock_guard<std::mutex> g(lock);
        got.emplace_back(buf, static_cast<size_t>(n));
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex lock;
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
};

// The socket of one loop reads a datagram that another loop's socket claims while that loop is busy: the
// datagram waits for it, and its loop, told so, hands it over on its own thread once it is free.
TEST(InterfaceSocket, ADatagramReadByAnotherLoopReachesItsOwnSocketOnItsOwnThread) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns a;
    ASSERT_TRUE(a.Ok() && a.Link("pc1", "10.65.1.1/24", "ua", "10.65.1.2/24"));
    const auto ifaces = zf::net::ListIPv4Interfaces();
    ASSERT_EQ(ifaces.size(), 2u);
    RunningLoop loopA, loopB;
    ASSERT_TRUE(loopA.CreateThread() && loopB.CreateThread());
    NotingSocket sockA, sockB;
    BOOL okA = FALSE, okB = FALSE;
    std::thread::id threadB;
    loopA.Run([&] { okA = sockA.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, TRUE, ClaimsA); });
    loopB.Run([&] {
        okB = sockB.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, TRUE, ClaimsB);
        threadB = std::this_thread::get_id();
    });
    ASSERT_TRUE(okA && okB);

    std::promise<void> release;
    loopB.Post([f = release.get_future().share()] { f.wait(); });  // loop B is busy
    CUdpSocket peer;
    a.Run([&] { ASSERT_TRUE(peer.Create(20034, nullptr, FALSE)); });
    EXPECT_EQ(peer.SendTo("B-for-you", 9, At("10.65.1.1", 20034)), 9);
    // Loop A has read it once the shared descriptor shows nothing any more.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (pollfd p{sockB.m_hSocket, POLLIN, 0}; ::poll(&p, 1, 0) > 0 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(1ms);
    release.set_value();
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> g(sockB.lock);
            if (!sockB.got.empty()) break;
        }
        std::this_thread::sleep_for(1ms);
    }
    loopA.Run([&] { sockA.Close(); });
    loopB.Run([&] { sockB.Close(); });
    ASSERT_EQ(sockB.got, std::vector<std::string>{"B-for-you"});
    EXPECT_EQ(sockB.threads[0], threadB);
    EXPECT_TRUE(sockA.got.empty());
}

} // namespace
