/*
 * Tests the IPv4, host, port, service-name and MAC text helpers against fixed tables of inputs and
 * expected outputs. Each test is parameterized by a locale name and runs once per locale. SetUp
 * switches the whole process to that locale, and TearDown returns it to "C". Output variables are
 * seeded with marker values, so a result that was never written, or was written when it should not
 * have been, shows up in the comparison.
 */
#include "net/AddressText.h"

#include <arpa/inet.h>
#include <array>
#include <clocale>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace {

// Every number-reading function must give the same results in a comma-decimal locale.
class AddressText : public ::testing::TestWithParam<const char*> {
protected:
    // ASSERT_TRUE ends the test here when setlocale returns null, so no case runs under the wrong
    // locale.
    void SetUp() override {
        ASSERT_TRUE(std::setlocale(LC_ALL, GetParam())) << "locale " << GetParam() << " not installed (scripts/deps.sh installs it)";
    }
    // Restoring "C" keeps the locale from leaking into the tests that run afterwards.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

struct ParseCase {
    const wchar_t* text;
    int result;
    std::array<int, 4> values;
    int last;
};

// The table fixes these rules: localhost is accepted in any letter case, with a port or trailing
// text, but not after a leading blank. A leading 0 means octal and 0x means hex. Text after the
// fourth number is ignored. Negative or overflowing numbers are refused.
TEST_P(AddressText, ParseIPv4Text) {
    const ParseCase cases[] = {
        {L"192.168.1.10", 1, {192, 168, 1, 10}, 10},
        {L"192.168.1.256", 0, {127, 0, 0, 1}, -1},
        {L"", 0, {127, 0, 0, 1}, -1},
        {L"LocalHost:80", 1, {127, 0, 0, 1}, -1},
        {L"localhostxyz", 1, {127, 0, 0, 1}, -1},
        {L" localhost", 0, {127, 0, 0, 1}, -1},
        {L"010.0.0.1", 1, {8, 0, 0, 1}, 1},
        {L"0x7f.0.0.1", 1, {127, 0, 0, 1}, 1},
        {L"0X7F.0.0.0377", 1, {127, 0, 0, 255}, 255},
        {L"1.2.3.4xyz", 1, {1, 2, 3, 4}, 4},
        {L"1.2.3", 0, {127, 0, 0, 1}, -1},
        {L"-1.2.3.4", 0, {127, 0, 0, 1}, -1},
        {L" 1.2.3.4", 1, {1, 2, 3, 4}, 4},
        {L"1. 2.\t3. 4", 1, {1, 2, 3, 4}, 4},   // the scan skips white space before each number
        {L"1 .2.3.4", 0, {127, 0, 0, 1}, -1},   // but a "." must follow its number directly
        {L"09.1.1.1", 0, {127, 0, 0, 1}, -1},   // 0 starts an octal number: 9 ends it
        {L"4294967297.0.0.1", 0, {127, 0, 0, 1}, -1},  // overflow must not wrap into range
        {L"+5.6.7.8", 1, {5, 6, 7, 8}, 8},
        {L"a.b.c.d", 0, {127, 0, 0, 1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << CStringA(CString(c.text)).c_str() << "\"");
        // The -7 markers show whether each output was written.
        int values[4] = {-7, -7, -7, -7};
        int last = -7;
        EXPECT_EQ(ParseIPv4Text(c.text, values, &last), c.result);
        EXPECT_EQ((std::array<int, 4>{values[0], values[1], values[2], values[3]}), c.values);
        EXPECT_EQ(last, c.last);
        // Null outputs must not change the verdict.
        EXPECT_EQ(ParseIPv4Text(c.text, nullptr, nullptr), c.result);

        // The byte form must agree with the int form on both the verdict and the bytes, including
        // the loopback written on refusal. The 9s show any byte left unwritten.
        uint8_t bytes[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseIPv4ToBytes(c.text, bytes), c.result);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], c.values[static_cast<size_t>(i)]);
    }
    // "abc" is refused, so the bytes become loopback and print as 127.0.0.1.
    uint8_t bytes[4] = {};
    EXPECT_EQ(ParseIPv4ToBytes(L"abc", bytes), 0);
    EXPECT_EQ(IPv4BytesToTextOrUnknown(bytes), L"127.0.0.1");
}

