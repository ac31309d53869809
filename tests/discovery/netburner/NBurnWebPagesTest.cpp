// The port list of a NetBurner search read from the units' web pages, in private network namespaces: units
// simulated by tools/zevsim, their web servers by tools/httpsim on port 80 of the units' hosts.
#include "core/Ticks.h"
#include "discovery/netburner/ZevlinNBurnFinder.h"

#include "discovery/DeviceListFakes.h"
#include "platform/PrivateNetns.h"
#include "support/SleepPieces.h"
#include "support/StderrCapture.h"
#include "support/TextCount.h"
#include "support/ThreadCapabilities.h"
#include "support/UnitPages.h"
#include "tools/testsupport/HttpSim.h"
#include "tools/testsupport/NetNsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zf::test::AIndexPage;
using zf::test::CountOf;
using zf::test::HttpSim;
using zf::test::NetNsFixture;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A unit's host with its own web server serving the given pages (none: nothing but 404s).
struct UnitHost {
    std::string host;
    std::unique_ptr<HttpSim> web;
};

std::string ServePages(NetNsFixture& net, const std::string& ip, const std::string& aindex, const std::string& index) {
    const std::string dir = net.TempDir() + "/www-" + ip;
    std::filesystem::create_directories(dir);
    if (!aindex.empty()) zf::test::WriteTestFile(net, "www-" + ip + "/aindex.html", aindex);
    if (!index.empty()) zf::test::WriteTestFile(net, "www-" + ip + "/index.html", index);
    return dir;
}

std::string Text(const CString& s) { return CStringA(s).GetString(); }

// List 2's records in list order.
std::vector<ZevlinInfo> List2(CZevlinFinderBase& f) {
    std::vector<ZevlinInfo> out;
    for (int i = 0; i < f.GetList2Count(); ++i) {
        ZevlinInfo r;
        f.GetRecordAtList(1, i, nullptr, nullptr, &r);
        out.push_back(r);
    }
    return out;
}

// One record of list 1 by its MAC text.
ZevlinInfo List1Record(CZevlinFinderBase& f, const std::string& ip) {
    for (int i = 0; i < f.GetList1Count(); ++i) {
        ZevlinInfo r;
        f.GetRecordAtList(0, i, nullptr, nullptr, &r);
        if (Text(r.szIP) == ip) return r;
    }
    return ZevlinInfo();
}

