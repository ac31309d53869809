#include "discovery/FakeUnit.h"
#include "discovery/FinderSearch.h"
#include "discovery/ZevlinFinderManager.h"

#include "DeviceListFakes.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using zf::test::FakeUnit;
using Clock = std::chrono::steady_clock;
using zf::test::Contains;
using zf::test::List1IPs;

// The PC on two networks, one peer namespace on each (10.71.1.2 and 10.71.2.2).
struct TwoNetworks {
    zf::test::PeerNetns a, b;
    bool Build() {
        return a.Ok() && b.Ok() && a.Link("pc1", "10.71.1.1/24", "ua", "10.71.1.2/24") &&
               b.Link("pc2", "10.71.2.1/24", "ub", "10.71.2.2/24") && a.Exec("ip route add default dev ua") == 0 &&
               b.Exec("ip route add default dev ub") == 0;
    }
};

// The unit simulator on two networks: an STM32 unit answering by broadcast on the first; an STM32 unit
// answering by unicast and a NetBurner unit on the second. Each unit is listed once.
TEST(DiscoverySearch, TwoNetworksListEachUnitOnceInBothProtocols) {
    zf::test::NetNsFixture sims;
    ZF_NETNS_ENTER_OR_SKIP(sims, 2);
    const std::string h1 = sims.AddHost(1, {"10.77.1.10"});
    const std::string h2 = sims.AddHost(2, {"10.77.2.10", "10.77.2.20"});
    ASSERT_GE(sims.StartSim(h1, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-01,bcast,name=Hall"}), 0) << sims.Error();
    ASSERT_GE(sims.StartSim(h2, {"--stm32", "ip=10.77.2.10,mac=00-1A-2B-3C-4D-02,name=Stage", "--nb",
                                 "ip=10.77.2.20,mac=00-03-F4-00-00-07,module=SB70LC,app=ZevGate"}),
              0)
        << sims.Error();

    CZevlinStm32Finder stm(0);
    CZevlinNBurnFinder nb;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(zf::test::SearchBothProtocols(stm, nb, &log));

    EXPECT_EQ(List1IPs(stm), (std::vector<std::string>{"10.77.1.10", "10.77.2.10"}));
    EXPECT_EQ(stm.GetList2Count(), 2);
    CString mac;
    ZevlinInfo rec;
    stm.GetRecordAtList(0, 0, &mac, nullptr, &rec);
    EXPECT_EQ(mac, L"00-1A-2B-3C-4D-01");
    EXPECT_EQ(rec.szDeviceName, L"Hall");
    EXPECT_EQ(rec.szAdditInfo, L"FW v.2.15");
    ASSERT_EQ(nb.GetList1Count(), 1);
    EXPECT_EQ(nb.GetRecordAtList(0, 0, &mac, nullptr, &rec), L"10.77.2.20");
    EXPECT_EQ(mac, L"00-03-F4-00-00-07");
    EXPECT_EQ(rec.szPlatformName, L"SB70LC");
    EXPECT_EQ(rec.bIsDHCP, 0);

    for (const char* line : {"CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/3, IP: 10.77.1.1, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 2/3, IP: 10.77.2.1, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 3/3, IP: 127.0.0.1, bind socketu: 1, poslano: 0",
                             "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/3, IP: 10.77.1.1, bind socketu: 1, poslano: 1",
                             "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 2/3, IP: 10.77.2.1, bind socketu: 1, poslano: 1",
                             "CZevlinNBurnFinderThread::ProcessPacket() - nalezla 1-ty Zevlin: MAC: [00-03-F4-00-00-07]  IP:10.77.2.20  SB70LC:ZevGate",
                             "CZevlinStm32FinderThread::ProcessPacket() - prisla zprava z Zevlinu IP 10.77.1.10, action: A",
                             "CZevlinStm32Socket::OnReceive() - 10.77.1.10"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
    // The loopback gets no NetBurner socket and no line.
    EXPECT_FALSE(Contains(log, "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 3/3"));
    // Our own request heard back is not a reply.
    EXPECT_TRUE(Contains(log, "nenalezla Zevlin na IP: 10.77.1.1 (zprava delky 153B)"));
}

// Each protocol's socket takes datagrams up to its own limit (NetBurner 1024 bytes, STM32 2048): one of
// exactly the limit is relayed to the local listener with the sender's address appended and parsed; one
// byte more is dropped, neither relayed nor parsed.
TEST(DiscoverySearch, RelaysEveryDatagramUpToEachProtocolsLimitWithTheSenderAddress) {
    ZF_REQUIRE_PRIVATE_NETNS();
    TwoNetworks net;
    ASSERT_TRUE(net.Build());
    CUdpSocket listener;
    ASSERT_TRUE(listener.Create(20035, "127.0.0.1", FALSE));
    // A valid reply of each protocol padded to its limit, then the same one byte longer.
    FakeUnit unitA(net.a, [](FakeUnit& u, const FakeUnit::Bytes& req, const sockaddr_in& from) {
        FakeUnit::Bytes reply;
        if (zf::test::IsStm32Request(req)) {
            const sZevSet ans = zf::test::Stm32Answer("10.71.1.2", 0x01);
            reply.assign(reinterpret_cast<const unsigned char*>(&ans), reinterpret_cast<const unsigned char*>(&ans) + sizeof(ans));
            reply.resize(2048, 0xAB);
        } else if (zf::test::IsNBurnRequest(req)) {
            reply = zf::test::NetbReply("10.71.1.2", 0x05, "SB70LC", "ZevGate");
            reply.resize(1024, 0xAB);
        } else {
            return;
        }
        u.Send(reply, from);
        reply.push_back(0xCD);
        u.Send(reply, from);
    });
    ASSERT_TRUE(unitA.Ok());
    // The lengths of the relayed datagrams that came from the unit (our own requests heard back aside).
    auto relayedFromUnit = [&] {
        std::vector<size_t> sizes;
        FakeUnit::Bytes buf(4096);
        sockaddr_in from{};
        const unsigned char unit[4] = {10, 71, 1, 2};
        for (int n; (n = listener.ReceiveFrom(buf.data(), static_cast<int>(buf.size()), &from)) >= 0;)
            if (n >= 4 && std::memcmp(buf.data() + n - 4, unit, 4) == 0) sizes.push_back(static_cast<size_t>(n));
        return sizes;
    };
    CZevlinStm32Finder stm(0);
    CZevlinNBurnFinder nb;
    struct Case {
        const char* protocol;
        std::function<int()> search;  // the units listed
        size_t relayed;               // the limit and the four address bytes
    };
    const Case cases[] = {
        {"STM32", [&] { return stm.StartZevlinSearching() && stm.FinishZevlinSearching(5000) ? stm.GetList1Count() : -1; }, 2052},
        {"NetBurner", [&] { return nb.StartZevlinSearching(0, 0, 0) && nb.FinishZevlinSearching(5000) ? nb.GetList1Count() : -1; }, 1028},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.search(), 1) << c.protocol;
        EXPECT_EQ(relayedFromUnit(), std::vector<size_t>{c.relayed}) << c.protocol;
    }
}

// The relay is for whoever watches 127.0.0.1:20035, and one may start in the middle of a search: a socket
// bound there gets, and a capture on the loopback sees, the datagrams that arrive from a millisecond later
// on. The unit answers twice: once, then (padded to 500 bytes) well after the watcher has started.
TEST(DiscoverySearch, AWatcherOfTheRelayStartingMidSearchSeesTheLaterDatagrams) {
    ZF_REQUIRE_PRIVATE_NETNS();
    TwoNetworks net;
    ASSERT_TRUE(net.Build());
    std::atomic<bool> firstSent{false}, watching{false};
    FakeUnit unitA(net.a, [&](FakeUnit& u, const FakeUnit::Bytes& req, const sockaddr_in& from) {
        if (!zf::test::IsStm32Request(req)) return;
        const sZevSet ans = zf::test::Stm32Answer("10.71.1.2", 0x01);
        FakeUnit::Bytes reply(reinterpret_cast<const unsigned char*>(&ans), reinterpret_cast<const unsigned char*>(&ans) + sizeof(ans));
        u.Send(reply, from);
        firstSent = true;
        zf::test::WaitUntil([&] { return watching.load(); }, 3s);
        std::this_thread::sleep_for(20ms);
        reply.resize(500, 0xAB);
        u.Send(reply, from);
    });
    ASSERT_TRUE(unitA.Ok());
    const unsigned char unit[4] = {10, 71, 1, 2};
    // The lengths of the relayed datagrams from the unit in a payload seen: sender's address last.
    auto fromUnit = [&](const unsigned char* p, size_t n, std::vector<size_t>* sizes) {
        if (n >= 4 && std::memcmp(p + n - 4, unit, 4) == 0) sizes->push_back(n);
    };
    struct Watcher {
        const char* name;
        std::function<int()> open;  // its descriptor
        std::function<std::vector<size_t>(int fd)> relayedFromUnit;
    };
    const Watcher watchers[] = {
        {"socket on 127.0.0.1:20035",
         [] {
             const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
             const sockaddr_in a = zf::net::MakeSockAddr(INADDR_LOOPBACK, 20035);
             return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
         },
         [&](int fd) {
             std::vector<size_t> sizes;
             unsigned char buf[4096];
             for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) >= 0;) fromUnit(buf, static_cast<size_t>(n), &sizes);
             return sizes;
         }},
        {"capture on the loopback",
         [] {
             const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK, htons(ETH_P_IP));
             sockaddr_ll a{};
             a.sll_family = AF_PACKET;
             a.sll_protocol = htons(ETH_P_IP);
             a.sll_ifindex = static_cast<int>(::if_nametoindex("lo"));
             return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
         },
         [&](int fd) {
             // IPv4 packets going by; the UDP ones to port 20035 of 127.0.0.1 carry the relay's datagrams.
             std::vector<size_t> sizes;
             unsigned char buf[4096];
             for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) >= 0;) {
                 const size_t ihl = (buf[0] & 0x0F) * 4u;
                 if (n < static_cast<ssize_t>(ihl + 8) || buf[9] != IPPROTO_UDP || buf[16] != 127 || buf[ihl + 2] != 20035 >> 8 ||
                     buf[ihl + 3] != (20035 & 0xFF))
                     continue;
                 fromUnit(buf + ihl + 8, static_cast<size_t>(n) - ihl - 8, &sizes);
             }
             return sizes;
         }},
    };
    for (const Watcher& w : watchers) {
        firstSent = watching = false;
        CZevlinStm32Finder stm(0);
        ASSERT_EQ(stm.StartZevlinSearching(), 1) << w.name;
        ASSERT_TRUE(zf::test::WaitUntil([&] { return firstSent.load(); }, 3s)) << w.name;
        std::this_thread::sleep_for(50ms);  // the first answer is in and through the relay by now
        const int fd = w.open();
        ASSERT_GE(fd, 0) << w.name;
        watching = true;
        EXPECT_EQ(stm.FinishZevlinSearching(5000), 1) << w.name;
        const std::vector<size_t> sizes = w.relayedFromUnit(fd);
        ::close(fd);
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), 504u), sizes.end()) << w.name;
    }
}

