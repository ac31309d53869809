/*
 * Checks the discovery sockets directly, each test first requiring a private network namespace. It
 * covers where each protocol's socket sends its requests and relays what it receives, that a
 * binding already held makes a later socket fail with its log line, and that the STM32 timer map
 * holds an entry only while a search runs. The sockets report success through the int they are
 * given.
 */
#include "discovery/netburner/NetBurnSocket.h"
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "discovery/stm32/ZevlinStm32Socket.h"

#include "discovery/FakeUnit.h"
#include "discovery/FinderSearch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

// Turns an address into dotted text so that targets can be compared as strings.
std::string Dotted(const sockaddr_in& sa) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, buf, sizeof(buf));
    return buf;
}

TEST(DiscoverySocket, TargetsFollowTheProtocolsRules) {
    ZF_REQUIRE_PRIVATE_NETNS();
    struct NbCase {
        BYTE ip[4];
        const char* target;
    };
    for (const NbCase& c : {NbCase{{192, 168, 1, 0}, "255.255.255.255"}, NbCase{{10, 0, 0, 255}, "255.255.255.255"},
                            NbCase{{10, 1, 2, 3}, "10.1.2.3"}}) {
        int ok = 0;
        CNetBurnSocket s(nullptr, &ok, c.ip);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(Dotted(s.m_saTarget), c.target);
        EXPECT_EQ(ntohs(s.m_saTarget.sin_port), 20034);
        EXPECT_EQ(Dotted(s.m_saRelay), "127.0.0.1");
        EXPECT_EQ(ntohs(s.m_saRelay.sin_port), 20035);
    }
    struct StmCase {
        const wchar_t* target;
        const char* expected;
    };
    // For STM32, a .255 target, an empty text or one that does not parse (300 is out of range)
    // falls back to 255.255.255.255. A .0 target is kept as given.
    for (const StmCase& c : {StmCase{L"192.168.1.0", "192.168.1.0"}, StmCase{L"192.168.1.255", "255.255.255.255"},
                             StmCase{L"", "255.255.255.255"}, StmCase{L"300.1.1.1", "255.255.255.255"}}) {
        int ok = 0;
        CZevlinStm32Socket s(nullptr, &ok, L"", c.target);  // no interface text: all local addresses
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(Dotted(s.m_saTarget), c.expected);
    }
}

TEST(DiscoverySocket, ASecondSocketOnTheSameBindingFailsWithTheFindersLine) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns peer;
    ASSERT_TRUE(peer.Ok() && peer.Link("pc1", "10.72.1.1/24", "ua", "10.72.1.2/24"));
    const auto ifaces = zf::net::ListIPv4Interfaces();
    // The loopback and the linked card are the only two IPv4 interfaces in this namespace.
    ASSERT_EQ(ifaces.size(), 2u);
    testing::internal::CaptureStderr();
    int ok1 = 0, ok2 = 0, ok3 = 0, ok4 = 0;
    {
        CNetBurnSocket first(nullptr, &ok1, nullptr, &ifaces[0]);
        CNetBurnSocket second(nullptr, &ok2, nullptr, &ifaces[0]);
        CNetBurnSocket other(nullptr, &ok3, nullptr, &ifaces[1]);  // another interface works beside it
        CZevlinStm32Socket stm(nullptr, &ok4, L"", L"");            // all addresses: the port is taken
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok1, 1);
    EXPECT_EQ(ok2, 0);
    EXPECT_EQ(ok3, 1);
    EXPECT_EQ(ok4, 0);
    // errcode 10048 marks the address as already in use.
    EXPECT_NE(log.find("CNetBurnSocket::CNetBurnSocket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: broadcast, errcode: 10048) "
                       "(neni NBFinder uz otevren?)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(IP: broadcast, errcode: 10048, bUseIPAsIfaceIP:0) (neni NBFinder uz otevren?)"), std::string::npos) << log;
}

TEST(DiscoverySocket, TimerMapEntriesDoNotOutliveTheirOperationOrWorker) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns peer;  // a card: over the loopback alone nothing is sent and no timer runs
    ASSERT_TRUE(peer.Ok() && peer.Link("pc1", "10.72.2.1/24", "ua", "10.72.2.2/24"));
    // The map is global, so it must start empty for the counts below to belong to this finder.
    ASSERT_EQ(g_mapStm32Timers.Count(), 0u);
    {
        CZevlinStm32Finder stm(0);
        ASSERT_EQ(stm.StartZevlinSearching(), 1);
        // The worker sets the timer, so its entry appears shortly after the start rather than at
        // once.
        EXPECT_TRUE(zf::test::WaitUntil([] { return g_mapStm32Timers.Count() == 1u; }));
        EXPECT_EQ(stm.FinishZevlinSearching(5000), 1);
        EXPECT_EQ(g_mapStm32Timers.Count(), 0u);
        ASSERT_EQ(stm.StartZevlinSearching(), 1);
        EXPECT_TRUE(zf::test::WaitUntil([] { return g_mapStm32Timers.Count() == 1u; }));
    }  // destroyed while its timer runs
    // Destroying the finder mid-search must also remove the entry, not only a finished search.
    EXPECT_EQ(g_mapStm32Timers.Count(), 0u);
    // An id that is not in the map is ignored.
    Stm32TimerProc(nullptr, WM_TIMER, 12345, 0);
}

} // namespace
