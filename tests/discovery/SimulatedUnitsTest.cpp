#include "discovery/ZevlinNBurnFinder.h"
#include "discovery/ZevlinStm32Finder.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

bool Contains(const std::string& log, const std::string& what) { return log.find(what) != std::string::npos; }

std::multiset<std::string> IPs(int count, const std::function<CString(int)>& at) {
    std::multiset<std::string> out;
    for (int i = 0; i < count; ++i) out.insert(CStringA(at(i)).GetString());
    return out;
}

// The unit simulator on two networks: an STM32 unit answering by broadcast on the first, an STM32 unit
// answering by unicast and a NetBurner unit on the second.
TEST(SimulatedUnits, TwoNetworksEachUnitListedOnce) {
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 2);
    const std::string h1 = net.AddHost(1, {"10.77.1.10"});
    const std::string h2 = net.AddHost(2, {"10.77.2.10", "10.77.2.20"});
    ASSERT_GE(net.StartSim(h1, {"--stm32", "ip=10.77.1.10,bcast,name=Hall"}), 0) << net.Error();
    ASSERT_GE(net.StartSim(h2, {"--stm32", "ip=10.77.2.10,name=Stage", "--nb", "ip=10.77.2.20,module=SB70LC"}), 0) << net.Error();

    testing::internal::CaptureStderr();
    CZevlinStm32Finder stm(0);
    CZevlinNBurnFinder nb;
    ASSERT_EQ(stm.StartZevlinSearching(), 1);
    EXPECT_EQ(stm.FinishZevlinSearching(5000), 1);
    ASSERT_EQ(nb.StartZevlinSearching(0, 0, 0), 1);
    EXPECT_EQ(nb.FinishZevlinSearching(5000), 1);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(IPs(stm.GetList1Count(), [&](int i) { return stm.GetRecordAtList(0, i, nullptr, nullptr, nullptr); }),
              (std::multiset<std::string>{"10.77.1.10", "10.77.2.10"}));
    EXPECT_EQ(IPs(nb.GetList1Count(), [&](int i) { return nb.GetRecordAtList(0, i, nullptr, nullptr, nullptr); }),
              (std::multiset<std::string>{"10.77.2.20"}));
    ZevlinInfo rec;
    stm.GetRecordAtList(0, 0, nullptr, nullptr, &rec);
    EXPECT_EQ(rec.szDeviceName, L"Hall");
    for (const char* line : {"CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/3, IP: 10.77.1.1, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 2/3, IP: 10.77.2.1, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 3/3, IP: 127.0.0.1, bind socketu: 1, poslano: 1",
                             "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/3, IP: 10.77.1.1, bind socketu: 1, poslano: 1",
                             "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 2/3, IP: 10.77.2.1, bind socketu: 1, poslano: 1"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
}

} // namespace