TEST(DiscoverySearch, TheThirdTickEndsTheSearchFourAndAHalfSecondsAfterTheRequest) {
    ZF_REQUIRE_PRIVATE_NETNS();
    TwoNetworks net;
    ASSERT_TRUE(net.Build());
    std::atomic<int> sentLate{0};
    FakeUnit unitA(net.a, [&](FakeUnit& u, const FakeUnit::Bytes& req, const sockaddr_in& from) {
        if (!zf::test::IsStm32Request(req)) return;
        const auto t0 = Clock::now();
        std::this_thread::sleep_until(t0 + 4000ms);  // shortly before the third tick: still taken
        sZevSet ans = zf::test::Stm32Answer("10.71.1.2", 0x01);
        u.Send(&ans, sizeof(ans), "10.71.1.1");
        std::this_thread::sleep_until(t0 + 5100ms);  // after it: the socket is gone
        ans = zf::test::Stm32Answer("10.71.1.2", 0x02);
        u.Send(&ans, sizeof(ans), "10.71.1.1");
        sentLate = 1;
        (void)from;
    });
    ASSERT_TRUE(unitA.Ok());
    CZevlinStm32Finder stm(0);
    const auto start = Clock::now();
    ASSERT_EQ(stm.StartZevlinSearching(), 1);
    EXPECT_EQ(stm.FinishZevlinSearching(5000), 1);
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(tookMs, 4400);
    EXPECT_LT(tookMs, 5400);
    ASSERT_TRUE(zf::test::WaitUntil([&] { return sentLate.load() == 1; }, 5s));
    std::this_thread::sleep_for(100ms);  // time for the late answer to be taken, were its socket still open
    ASSERT_EQ(stm.GetList1Count(), 1);
    CString mac;
    stm.GetRecordAtList(0, 0, &mac, nullptr, nullptr);
    EXPECT_EQ(mac, L"00-1A-2B-3C-4D-01");
    // The next search counts its ticks from 0 again.
    ASSERT_EQ(stm.StartZevlinSearching(), 1);
    const auto again = Clock::now();
    EXPECT_EQ(stm.FinishZevlinSearching(5000), 1);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - again).count(), 4400);
}