// One search with "Show also Ports supported" over every outcome of the pass at once.
TEST(NBurnWebPagesNetns, SearchWithPortsListsWhatThePagesSay) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 1);
    std::vector<UnitHost> hosts;
    auto addUnit = [&](const std::string& ip, const std::vector<std::string>& units) {
        UnitHost h;
        h.host = net.AddHost(1, {ip});
        EXPECT_FALSE(h.host.empty()) << net.Error();
        std::vector<std::string> args;
        for (const std::string& u : units) args.insert(args.end(), {"--nb", u});
        EXPECT_GE(net.StartSim(h.host, args), 0) << net.Error();
        return h;
    };
    auto startWeb = [&](UnitHost& h, const std::string& root) {
        h.web = std::make_unique<HttpSim>(net, h.host, std::vector<std::string>{"--root", root});
        EXPECT_TRUE(h.web->Ok()) << h.web->Error();
    };

    // .10 a lighting-bus gateway listening on both ports; .11 a serial converter with both ports on.
    UnitHost gateway = addUnit("10.77.1.10", {"ip=10.77.1.10"});
    startWeb(gateway, ServePages(net, "10.77.1.10", AIndexPage{}.Html(), ""));
    UnitHost serial = addUnit("10.77.1.11", {"ip=10.77.1.11"});
    AIndexPage serialPage;
    serialPage.title = "Quorvel serial converter";
    serialPage.deviceName = "Line 7";
    serialPage.port0 = "10001";
    serialPage.port1 = "10002";
    startWeb(serial, ServePages(net, "10.77.1.11", serialPage.Html(), ""));
    // .12 its web server was stopped: nothing listens on port 80.
    UnitHost stopped = addUnit("10.77.1.12", {"ip=10.77.1.12"});
    startWeb(stopped, ServePages(net, "10.77.1.12", AIndexPage{}.Html(), zf::test::IndexPageHtml("DALI", "x")));
    stopped.web->Stop();
    // .13 does not answer pings.
    UnitHost silent = addUnit("10.77.1.13", {"ip=10.77.1.13"});
    startWeb(silent, ServePages(net, "10.77.1.13", AIndexPage{}.Html(), ""));
    ASSERT_TRUE(net.IgnorePing(silent.host)) << net.Error();
    // .14 twice: a second unit answers from the first one's address. Pings are ignored there, so a ping
    // would show as "ping failed!".
    UnitHost twice = addUnit("10.77.1.14", {"ip=10.77.1.14", "ip=10.77.1.15,from=10.77.1.14"});
    startWeb(twice, ServePages(net, "10.77.1.14", AIndexPage{}.Html(), ""));
    ASSERT_TRUE(net.IgnorePing(twice.host)) << net.Error();
    // .16 "aindex.html" without the port inputs, but "index.html" readable.
    UnitHost noPorts = addUnit("10.77.1.16", {"ip=10.77.1.16"});
    AIndexPage noPortsPage;
    noPortsPage.port0.reset();
    noPortsPage.port1.reset();
    startWeb(noPorts, ServePages(net, "10.77.1.16", noPortsPage.Html(), zf::test::IndexPageHtml("Zevlin KNX", "Roof")));
    // .17 neither page.
    UnitHost noPages = addUnit("10.77.1.17", {"ip=10.77.1.17"});
    startWeb(noPages, ServePages(net, "10.77.1.17", "", ""));
    ASSERT_FALSE(HasFailure());

    CZevlinNBurnFinder finder;
    zf::test::StderrCapture err;
    ASSERT_EQ(finder.StartZevlinSearching(1, 1, 0), 1);
    ASSERT_EQ(finder.FinishZevlinSearching(5000), 1);
    const std::string log = err.Finish();
    ASSERT_EQ(finder.GetList1Count(), 8) << log;

    // List 2, sorted: per address one line, two for the units listening on both ports (head 1 first).
    struct Expected {
        std::string ip;
        std::string note;
        int nType, nPort0, nPort1, bCheck0, bCheck1;
        std::string name;
    };
    const std::vector<Expected> expected = {
        {"10.77.1.10", "", 1, 23, -1, 1, 0, "Hall North"},
        {"10.77.1.10", "", 1, -1, 24, 0, 1, "Hall North"},
        {"10.77.1.11", "", 2, 10001, -1, 1, 0, "Line 7"},
        {"10.77.1.11", "", 2, -1, 10002, 0, 1, "Line 7"},
        {"10.77.1.12", "connect to web failed!", -1, -1, -1, 0, 0, ""},
        {"10.77.1.13", "ping failed!", -1, -1, -1, 0, 0, ""},
        {"10.77.1.14", "duplicit IP!", -1, -1, -1, 0, 0, ""},
        {"10.77.1.14", "duplicit IP!", -1, -1, -1, 0, 0, ""},
        {"10.77.1.16", "", -1, -1, -1, 0, 0, ""},   // as received
        {"10.77.1.17", "webpage read failed!", -1, -1, -1, 0, 0, ""},
    };
    const std::vector<ZevlinInfo> list2 = List2(finder);
    ASSERT_EQ(list2.size(), expected.size()) << log;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const ZevlinInfo& r = list2[i];
        EXPECT_EQ(Text(r.szIP), e.ip) << i;
        EXPECT_EQ(Text(r.szAdditInfo), e.note) << e.ip;
        EXPECT_EQ(r.nUnitType, e.nType) << e.ip;
        EXPECT_EQ(r.nListenPort0, e.nPort0) << e.ip;
        EXPECT_EQ(r.nListenPort1, e.nPort1) << e.ip;
        EXPECT_EQ(r.bListenCheck0, e.bCheck0) << e.ip;
        EXPECT_EQ(r.bListenCheck1, e.bCheck1) << e.ip;
        EXPECT_EQ(Text(r.szDeviceName), e.name) << e.ip;
    }
    EXPECT_EQ(list2[0].bnIsHalvoria, 1);
    EXPECT_EQ(list2[2].bnIsHalvoria, 1);   // the page's both-listening result, whatever the type

    // List 1 keeps what the pages said: .16 has the type from "index.html" and the name as its note; the
    // units that could not be read carry the same notes as in list 2.
    const ZevlinInfo unit16 = List1Record(finder, "10.77.1.16");
    EXPECT_EQ(unit16.nUnitType, 3);
    EXPECT_EQ(Text(List1Record(finder, "10.77.1.10").szDeviceName), "Hall North");
    const std::pair<const char*, const char*> list1Notes[] = {
        {"10.77.1.12", "connect to web failed!"}, {"10.77.1.13", "ping failed!"}, {"10.77.1.14", "duplicit IP!"},
        {"10.77.1.16", "Roof"},                   {"10.77.1.17", "webpage read failed!"},
    };
    for (const auto& [ip, note] : list1Notes) EXPECT_EQ(Text(List1Record(finder, ip).szAdditInfo), note) << ip;

    // Which pages each web server was asked for.
    EXPECT_EQ(gateway.web->Targets(), std::vector<std::string>{"/aindex.html"});
    EXPECT_TRUE(stopped.web->Targets().empty());
    EXPECT_TRUE(silent.web->Targets().empty());
    EXPECT_TRUE(twice.web->Targets().empty());
    EXPECT_EQ(noPorts.web->Targets(), (std::vector<std::string>{"/aindex.html", "/index.html"}));
    EXPECT_EQ(noPages.web->Targets(), (std::vector<std::string>{"/aindex.html", "/index.html"}));

    for (const char* line :
         {"[Error]", "CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist web. stranka aindex.html z Zevlin jednotky IP: 10.77.1.12!\n",
          "CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist web. stranka aindex.html z Zevlin jednotky IP: 10.77.1.16!\n",
          "CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist ani web. stranka index.html z Zevlin jednotky z IP adresy 10.77.1.17!\n"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
    EXPECT_FALSE(Contains(log, "nepodarila se nacist ani web. stranka index.html z Zevlin jednotky z IP adresy 10.77.1.16!"));

    // The lines the dialog shows.
    FakeListBox box;
    finder.FillListBox(&box, 1);
    ASSERT_EQ(box.lines.size(), expected.size());
    EXPECT_TRUE(Contains(Text(box.lines[4]), "[connect to web failed!]")) << Text(box.lines[4]);
    EXPECT_TRUE(Contains(Text(box.lines[5]), "[ping failed!]")) << Text(box.lines[5]);
    EXPECT_TRUE(Contains(Text(box.lines[9]), "[webpage read failed!]")) << Text(box.lines[9]);
}

// The pass on its own, on a worker whose list 1 a test fills: the variants the dialog does not reach.
class NBurnWebPassNetns : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(m_net, 1);
        m_host = m_net.AddHost(1, {"10.77.1.20"});
        ASSERT_FALSE(m_host.empty()) << m_net.Error();
        const std::string root = ServePages(m_net, "10.77.1.20", "", zf::test::IndexPageHtml("DALI Halvoria", "Stage"));
        m_web = std::make_unique<HttpSim>(m_net, m_host, std::vector<std::string>{"--root", root});
        ASSERT_TRUE(m_web->Ok()) << m_web->Error();
        m_worker.m_bCreateList2FromWebPages = 1;
        m_worker.m_bPingFirst = 0;
        m_worker.m_bReadAIndexFirst = 0;
    }
    void AddUnit(const wchar_t* ip) {
        ZevlinInfo r;
        r.szIP = ip;
        r.szMAC = L"02-5a-0A-4D-01-14";
        r.szDeviceName = L"";
        m_worker.AddToList(r);
    }
    std::vector<ZevlinInfo> List(int bList2) {
        std::vector<ZevlinInfo> out;
        for (int i = 0; i < (bList2 ? m_worker.GetList2Count() : m_worker.GetList1Count()); ++i) {
            ZevlinInfo r;
            if (bList2) m_worker.GetRecordAtList2(i, nullptr, nullptr, &r);
            else m_worker.GetRecordAtList1(i, nullptr, nullptr, &r);
            out.push_back(r);
        }
        return out;
    }

    NetNsFixture m_net;
    std::string m_host;
    std::unique_ptr<HttpSim> m_web;
    CZevlinNBurnFinderThread m_worker;
};

