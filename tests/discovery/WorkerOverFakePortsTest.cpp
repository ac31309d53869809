// The workers' request, timer and reply logic without a network: each worker gets a transport of fake
// ports (FakeNetwork), the test thread plays its loop (messages through its message table, datagrams
// through its ports, ticks from its timer on a fixed tick clock), and nothing needs root or takes longer
// than a few milliseconds. The same paths over real sockets are the namespace tests'.
#include "discovery/netburner/NBurnCodec.h"
#include "discovery/netburner/ZevlinNBurnFinderThread.h"
#include "discovery/stm32/Stm32IniConfig.h"
#include "discovery/stm32/Stm32Record.h"
#include "discovery/stm32/Stm32Requests.h"
#include "discovery/stm32/Stm32WriteTicket.h"
#include "discovery/stm32/ZevlinStm32FinderThread.h"
#include "discovery/ZevlinThreadMessages.h"
#include "platform/posix/WallClock.h"

#include "discovery/DrivenWorker.h"
#include "discovery/FakeNetwork.h"
#include "discovery/FakeUnit.h"
#include "discovery/PrintCString.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using zf::test::FakeNetwork;
using Bytes = FakeNetwork::Bytes;

using zf::test::Driven;
using zf::test::kManager;

Bytes Of(const sZevSet& rec) { return Bytes(ZevBytes(rec), ZevBytes(rec) + kZevSetSize); }
Bytes Of(const zf::test::FakeUnit::Bytes& b) { return Bytes(b.begin(), b.end()); }

bool Has(const std::string& log, const std::string& part) { return log.find(part) != std::string::npos; }

// What both workers' tests share: a fixed tick clock, a network with a card and the loopback, and the
// worker on it.
template <class Worker>
class WorkerOverFakePorts : public testing::Test {
protected:
    explicit WorkerOverFakePorts(std::unique_ptr<Driven<Worker>> (*make)(FakeNetwork&)) : worker(make(net)) {
        net.AddInterface("eth0", "10.0.0.1");
        net.AddInterface("lo", "127.0.0.1");
    }

    // Lets ms pass on the tick clock, a millisecond at a time, giving the worker each tick as it falls
    // due, as its loop would.
    void Elapse(int ms) {
        for (int i = 0; i < ms; ++i) {
            clock.Advance(1);
            worker->FireDueTimers();
        }
    }
    void Post(UINT message, CThreadParam lParam, WPARAM wParam = kManager) {
        ASSERT_TRUE(worker->OnThreadMessage(message, wParam, lParam)) << message;
    }
    // Lets time pass until the operation's timer ends (10 s at most); the time that took.
    int MsUntilOperationEnds() {
        int ms = 0;
        for (; worker->m_nTimerId != 0 && ms < 10000; ++ms) Elapse(1);
        return ms;
    }

    zf::clock::ScopedFixedClock clock{0, true};
    FakeNetwork net;
    std::unique_ptr<Driven<Worker>> worker;  // after the network, which it uses
};

// ---- STM32 ----------------------------------------------------------------------------------------

constexpr char kUnitIP[] = "10.0.0.9";
constexpr wchar_t kUnitIPW[] = L"10.0.0.9";
constexpr wchar_t kUnitMacW[] = L"00-1A-2B-3C-4D-5E";  // what zf::test::Stm32Answer(.., 0x5E) carries

class Stm32WorkerOverFakePorts : public WorkerOverFakePorts<CZevlinStm32FinderThread> {
protected:
    Stm32WorkerOverFakePorts()
        : WorkerOverFakePorts([](FakeNetwork& n) { return std::make_unique<Driven<CZevlinStm32FinderThread>>(0, n.MakeTransport()); }) {}

    void Search() { Post(WM_ZEVLIN_START_SEARCHING, CThreadParam(LPARAM{0})); }
    // A request block for the unit.
    static std::unique_ptr<Stm32ThreadParams> Block(const wchar_t* ip = kUnitIPW, const wchar_t* mac = kUnitMacW) {
        auto block = std::make_unique<Stm32ThreadParams>();
        block->szTargetIP = ip;
        block->szTargetMAC = mac;
        return block;
    }
    void SendNewIP(const wchar_t* newIP, const wchar_t* ip = kUnitIPW, const wchar_t* mac = kUnitMacW) {
        auto block = Block(ip, mac);
        block->szNewIP = newIP;
        Post(WM_ZEVLIN_SEND_NEW_IP, CThreadParam(std::move(block)));
    }
    bool Answer(const char* from, unsigned char macLast, char action = 'A') {
        return net.Deliver("eth0", Of(zf::test::Stm32Answer(from, macLast, action)), from);
    }
};