TEST(DiscoverySearch, HostileDatagramsAddNothingAndCrashNothing) {
    ZF_REQUIRE_PRIVATE_NETNS();
    TwoNetworks net;
    ASSERT_TRUE(net.Build());
    auto hostile = [](FakeUnit& u, const sockaddr_in& to) {
        FakeUnit::Bytes netb20(20, 0);
        std::memcpy(netb20.data(), "NETB", 4);
        u.Send(netb20, to);
        FakeUnit::Bytes netb1000(1000, 'x');  // a name without its NUL, running to the end
        std::memcpy(netb1000.data(), "NETB", 4);
        u.Send(netb1000, to);
        u.Send(FakeUnit::Bytes(3000, 0x55), to);
        u.Send(FakeUnit::Bytes(), to);
        sZevSet bad = zf::test::Stm32Answer("10.71.1.2", 0x11);
        bad.sizeOfStruct.Set(327);
        u.Send(&bad, sizeof(bad), "10.71.1.1");
        bad = zf::test::Stm32Answer("10.71.1.2", 0x12);
        bad.versionProtocol[1] = 1;
        u.Send(&bad, sizeof(bad), "10.71.1.1");
        bad = zf::test::Stm32Answer("10.71.1.2", 0x13);
        bad.crc32.Set(bad.crc32.Get() ^ 1);
        u.Send(&bad, sizeof(bad), "10.71.1.1");
        u.Send(FakeUnit::Bytes(200, 0), to);
    };
    FakeUnit unitA(net.a, [&](FakeUnit& u, const FakeUnit::Bytes& req, const sockaddr_in& from) {
        hostile(u, from);
        u.Send(req, from);  // the request echoed back
    });
    ASSERT_TRUE(unitA.Ok());
    testing::internal::CaptureStderr();
    {
        CZevlinStm32Finder stm(0);
        ASSERT_EQ(stm.StartZevlinSearching(), 1);
        EXPECT_EQ(stm.FinishZevlinSearching(5000), 1);
        EXPECT_EQ(stm.GetList1Count(), 0);
        CZevlinNBurnFinder nb;
        ASSERT_EQ(nb.StartZevlinSearching(0, 0, 0), 1);
        EXPECT_EQ(nb.FinishZevlinSearching(5000), 1);
        // The 1000-byte datagram is a reply by its magic and length: its name is cut to 79 characters.
        ASSERT_EQ(nb.GetList1Count(), 1);
        ZevlinInfo rec;
        nb.GetRecordAtList(0, 0, nullptr, nullptr, &rec);
        EXPECT_EQ(rec.szPlatformName, CString(L'x', 79));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "CZevlinStm32FinderThread::ProcessPacket() - neprosel test na CRC!!!")) << log;
    EXPECT_TRUE(Contains(log, "CZevlinNBurnFinderThread::ProcessPacket() - odpoved NETB z IP: 10.71.1.2 je prilis kratka (zprava delky 20B)"));
    EXPECT_TRUE(Contains(log, "CZevlinNBurnFinderThread::ProcessPacket() - nenalezla Zevlin na IP: 10.71.1.2 (zprava delky 153B)"));
    EXPECT_TRUE(Contains(log, "CZevlinNBurnFinderThread::ProcessPacket() - nenalezla Zevlin na IP: 10.71.1.2 (zprava delky 200B)"));
    EXPECT_FALSE(Contains(log, "(zprava delky 3000B)"));  // dropped by the socket
    EXPECT_FALSE(Contains(log, "(zprava delky 0B)"));     // an empty datagram ends the notification
}