TEST_F(NBurnWebPassNetns, IndexOnlyWithOneRetry) {
    AddUnit(L"10.77.1.20");   // serves "index.html"
    AddUnit(L"10.77.1.21");   // no such host: the connect fails
    zf::test::StderrCapture err;
    // The pause before the second try is cut short by the caller's stop flag: set during its second slice.
    zf::test::SleepPieces pause;
    zf::test::SleepPieces::s_stopDuringPiece = 2;
    m_worker.CreateZNList2_NBurn_WithReadingAllWebPages(&zf::test::SleepPieces::s_flag);
    const std::string log = err.Finish();
    EXPECT_EQ(zf::test::SleepPieces::s_pieces, (std::vector<DWORD>{100, 100}));

    const std::vector<ZevlinInfo> list1 = List(0), list2 = List(1);
    ASSERT_EQ(list1.size(), 2u);
    ASSERT_EQ(list2.size(), 2u);
    for (const std::vector<ZevlinInfo>* l : {&list1, &list2}) {
        EXPECT_EQ((*l)[0].nUnitType, 1);
        EXPECT_EQ((*l)[0].bnIsHalvoria, 1);
        EXPECT_EQ(Text((*l)[0].szAdditInfo), "Stage");
        EXPECT_EQ(Text((*l)[1].szAdditInfo), "detection failed!");
    }
    EXPECT_EQ(m_web->Targets(), std::vector<std::string>{"/index.html"});
    EXPECT_TRUE(Contains(log, "CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - nepodarila se nacist web. stranka index.html z Zevlin jednotky z IP adresy 10.77.1.21!\n"))
        << log;
}

