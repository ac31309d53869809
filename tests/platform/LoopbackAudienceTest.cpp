#include "platform/posix/LoopbackAudience.h"

#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 20035;

// Descriptors a case opens, closed when it ends.
struct Fds {
    std::vector<int> fds;
    ~Fds() {
        for (int fd : fds) ::close(fd);
    }
    int Keep(int fd) {
        if (fd >= 0) fds.push_back(fd);
        return fd;
    }
};

sockaddr_in Address(const char* ip, unsigned port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// A UDP socket bound to ip:port; its descriptor, or -1.
int BoundUdp(Fds& fds, const char* ip, unsigned port) {
    const int fd = fds.Keep(::socket(AF_INET, SOCK_DGRAM, 0));
    const sockaddr_in a = Address(ip, port);
    return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
}

// An IPv6 UDP socket on the wildcard address and port, taking IPv4 too unless bV6Only.
int BoundUdp6(Fds& fds, unsigned port, bool bV6Only) {
    const int fd = fds.Keep(::socket(AF_INET6, SOCK_DGRAM, 0));
    const int only = bV6Only ? 1 : 0;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    return fd >= 0 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) == 0 &&
                   ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0
               ? fd
               : -1;
}

// A packet socket capturing every protocol on the device (null: on every device).
int Capture(Fds& fds, const char* device) {
    const int fd = fds.Keep(::socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL)));
    if (fd < 0 || !device) return fd;
    sockaddr_ll a{};
    a.sll_family = AF_PACKET;
    a.sll_protocol = htons(ETH_P_ALL);
    a.sll_ifindex = static_cast<int>(::if_nametoindex(device));
    return a.sll_ifindex != 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
}

// Who in the namespace sees a datagram from a sender on the wildcard address to 127.0.0.1:20035, and
// who does not, each case on its own.
TEST(LoopbackAudience, SeesExactlyWhoWouldReceiveOrCaptureTheDatagram) {
    ZF_REQUIRE_PRIVATE_NETNS();
    ASSERT_EQ(std::system("ip link add zfaud0 type veth peer name zfaud1 && ip link set zfaud0 up"), 0);
    struct Case {
        const char* name;
        std::function<bool(Fds&)> setUp;  // false: the set-up failed
        bool bSeen;
    };
    const Case cases[] = {
        {"nobody", [](Fds&) { return true; }, false},
        {"bound to 127.0.0.1", [](Fds& f) { return BoundUdp(f, "127.0.0.1", kPort) >= 0; }, true},
        {"bound to the wildcard", [](Fds& f) { return BoundUdp(f, "0.0.0.0", kPort) >= 0; }, true},
        {"IPv6 wildcard taking IPv4", [](Fds& f) { return BoundUdp6(f, kPort, false) >= 0; }, true},
        {"IPv6 only", [](Fds& f) { return BoundUdp6(f, kPort, true) >= 0; }, false},
        {"another loopback address", [](Fds& f) { return BoundUdp(f, "127.0.0.2", kPort) >= 0; }, false},
        {"another port", [](Fds& f) { return BoundUdp(f, "127.0.0.1", kPort + 1) >= 0; }, false},
        {"capture on lo", [](Fds& f) { return Capture(f, "lo") >= 0; }, true},
        {"capture on every device", [](Fds& f) { return Capture(f, nullptr) >= 0; }, true},
        {"capture on another device", [](Fds& f) { return Capture(f, "zfaud0") >= 0; }, false},
    };
    const sockaddr_in to = Address("127.0.0.1", kPort);
    for (const Case& c : cases) {
        Fds fds;
        const int sender = BoundUdp(fds, "0.0.0.0", 0);
        ASSERT_GE(sender, 0) << c.name;
        ASSERT_TRUE(c.setUp(fds)) << c.name;
        zf::net::LoopbackAudience audience;
        EXPECT_EQ(audience.AnyoneCouldSee(sender, to), c.bSeen) << c.name;
    }
}

// One who starts listening is seen at the latest kMaxAgeUs later; one who stops, as soon.
TEST(LoopbackAudience, AnAnswerIsAskedAgainWhenItIsAMillisecondOld) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Fds fds;
    const int sender = BoundUdp(fds, "0.0.0.0", 0);
    ASSERT_GE(sender, 0);
    const sockaddr_in to = Address("127.0.0.1", kPort);
    zf::net::LoopbackAudience audience;
    EXPECT_FALSE(audience.AnyoneCouldSee(sender, to));
    {
        Fds listener;
        ASSERT_GE(BoundUdp(listener, "127.0.0.1", kPort), 0);
        std::this_thread::sleep_for(2ms);
        EXPECT_TRUE(audience.AnyoneCouldSee(sender, to));
    }
    std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(audience.AnyoneCouldSee(sender, to));
}

// Where the system is not asked, everybody could see the datagram: a destination outside the loopback
// network, and a sender the system has not bound yet (its first send binds it).
TEST(LoopbackAudience, OutsideTheLoopbackAndForAnUnboundSenderEverybodyCouldSee) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Fds fds;
    const int bound = BoundUdp(fds, "0.0.0.0", 0);
    const int unbound = fds.Keep(::socket(AF_INET, SOCK_DGRAM, 0));
    ASSERT_GE(bound, 0);
    ASSERT_GE(unbound, 0);
    zf::net::LoopbackAudience audience;
    EXPECT_TRUE(audience.AnyoneCouldSee(bound, Address("10.1.2.3", kPort)));
    EXPECT_TRUE(audience.AnyoneCouldSee(unbound, Address("127.0.0.1", kPort)));
}

} // namespace