TEST_F(Stm32WorkerOverFakePorts, SearchListsTheAnswersUntilTheThirdTick) {
    zf::test::StderrCapture capture;
    Search();
    const std::string log = capture.Finish();
    EXPECT_EQ(worker->m_bSearchRunning, 1);
    // A port on every interface; the request goes out on the card only, to the broadcast address.
    EXPECT_EQ(net.OpenPorts(), (std::vector<std::string>{"eth0", "lo"}));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].iface, "eth0");
    EXPECT_EQ(net.sent[0].to, "255.255.255.255");
    EXPECT_EQ(net.sent[0].bytes, Of(BuildStm32DiscoveryRequest(1)));
    EXPECT_TRUE(Has(log, "SearchingBody_UdpBroadcast() - NetIf: 1/2, IP: 10.0.0.1, bind socketu: 1, poslano: 1\n")) << log;
    EXPECT_TRUE(Has(log, "SearchingBody_UdpBroadcast() - NetIf: 2/2, IP: 127.0.0.1, bind socketu: 1, poslano: 0\n")) << log;

    ASSERT_TRUE(Answer(kUnitIP, 0x5E));
    ASSERT_TRUE(Answer("10.0.0.8", 0x5F));
    net.Deliver("eth0", net.sent[0].bytes, "10.0.0.1");  // our own request heard back: dropped
    sZevSet badCrc = zf::test::Stm32Answer("10.0.0.7", 0x60);
    badCrc.deviceName[0] ^= 1;
    net.Deliver("eth0", Of(badCrc), "10.0.0.7");         // not listed
    EXPECT_EQ(worker->GetList1Count(), 2);

    // Ticks every 1500 ms; the third, 4500 ms after the request, ends the search.
    Elapse(1499);
    EXPECT_EQ(worker->m_nTickCount, 0);
    Elapse(1);
    EXPECT_EQ(worker->m_nTickCount, 1);
    Elapse(1500);
    EXPECT_EQ(worker->m_nTickCount, 2);
    EXPECT_FALSE(worker->m_evSearchFinished.Lock(0));
    EXPECT_EQ(net.OpenPorts().size(), 2u);
    Elapse(1500);
    EXPECT_TRUE(worker->m_evSearchFinished.Lock(0));
    EXPECT_EQ(worker->m_bSearchRunning, 0);
    EXPECT_EQ(worker->m_nTimerId, 0u);
    EXPECT_TRUE(net.OpenPorts().empty());
    EXPECT_FALSE(Answer("10.0.0.6", 0x61));  // too late: no port
    EXPECT_EQ(worker->GetList1Count(), 2);
}

