// The NetBurner exchange on bytes alone: the requests the PC sends and the verdict on every kind of
// datagram a NetBurner socket can receive, without a socket or a worker.
#include "discovery/netburner/NBurnCodec.h"

#include "discovery/PrintCString.h"
#include "platform/posix/UdpSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

sockaddr_in From(const char* ip) {
    sockaddr_in sa{};
    zf::net::MakeSockAddr(ip, 20034, &sa);
    return sa;
}

// A reply of the unit 10.0.0.7 with MAC 00-03-F4-00-00-09: the fixed part, then the texts, the first
// nNuls of them followed by a NUL, then zeros up to nTotal bytes.
Bytes Reply(const std::string& name, const std::string& app, size_t nTotal = 0, int nNuls = 2) {
    Bytes b(153, 0);
    std::memcpy(b.data(), "NETB", 4);
    const uint8_t ip[4] = {10, 0, 0, 7};
    std::memcpy(b.data() + 9, ip, 4);
    const uint8_t mac[6] = {0x00, 0x03, 0xF4, 0x00, 0x00, 0x09};
    std::memcpy(b.data() + 112, mac, 6);
    for (const std::string* text : {&name, &app}) {
        b.insert(b.end(), text->begin(), text->end());
        if (nNuls-- > 0) b.push_back(0);
    }
    if (b.size() < nTotal) b.resize(nTotal, 0);
    return b;
}

NBurnPacketVerdict Evaluate(const Bytes& datagram, size_t nLen, const char* from = "10.0.0.7", int nFound = 3) {
    const sockaddr_in sa = From(from);
    return EvaluateNBurnPacket(datagram.data(), static_cast<int>(nLen), &sa, nFound);
}

std::wstring FoundLine(const wchar_t* tail) {
    return std::wstring(L"CZevlinNBurnFinderThread::ProcessPacket() - nalezla 4-ty Zevlin: MAC: [00-03-F4-00-00-09]  IP:10.0.0.7  ") + tail;
}

std::wstring LineText(const NBurnPacketVerdict& v) { return v.logLines.empty() ? std::wstring() : std::wstring(v.logLines[0].text.GetString()); }

void ExpectNotAReply(const NBurnPacketVerdict& v) {
    EXPECT_EQ(v.action, NBurnPacketAction::Ignored);
    EXPECT_EQ(v.Result(), 0);
    EXPECT_EQ(v.info.szIP, L"0.0.0.0");
    EXPECT_EQ(v.info.szMAC, L"");
    EXPECT_EQ(v.info.szDeviceName, L"-");
}

