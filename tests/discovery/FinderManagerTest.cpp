// The finder manager against simulated units in private network namespaces: searches by method with the
// merged "Find All" list, and the requests that change or read one unit.
#include "discovery/ZevlinFinderManager.h"

#include "DeviceListFakes.h"
#include "FinderSearch.h"
#include "PortHolder.h"
#include "support/RecordingUiHooks.h"
#include "support/SanitizerBuild.h"
#include "support/StderrCapture.h"
#include "support/UnitPages.h"
#include "tools/testsupport/HttpSim.h"
#include "discovery/stm32/Stm32Record.h"
#include "discovery/netburner/ZevlinNBurnFinder.h"
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "support/TempDir.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using zf::test::BoundForThisBuild;
using zf::test::SimLogEntries;
using zf::test::SimLogEntry;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool StartsWith(const CString& s, const wchar_t* prefix) { return s.Find(prefix) == 0; }
bool Has(const CString& s, const wchar_t* part) { return s.Find(part) >= 0; }
bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Datagrams the simulator received whose data begin with the given bytes.
std::vector<SimLogEntry> Received(const std::string& log, const std::string& prefix) {
    std::vector<SimLogEntry> out;
    for (const SimLogEntry& e : SimLogEntries(log, "RX"))
        if (e.data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), e.data.begin())) out.push_back(e);
    return out;
}

struct RecordingNotifier : IZevlinFinderNotifier {
    void ShowWorkerMessage(const CString& szText, const CString& szCaption) override {
        texts.push_back(szText);
        caption = szCaption;
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<CString> texts;
    CString caption;
    std::vector<std::thread::id> threads;
};

constexpr char kMac10[] = "00-1A-2B-3C-4D-5E";
constexpr wchar_t kMac10W[] = L"00-1A-2B-3C-4D-5E";

// Bytes written as hexadecimal pairs, blanks ignored.
Bytes Hex(const char* text) {
    Bytes out;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ') continue;
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        ++p;
    }
    return out;
}

// The default configuration giving the unit 00-03-F4-01-02-03 the address 192.168.1.241, all 153 bytes.
const Bytes kDefaultConfigTo241 = Hex(
    "4255524E57 00000094 C0A801F1 FFFFFF00 00000000 00000000 00004B00 03 01 00"
    " 00000000000000000000000000000000000000000000000000000000000000000000000000000000"
    " 00000000000000000000000000000000000000000000000000000000000000000000000000000000"
    " 0003F4010203 00 00000000 0003F4010203 00 AA C0A801F1 FFFFFF00 00000000 00000000 10 61 00 01 05A7");

class FinderManagerNet : public ::testing::Test {
protected:
    // One network with a host for the simulated units; the manager starts after the namespace. The test
    // goes on only when this returns true (a skip or failure inside a helper does not end the test itself).
    bool Enter(const std::vector<std::string>& hostAddresses) {
        EnterNet(hostAddresses);
        return !IsSkipped() && !HasFailure();
    }
    void EnterNet(const std::vector<std::string>& hostAddresses) {
        ZF_NETNS_ENTER_OR_SKIP(net);
        host = net.AddHost(1, hostAddresses);
        ASSERT_FALSE(host.empty()) << net.Error();
    }
    void StartSim(const std::vector<std::string>& args) {
        sim = net.StartSim(host, args);
        ASSERT_GE(sim, 0) << net.Error();
        log = net.SimLogPath(sim);
    }

    zf::test::NetNsFixture net;
    std::string host;
    int sim = -1;
    std::string log;
};

