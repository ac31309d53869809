/*
 * Feeds whole datagrams to a worker's ProcessPacket on the test thread and checks, for each, the
 * returned count, the record filled in, a piece of the captured stderr log and the growing list 1
 * count. Replies (1) are added to list 1 and other datagrams (0) are only logged. A second test
 * sends the discovery request through a real UDP socket to a local receiver and checks its bytes.
 */
#include "discovery/netburner/NetBurnSocket.h"
#include "discovery/netburner/ZevlinNBurnFinderThread.h"

#include "discovery/FakeUnit.h"

#include <gtest/gtest.h>

namespace {

using Bytes = zf::test::FakeUnit::Bytes;

// Every case uses port 20034, so only the IP of the sender differs.
sockaddr_in From(const char* ip) {
    sockaddr_in sa{};
    zf::net::MakeSockAddr(ip, 20034, &sa);
    return sa;
}

// One datagram and its sender, with what ProcessPacket must give: result 1 for a reply and 0
// otherwise, the record's texts, and a piece the log must contain. A null platform stands for the
// name cut to 79 'n's.
struct ReplyCase {
    const char* what;
    Bytes datagram;
    const char* from;
    int result;
    const wchar_t* ip;
    const wchar_t* mac;
    const wchar_t* platform;
    int dhcp;
    const char* logPart;
};

// Writes the six given bytes at offset 112, where a reply carries the MAC. b is taken by value, so
// the caller's vector keeps its bytes.
Bytes WithMac(Bytes b, std::initializer_list<unsigned char> mac) {
    std::copy(mac.begin(), mac.end(), b.begin() + 112);
    return b;
}

TEST(NBurnReply, RepliesBecomeRecordsAndEverythingElseIsLoggedOnly) {
    // Resizing to 153 drops the texts, so the platform is empty and the log line ends right after
    // the IP's two spaces.
    Bytes exact153 = zf::test::NetbReply("10.0.0.7", 1, "", "");
    exact153.resize(153);
    // One byte short of the 118 the reply's fields need: logged as too short, not listed.
    Bytes shortNetb(117, 0);
    std::memcpy(shortNetb.data(), "NETB", 4);
    Bytes burn(153, 0);
    std::memcpy(burn.data(), "BURNR", 5);
    const std::vector<ReplyCase> cases = {
        {"exactly 153 bytes", exact153, "10.0.0.7", 1, L"10.0.0.7", L"00-03-F4-00-00-01", L"", 0,
         "nalezla 1-ty Zevlin: MAC: [00-03-F4-00-00-01]  IP:10.0.0.7  \n"},
        {"answers from its configured address", zf::test::NetbReply("10.0.0.7", 2, "SB70", "Gate"), "10.0.0.7", 1, L"10.0.0.7",
         L"00-03-F4-00-00-02", L"SB70", 0, "MAC: [00-03-F4-00-00-02]  IP:10.0.0.7  SB70:Gate"},
        {"answers from another address: DHCP", zf::test::NetbReply("10.0.0.7", 3, "SB70", "Gate"), "192.168.1.50", 1,
         L"192.168.1.50", L"00-03-F4-00-00-03", L"SB70", 1, "IP:10.0.0.7  DHCP:192.168.1.50  SB70:Gate"},
        {"first MAC octet in lower case", WithMac(zf::test::NetbReply("10.0.0.7", 0, "M", ""), {0xAB, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}),
         "10.0.0.7", 1, L"10.0.0.7", L"ab-0C-0D-0E-0F-10", L"M", 0, "MAC: [ab-0C-0D-0E-0F-10]"},
        {"application text Unknown is dropped", zf::test::NetbReply("10.0.0.7", 4, "SB70", "Unknown"), "10.0.0.7", 1, L"10.0.0.7",
         L"00-03-F4-00-00-04", L"SB70", 0, "IP:10.0.0.7  SB70\n"},
        {"a 100-character name is cut to 79", zf::test::NetbReply("10.0.0.7", 5, std::string(100, 'n'), "a"), "10.0.0.7", 1,
         L"10.0.0.7", L"00-03-F4-00-00-05", nullptr, 0, "nalezla"},
        {"another PC's request", burn, "10.0.0.9", 0, L"0.0.0.0", L"", L"", 0,
         "nenalezla Zevlin na IP: 10.0.0.9 (zprava delky 153B)"},
        {"a NETB too short for its fields", shortNetb, "10.0.0.9", 0, L"0.0.0.0", L"", L"", 0, "(zprava delky 117B)"},
        {"three bytes", Bytes{'N', 'E', 'T'}, "10.0.0.9", 0, L"0.0.0.0", L"", L"", 0, "(zprava delky 3B)"},
    };
    CZevlinNBurnFinderThread worker;  // never started: the parser runs on this thread
    // Running sum of the results: after each case list 1 must hold exactly that many, so a
    // rejected datagram adds nothing.
    int listed = 0;
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const sockaddr_in from = From(c.from);
        ZevlinInfo out;
        // Capturing around the one call keeps each case's log to its own datagram.
        testing::internal::CaptureStderr();
        EXPECT_EQ(worker.ProcessPacket(c.datagram.data(), static_cast<int>(c.datagram.size()), &from, &out), c.result);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logPart), std::string::npos) << log;
        listed += c.result;
        EXPECT_EQ(worker.GetList1Count(), listed);
        EXPECT_EQ(out.szIP, c.ip);
        EXPECT_EQ(out.szMAC, c.mac);
        if (c.platform) EXPECT_EQ(out.szPlatformName, c.platform);
        else EXPECT_EQ(out.szPlatformName, CString(L'n', 79));
        EXPECT_EQ(out.bIsDHCP, c.dhcp);
        // A reply leaves the device name empty; a rejected datagram leaves the record's "-".
        EXPECT_EQ(out.szDeviceName, c.result ? L"" : L"-");
        EXPECT_EQ(out.nRawDataLen, -1);
    }
    // The found count follows the same replies: 6 of the 9 cases.
    EXPECT_EQ(worker.m_nFoundCount, listed);
    // Every reply is listed, also a second one of the same unit.
    ASSERT_EQ(worker.GetList1Count(), 6);
}

TEST(NBurnReply, DiscoveryRequestIsBurnRAndZeros) {
    ZF_REQUIRE_PRIVATE_NETNS();
    CUdpSocket rx;
    ASSERT_TRUE(rx.Create(0, nullptr, FALSE));
    sockaddr_in to{};
    rx.GetSockName(&to);
    int ok = 0;
    const BYTE target[4] = {127, 1, 1, 1};  // a 0 or 255 byte would mean the broadcast address
    CNetBurnSocket s(nullptr, &ok, target);
    ASSERT_EQ(ok, 1);
    // Create(0, ...) bound the receiver to a port the system chose; the target takes that port.
    s.m_saTarget.sin_port = to.sin_port;
    EXPECT_EQ(s.SendDiscoveryRequest(), 1) << s.GetLastError();
    Bytes buf(400);
    // Exactly 153 bytes: "BURNR" followed by 148 zeros.
    ASSERT_EQ(rx.ReceiveFrom(buf.data(), 400, nullptr), 153);
    EXPECT_EQ(std::memcmp(buf.data(), "BURNR", 5), 0);
    for (int i = 5; i < 153; ++i) ASSERT_EQ(buf[i], 0) << i;
}

} // namespace