// Every cut of one reply ("SB70" NUL "Gate" NUL, zeros up to 1000 bytes), from nothing to 160 bytes and
// the whole: what each length counts as, and the texts it gives.
TEST(NBurnCodec, EveryLengthOfAReply) {
    struct Row {
        int first, last;
        SysOutKind kind;       // of the one line
        const wchar_t* text;   // for a reply, the texts behind the address ("" for a bare one); else the line
    };
    const Row rows[] = {
        {0, 3, kLogPlain, L"CZevlinNBurnFinderThread::ProcessPacket() - nenalezla Zevlin na IP: 10.0.0.7 (zprava delky %iB)"},
        {4, 117, kLogWarning,
         L"CZevlinNBurnFinderThread::ProcessPacket() - odpoved NETB z IP: 10.0.0.7 je prilis kratka (zprava delky %iB), nejde o odpoved"},
        {118, 153, kLogPlain, L""},      // no name: the fields alone
        {154, 154, kLogPlain, L"S"},     // the name as far as the datagram goes, no NUL
        {155, 155, kLogPlain, L"SB"},
        {156, 156, kLogPlain, L"SB7"},
        {157, 157, kLogPlain, L"SB70"},
        {158, 159, kLogPlain, L"SB70"},  // fewer than two bytes after the name's NUL: no application text
        {160, 160, kLogPlain, L"SB70:Ga"},
        {1000, 1000, kLogPlain, L"SB70:Gate"},
    };
    const Bytes full = Reply("SB70", "Gate", 1000);
    std::vector<int> lengths;
    for (int n = 0; n <= 160; ++n) lengths.push_back(n);
    lengths.push_back(1000);
    for (const int n : lengths) {
        SCOPED_TRACE(testing::Message() << "length " << n);
        const Row* row = nullptr;
        for (const Row& r : rows) if (n >= r.first && n <= r.last) row = &r;
        ASSERT_NE(row, nullptr);
        // Only the first n bytes exist: a copy of exactly that size lets a sanitizer catch any read beyond.
        const Bytes cut(full.begin(), full.begin() + n);
        const NBurnPacketVerdict v = Evaluate(cut, static_cast<size_t>(n));
        ASSERT_EQ(v.logLines.size(), 1u);
        EXPECT_EQ(v.logLines[0].kind, row->kind);
        if (n < 118) {
            ExpectNotAReply(v);
            CString expected;
            expected.Format(row->text, n);
            EXPECT_EQ(v.logLines[0].text, expected);
            continue;
        }
        EXPECT_EQ(v.action, NBurnPacketAction::AddToList);
        EXPECT_EQ(v.Result(), 1);
        EXPECT_EQ(v.logLines[0].text, CString(FoundLine(row->text).c_str()));
        EXPECT_EQ(v.info.szIP, L"10.0.0.7");
        EXPECT_EQ(v.info.bIsDHCP, 0);
        EXPECT_EQ(v.info.szMAC, L"00-03-F4-00-00-09");
        const std::wstring text = row->text;
        EXPECT_EQ(v.info.szPlatformName, CString(text.substr(0, text.find(L':')).c_str()));
        EXPECT_EQ(v.info.szDeviceName, L"");
        EXPECT_EQ(v.info.nUnitType, -1);
        EXPECT_EQ(v.info.nRawDataLen, -1);
    }
}