TEST_F(Stm32WorkerOverFakePorts, ASearchThatSendsNothingArmsNoTimer) {
    struct Case {
        const char* what;
        std::vector<std::string> failingSetUp;
        bool loopbackOnly;
        const char* line;
    };
    const Case cases[] = {
        {"the card's port cannot be set up", {"eth0"}, false, "NetIf: 1/2, IP: 10.0.0.1, bind socketu: 0, poslano: 0\n"},
        {"only the loopback", {}, true, "NetIf: 1/1, IP: 127.0.0.1, bind socketu: 1, poslano: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loopbackOnly) net.interfaces.erase(net.interfaces.begin());
        net.failingSetUp = c.failingSetUp;
        zf::test::StderrCapture capture;
        Search();
        EXPECT_TRUE(Has(capture.Finish(), c.line));
        EXPECT_EQ(worker->m_bSearchRunning, 0);
        EXPECT_EQ(worker->m_nTimerId, 0u);
        EXPECT_TRUE(net.sent.empty());
        Elapse(10000);
        EXPECT_FALSE(worker->m_evSearchFinished.Lock(0));  // the finder's wait runs out
    }
}

TEST_F(Stm32WorkerOverFakePorts, AWriteIsReleasedByItsUnitsConfirmationOrByTheThirdTick) {
    struct Case {
        const char* what;
        const wchar_t* savedMac;   // the MAC the request named
        const char* confirmFrom;   // null: no confirmation comes
        unsigned char confirmMac;  // last byte of the MAC in the confirmation
        bool releasedAtOnce;
    };
    const Case cases[] = {
        {"its unit confirms", kUnitMacW, kUnitIP, 0x5E, true},
        {"no confirmation: the third tick", kUnitMacW, nullptr, 0, false},
        {"another MAC confirms", kUnitMacW, kUnitIP, 0x5F, false},
        {"another address confirms", kUnitMacW, "10.0.0.8", 0x5E, false},
        {"the request's MAC in other letter case", L"00-1a-2b-3c-4d-5e", kUnitIP, 0x5E, false},
    };
    Search();
    Elapse(4500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.sent.clear();
        worker->m_evWriteConfirmed.ResetEvent();
        SendNewIP(L"10.0.0.50", kUnitIPW, c.savedMac);
        EXPECT_EQ(worker->m_bSendResult, 1);
        ASSERT_EQ(net.sent.size(), 1u);
        EXPECT_EQ(net.sent[0].to, "255.255.255.255");
        // The record: only the new address flagged, stamped for the unit with the next transaction id.
        sZevSet expected;
        ASSERT_EQ(BuildStm32NewIPRecord(L"10.0.0.50", &expected), 1);
        ASSERT_EQ(StampStm32WriteRequest(&expected, kUnitIPW, c.savedMac, worker->m_wTransactionId), 1);
        EXPECT_EQ(net.sent[0].bytes, Of(expected));
        EXPECT_FALSE(worker->m_evWriteConfirmed.Lock(0));
        if (c.confirmFrom) Answer(c.confirmFrom, c.confirmMac, 'C');
        EXPECT_EQ(worker->m_evWriteConfirmed.Lock(0) != FALSE, c.releasedAtOnce);
        // Either way the operation ends 4500 ms after the send, and the write counts as done.
        EXPECT_EQ(MsUntilOperationEnds(), 4500);
        EXPECT_TRUE(worker->m_evWriteConfirmed.Lock(0));  // the third tick releases it in any case
        EXPECT_EQ(worker->m_bSendResult, 1);
    }
}

TEST_F(Stm32WorkerOverFakePorts, SettingsAreWrittenAsTheCallerFilledThem) {
    Search();
    sZevSet settings = ZeroZevSet();
    SetZevTextBytes(settings.deviceName, "Stage");
    settings.deviceNameFlag = 1;
    auto block = Block();
    std::memcpy(block->byaData, &settings, kZevSetSize);
    block->nDataLen = kZevSetSize;
    net.sent.clear();
    Post(WM_ZEVLIN_WRITE_SETTINGS, CThreadParam(std::move(block)));
    ASSERT_EQ(net.sent.size(), 1u);
    ASSERT_EQ(StampStm32WriteRequest(&settings, kUnitIPW, kUnitMacW, worker->m_wTransactionId), 1);
    EXPECT_EQ(net.sent[0].bytes, Of(settings));
    Answer(kUnitIP, 0x5E, 'C');
    EXPECT_TRUE(worker->m_evWriteConfirmed.Lock(0));
    // A confirmation after a write that could not go out releases nothing.
    worker->m_bSendResult = 0;
    zf::test::StderrCapture capture;
    Answer(kUnitIP, 0x5E, 'C');
    EXPECT_TRUE(Has(capture.Finish(), "prijate potvrzeni po nezdarenem odeslani!"));
    EXPECT_FALSE(worker->m_evWriteConfirmed.Lock(0));
}

TEST_F(Stm32WorkerOverFakePorts, AConfigurationFileGoesOutAsItsItemsSay) {
    zf::test::TempDir dir;
    const CString file(dir.Write("Data_forWrite.ini", "deviceName = Stage\nipDeviceAddress = 10.0.0.60\n").c_str());
    Search();
    Elapse(4500);
    auto block = Block();
    block->szIniFile = file;
    net.sent.clear();
    Post(WM_ZEVLIN_SEND_CONFIG_FROM_INI, CThreadParam(std::move(block)));
    EXPECT_EQ(worker->m_bSendResult, 1);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].to, "255.255.255.255");
    const Bytes& sent = net.sent[0].bytes;
    ASSERT_EQ(sent.size(), static_cast<size_t>(kZevSetSize));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[offsetof(sZevSet, deviceName)]), 6), std::string("Stage\0", 6));
    EXPECT_EQ(sent[offsetof(sZevSet, deviceNameFlag)], 1);
    sZevSet expected = ZeroZevSet();
    CString newIP;
    ASSERT_EQ(BuildStm32WriteRecordFromIni(file, kUnitIPW, &expected, &newIP), 1);
    EXPECT_EQ(newIP, L"10.0.0.60");
    ASSERT_EQ(StampStm32WriteRequest(&expected, kUnitIPW, kUnitMacW, worker->m_wTransactionId), 1);
    EXPECT_EQ(sent, Of(expected));
    Answer(kUnitIP, 0x5E, 'C');
    EXPECT_TRUE(worker->m_evWriteConfirmed.Lock(0));

    // A file that is not there sends nothing and opens no port; the failure is told at once.
    block = Block();
    block->szIniFile = CString(dir.File("missing.ini").c_str());
    const int opened = net.nOpened;
    net.sent.clear();
    worker->m_evWriteConfirmed.ResetEvent();
    Post(WM_ZEVLIN_SEND_CONFIG_FROM_INI, CThreadParam(std::move(block)));
    EXPECT_EQ(worker->m_bSendResult, 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(net.nOpened, opened);
    EXPECT_TRUE(worker->m_evWriteConfirmed.Lock(0));
}