TEST_F(FinderManagerNet, FindAllMergesBothProtocolsSortedWithNetBurnerFirst) {
    if (!Enter({"10.77.1.10"})) return;
    // One NetBurner and one STM32 unit share 10.77.1.10; one more of each kind.
    StartSim({"--nb", "ip=10.77.1.10,mac=00-03-F4-0A-0B-0C,module=SB70LC", "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03",
              "--stm32", std::string("ip=10.77.1.10,mac=") + kMac10 + ",name=Hall", "--stm32",
              "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5F,name=Kitchen"});
    // A two-head gateway whose web pages say so, on a host of its own with a web server.
    const std::string gatewayHost = net.AddHost(1, {"10.77.1.30"});
    ASSERT_FALSE(gatewayHost.empty()) << net.Error();
    ASSERT_GE(net.StartSim(gatewayHost, {"--nb", "ip=10.77.1.30,mac=00-03-F4-01-02-30"}), 0) << net.Error();
    std::filesystem::create_directories(net.TempDir() + "/www");
    zf::test::WriteTestFile(net, "www/aindex.html", zf::test::AIndexPage{}.Html());  // both heads: ports 23 and 24
    zf::test::HttpSim web(net, gatewayHost, {"--root", net.TempDir() + "/www"});
    ASSERT_TRUE(web.Ok()) << web.Error();
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    FakeListBox list;
    FakeCountWnd count;
    zf::test::RecordingUiHooks hooks;
    testing::internal::CaptureStderr();
    const auto t0 = Clock::now();
    const int ok = mgr.FindAndFillList(3, 0, 0, &list, &count);
    EXPECT_EQ(hooks.waits, 2);  // each protocol's wait through the user interface's hooks
    const double took = SecondsSince(t0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, 1);
    EXPECT_GT(took, 8.0);  // two searches in turn, about 4.5 s each
    EXPECT_LT(took, 11.5);
    EXPECT_EQ(count.text, L"5");
    ASSERT_EQ(list.lines.size(), 5u);
    EXPECT_TRUE(StartsWith(list.lines[0], L"10.77.1.10      00-03-F4-0A-0B-0C  [SB70LC]")) << list.lines[0].GetString();
    EXPECT_TRUE(StartsWith(list.lines[1], L"10.77.1.10      00-1A-2B-3C-4D-5E  [Stm32]")) << list.lines[1].GetString();
    EXPECT_TRUE(StartsWith(list.lines[2], L"10.77.1.11      00-1A-2B-3C-4D-5F  [Stm32]")) << list.lines[2].GetString();
    EXPECT_TRUE(StartsWith(list.lines[3], L"10.77.1.20      00-03-F4-01-02-03  [SIMMOD70]")) << list.lines[3].GetString();
    EXPECT_TRUE(StartsWith(list.lines[4], L"10.77.1.30      00-03-F4-01-02-30  [SIMMOD70]")) << list.lines[4].GetString();
    EXPECT_TRUE(Has(list.lines[0], L"duplicit IP!"));
    EXPECT_TRUE(Has(list.lines[1], L"duplicit IP!"));
    EXPECT_FALSE(Has(list.lines[2], L"duplicit IP!"));
    EXPECT_TRUE(Has(out, "CZevlinFinderDlg::OnButtonFind() - start met. NBurn"));
    EXPECT_TRUE(Has(out, "CZevlinFinderDlg::OnButtonFind() - start met. Stm32"));
    EXPECT_TRUE(Has(out, "CZevlinFinderManager::StartZevlinSearchingAndWait(NBurn+Stm32) - pocet polozek v m_lstZevlinList_IP(s): 5, "
                         "m_lstZevlinList2_IPPorts(s): 2, hledani skoncilo samo: a"))  // no NetBurner port list without ports
        << out;

    // The list box's selection gives the record of the same line.
    CString mac;
    int stm = -1;
    ZevlinInfo rec;
    EXPECT_EQ(mgr.GetRecord(0, 1, &mac, &stm, &rec), L"10.77.1.10");
    EXPECT_EQ(mac, kMac10W);
    EXPECT_EQ(stm, 1);
    EXPECT_EQ(rec.szDeviceName, L"Hall");
    EXPECT_EQ(mgr.GetRecord(0, 3, &mac, &stm, nullptr), L"10.77.1.20");
    EXPECT_EQ(stm, 0);
    EXPECT_EQ(mgr.GetRecord(0, 5, &mac, &stm, &rec), L"");
    EXPECT_EQ(stm, 0);
    EXPECT_EQ(rec.szIP, L"0.0.0.0");
    EXPECT_EQ(mgr.GetNBurnList1Count(), 3);
    EXPECT_EQ(mgr.GetStm32List1Count(), 2);

    // With ports shown both port lists are merged: the NetBurner units as their web pages describe them,
    // the two-head gateway once per head; "Found:" still counts units.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgr.FindAndFillList(3, 1, 0, &list, &count), 1);
    const std::string withPorts = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hooks.waits, 5);  // and the web-page pass, a wait of its own
    EXPECT_EQ(count.text, L"5");
    const std::vector<CString> expected = {
        L"10.77.1.10          00-03-F4-0A-0B-0C  [SB70LC] Unknown   [connect to web failed!] duplicit IP!",
        L"10.77.1.10 :10001   00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [Hall] [FW v.2.15] duplicit IP!",
        L"10.77.1.11 :10001   00-1A-2B-3C-4D-5F  [Stm32] Quorvel   [Kitchen] [FW v.2.15]",
        L"10.77.1.20          00-03-F4-01-02-03  [SIMMOD70] Unknown   [connect to web failed!]",
        L"10.77.1.30 :23      00-03-F4-01-02-30  [SIMMOD70] Halvoria  [Hall North]",
        L"10.77.1.30 :24      00-03-F4-01-02-30  [SIMMOD70] Halvoria  [Hall North]",
    };
    EXPECT_EQ(list.lines, expected);
    EXPECT_TRUE(Has(withPorts, "CZevlinFinderManager::StartZevlinSearchingAndWait(NBurn+Stm32) - pocet polozek v m_lstZevlinList_IP(s): 5, "
                               "m_lstZevlinList2_IPPorts(s): 6, hledani skoncilo samo: a"))
        << withPorts;
    EXPECT_EQ(mgr.GetRecord(1, 5, &mac, &stm, &rec), L"10.77.1.30");  // the selection is a port line
    EXPECT_EQ(rec.nListenPort1, 24);
    EXPECT_EQ(rec.bListenCheck0, 0);
    int units = 0;
    EXPECT_EQ(mgr.FillDeviceList(1, &list, &units), 6);
    EXPECT_EQ(units, 5);
    EXPECT_EQ(mgr.FillDeviceList(1, nullptr, &units), -1);
}

