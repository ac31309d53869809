#include "platform/posix/NetInterfaces.h"
#include "platform/posix/UdpSocket.h"

#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Rx {
    std::string data;
    std::string from;
};

std::vector<Rx> ReadAll(CUdpSocket& s) {
    std::vector<Rx> out;
    char buf[256];
    sockaddr_in from{};
    for (int n; (n = s.ReceiveFrom(buf, sizeof(buf), &from)) >= 0;) {
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
        out.push_back({std::string(buf, static_cast<size_t>(n)), ip});
    }
    return out;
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
    std::this_thread::sleep_for(50ms);
    auto gotA = ReadAll(peerA), gotB = ReadAll(peerB);
    ASSERT_EQ(gotA.size(), 1u);
    EXPECT_EQ(gotA[0].data, "req1");
    EXPECT_EQ(gotA[0].from, "10.61.1.1");
    ASSERT_EQ(gotB.size(), 1u);
    EXPECT_EQ(gotB[0].data, "req2");
    EXPECT_EQ(gotB[0].from, "10.61.2.1");

    // Our own broadcasts come back to the sending socket; nothing crosses to another interface.
    auto own0 = ReadAll(pc[0]), own1 = ReadAll(pc[1]), own2 = ReadAll(pc[2]);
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
    std::this_thread::sleep_for(50ms);
    auto r0 = ReadAll(pc[0]), r1 = ReadAll(pc[1]), r2 = ReadAll(pc[2]);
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
    std::this_thread::sleep_for(50ms);
    auto got = ReadAll(peer);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, "10.62.9.1");
    ReadAll(first);
    EXPECT_EQ(peer.SendTo("u1", 2, At("10.62.9.1", 20034)), 2);
    EXPECT_EQ(peer.SendTo("u2", 2, At("10.62.1.1", 20034)), 2);
    std::this_thread::sleep_for(50ms);
    auto all = ReadAll(first);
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
    std::this_thread::sleep_for(50ms);
    auto got = ReadAll(pc);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, "uni");
    const auto atPeer = ReadAll(peer);  // the request, and the peer's own broadcast heard back
    ASSERT_FALSE(atPeer.empty());
    EXPECT_EQ(atPeer[0].data, "q");
    EXPECT_EQ(atPeer[0].from, "10.63.1.1");
}

} // namespace