TEST_F(Stm32WorkerOverFakePorts, AWriteItsManagerGaveUpOnNeverGoesOut) {
    zf::test::TempDir dir;
    const CString file(dir.Write("Data_forWrite.ini", "deviceName = Stage\n").c_str());
    // Each write request, with the ticket its manager holds.
    const auto request = [&](UINT message, const std::shared_ptr<Stm32WriteTicket>& ticket) {
        auto block = Block();
        block->szNewIP = L"10.0.0.50";
        block->szIniFile = file;
        block->nDataLen = kZevSetSize;
        block->pWriteTicket = ticket;
        Post(message, CThreadParam(std::move(block)));
    };
    Search();
    Elapse(4500);
    for (const UINT message : {WM_ZEVLIN_SEND_NEW_IP, WM_ZEVLIN_SEND_CONFIG_FROM_INI, WM_ZEVLIN_WRITE_SETTINGS}) {
        SCOPED_TRACE(message);
        // The manager's wait ran out before the worker came to the request: nothing goes out, no port is
        // opened, no transaction id is taken, no timer runs, and the log says why.
        auto ticket = std::make_shared<Stm32WriteTicket>();
        EXPECT_EQ(ticket->GiveUp(), 0);
        const int opened = net.nOpened;
        const uint16_t id = worker->m_wTransactionId;
        net.sent.clear();
        zf::test::StderrCapture capture;
        request(message, ticket);
        const std::string log = capture.Finish();
        EXPECT_EQ(worker->m_bSendResult, 0);
        EXPECT_TRUE(net.sent.empty());
        EXPECT_EQ(net.nOpened, opened);
        EXPECT_EQ(worker->m_wTransactionId, id);
        EXPECT_EQ(worker->m_nTimerId, 0u);
        EXPECT_TRUE(Has(log, "SendWritePacket() - zapis do 10.0.0.9 se dostal na radu az po vyprseni cekani, byl zrusen a nic "
                             "se neposila!\n"))
            << log;
        // Handled in time, it goes out; a manager giving up later learns that it went.
        ticket = std::make_shared<Stm32WriteTicket>();
        request(message, ticket);
        EXPECT_EQ(worker->m_bSendResult, 1);
        EXPECT_EQ(net.sent.size(), 1u);
        EXPECT_EQ(ticket->GiveUp(), 1);
        EXPECT_EQ(worker->m_pWriteTicket, nullptr);  // the worker keeps no ticket past its request
        EXPECT_EQ(MsUntilOperationEnds(), 4500);
    }
}

TEST_F(Stm32WorkerOverFakePorts, AReadTakesTheFirstAnswerOrEndsEmptyAtTheThirdTick) {
    Search();
    ASSERT_TRUE(Answer(kUnitIP, 0x5E));
    net.sent.clear();
    Post(WM_ZEVLIN_READ_SETTINGS, CThreadParam(Block()));
    EXPECT_EQ(worker->m_bSendResult, 1);
    EXPECT_EQ(worker->m_bSearching, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].to, kUnitIP);  // a read goes to the unit itself
    EXPECT_EQ(net.sent[0].bytes, Of(BuildStm32ReadRequest(Stm32Target{{10, 0, 0, 9}, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
                                                          worker->m_wTransactionId)));
    ASSERT_TRUE(Answer(kUnitIP, 0x5E));
    ASSERT_TRUE(Answer("10.0.0.8", 0x5F));  // a second answer does not overwrite the first
    EXPECT_TRUE(worker->m_evReadAnswered.Lock(0));
    EXPECT_EQ(worker->GetReadSlot().szIP, kUnitIPW);
    EXPECT_EQ(worker->GetList1Count(), 1);  // answers during a read are not listed

    // Nobody answers: the third tick releases the wait with the cleared slot.
    Post(WM_ZEVLIN_READ_SETTINGS, CThreadParam(Block()));
    EXPECT_FALSE(worker->m_evReadAnswered.Lock(0));
    EXPECT_EQ(MsUntilOperationEnds(), 4500);
    EXPECT_TRUE(worker->m_evReadAnswered.Lock(0));
    EXPECT_EQ(worker->GetReadSlot().szIP, L"0.0.0.0");
}