TEST_F(FinderManagerNet, MethodsOneAndTwoAskOneProtocolAndMethodZeroNothing) {
    if (!Enter({"10.77.1.10"})) return;
    // Two NetBurner units on one address (different MACs): the NetBurner search alone marks them.
    StartSim({"--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03", "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-09", "--stm32",
              std::string("ip=10.77.1.10,mac=") + kMac10});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    FakeListBox list;
    FakeCountWnd count;
    auto t0 = Clock::now();
    EXPECT_EQ(mgr.FindAndFillList(2, 0, 0, &list, &count), 1);
    EXPECT_LT(SecondsSince(t0), 7.0);
    EXPECT_EQ(mgr.GetFindMethod(), 2);
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_TRUE(Has(list.lines[0], L"[Stm32]"));
    EXPECT_EQ(count.text, L"1");
    EXPECT_TRUE(Received(log, "BURN").empty());

    t0 = Clock::now();
    EXPECT_EQ(mgr.FindAndFillList(1, 0, 0, &list, &count), 1);
    EXPECT_LT(SecondsSince(t0), 7.0);
    ASSERT_EQ(list.lines.size(), 2u);
    EXPECT_TRUE(StartsWith(list.lines[0], L"10.77.1.20      00-03-F4-01-02-03")) << list.lines[0].GetString();
    EXPECT_TRUE(StartsWith(list.lines[1], L"10.77.1.20      00-03-F4-01-02-09")) << list.lines[1].GetString();
    EXPECT_TRUE(Has(list.lines[0], L"duplicit IP!")) << list.lines[0].GetString();
    EXPECT_TRUE(Has(list.lines[1], L"duplicit IP!")) << list.lines[1].GetString();
    EXPECT_EQ(Received(log, "BURN").size(), 1u);
    EXPECT_EQ(Received(log, "ZEVPC2UN").size(), 1u);  // only the earlier STM32 search

    // "1.0 Style" searches nothing: the list stays, the count shows -1.
    t0 = Clock::now();
    EXPECT_EQ(mgr.FindAndFillList(0, 0, 0, &list, &count), 0);
    EXPECT_LT(SecondsSince(t0), BoundForThisBuild(0.5));
    EXPECT_EQ(list.lines.size(), 2u);
    EXPECT_EQ(count.text, L"-1");
    EXPECT_EQ(mgr.FindAndFillList(2, 0, 0, nullptr, &count), 0);  // no list box
    EXPECT_EQ(count.text, L"-1");
}

// Only the loopback: neither protocol sends a request there (the NetBurner search skips it, the STM32
// socket on it reaches no unit), so no timer runs and each search runs out after about 6 s.
TEST_F(FinderManagerNet, AProtocolThatSentNothingTimesOutAfterSixSeconds) {
    ZF_NETNS_ENTER_OR_SKIP(net, 0);
    struct Case {
        int method;
        const char* lines[2];
    };
    const Case cases[] = {
        {CZevlinFinderManager::kMethodNBurn,
         {"CZevlinNBurnFinder::FinishZevlinSearching() - vyprsel timeout 5s cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
          "StartZevlinSearchingAndWait(NBurn) - pocet polozek v m_lstZevlinList_IP(s): 0, m_lstZevlinList2_IPPorts(s): 0, hledani skoncilo samo: n"}},
        {CZevlinFinderManager::kMethodStm32,
         {"CZevlinStm32Finder::FinishZevlinSearching() - vyprsel timeout 5s cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
          "StartZevlinSearchingAndWait(Stm32) - pocet polozek v m_lstZevlinList_IP(s): 0, m_lstZevlinList2_IPPorts(s): 0, hledani skoncilo samo: n"}},
    };
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    for (const Case& c : cases) {
        FakeListBox list;
        FakeCountWnd count;
        testing::internal::CaptureStderr();
        const auto t0 = Clock::now();
        EXPECT_EQ(mgr.FindAndFillList(c.method, 0, 0, &list, &count), 0) << c.method;
        const double took = SecondsSince(t0);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_GT(took, 5.8) << c.method;
        EXPECT_LT(took, 7.5) << c.method;
        for (const char* line : c.lines) EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
        EXPECT_FALSE(Has(out, "OnReceive")) << out;  // no request went out, none came back
        EXPECT_TRUE(list.lines.empty());
        EXPECT_EQ(count.text, L"0");
    }
}

TEST_F(FinderManagerNet, Stm32NewIPIsWrittenAndCountsAsDoneWhenSent) {
    if (!Enter({"10.77.1.10", "10.77.1.11"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10, "--stm32", "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5F,noconfirm"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodStm32, 0);
    FakeListBox list;
    ASSERT_EQ(mgr.FindAndFillList(2, 0, 0, &list, nullptr), 1);
    ASSERT_EQ(list.lines.size(), 2u);

    // Confirmed: the unit's 'C' ends the wait long before the third tick.
    testing::internal::CaptureStderr();
    auto t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(1, L"10.77.1.10", kMac10W, L"10.77.1.50"), 1);
    EXPECT_LT(SecondsSince(t0), 2.0);
    EXPECT_EQ(mgr.LastWriteConfirmed(), 1);
    const std::string out = testing::internal::GetCapturedStderr();
    for (const char* line : {"CZevlinStm32FinderThread::RecreateSocketsAndUDPSend() - NetIf: 1/2 (IfaceIP: 10.77.1.1), Send to IP: "
                             "255.255.255.255, bind socketu: 1, poslano: 1",
                             "CZevlinStm32FinderThread::RecreateSocketsAndUDPSend() - NetIf: 2/2 (IfaceIP: 127.0.0.1), Send to IP: "
                             "255.255.255.255, bind socketu: 1, poslano: 0"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    const auto writes = Received(log, "ZEVPC2UN");
    ASSERT_FALSE(writes.empty());
    // The write record, transaction 2 (the search took 1): only ipDeviceAddress 10.77.1.50 flagged.
    Bytes expected = Hex("5A4556504332554E 0000 0000 4801 57 0200 0000 0A4D010A 001A2B3C4D5E");
    expected.resize(142, 0);
    expected.insert(expected.end(), {10, 77, 1, 50, 1});
    expected.resize(324, 0);
    expected.insert(expected.end(), {0x72, 0xB8, 0xB5, 0x54});  // CRC-32 0x54B5B872
    EXPECT_EQ(writes.back().data, expected);
    EXPECT_EQ(writes.back().Field("to"), "255.255.255.255");
    const auto taken = SimLogEntries(log, "EV", "stm32-write");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Field("items"), "ipDeviceAddress");

    // Not confirmed: still done, released by the third tick 4.5 s after the send.
    t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(1, L"10.77.1.11", L"00-1A-2B-3C-4D-5F", L"10.77.1.51"), 1);
    EXPECT_GT(SecondsSince(t0), 4.3);
    EXPECT_LT(SecondsSince(t0), 6.0);  // the manager waits 5.1 s at most; the rest is a loaded machine
    EXPECT_EQ(SimLogEntries(log, "EV", "stm32-write").size(), 2u);
    EXPECT_EQ(mgr.LastWriteConfirmed(), 0);  // done, but the user must not hear that the unit took it

    // A new address that is not valid: nothing sent, the failure is told at once.
    const size_t before = Received(log, "ZEVPC2UN").size();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(1, L"10.77.1.10", kMac10W, L"10.77.1.300"), 0);
    EXPECT_EQ(Received(log, "ZEVPC2UN").size(), before);
}