TEST_P(AddressText, ScanIPv4TextVariants) {
    // ScanIPv4Text does no range test and writes no loopback. On failure it keeps the numbers
    // already read and leaves the rest as they were, and with a null output it returns 0.
    int v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ScanIPv4Text(L" 300.-2.3.4 ", v), 1);  // no range test
    EXPECT_EQ((std::array<int, 4>{v[0], v[1], v[2], v[3]}), (std::array<int, 4>{300, -2, 3, 4}));
    int w[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ScanIPv4Text(L"1.2.3", w), 0);         // too short
    EXPECT_EQ(w[0], -1);
    EXPECT_EQ(ScanIPv4Text(L"11.22.x.44", w), 0);    // values read so far stay
    EXPECT_EQ((std::array<int, 4>{w[0], w[1], w[2], w[3]}), (std::array<int, 4>{11, 22, -1, -1}));
    EXPECT_EQ(ScanIPv4Text(L"1.2.3.4", nullptr), 0);

    // The loopback variant maps a localhost text with a port to 127.0.0.1. A short text such as
    // "10.20" gets its missing numbers filled with 0, and a null output must not crash.
    int z[4] = {5, 5, 5, 5};
    ScanIPv4TextOrLoopback(L"LOCALHOST:20034", z);
    EXPECT_EQ((std::array<int, 4>{z[0], z[1], z[2], z[3]}), (std::array<int, 4>{127, 0, 0, 1}));
    ScanIPv4TextOrLoopback(L"10.20", z);
    EXPECT_EQ((std::array<int, 4>{z[0], z[1], z[2], z[3]}), (std::array<int, 4>{10, 20, 0, 0}));
    ScanIPv4TextOrLoopback(L"1.2.3.4", nullptr);
}