// As the dialog runs the pass (ping first, "aindex.html" first): a unit that does not answer the ping is
// given up after the ping's half second, noted in both lists and not asked for a page.
TEST_F(NBurnWebPassNetns, AUnitThatDoesNotAnswerThePingIsGivenUpSoon) {
    ASSERT_TRUE(m_net.IgnorePing(m_host)) << m_net.Error();
    m_worker.m_bPingFirst = 1;
    m_worker.m_bReadAIndexFirst = 1;
    AddUnit(L"10.77.1.20");
    const auto start = std::chrono::steady_clock::now();
    m_worker.CreateZNList2_NBurn_WithReadingAllWebPages(nullptr);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 450);
    EXPECT_LT(ms, 2500);   // generous for a loaded machine; a time-out of seconds would show
    for (const std::vector<ZevlinInfo>& l : {List(0), List(1)}) {
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(Text(l[0].szAdditInfo), "ping failed!");
    }
    EXPECT_TRUE(m_web->Targets().empty());
}

TEST_F(NBurnWebPassNetns, StopFlagOffEmptyListAndStop) {
    // Without the pass flag nothing happens, list 2 included.
    AddUnit(L"10.77.1.20");
    m_worker.CreateZNList2(0);
    m_worker.m_bCreateList2FromWebPages = 0;
    m_worker.CreateZNList2_NBurn_WithReadingAllWebPages(nullptr);
    EXPECT_EQ(m_worker.GetList2Count(), 1);
    EXPECT_TRUE(m_web->Targets().empty());

    // A stop flag already set ends the pass before the first record: list 2 is only emptied.
    m_worker.m_bCreateList2FromWebPages = 1;
    int stop = 0;
    SetStopFlag(&stop, 1);
    m_worker.CreateZNList2_NBurn_WithReadingAllWebPages(&stop);
    EXPECT_EQ(m_worker.GetList2Count(), 0);
    EXPECT_EQ(m_worker.GetList1Count(), 1);
    EXPECT_TRUE(m_web->Targets().empty());

    // An empty list 1 only empties list 2.
    m_worker.CreateZNList2(0);
    m_worker.ClearList1();
    m_worker.CreateZNList2_NBurn_WithReadingAllWebPages(nullptr);
    EXPECT_EQ(m_worker.GetList2Count(), 0);
    EXPECT_TRUE(m_web->Targets().empty());
}

// The open-file limit lowered, for the life of the object, to the descriptors open now: every descriptor
// more (a socket) fails with EMFILE. It holds for the whole process: only for a short step of one thread.
class NoDescriptorLeft {
public:
    NoDescriptorLeft() {
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0) return;
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowestFree < 0) return;
        ::close(lowestFree);
        rlimit low = m_saved;
        low.rlim_cur = static_cast<rlim_t>(lowestFree);
        m_bLowered = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~NoDescriptorLeft() {
        if (m_bLowered) ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;
    bool Lowered() const { return m_bLowered; }

private:
    rlimit m_saved{};
    bool m_bLowered = false;
};