TEST_F(Stm32WorkerOverFakePorts, RequestsThatCannotGoOutTouchNoPortAndEndAtOnce) {
    zf::test::TempDir dir;
    const CString emptyFile(dir.Write("empty.ini", "").c_str());
    struct Case {
        const char* what;
        bool searchFirst;
        UINT message;
        const wchar_t* ip;
        const wchar_t* mac;
        const wchar_t* newIP;  // or the configuration file
    };
    const Case cases[] = {
        {"before any search", false, WM_ZEVLIN_SEND_NEW_IP, kUnitIPW, kUnitMacW, L"10.0.0.50"},
        {"a read before any search", false, WM_ZEVLIN_READ_SETTINGS, kUnitIPW, kUnitMacW, L""},
        {"a new address with an octet of 300", true, WM_ZEVLIN_SEND_NEW_IP, kUnitIPW, kUnitMacW, L"10.0.0.300"},
        {"a target that is no address", true, WM_ZEVLIN_SEND_NEW_IP, L"10.0.0", kUnitMacW, L"10.0.0.50"},
        {"a MAC that does not parse", true, WM_ZEVLIN_SEND_NEW_IP, kUnitIPW, L"00:1A:2B:3C:4D:5E", L"10.0.0.50"},
        {"settings for a MAC that does not parse", true, WM_ZEVLIN_WRITE_SETTINGS, kUnitIPW, L"00-1A-2B", L""},
        {"a read of a target that is no address", true, WM_ZEVLIN_READ_SETTINGS, L"10.0.0.256", kUnitMacW, L""},
        {"a configuration file with nothing in it", true, WM_ZEVLIN_SEND_CONFIG_FROM_INI, kUnitIPW, kUnitMacW, emptyFile.GetString()},
    };
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.searchFirst) {
            Search();
            Elapse(4500);
        }
        CEvent& released = c.message == WM_ZEVLIN_READ_SETTINGS ? worker->m_evReadAnswered : worker->m_evWriteConfirmed;
        released.ResetEvent();
        worker->m_bSendResult = 1;
        const int opened = net.nOpened;
        auto block = Block(c.ip, c.mac);
        block->szNewIP = c.newIP;
        block->szIniFile = c.newIP;
        block->nDataLen = kZevSetSize;
        block->nRequestId = ++id;
        Post(c.message, CThreadParam(std::move(block)));
        EXPECT_EQ(worker->m_bSendResult, 0);
        EXPECT_EQ(net.nOpened, opened);
        EXPECT_EQ(worker->m_nTimerId, 0u);
        // No confirmation, answer or tick will come: the manager's wait is released now, as this request's end.
        EXPECT_EQ(worker->m_nRequestEnded.load(), id);
        EXPECT_TRUE(released.Lock(0));
    }
}

TEST_F(Stm32WorkerOverFakePorts, ANewOperationStartsTheTicksAfresh) {
    Search();
    Elapse(3000);  // two ticks of the search
    EXPECT_EQ(worker->m_nTickCount, 2);
    SendNewIP(L"10.0.0.50");
    EXPECT_EQ(worker->m_nTickCount, 0);
    EXPECT_EQ(MsUntilOperationEnds(), 4500);
    EXPECT_TRUE(worker->m_evSearchFinished.Lock(0));
}

// ---- NetBurner ------------------------------------------------------------------------------------

class NBurnWorkerOverFakePorts : public WorkerOverFakePorts<CZevlinNBurnFinderThread> {
protected:
    NBurnWorkerOverFakePorts()
        : WorkerOverFakePorts([](FakeNetwork& n) { return std::make_unique<Driven<CZevlinNBurnFinderThread>>(n.MakeTransport()); }) {}