TEST(NBurnCodec, TextsSendersAndOtherDatagrams) {
    struct Case {
        const char* what;
        Bytes datagram;
        const char* from;      // null: no sender
        int result;
        std::wstring line;     // how the one log line ends
        const wchar_t* ip;
        std::wstring platform;
        int dhcp;
    };
    Bytes burn(153, 0);
    std::memcpy(burn.data(), "BURNR", 5);
    Bytes macCase = Reply("M", "");
    const uint8_t mac[6] = {0xAB, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    std::memcpy(macCase.data() + 112, mac, 6);
    const std::string name100(100, 'n');
    const std::wstring name79(79, L'n');
    const Case cases[] = {
        {"a name without NUL to the end is cut to 79", Reply(name100, "", 0, 0), "10.0.0.7", 1,
         L"nalezla 4-ty Zevlin: MAC: [00-03-F4-00-00-09]  IP:10.0.0.7  " + name79, L"10.0.0.7", name79, 0},
        {"an application text without NUL ends with the datagram", Reply("SB70", "Gate", 0, 1), "10.0.0.7", 1,
         L"IP:10.0.0.7  SB70:Gate", L"10.0.0.7", L"SB70", 0},
        {"application text Unknown is dropped", Reply("SB70", "Unknown"), "10.0.0.7", 1, L"IP:10.0.0.7  SB70", L"10.0.0.7",
         L"SB70", 0},
        {"answers from another address: DHCP", Reply("SB70", "Gate"), "192.168.1.50", 1,
         L"[00-03-F4-00-00-09]  IP:10.0.0.7  DHCP:192.168.1.50  SB70:Gate", L"192.168.1.50", L"SB70", 1},
        {"no sender counts as 0.0.0.0", Reply("SB70", "Gate"), nullptr, 1, L"IP:10.0.0.7  DHCP:0.0.0.0  SB70:Gate", L"0.0.0.0",
         L"SB70", 1},
        {"first MAC octet in lower case", macCase, "10.0.0.7", 1, L"MAC: [ab-0C-0D-0E-0F-10]  IP:10.0.0.7  M", L"10.0.0.7", L"M", 0},
        {"another PC's request", burn, "10.0.0.9", 0, L"nenalezla Zevlin na IP: 10.0.0.9 (zprava delky 153B)", L"0.0.0.0", L"", 0},
        {"control characters of the texts are shown in the line, kept in the record",
         Reply("SB\n70", "Gate\r\n[01.01.25 0:00:00] forged\x7f"), "10.0.0.7", 1,
         L"IP:10.0.0.7  SB\\x0A70:Gate\\x0D\\x0A[01.01.25 0:00:00] forged\\x7F", L"10.0.0.7", L"SB\n70", 0},
        {"magic in lower case", [] { Bytes b = Reply("SB70", "Gate"); std::memcpy(b.data(), "netb", 4); return b; }(), "10.0.0.9", 0,
         L"nenalezla Zevlin na IP: 10.0.0.9 (zprava delky 163B)", L"0.0.0.0", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sockaddr_in sa = c.from ? From(c.from) : sockaddr_in{};
        const NBurnPacketVerdict v =
            EvaluateNBurnPacket(c.datagram.data(), static_cast<int>(c.datagram.size()), c.from ? &sa : nullptr, 3);
        EXPECT_EQ(v.Result(), c.result);
        ASSERT_EQ(v.logLines.size(), 1u);
        EXPECT_TRUE(LineText(v).ends_with(c.line)) << testing::PrintToString(v.logLines[0].text);
        EXPECT_EQ(v.info.szIP, c.ip);
        EXPECT_EQ(v.info.szPlatformName, CString(c.platform.c_str()));
        EXPECT_EQ(v.info.bIsDHCP, c.dhcp);
    }
    // An application text longer than 198 characters is cut.
    const Bytes longApp = Reply("SB70", std::string(250, 'a'));
    EXPECT_TRUE(LineText(Evaluate(longApp, longApp.size())).ends_with(L"  SB70:" + std::wstring(198, L'a')));
}

TEST(NBurnCodec, NoBytesAndNegativeLengthsReadNothing) {
    for (const int n : {0, -1, -1000}) {
        const NBurnPacketVerdict v = EvaluateNBurnPacket(nullptr, n + 200, nullptr, 0);
        ExpectNotAReply(v);
        ASSERT_EQ(v.logLines.size(), 1u);
        EXPECT_EQ(v.logLines[0].text,
                  L"CZevlinNBurnFinderThread::ProcessPacket() - nenalezla Zevlin na IP: 0.0.0.0 (zprava delky 0B)");
        const Bytes reply = Reply("SB70", "Gate");
        ExpectNotAReply(EvaluateNBurnPacket(reply.data(), n - 1, nullptr, 0));
    }
}

TEST(NBurnCodec, RequestBytes) {
    Bytes discovery(153, 0);
    std::memcpy(discovery.data(), "BURNR", 5);
    EXPECT_EQ(BuildNBurnDiscoveryRequest(), discovery);

    uint8_t rec[kNBurnConfigRecordSize];
    ASSERT_EQ(BuildNBurnDefaultConfigRecord(L"00-03-F4-01-02-03", L"192.168.1.241", rec), 1);
    EXPECT_EQ(NBurnConfigRecordLength(rec), 148);
    const Bytes config = MakeNBurnConfigDatagram(rec);
    const Bytes login = MakeNBurnConfigDatagramWithLogin(rec, "admin", "a-password-of-25-letters!");
    ASSERT_EQ(login.size(), 197u);
    EXPECT_TRUE(std::equal(config.begin(), config.end(), login.begin()));
    Bytes block(44, 0);
    std::memcpy(block.data(), "0001admin", 9);
    std::memcpy(block.data() + 24, "a-password-of-25-le", 19);  // 19 characters and the field's NUL
    EXPECT_EQ(Bytes(login.begin() + 153, login.end()), block);
    const Bytes noLogin = MakeNBurnConfigDatagramWithLogin(rec, nullptr, nullptr);
    Bytes emptyBlock(44, 0);
    std::memcpy(emptyBlock.data(), "0001", 4);
    EXPECT_EQ(Bytes(noLogin.begin() + 153, noLogin.end()), emptyBlock);
    EXPECT_TRUE(MakeNBurnConfigDatagramWithLogin(nullptr, "a", "b").empty());

    // The length field decides how much of the record goes out, at most what a datagram carries.
    const uint8_t small[8] = {0, 0, 0, 3, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(MakeNBurnConfigDatagram(small), (Bytes{'B', 'U', 'R', 'N', 'W', 0, 0, 0}));
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(NBurnConfigRecordLength(huge), 65000);
}

} // namespace