// Without root or CAP_NET_RAW, and with net.ipv4.ping_group_range leaving the process's group out (as in a
// fresh network namespace), no ping can be sent: every unit is "ping failed!" and the log says why, once
// for the whole port list. Where the ping can be sent, the log has no such line. A socket that fails for
// another reason (no descriptor left under the open-file limit) is logged with its error, without the
// hint at the rights that would allow a ping.
TEST(NBurnWebPassPing, APingTheSystemRefusesIsLoggedOncePerPortList) {
    ZF_REQUIRE_PRIVATE_NETNS();
    {
        FILE* f = std::fopen("/proc/sys/net/ipv4/ping_group_range", "w");
        ASSERT_NE(f, nullptr);
        std::fputs("1 0", f);   // no group may use unprivileged ICMP sockets
        ASSERT_EQ(std::fclose(f), 0);
    }
    const std::string refusal =
        "CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - ping nelze poslat, system nedovolil otevrit ICMP socket (EPERM, Err.kod: 5), jednotky proto maji \"ping failed!\"; ping povoli prava roota, CAP_NET_RAW nebo skupina procesu v rozsahu net.ipv4.ping_group_range!\n";
    const std::string noDescriptor =
        "CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages() - ping nelze poslat, nepodarilo se otevrit ICMP socket (EMFILE, Err.kod: 4), jednotky proto maji \"ping failed!\"\n";
    const struct {
        bool bWithoutNetRaw;
        bool bNoDescriptorLeft;
        size_t nRefusalLines;   // per port list
        const std::string* line;   // the refusal's line
        const char* note;   // every unit's, in both lists
    } cases[] = {
        {false, false, 0, nullptr, "connect to web failed!"},   // pinged; nothing listens on port 80 of the loopback
        {true, false, 1, &refusal, "ping failed!"},
        {false, true, 1, &noDescriptor, "ping failed!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? *c.line : "pinged");
        std::string log;
        std::vector<ZevlinInfo> list1, list2;
        // The kernel asks the calling thread for its capabilities: the pass runs on a thread without CAP_NET_RAW.
        std::thread([&] {
            if (c.bWithoutNetRaw) {
                ASSERT_TRUE(zf::test::DropThreadCapability(CAP_NET_RAW));
            }
            CZevlinNBurnFinderThread worker;
            worker.m_bCreateList2FromWebPages = 1;
            worker.m_bPingFirst = 1;   // as the dialog runs the pass
            worker.m_bReadAIndexFirst = 1;
            for (const wchar_t* ip : {L"127.0.0.1", L"127.0.0.2", L"127.0.0.3", L"127.0.0.4"}) {
                ZevlinInfo r;
                r.szIP = ip;
                worker.AddToList(r);
            }
            // Two port lists: each says it once.
            zf::test::StderrCapture err;
            {
                std::optional<NoDescriptorLeft> limit;
                if (c.bNoDescriptorLeft) {
                    limit.emplace();
                    ASSERT_TRUE(limit->Lowered());
                }
                worker.CreateZNList2_NBurn_WithReadingAllWebPages(nullptr);
                worker.CreateZNList2_NBurn_WithReadingAllWebPages(nullptr);
            }
            log = err.Finish();
            for (int i = 0; i < worker.GetList1Count(); ++i) {
                ZevlinInfo r;
                worker.GetRecordAtList1(i, nullptr, nullptr, &r);
                list1.push_back(r);
            }
            for (int i = 0; i < worker.GetList2Count(); ++i) {
                ZevlinInfo r;
                worker.GetRecordAtList2(i, nullptr, nullptr, &r);
                list2.push_back(r);
            }
        }).join();
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(CountOf(log, "ping nelze poslat"), 2 * c.nRefusalLines) << log;
        if (c.nRefusalLines) {
            EXPECT_EQ(CountOf(log, *c.line), 2u) << log;
            EXPECT_EQ(CountOf(log, "[Error]"), 2u) << log;   // nothing else was tried
        }
        ASSERT_EQ(list1.size(), 4u);
        ASSERT_EQ(list2.size(), 4u);
        for (const std::vector<ZevlinInfo>* l : {&list1, &list2})
            for (const ZevlinInfo& r : *l) EXPECT_EQ(Text(r.szAdditInfo), c.note) << Text(r.szIP);
    }
}

} // namespace