TEST_F(FinderManagerNet, RequestsBeforeAnySearchSendNothing) {
    if (!Enter({"10.77.1.10", "10.77.1.20"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10, "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    RecordingNotifier notifier;
    mgr.SetNotifier(&notifier);
    zf::test::RecordingUiHooks hooks;
    // No interface known, nothing sent: the worker knows at once, and so does the user.
    auto t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(1, L"10.77.1.10", kMac10W, L"10.77.1.50"), 0);
    EXPECT_LT(SecondsSince(t0), BoundForThisBuild(1.0));
    // NetBurner: the worker's message reaches the user through the notifier, on this thread.
    t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-F4-01-02-03", L"10.77.1.60"), 0);
    EXPECT_LT(SecondsSince(t0), BoundForThisBuild(1.0));
    ASSERT_EQ(notifier.texts.size(), 1u);
    EXPECT_EQ(notifier.texts[0], L"Can't send basic configuration through NBurn technology, isn't another running?");
    EXPECT_EQ(notifier.caption, L"ZevlinFinder");
    EXPECT_EQ(notifier.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(SimLogEntries(log, "RX").empty());
    EXPECT_EQ(hooks.waits, 2);  // each send waits through the user interface's hooks
}

// Every request that fails before anything goes out returns its failure as soon as the worker knows it,
// not after the wait a unit's answer would get (5 s, 6 s for a NetBurner unit): before any search (no
// interface), with texts that do not parse, with configuration files that are refused, and with another
// program on the port (no socket can be made). Nothing reaches the units.
TEST_F(FinderManagerNet, AFailureKnownBeforeAnythingGoesOutIsToldAtOnce) {
    if (!Enter({"10.77.1.10", "10.77.1.20"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10, "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    zf::test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
    const auto file = [&](const std::string& name, const std::string& content) { return CString(dir.Write(name, content).c_str()); };
    const CString missing(dir.File("missing.ini").c_str());
    const CString fifo(dir.File("fifo.ini").c_str());
    const CString directory(dir.Path().c_str());
    const CString big = file("big.ini", "deviceName = Big\n" + std::string(1 << 20, '#'));
    const CString empty = file("empty.ini", "");
    const CString binary = file("junk.ini", junk);
    const CString foreign = file("foreign.ini", "[General]\nlanguage = cs\nuserName = bob\npasswd = hunter2\n");
    const CString good = file("good.ini", "deviceName = Good\n");
    sZevSet settings = ZeroZevSet();
    SetZevTextBytes(settings.deviceName, "Lobby");
    settings.deviceNameFlag = 1;

    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    RecordingNotifier notifier;
    mgr.SetNotifier(&notifier);
    const CString ip = L"10.77.1.10";
    const CString nbIp = L"10.77.1.20";
    const CString nbMac = L"00-03-F4-01-02-03";
    ZevlinInfo out;
    enum Phase { BeforeAnySearch, AfterASearch, PortTaken };
    struct Row {
        Phase phase;
        const char* what;
        std::function<int()> call;
        bool userMessage;  // the NetBurner worker's message reaches the user
    };
    const Row rows[] = {
        {BeforeAnySearch, "new IP", [&] { return mgr.SendNewIPOrDefaults(1, ip, kMac10W, L"10.77.1.50"); }, false},
        {BeforeAnySearch, "ini", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, good); }, false},
        {BeforeAnySearch, "settings", [&] { return mgr.WriteSettings(ip, kMac10W, &settings); }, false},
        {BeforeAnySearch, "read", [&] { return mgr.ReadSettings(ip, kMac10W, &out); }, false},
        {BeforeAnySearch, "default configuration", [&] { return mgr.SendNewIPOrDefaults(0, nbIp, nbMac, L"192.168.1.241"); }, true},
        {AfterASearch, "ini: missing", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, missing); }, false},
        {AfterASearch, "ini: a FIFO", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, fifo); }, false},
        {AfterASearch, "ini: a directory", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, directory); }, false},
        {AfterASearch, "ini: above 1 MB", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, big); }, false},
        {AfterASearch, "ini: empty", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, empty); }, false},
        {AfterASearch, "ini: binary junk", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, binary); }, false},
        {AfterASearch, "ini: another program's", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, foreign); }, false},
        {AfterASearch, "new IP: no address", [&] { return mgr.SendNewIPOrDefaults(1, ip, kMac10W, L"10.77.1.300"); }, false},
        {AfterASearch, "settings: a MAC that does not parse", [&] { return mgr.WriteSettings(ip, L"00:1A:2B:3C:4D:5E", &settings); }, false},
        {AfterASearch, "read: a target that is no address", [&] { return mgr.ReadSettings(L"10.77.1", kMac10W, &out); }, false},
        {AfterASearch, "default configuration: no address", [&] { return mgr.SendNewIPOrDefaults(0, nbIp, nbMac, L"192.168.1"); }, true},
        {PortTaken, "new IP", [&] { return mgr.SendNewIPOrDefaults(1, ip, kMac10W, L"10.77.1.50"); }, false},
        {PortTaken, "ini", [&] { return mgr.SendConfigFromIniFile(ip, kMac10W, good); }, false},
        {PortTaken, "settings", [&] { return mgr.WriteSettings(ip, kMac10W, &settings); }, false},
        {PortTaken, "read", [&] { return mgr.ReadSettings(ip, kMac10W, &out); }, false},
        {PortTaken, "default configuration", [&] { return mgr.SendNewIPOrDefaults(0, nbIp, nbMac, L"192.168.1.241"); }, true},
    };
    Phase phase = BeforeAnySearch;
    zf::test::PortHolder other;
    size_t sentBefore = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.phase == BeforeAnySearch ? "before any search: " : row.phase == PortTaken ? "port taken: " : "") + row.what);
        if (row.phase != phase) {
            phase = row.phase;
            if (phase == AfterASearch) {
                FakeListBox list;
                FakeCountWnd count;
                ASSERT_EQ(mgr.FindAndFillList(3, 0, 0, &list, &count), 1);
                ASSERT_EQ(count.text, L"2");
                sentBefore = Received(log, "ZEVPC2UN").size() + Received(log, "BURN").size();
            } else {
                ASSERT_TRUE(other.Start());  // all local addresses
            }
        }
        const size_t messages = notifier.texts.size();
        testing::internal::CaptureStderr();
        const auto t0 = Clock::now();
        const int result = row.call();
        const double took = SecondsSince(t0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << said;
        EXPECT_LT(took, BoundForThisBuild(1.0)) << said;  // the wait of a unit's answer took 5 s and more
        EXPECT_EQ(Received(log, "ZEVPC2UN").size() + Received(log, "BURN").size(), sentBefore) << said;
        EXPECT_EQ(notifier.texts.size(), messages + (row.userMessage ? 1 : 0));
    }
    EXPECT_EQ(phase, PortTaken);
    // Then a request that goes out keeps its time: the NetBurner unit's configuration after the pause.
    other.Stop();
    const auto t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, nbIp, nbMac, L"192.168.1.241"), 1);
    EXPECT_GT(SecondsSince(t0), 0.9);
    EXPECT_EQ(Received(log, "BURNW").size(), 1u);
}