    void Search() { Post(WM_ZEVLIN_START_SEARCHING, CThreadParam(LPARAM{0})); }
    void SendDefaults(const wchar_t* newIP, WPARAM manager = kManager, std::uint32_t nRequestId = 0) {
        auto block = std::make_unique<NBurnThreadParams>();
        block->szTargetIP = L"10.0.0.20";
        block->szTargetMAC = L"00-03-F4-01-02-03";
        block->szNewIP = newIP;
        block->nRequestId = nRequestId;
        Post(WM_ZEVLIN_SEND_NEW_IP, CThreadParam(std::move(block)), manager);
    }
};

TEST_F(NBurnWorkerOverFakePorts, SearchSkipsTheLoopbackAndListsEveryReply) {
    zf::test::StderrCapture capture;
    Search();
    const std::string log = capture.Finish();
    EXPECT_EQ(worker->m_bSearchRunning, 1);
    EXPECT_EQ(net.OpenPorts(), std::vector<std::string>{"eth0"});  // no port on the loopback, no line
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].to, "255.255.255.255");
    EXPECT_EQ(net.sent[0].bytes, BuildNBurnDiscoveryRequest());
    EXPECT_TRUE(Has(log, "SearchingBody_UdpBroadcast() - NetIf: 1/2, IP: 10.0.0.1, bind socketu: 1, poslano: 1\n")) << log;
    EXPECT_FALSE(Has(log, "NetIf: 2/2")) << log;

    ASSERT_TRUE(net.Deliver("eth0", Of(zf::test::NetbReply("10.0.0.20", 1, "SB70", "Gate")), "10.0.0.20"));
    ASSERT_TRUE(net.Deliver("eth0", Of(zf::test::NetbReply("10.0.0.20", 1, "SB70", "Gate")), "10.0.0.20"));  // listed again
    ASSERT_TRUE(net.Deliver("eth0", net.sent[0].bytes, "10.0.0.1"));  // our own request: logged only
    EXPECT_EQ(worker->GetList1Count(), 2);
    EXPECT_EQ(worker->m_nFoundCount, 2);
    EXPECT_EQ(MsUntilOperationEnds(), 4500);
    EXPECT_TRUE(worker->m_evSearchFinished.Lock(0));
    EXPECT_TRUE(net.OpenPorts().empty());
}

TEST_F(NBurnWorkerOverFakePorts, ADefaultConfigurationGoesOutOnceFromEveryCard) {
    struct Case {
        const char* what;
        bool searchFirst;
        const wchar_t* newIP;
        WPARAM manager;
        size_t sent;
        int ok;
        bool userMessage;
    };
    const Case cases[] = {
        {"after a search", true, L"192.168.1.241", kManager, 1, 1, false},
        {"an address that is not valid", true, L"192.168.1", kManager, 0, 0, true},
        {"before any search: no interface", false, L"192.168.1.241", kManager, 0, 0, true},
        {"no manager to tell", false, L"192.168.1.241", 0, 0, 0, false},
    };
    std::uint32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.searchFirst) {
            Search();
            Elapse(4500);
        } else {
            worker->m_nIfaceCount = 0;
        }
        net.sent.clear();
        worker->m_evConfigSent.ResetEvent();
        SendDefaults(c.newIP, c.manager, ++id);
        ASSERT_EQ(net.sent.size(), c.sent);
        if (c.sent) {
            uint8_t rec[kNBurnConfigRecordSize];
            ASSERT_EQ(BuildNBurnDefaultConfigRecord(L"00-03-F4-01-02-03", c.newIP, rec), 1);
            EXPECT_EQ(net.sent[0].bytes, MakeNBurnConfigDatagram(rec));
            EXPECT_EQ(net.sent[0].iface, "eth0");  // the loopback's port sends nothing
            EXPECT_EQ(net.sent[0].to, "255.255.255.255");
        }
        EXPECT_EQ(worker->m_bConfigSentOk, c.ok);
        // Sent or not (an address that is not valid included), the manager's wait ends with the request.
        EXPECT_EQ(worker->m_nRequestEnded.load(), id);
        EXPECT_TRUE(worker->m_evConfigSent.Lock(0));
        EXPECT_EQ(!worker->TakeUserMessage().IsEmpty(), c.userMessage);
        EXPECT_TRUE(net.OpenPorts().empty());  // the request's ports live only while it is sent
        EXPECT_EQ(worker->m_nTimerId, 0u);
    }
}

} // namespace