// How long fn takes, with its result.
template <class Fn>
std::pair<int, double> Timed(Fn fn) {
    const auto t0 = Clock::now();
    const int result = fn();
    return {result, std::chrono::duration<double>(Clock::now() - t0).count()};
}

// With only the loopback no request goes out in either protocol (the loopback reaches no unit), no timer
// starts and the finish runs out: after its 1 s pause a negative time-out waits 5 s (NetBurner) or 10 s
// (STM32).
TEST(DiscoverySearch, OnlyTheLoopbackSendsNoRequestAndTheFinishRunsOut) {
    ZF_REQUIRE_PRIVATE_NETNS();
    testing::internal::CaptureStderr();
    CZevlinNBurnFinder nb;
    CZevlinStm32Finder stm(0);
    ASSERT_EQ(nb.StartZevlinSearching(1, 1, 0), 1);
    ASSERT_EQ(stm.StartZevlinSearching(), 1);
    auto nbFinish = std::async(std::launch::async, [&] { return Timed([&] { return nb.FinishZevlinSearching(-1); }); });
    const auto [stmResult, stmSeconds] = Timed([&] { return stm.FinishZevlinSearching(-1); });
    const auto [nbResult, nbSeconds] = nbFinish.get();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nbResult, 0);
    EXPECT_GT(nbSeconds, 5.9);
    EXPECT_LT(nbSeconds, 7.5);
    EXPECT_EQ(stmResult, 0);
    EXPECT_GT(stmSeconds, 10.9);
    EXPECT_LT(stmSeconds, 12.5);
    for (const char* line : {"CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/1, IP: 127.0.0.1, bind socketu: 1, poslano: 0",
                             "CZevlinNBurnFinder::FinishZevlinSearching() - vyprsel timeout 5s cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
                             "CZevlinStm32Finder::FinishZevlinSearching() - vyprsel timeout 10s cekani na odpoved hledaciho vlakna! (ale nic nedelam)"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
    EXPECT_FALSE(Contains(log, "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf:")) << log;
    EXPECT_FALSE(Contains(log, "OnReceive")) << log;  // nothing went out, nothing came back
    nb.m_pNBThrd->StopThread();  // the worker's values are read only once it has ended (or after its event)
    stm.m_pStm32Thrd->StopThread();
    EXPECT_EQ(nb.m_pNBThrd->m_bSearchRunning, 0);
    EXPECT_EQ(stm.m_pStm32Thrd->m_bSearchRunning, 0);
    EXPECT_EQ(nb.m_pNBThrd->m_bCreateList2FromWebPages, 1);
    EXPECT_EQ(nb.m_pNBThrd->m_bPingFirst, 1);
    // Without a posted start the finish returns at once.
    nb.m_bStartPosted = 0;
    const auto t = Clock::now();
    EXPECT_EQ(nb.FinishZevlinSearching(-1), 0);
    EXPECT_LT(Clock::now() - t, 100ms);
}

// Both protocols' workers on the same port and device at once: an STM32 read whose answer comes while a
// NetBurner search runs reaches the STM32 worker, the NetBurner replies the NetBurner worker.
TEST(DiscoverySearch, AnStm32ReadIsAnsweredWhileANetBurnerSearchRuns) {
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 1);
    const std::string host = net.AddHost(1, {"10.77.1.10", "10.77.1.20"});
    ASSERT_FALSE(host.empty()) << net.Error();
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall,delay=1500", "--nb",
                                        "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    ASSERT_GE(sim, 0) << net.Error();
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodStm32, 0);
    FakeListBox list;
    ASSERT_EQ(mgr.FindAndFillList(2, 0, 0, &list, nullptr), 1);  // the interfaces for the request

    testing::internal::CaptureStderr();
    auto read = std::async(std::launch::async, [&] {
        ZevlinInfo out;
        const int ok = mgr.ReadSettings(L"10.77.1.10", L"00-1A-2B-3C-4D-5E", &out);
        return std::make_pair(ok, out.szDeviceName);
    });
    // The search starts once the read has reached the unit, which answers 1.5 s later.
    const bool reached = zf::test::WaitForSimLog(
        net.SimLogPath(sim), [](const zf::test::SimLogEntry& e) { return e.kind == "RX" && e.Field("to") == "10.77.1.10"; }, 5000);
    const int found = reached ? mgr.FindAndFillList(1, 0, 0, &list, nullptr) : 0;
    const auto [readOk, name] = read.get();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reached);
    EXPECT_EQ(readOk, 1);
    EXPECT_EQ(name, L"Hall");
    EXPECT_EQ(found, 1);
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_TRUE(list.lines[0].Find(L"10.77.1.20      00-03-F4-01-02-03") == 0) << list.lines[0].GetString();
    EXPECT_TRUE(Contains(log, "CZevlinStm32FinderThread::ProcessPacket() - prisla zprava z Zevlinu IP 10.77.1.10, action: A")) << log;
    EXPECT_TRUE(Contains(log, "CZevlinNBurnFinderThread::ProcessPacket() - nalezla 1-ty Zevlin: MAC: [00-03-F4-01-02-03]")) << log;
    EXPECT_FALSE(Contains(log, "nenalezla Zevlin na IP: 10.77.1.10")) << log;  // the answer reached the STM32 worker only
    EXPECT_FALSE(Contains(log, "errcode")) << log;
    EXPECT_FALSE(Contains(log, "vyprsel timeout")) << log;
}

} // namespace