TEST_F(FinderManagerNet, NetBurnerDefaultConfigurationIsBroadcastOnce) {
    if (!Enter({"10.77.1.20"})) return;
    StartSim({"--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodNBurn, 0);
    RecordingNotifier notifier;
    mgr.SetNotifier(&notifier);
    FakeListBox list;
    ASSERT_EQ(mgr.FindAndFillList(1, 0, 0, &list, nullptr), 1);
    CString mac;
    ASSERT_EQ(mgr.GetRecord(0, 0, &mac, nullptr, nullptr), L"10.77.1.20");
    EXPECT_EQ(mac, L"00-03-F4-01-02-03");

    auto t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-f4-01-02-03", L"192.168.1.241"), 1);
    EXPECT_GT(SecondsSince(t0), 0.9);
    EXPECT_LT(SecondsSince(t0), 2.5);
    const auto configs = Received(log, "BURNW");
    ASSERT_EQ(configs.size(), 1u);
    const Bytes& d = configs[0].data;
    EXPECT_EQ(d, kDefaultConfigTo241);
    EXPECT_EQ(configs[0].Field("to"), "255.255.255.255");
    const auto ev = SimLogEntries(log, "EV", "nb-config");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].Field("matched"), "1");
    EXPECT_TRUE(notifier.texts.empty());

    // An address that is not valid: nothing sent, the user hears of it at once (the pause too is cut short).
    t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-F4-01-02-03", L"192.168.1"), 0);
    EXPECT_LT(SecondsSince(t0), BoundForThisBuild(1.0));
    EXPECT_EQ(Received(log, "BURNW").size(), 1u);
    ASSERT_EQ(notifier.texts.size(), 1u);
    EXPECT_EQ(notifier.threads[0], std::this_thread::get_id());

    // Another program on the card's port: only the loopback's socket can be set up, and a send over the
    // loopback reaches no unit, so nothing counts as sent and the user hears so.
    zf::test::PortHolder other;
    ASSERT_TRUE(other.Start(net.PcDevice(1)));  // the card's port only: the loopback's stays free
    testing::internal::CaptureStderr();
    t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-F4-01-02-03", L"192.168.1.241"), 0);
    EXPECT_LT(SecondsSince(t0), BoundForThisBuild(1.0));
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(notifier.texts.size(), 2u);
    EXPECT_EQ(notifier.texts[1], L"Can't send basic configuration through NBurn technology, isn't another running?");
    EXPECT_TRUE(Has(out, "CNetBurnSocket::CNetBurnSocket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: broadcast, "
                         "errcode: 10048) (neni NBFinder uz otevren?)"))
        << out;
    EXPECT_EQ(Received(log, "BURNW").size(), 1u);
}

