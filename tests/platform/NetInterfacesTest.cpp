/*
 * Checks, inside a private network namespace, the IPv4 interface listing: one entry per address of
 * each device that is up and has a carrier, with loopback placed last and at most twenty entries
 * in all. The array-filling form copies only as many entries as the caller's array holds and
 * returns -1 for a null array.
 */
#include "platform/posix/NetInterfaces.h"

#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <net/if.h>

namespace {

// The buffer starts zeroed, so if inet_ntop fails the result is an empty string.
std::string Dotted(const sockaddr_in& sa) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof(buf));
    return buf;
}

TEST(NetInterfaces, ListsEveryAddressOfUpDevicesWithACarrierWithLoopbackLast) {
    ZF_REQUIRE_PRIVATE_NETNS();
    ASSERT_EQ(std::system("ip link add zfa type veth peer name zfb && ip addr add 10.9.0.1/24 dev zfa && "
                          "ip addr add 10.9.1.1/16 dev zfa && ip link set zfa up && ip link set zfb up && "
                          "ip link add zfc type veth peer name zfd && ip addr add 10.9.2.1/24 dev zfc && "
                          "ip link add zfe type veth peer name zff && ip addr add 10.9.3.1/24 dev zfe && ip link set zfe up"),
              0);
    // The listing leaves out devices without a carrier, so zfa could be missing if the listing ran
    // before the veth carrier came up.
    ASSERT_TRUE(zf::test::WaitForCarrier("zfa"));
    const auto list = zf::net::ListIPv4Interfaces();
    // zfc is down, zfb has no address, zfe is up without a carrier (its peer zff is down: a cable out).
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].szName, "zfa");
    EXPECT_EQ(list[0].AddressText(), "10.9.0.1");
    EXPECT_EQ(Dotted(list[0].iiNetmask), "255.255.255.0");
    EXPECT_EQ(Dotted(list[0].iiBroadcastAddress), "10.9.0.255");
    EXPECT_EQ(list[0].nIndex, if_nametoindex("zfa"));
    EXPECT_FALSE(list[0].IsLoopback());
    // The second address of zfa is a separate entry. With its /16 mask it gives 10.9.255.255.
    EXPECT_EQ(list[1].AddressText(), "10.9.1.1");
    EXPECT_EQ(Dotted(list[1].iiBroadcastAddress), "10.9.255.255");
    EXPECT_STREQ(list[2].szName, "lo");
    EXPECT_TRUE(list[2].IsLoopback());
    EXPECT_EQ(list[2].AddressText(), "127.0.0.1");

    INTERFACE_INFO arr[2];
    EXPECT_EQ(zf::net::GetInterfaceList(arr, 2), 2);  // only what the caller's array holds
    EXPECT_EQ(arr[1].AddressText(), "10.9.1.1");
    EXPECT_EQ(zf::net::GetInterfaceList(nullptr, 2), -1);
    // A count of zero gives an empty list.
    EXPECT_TRUE(zf::net::ListIPv4Interfaces(0).empty());
}

TEST(NetInterfaces, AtMostTwentyEntries) {
    ZF_REQUIRE_PRIVATE_NETNS();
    std::string cmd = "ip link add zfa type veth peer name zfb && ip link set zfa up && ip link set zfb up";
    // With 25 addresses on zfa and the loopback address, there are 26 candidates.
    for (int i = 1; i <= 25; ++i) cmd += " && ip addr add 10.8." + std::to_string(i) + ".1/24 dev zfa";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(zf::test::WaitForCarrier("zfa"));
    const auto list = zf::net::ListIPv4Interfaces();
    ASSERT_EQ(list.size(), 20u);
    // Because loopback sorts last, the cap of twenty cuts it off.
    EXPECT_FALSE(list.back().IsLoopback());
}

} // namespace
