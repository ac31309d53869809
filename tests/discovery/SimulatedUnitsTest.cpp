/*
 * Starts the unit simulator on two simulated networks and runs one search with each protocol's
 * finder. It then checks that each unit appears exactly once, in the finder for its own protocol.
 * It also checks one unit's name and the log line written for each interface. The test is skipped
 * when the network namespaces cannot be entered.
 */
#include "discovery/FinderSearch.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using zf::test::Contains;

// The addresses of list 1, in any order.
std::multiset<std::string> IPs(CZevlinFinderBase& f) {
    // A multiset keeps duplicates, so a unit listed twice fails the comparison, while the order of
    // the list does not matter.
    const std::vector<std::string> ips = zf::test::List1IPs(f);
    return {ips.begin(), ips.end()};
}

// The unit simulator on two networks: an STM32 unit answering by broadcast on the first, an STM32 unit
// answering by unicast and a NetBurner unit on the second.
TEST(SimulatedUnits, TwoNetworksEachUnitListedOnce) {
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 2);
    const std::string h1 = net.AddHost(1, {"10.77.1.10"});
    const std::string h2 = net.AddHost(2, {"10.77.2.10", "10.77.2.20"});
    // A negative result means the simulator did not start; Error() says why.
    ASSERT_GE(net.StartSim(h1, {"--stm32", "ip=10.77.1.10,bcast,name=Hall"}), 0) << net.Error();
    ASSERT_GE(net.StartSim(h2, {"--stm32", "ip=10.77.2.10,name=Stage", "--nb", "ip=10.77.2.20,module=SB70LC"}), 0) << net.Error();

    CZevlinStm32Finder stm(0);
    CZevlinNBurnFinder nb;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(zf::test::SearchBothProtocols(stm, nb, &log));

    EXPECT_EQ(IPs(stm), (std::multiset<std::string>{"10.77.1.10", "10.77.2.10"}));
    EXPECT_EQ(IPs(nb), (std::multiset<std::string>{"10.77.2.20"}));
    ZevlinInfo rec;
    // The record read at (0, 0) must be Hall's.
    stm.GetRecordAtList(0, 0, nullptr, nullptr, &rec);
    EXPECT_EQ(rec.szDeviceName, L"Hall");
    // The STM32 finder's loopback line reports nothing sent. The NetBurner finder writes no line
    // for the loopback.
    for (const char* line : {"CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/3, IP: 10.77.1.1, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 2/3, IP: 10.77.2.1, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 3/3, IP: 127.0.0.1, bind socketu: 1, poslano: 0",
                             "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/3, IP: 10.77.1.1, bind socketu: 1, poslano: 1",
                             "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 2/3, IP: 10.77.2.1, bind socketu: 1, poslano: 1"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
}

} // namespace