TEST_F(FinderManagerNet, ReadAndWriteSettings) {
    if (!Enter({"10.77.1.10", "10.77.1.11", "10.77.1.12", "10.77.1.13"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10 + ",name=Hall", "--stm32",
              "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5F,from=10.77.1.12", "--stm32", "ip=10.77.1.13,mac=00-1A-2B-3C-4D-60,mute"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodStm32, 0);
    // The transaction counter about to wrap: the search carries 65535, the first read 0.
    mgr.m_pStm32Finder->m_pStm32Thrd->m_wTransactionId = 65534;  // before the posted search hands it over
    FakeListBox list;
    zf::test::RecordingUiHooks hooks;  // every request waits through the user interface's hooks
    ASSERT_EQ(mgr.FindAndFillList(2, 0, 0, &list, nullptr), 1);

    ZevlinInfo out;
    auto t0 = Clock::now();
    EXPECT_EQ(mgr.ReadSettings(L"10.77.1.10", kMac10W, &out), 1);
    EXPECT_LT(SecondsSince(t0), 2.0);
    EXPECT_EQ(out.szIP, L"10.77.1.10");
    EXPECT_EQ(out.szDeviceName, L"Hall");
    EXPECT_EQ(out.bRecordIsStm32Type, 1);
    sZevSet answer;
    GetFirmwareVersion(&out, &answer);
    EXPECT_EQ(answer.action, 'A');
    const auto reads = Received(log, "ZEVPC2UN");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads.back().Field("to"), "10.77.1.10");  // a read goes to the unit itself
    EXPECT_EQ(Bytes(reads[0].data.begin() + 15, reads[0].data.begin() + 17), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(Bytes(reads[1].data.begin() + 15, reads[1].data.begin() + 17), (Bytes{0x00, 0x00}));

    // Answered from another address: refused, but the answer is handed out.
    EXPECT_EQ(mgr.ReadSettings(L"10.77.1.11", L"00-1A-2B-3C-4D-5F", &out), 0);
    EXPECT_EQ(out.szIP, L"10.77.1.12");

    // Not answered: the third tick ends the wait with the cleared slot.
    t0 = Clock::now();
    EXPECT_EQ(mgr.ReadSettings(L"10.77.1.13", L"00-1A-2B-3C-4D-60", &out), 0);
    EXPECT_GT(SecondsSince(t0), 4.3);
    EXPECT_LT(SecondsSince(t0), 5.3);
    EXPECT_EQ(out.szIP, L"0.0.0.0");

    // A write of the device name only, then read back.
    sZevSet rec = answer;
    std::memset(ZevBytes(rec) + 121, 0, 324 - 121);  // every item and flag cleared
    SetZevTextBytes(rec.deviceName, "Lobby");
    rec.deviceNameFlag = 1;
    t0 = Clock::now();
    EXPECT_EQ(mgr.WriteSettings(L"10.77.1.10", kMac10W, &rec), 1);
    EXPECT_LT(SecondsSince(t0), 2.0);
    EXPECT_EQ(mgr.LastWriteConfirmed(), 1);
    const auto written = SimLogEntries(log, "EV", "stm32-write");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Field("items"), "deviceName");
    EXPECT_EQ(mgr.ReadSettings(L"10.77.1.10", kMac10W, &out), 1);
    EXPECT_EQ(out.szDeviceName, L"Lobby");
    EXPECT_EQ(mgr.WriteSettings(L"10.77.1.10", kMac10W, nullptr), 0);
    EXPECT_EQ(hooks.waits, 6);  // the search, four reads, one write; the empty write waits for nothing
}

TEST_F(FinderManagerNet, AnEarlierEndNobodyWaitedForDoesNotEndTheNextSearch) {
    if (!Enter({"10.77.1.10"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10});
    CZevlinStm32Finder finder(0);
    CZevlinStm32FinderThread* worker = finder.m_pStm32Thrd;
    // The worker is held up by a search that waits for list 1's lock; meanwhile an end of an earlier
    // operation is left set.
    std::promise<void> locked;
    std::thread holder([&] {
        ZevlinListGuard g(worker->GetListLockByFlag(0));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    });
    locked.get_future().wait();
    ASSERT_EQ(finder.StartZevlinSearching(), 1);
    ASSERT_TRUE(zf::test::WaitUntilBlockedOnALock(worker->m_nThreadID));  // in the search, past its reset
    worker->m_evSearchFinished.SetEvent();
    const auto t0 = Clock::now();
    ASSERT_EQ(finder.StartZevlinSearching(), 1);
    EXPECT_EQ(finder.FinishZevlinSearching(10000), 1);
    EXPECT_GT(SecondsSince(t0), 5.0);  // the real end of the second search
    EXPECT_GE(finder.GetList1Count(), 1);
    holder.join();
}

TEST_F(FinderManagerNet, AnIniWriteTheWaitGaveUpOnNeverGoesOutAfterwards) {
    if (!Enter({"10.77.1.10"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10 + ",noconfirm"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodStm32, 0);
    FakeListBox list;
    ASSERT_EQ(mgr.FindAndFillList(2, 0, 0, &list, nullptr), 1);
    // The worker is held up in the middle of building the record (as by a long file): its warning on the
    // port waits for the logger, which the test holds.
    zf::test::TempDir dir;
    const CString file(dir.Write("late.ini", "deviceName = Late\nlistenPort0 = 70000\n").c_str());
    struct Case {
        const char* what;
        int holdMs;     // how long the worker is held; -1: until the manager's wait has ended
        int result;
        size_t writes;  // that the unit receives
    };
    const Case cases[] = {
        {"held past the wait: reported as failed, never sent", -1, 0, 0},
        // Sent 1.5 s into the wait, not confirmed: the third tick would come after the wait, yet it went out.
        {"sent late in the wait: reported as sent", 1500, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Received(log, "ZEVPC2UN").size();
        zf::test::StderrCapture capture;
        std::unique_lock<CCriticalSection> logger(*CSysOut::Instance().m_pLock);
        auto request = std::async(std::launch::async, [&] { return mgr.SendConfigFromIniFile(L"10.77.1.10", kMac10W, file); });
        if (c.holdMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
            logger.unlock();
        }
        const bool ended = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (logger.owns_lock()) logger.unlock();
        ASSERT_TRUE(ended);
        EXPECT_EQ(request.get(), c.result);
        // The worker, free again, sends the record or gives it up; nothing follows later.
        const char* givenUp = "zapis do 10.77.1.10 se dostal na radu az po vyprseni cekani, byl zrusen a nic se neposila!";
        EXPECT_TRUE(zf::test::WaitUntil([&] { return Received(log, "ZEVPC2UN").size() > before || Has(capture.Text(), givenUp); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string out = capture.Finish();
        EXPECT_EQ(Received(log, "ZEVPC2UN").size(), before + c.writes) << out;
        EXPECT_EQ(Has(out, givenUp), c.writes == 0) << out;
    }
}

// An event that an earlier operation sets while the worker has not yet come to the next request (its third
// tick, or the failure of a request whose wait had run out) is not that request's end: its wait goes on
// until its own end, so that a failure is never told for a request that then goes out.
TEST_F(FinderManagerNet, AnEarlierOperationsEndDoesNotEndTheNextRequestsWait) {
    if (!Enter({"10.77.1.10", "10.77.1.20"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10, "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    FakeListBox list;
    ASSERT_EQ(mgr.FindAndFillList(3, 0, 0, &list, nullptr), 1);
    CZevlinStm32FinderThread* stm32 = mgr.m_pStm32Finder->m_pStm32Thrd;
    CZevlinNBurnFinderThread* nburn = mgr.m_pNBurnFinder->m_pNBThrd;
    sZevSet settings = ZeroZevSet();
    SetZevTextBytes(settings.deviceName, "Lobby");
    settings.deviceNameFlag = 1;
    ZevlinInfo out;
    struct Case {
        const char* what;
        std::function<void()> holdWorker;  // posts a search, which waits for the logger on its first line
        CEvent* earlierEnd;
        std::function<int()> request;
    };
    const Case cases[] = {
        {"STM32 settings", [&] { mgr.m_pStm32Finder->StartZevlinSearching(); }, &stm32->m_evWriteConfirmed,
         [&] { return mgr.WriteSettings(L"10.77.1.10", kMac10W, &settings); }},
        {"STM32 read", [&] { mgr.m_pStm32Finder->StartZevlinSearching(); }, &stm32->m_evReadAnswered,
         [&] { return mgr.ReadSettings(L"10.77.1.10", kMac10W, &out); }},
        {"NetBurner default configuration", [&] { mgr.m_pNBurnFinder->StartZevlinSearching(0, 0, 0); }, &nburn->m_evConfigSent,
         [&] { return mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-F4-01-02-03", L"192.168.1.241"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zf::test::RecordingUiHooks hooks;
        zf::test::StderrCapture capture;
        std::unique_lock<CCriticalSection> logger(*CSysOut::Instance().m_pLock);
        c.holdWorker();
        auto request = std::async(std::launch::async, c.request);
        // Once the request waits, the earlier operation ends while the worker is still held before it.
        const bool waiting = zf::test::WaitUntil([&] { return hooks.waits == 1; });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        c.earlierEnd->SetEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        logger.unlock();
        ASSERT_TRUE(waiting);
        ASSERT_EQ(request.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const int result = request.get();
        const std::string said = capture.Finish();
        EXPECT_EQ(result, 1) << said;
    }
    EXPECT_EQ(mgr.LastWriteConfirmed(), 0);  // the last was a NetBurner send
    EXPECT_EQ(out.szIP, L"10.77.1.10");
    EXPECT_EQ(SimLogEntries(log, "EV", "stm32-write").size(), 1u);
    EXPECT_EQ(Received(log, "BURNW").size(), 1u);
}

// The STM32 request's sockets stay open until its third tick, 4.5 s after its send; the NetBurner default
// configuration and search that follow at once use the same port on the same devices meanwhile.
TEST_F(FinderManagerNet, NetBurnerWorksAtOnceAfterAnStm32Request) {
    if (!Enter({"10.77.1.10", "10.77.1.20", "10.77.1.21"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10, "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03,takeip=0",
              "--nb", "ip=10.77.1.21,mac=00-03-F4-01-02-04"});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    RecordingNotifier notifier;
    mgr.SetNotifier(&notifier);
    FakeListBox list;
    FakeCountWnd count;
    ASSERT_EQ(mgr.FindAndFillList(3, 0, 0, &list, &count), 1);
    ASSERT_EQ(count.text, L"3");

    testing::internal::CaptureStderr();
    const auto tSent = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(1, L"10.77.1.10", kMac10W, L"10.77.1.50"), 1);
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-F4-01-02-03", L"192.168.1.241"), 1);
    const double sinceStm32Send = SecondsSince(tSent);
    const int found = mgr.FindAndFillList(3, 0, 0, &list, &count);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_LT(sinceStm32Send, 4.0);  // the search below began while the STM32 sockets were open

    const auto configs = Received(log, "BURNW");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].data, kDefaultConfigTo241);
    EXPECT_TRUE(notifier.texts.empty());
    EXPECT_EQ(found, 1);
    EXPECT_EQ(count.text, L"3");
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_TRUE(StartsWith(list.lines[0], L"10.77.1.20      00-03-F4-01-02-03")) << list.lines[0].GetString();
    EXPECT_TRUE(StartsWith(list.lines[1], L"10.77.1.21      00-03-F4-01-02-04")) << list.lines[1].GetString();
    EXPECT_TRUE(StartsWith(list.lines[2], L"10.77.1.50      00-1A-2B-3C-4D-5E")) << list.lines[2].GetString();
    EXPECT_TRUE(Has(out, "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/2, IP: 10.77.1.1, bind socketu: 1, poslano: 1"))
        << out;
    EXPECT_FALSE(Has(out, "vyprsel timeout")) << out;
    EXPECT_FALSE(Has(out, "errcode")) << out;
}

// Another program holding the port: every socket of both protocols fails with the finders' lines, both
// searches run out and the default configuration is refused with the worker's message.
TEST_F(FinderManagerNet, AnotherProgramOnThePortIsReported) {
    if (!Enter({"10.77.1.10", "10.77.1.20"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10, "--nb", "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    zf::test::PortHolder other;
    ASSERT_TRUE(other.Start());  // all local addresses
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodAll, 0);
    RecordingNotifier notifier;
    mgr.SetNotifier(&notifier);
    FakeListBox list;
    FakeCountWnd count;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgr.FindAndFillList(3, 0, 0, &list, &count), 0);
    EXPECT_EQ(mgr.SendNewIPOrDefaults(0, L"10.77.1.20", L"00-03-F4-01-02-03", L"192.168.1.241"), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count.text, L"0");
    ASSERT_EQ(notifier.texts.size(), 1u);
    EXPECT_EQ(notifier.texts[0], L"Can't send basic configuration through NBurn technology, isn't another running?");
    for (const char* line :
         {"CNetBurnSocket::CNetBurnSocket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: broadcast, errcode: 10048) (neni NBFinder uz otevren?)",
          "CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/2, IP: 10.77.1.1, bind socketu: 0, poslano: 0",
          "CZevlinNBurnFinder::FinishZevlinSearching() - vyprsel timeout 5s cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
          "CZevlinStm32Socket::CZevlinStm32Socket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: broadcast, errcode: 10048, bUseIPAsIfaceIP:1) (neni NBFinder uz otevren?)",
          "CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: 1/2, IP: 10.77.1.1, bind socketu: 0, poslano: 0",
          "CZevlinStm32Finder::FinishZevlinSearching() - vyprsel timeout 5s cekani na odpoved hledaciho vlakna! (ale nic nedelam)"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    EXPECT_TRUE(SimLogEntries(log, "RX").empty());
}

// An STM32 new IP whose send fails on the card does not count as done because the loopback's socket
// could be set up: nothing went out, no timer runs, and the request fails at once.
TEST_F(FinderManagerNet, AnStm32NewIPThatOnlyTheLoopbackCouldSendFails) {
    if (!Enter({"10.77.1.10"})) return;
    StartSim({"--stm32", std::string("ip=10.77.1.10,mac=") + kMac10});
    CZevlinFinderManager mgr(CZevlinFinderManager::kMethodStm32, 0);
    FakeListBox list;
    ASSERT_EQ(mgr.FindAndFillList(2, 0, 0, &list, nullptr), 1);
    ASSERT_EQ(net.Run("", {"ip", "link", "set", net.PcDevice(1), "down"}), 0) << net.Error();  // the card's sends fail
    testing::internal::CaptureStderr();
    const auto t0 = Clock::now();
    EXPECT_EQ(mgr.SendNewIPOrDefaults(1, L"10.77.1.10", kMac10W, L"10.77.1.50"), 0);
    const double took = SecondsSince(t0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_LT(took, BoundForThisBuild(1.0));
    for (const char* line : {"CZevlinStm32FinderThread::RecreateSocketsAndUDPSend() - NetIf: 1/2 (IfaceIP: 10.77.1.1), Send to IP: "
                             "255.255.255.255, bind socketu: 1, poslano: 0",
                             "CZevlinStm32FinderThread::RecreateSocketsAndUDPSend() - NetIf: 2/2 (IfaceIP: 127.0.0.1), Send to IP: "
                             "255.255.255.255, bind socketu: 1, poslano: 0"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    EXPECT_EQ(Received(log, "ZEVPC2UN").size(), 1u);  // the search's request only
}

} // namespace