// The lenient conversion ignores fields past the fourth, skips non-digits and turns an empty field
// into 0. Each octet is the low 8 bits of the number, so 300 gives 300 & 0xFF = 44, and 99999
// becomes 0x869F in 16 bits and then 0x9F = 159.
TEST_P(AddressText, IPv4TextToDwordIsLenient) {
    struct {
        const wchar_t* text;
        std::array<int, 4> octets;
    } cases[] = {
        {L"192.168.1.10", {192, 168, 1, 10}},
        {L"1.2.3.4.5", {1, 2, 3, 4}},
        {L"300.1.1.1", {44, 1, 1, 1}},
        {L"a1b.2.3.4", {1, 2, 3, 4}},
        {L"1..2", {1, 0, 2, 0}},
        {L"", {0, 0, 0, 0}},
        {L"99999.0.0.1", {(99999 & 0xFFFF) & 0xFF, 0, 0, 1}},  // the accumulator keeps 16 bits
    };
    for (const auto& c : cases) {
        const uint32_t d = IPv4TextToDword(c.text);
        // The first octet sits in the lowest byte of the result.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int>((d >> (8 * i)) & 0xFF), c.octets[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(ntohl(IPv4TextToDword(L"192.168.1.10")), 0xC0A8010Au);
}

TEST_P(AddressText, IPv4TextToUint32AndBack) {
    uint32_t ip = 0;
    EXPECT_EQ(IPv4TextToUint32(L"localhost", &ip), 1);
    EXPECT_EQ(ip, htonl(0x7F000001u));
    EXPECT_EQ(IPv4TextToUint32(L"192.168.1.10", &ip), 1);
    EXPECT_EQ(ip, htonl(0xC0A8010Au));
    EXPECT_EQ(IPv4NetOrderToText(ip), L"192.168.1.10");
    EXPECT_EQ(IPv4TextToUint32(L"255.255.255.255", &ip), 0);
    EXPECT_EQ(ip, 0xFFFFFFFFu);
    ip = 0;
    EXPECT_EQ(IPv4TextToUint32(L"1.2.3", &ip), 0);
    EXPECT_EQ(ip, 0xFFFFFFFFu);
    EXPECT_EQ(IPv4TextToUint32(L"1.2.3.4", nullptr), 1);

    // Flag 0 appends the port and flag 1 leaves it out. 0xFFFFFFFF prints as INADDR_NONE in both
    // forms, and a null address gives an empty text.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0xC0A8010Au);
    sa.sin_port = htons(20034);
    EXPECT_EQ(SockAddrToText(&sa, 0), L"192.168.1.10:20034");
    EXPECT_EQ(SockAddrToText(&sa, 1), L"192.168.1.10");
    sa.sin_addr.s_addr = 0xFFFFFFFFu;
    EXPECT_EQ(SockAddrToText(&sa, 0), L"INADDR_NONE");
    EXPECT_EQ(SockAddrToText(&sa, 1), L"INADDR_NONE");
    EXPECT_EQ(SockAddrToText(nullptr, 0), L"");
}

TEST_P(AddressText, IPv4Formatters) {
    // The ints are written as they are, with no range test. A null input or a null output gives 0.
    const int ints[4] = {10, 0, 300, -1};
    CString s;
    EXPECT_EQ(IntsToIPv4Text(ints, &s), 1);
    EXPECT_EQ(s, L"10.0.300.-1");  // unchecked
    EXPECT_EQ(IntsToIPv4Text(nullptr, &s), 0);
    EXPECT_EQ(IntsToIPv4Text(ints, nullptr), 0);
    const uint8_t bytes[4] = {192, 168, 255, 0};
    EXPECT_EQ(BytesToIPv4Text(bytes, &s), 1);
    EXPECT_EQ(s, L"192.168.255.0");
    EXPECT_EQ(BytesToIPv4Text(nullptr, &s), 0);
    EXPECT_EQ(IPv4BytesToTextOrUnknown(nullptr), L"?.?.?.?");
    EXPECT_EQ(IPv4BytesToUint32(bytes), 0xC0A8FF00u);
    EXPECT_EQ(IPv4BytesToUint32(nullptr), 0u);

    // Only a value in 0..255 replaces the last octet, and only in a text that parses as a
    // non-local address. Out-of-range or non-address texts and local hosts come back unchanged.
    // Parsing rewrites 010 as 8 before the replacement.
    EXPECT_EQ(ReplaceLastOctet(L"192.168.1.10", 77), L"192.168.1.77");
    EXPECT_EQ(ReplaceLastOctet(L"192.168.1.10", 256), L"192.168.1.10");
    EXPECT_EQ(ReplaceLastOctet(L"192.168.1.10", -1), L"192.168.1.10");
    EXPECT_EQ(ReplaceLastOctet(L"192.168.300.10", 5), L"192.168.300.10");
    EXPECT_EQ(ReplaceLastOctet(L"localhost", 5), L"localhost");
    EXPECT_EQ(ReplaceLastOctet(L"127.0.0.1", 5), L"127.0.0.1");
    EXPECT_EQ(ReplaceLastOctet(L"abc", 5), L"abc");
    EXPECT_EQ(ReplaceLastOctet(L"", 5), L"");
    EXPECT_EQ(ReplaceLastOctet(L"010.1.1.1", 5), L"8.1.1.5");

    int last = 99;
    EXPECT_EQ(MakeShortHostLabel(L"192.168.1.10", &last), L"IP10");
    EXPECT_EQ(last, 10);
    EXPECT_EQ(MakeShortHostLabel(L"127.0.0.1", &last), L"localhost");
    EXPECT_EQ(last, 1);
    EXPECT_EQ(MakeShortHostLabel(L"localhost", &last), L"localhost");
    EXPECT_EQ(last, -1);
    EXPECT_EQ(MakeShortHostLabel(L"myhost", &last), L"myhost");
    EXPECT_EQ(last, -1);
    EXPECT_EQ(MakeShortHostLabel(L"localhost.lan", &last), L"???");  // parsed as local, not IsLocalhost
    EXPECT_EQ(MakeShortHostLabel(L"10.0.0.5", nullptr), L"IP5");
}

TEST_P(AddressText, LocalHostForms) {
    struct {
        const wchar_t* host;
        int local;
    } cases[] = {
        {L"LOCALHOST", 1}, {L"localhost", 1}, {L"127.0.0.1:20034", 1}, {L"0.0.0.0", 1}, {L"0.0.0.0:80", 1},
        {L"127.0.0.2", 0}, {L"myhost.localhost", 1}, {L"localhost.lan", 0}, {L"10.127.0.0.1", 1},
        {L"127.0.0.12", 0}, {L"", 0}, {L"192.168.1.1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLocalhost(c.host), c.local) << CStringA(CString(c.host)).c_str();

    // A local host, an empty text included, is replaced while its port is kept; any other host
    // comes back unchanged.
    EXPECT_EQ(ReplaceLocalhostHost(L"localhost:80", L"10.0.0.1"), L"10.0.0.1:80");
    EXPECT_EQ(ReplaceLocalhostHost(L"127.0.0.1", L"10.0.0.1"), L"10.0.0.1");
    EXPECT_EQ(ReplaceLocalhostHost(L"", L"10.0.0.1"), L"10.0.0.1");
    EXPECT_EQ(ReplaceLocalhostHost(L"192.168.1.5:23", L"10.0.0.1"), L"192.168.1.5:23");

    // Hosts are compared after trimming blanks, dropping the port and ignoring letter case. With
    // mode 1 a local first host matches any second host, while modes 0 and 2 do not allow this.
    // Two empty texts never match.
    EXPECT_EQ(IsSameHost(L" Host.lan:23 ", L"host.LAN", 0), 1);
    EXPECT_EQ(IsSameHost(L"a-host", L"b-host", 0), 0);
    EXPECT_EQ(IsSameHost(L"localhost", L"", 1), 1);
    EXPECT_EQ(IsSameHost(L"localhost", L"", 0), 0);
    EXPECT_EQ(IsSameHost(L"127.0.0.1", L"anything", 1), 1);  // a local first host matches any second host
    EXPECT_EQ(IsSameHost(L"127.0.0.1", L"anything", 2), 0);
    EXPECT_EQ(IsSameHost(L"", L"", 1), 0);
}

// defaultUsed is the expected flag telling whether the default port was taken.
struct SplitCase {
    const wchar_t* text;
    int defaultPort;
    int result;
    const wchar_t* host;
    int port;
    int defaultUsed;
};

TEST_P(AddressText, SplitHostAndPort) {
    // A service name after the colon is turned into its port, so web gives 5566 and HNET2 gives
    // 24. A zero or unreadable port falls back to the default, and a default of -1 falls back to
    // 6666. The host is lowered. An empty host gives 0, but a host of blanks gives 1.
    const SplitCase cases[] = {
        {L"192.168.1.10:web", 502, 1, L"192.168.1.10", 5566, 0},
        {L"Host", -1, 1, L"host", 6666, 1},
        {L"host:abc", 502, 1, L"host", 502, 1},
        {L"host:0", 502, 1, L"host", 502, 1},
        {L"host:-5", -1, 1, L"host", 6666, 1},
        {L":80", 502, 0, L"", 502, 1},
        {L"", 502, 0, L"", 502, 1},
        {L"  :23", 502, 1, L"", 23, 0},              // a host of blanks ends empty with result 1
        {L"10.0.0.1: HNET2 ", 502, 1, L"10.0.0.1", 24, 0},
        {L"10.0.0.1:8080", 502, 1, L"10.0.0.1", 8080, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << CStringA(CString(c.text)).c_str());
        // The junk and -99 seeds prove that each output is written.
        CString host = L"junk";
        int port = -99, used = -99;
        EXPECT_EQ(SplitHostAndPort(c.text, &host, &port, c.defaultPort, &used), c.result);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(used, c.defaultUsed);
        EXPECT_EQ(SplitHostAndPort(c.text, nullptr, nullptr, c.defaultPort, nullptr), c.result);

        int port2 = -99;
        // On success the host comes from the split, and on failure the whole text comes back; the
        // port is the same as the split gives.
        EXPECT_EQ(GetHostFromHostPort(c.text, &port2, c.defaultPort), c.result ? CString(c.host) : CString(c.text));
        EXPECT_EQ(port2, c.port);
    }
}

TEST_P(AddressText, PortsInTexts) {
    // "a:1" is left whole with port -1. An empty text leaves the port as it was, a null text must
    // not crash, and an oversized port saturates at INT_MAX.
    CString t = L"a:1";
    int port = 5;
    StripPortFromHost(&t, &port);
    EXPECT_EQ(t, L"a:1");
    EXPECT_EQ(port, -1);
    t = L"localhost:80";
    StripPortFromHost(&t, &port);
    EXPECT_EQ(t, L"localhost");
    EXPECT_EQ(port, 80);
    t = L"1.2.3.4: -12x";
    StripPortFromHost(&t, &port);
    EXPECT_EQ(t, L"1.2.3.4");
    EXPECT_EQ(port, -12);
    t = L"";
    port = 5;
    StripPortFromHost(&t, &port);
    EXPECT_EQ(port, 5);  // nothing at all
    StripPortFromHost(nullptr, &port);
    t = L"1.2.3.4:99999999999";
    StripPortFromHost(&t, &port);
    EXPECT_EQ(port, 2147483647);  // saturates, never wraps

    // A refused text may still write its port: "x" writes 0 and "-3" writes -3. A port that is too
    // long, or missing, writes nothing.
    struct {
        const wchar_t* text;
        int result;
        int port;  // -99: not written
    } cases[] = {
        {L"1.2.3.4:5", 1, 5}, {L"1.2.3.4:", 0, -99}, {L"1.2.3.4:x", 0, 0}, {L"a:12345678", 0, -99},
        {L" 1.2.3.4: 23 ", 1, 23}, {L"1.2.3.4:-3", 0, -3}, {L"", 0, -99},
    };
    for (const auto& c : cases) {
        int p = -99;
        EXPECT_EQ(GetPortFromIpPortText(c.text, &p), c.result) << CStringA(CString(c.text)).c_str();
        EXPECT_EQ(p, c.port) << CStringA(CString(c.text)).c_str();
    }

    // Known ports are shown by long or short service name, and port -1 leaves only the host.
    EXPECT_EQ(MakeHostPortLabel(L"192.168.1.10", 23, 1, 1), L"IP10 :D1");
    EXPECT_EQ(MakeHostPortLabel(L"192.168.1.10", 5555, 0, 0), L"192.168.1.10:5555");
    EXPECT_EQ(MakeHostPortLabel(L"10.0.0.5", 24, 0, 0), L"10.0.0.5:DALI2");
    EXPECT_EQ(MakeHostPortLabel(L"10.0.0.5", -1, 1, 0), L"10.0.0.5");
    EXPECT_EQ(MakeHostPortLabel(L"127.0.0.1", 24, 0, 1), L"localhost:D2");

    // A port with no service name is printed as its number.
    struct {
        int port;
        int isShort;
        const wchar_t* name;
    } names[] = {
        {23, 0, L"DALI1"}, {23, 1, L"D1"}, {24, 1, L"D2"}, {24, 0, L"DALI2"}, {1883, 1, L"MQTT"}, {4444, 0, L"PEX"},
        {5555, 0, L"DALI"}, {5566, 1, L"WEB"}, {5567, 0, L"WEB(rmt)"}, {5588, 0, L"INSP"}, {80, 0, L"80"},
        {-1, 0, L"-1"},
    };
    for (const auto& n : names) EXPECT_EQ(PortToServiceName(n.port, n.isShort), n.name) << n.port;

    // Names are trimmed and matched without regard to letter case, and several aliases lead to one
    // port. Digits read as a number, negative ones included, and unknown or empty text gives 0.
    struct {
        const wchar_t* name;
        int port;
    } back[] = {
        {L" HNET1 ", 23}, {L"dali1", 23}, {L"d1", 23}, {L"D2", 24}, {L"hnet2", 24}, {L"mqtt", 1883}, {L"pex", 4444},
        {L"DALI", 5555}, {L"web", 5566}, {L"Morvane", 5566}, {L"web(rmt)", 5567}, {L"insp", 5588},
        {L"8080", 8080}, {L"x", 0}, {L"-7", -7}, {L"", 0},
    };
    for (const auto& b : back) EXPECT_EQ(ServiceNameToPort(b.name), b.port) << CStringA(CString(b.name)).c_str();
}

TEST_P(AddressText, MacTexts) {
    // The strict reader takes dashes or blanks, one or two hex digits per field, and ignores a
    // seventh field. Colons, too few fields and three digits are refused, and the table expects
    // zeroed bytes on refusal.
    struct {
        const wchar_t* text;
        int result;
        std::array<uint8_t, 6> mac;
    } strict[] = {
        {L"00-1a-2B-3c-4D-5e", 1, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {L" 00 1a 2B 3c 4D 5e ", 1, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {L"00:1a:2B:3c:4D:5e", 0, {0, 0, 0, 0, 0, 0}},
        {L"0-1-2-3-4-5", 1, {0, 1, 2, 3, 4, 5}},
        {L"00-11-22-33-44-55-66", 1, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {L"00-11-22-33-44", 0, {0, 0, 0, 0, 0, 0}},
        {L"001-1-2-3-4-5", 0, {0, 0, 0, 0, 0, 0}},   // two digits at most per field
        {L"", 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : strict) {
        uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseMacText(c.text, mac), c.result) << CStringA(CString(c.text)).c_str();
        EXPECT_EQ((std::array<uint8_t, 6>{mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]}), c.mac);
    }
    EXPECT_EQ(ParseMacText(L"00-11-22-33-44-55", nullptr), 0);

    // This reader takes colons, dots, dashes or blanks, and blanks may mix with dashes, but a dash
    // may not mix with a colon. Every field needs two digits, and a refusal leaves the output
    // untouched.
    struct {
        const wchar_t* text;
        int result;
    } any[] = {
        {L"00:1a:2B:3c:4D:5e", 1}, {L"00.1a.2B.3c.4D.5e", 1}, {L"00-1a-2B-3c-4D-5e", 1}, {L"00 1a-2B 3c-4D 5e", 1},
        {L"00-1a:2B-3c-4D-5e", 0}, {L"001a2B3c4D5e", 0}, {L"00:1a:2B:3c:4D:5", 0}, {L" 00:1a:2B:3c:4D:5e ", 1},
        {L"00:1a:2B:3c:4D:zz", 0},
    };
    for (const auto& c : any) {
        SCOPED_TRACE(CStringA(CString(c.text)).c_str());
        uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ParseMacTextAnySeparator(c.text, mac), c.result);
        const std::array<uint8_t, 6> got{mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]};
        if (c.result) EXPECT_EQ(got, (std::array<uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
        else EXPECT_EQ(got, (std::array<uint8_t, 6>{9, 9, 9, 9, 9, 9}));  // untouched
        // The int form must give the same verdict and leave the ints alone on refusal.
        int ints[6] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(ParseMacTextToInts(c.text, ints), c.result);
        if (c.result) EXPECT_EQ(ints[5], 0x5E);
        else EXPECT_EQ(ints[0], -1);
    }

    const uint8_t a[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01};
    const uint8_t b[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x02};
    const uint8_t high[6] = {0xF0, 0, 0, 0, 0, 0};
    // Bytes are compared in order as unsigned values, and a null on either side gives -1.
    EXPECT_EQ(CompareMacBytes(a, b), -1);
    EXPECT_EQ(CompareMacBytes(b, a), 1);
    EXPECT_EQ(CompareMacBytes(a, a), 0);
    EXPECT_EQ(CompareMacBytes(high, a), 1);  // unsigned comparison
    EXPECT_EQ(CompareMacBytes(nullptr, a), -1);
    EXPECT_EQ(CompareMacBytes(a, nullptr), -1);

    // The text uses upper-case hex with dashes. IntsToMacText writes values unchecked, so 256
    // prints as 100.
    CString s;
    EXPECT_EQ(MacBytesToText(a, &s), 1);
    EXPECT_EQ(s, L"00-1A-2B-3C-4D-01");
    EXPECT_EQ(MacBytesToText(nullptr, &s), 0);
    EXPECT_EQ(MacBytesToTextOrUnknown(nullptr), L"???");
    EXPECT_EQ(MacBytesToTextOrUnknown(high), L"F0-00-00-00-00-00");
    const int ints[6] = {1, 2, 255, 256, 10, 11};
    EXPECT_EQ(IntsToMacText(ints, &s), 1);
    EXPECT_EQ(s, L"01-02-FF-100-0A-0B");
    EXPECT_EQ(IntsToMacText(nullptr, &s), 0);
}

// Each test runs in "C" and in de_DE.UTF-8, a locale that uses a comma as its decimal separator.
INSTANTIATE_TEST_SUITE_P(Locales, AddressText, ::testing::Values("C", "de_DE.UTF-8"));

} // namespace
