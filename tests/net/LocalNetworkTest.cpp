/*
 * These tests cover the local-network helpers: ping, the adapter's address, mask, gateway and DHCP
 * flag, link state, the address lookups and the host names. Each test that changes the network
 * first calls ZF_REQUIRE_PRIVATE_NETNS, then builds what it needs with the ip command and
 * /proc/sys writes, from only the loopback up to one or two veth pairs. WaitCarrier follows each
 * carrier change because the kernel reports it late. TraceCapture hooks the debug trace sink, and
 * ReadLinkState wraps the combined address-and-link reader.
 */
#include "net/LocalNetwork.h"

#include "platform/winapi/DebugTrace.h"
#include "platform/posix/IcmpEcho.h"
#include "platform/PrivateNetns.h"
#include "support/ThreadCapabilities.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <net/if.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

int Sh(const std::string& cmd) { return std::system(cmd.c_str()); }

// Waits until the device's carrier state (IFF_RUNNING) is as wanted: the kernel reports a change of
// carrier a little later than the change itself.
bool WaitCarrier(const std::string& dev, bool bRunning) {
    // The socket serves only as a handle for SIOCGIFFLAGS. The loop polls up to 300 times, 10 ms
    // apart, so it gives up after about 3 s; if the socket can't be made, every ioctl fails and
    // the result is false.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool ok = false;
    for (int i = 0; i < 300 && !ok; ++i) {
        ifreq req{};
        std::strncpy(req.ifr_name, dev.c_str(), IFNAMSIZ - 1);
        ok = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0 && ((req.ifr_flags & IFF_RUNNING) != 0) == bRunning;
        if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return ok;
}

// A veth pair with both ends in the test's namespace; "pc" carries the address, "far" gives it a
// carrier while it is up (a veth device has a carrier only while its peer is up).
void AddVeth(const std::string& pc, const std::string& far, const std::string& cidr, const std::string& addrOptions = "") {
    // The && chain stops at the first failing command. addrOptions follow "dev pc", so they can
    // carry a label or address lifetimes.
    ASSERT_EQ(Sh("ip link add " + pc + " type veth peer name " + far + " && ip addr add " + cidr + " dev " + pc + " " +
                 addrOptions + " && ip link set " + pc + " up && ip link set " + far + " up"),
              0);
    ASSERT_TRUE(WaitCarrier(pc, true));
}

// The result of fclose is part of the answer because buffered text reaches the /proc file only
// when the stream is flushed, and a refused value shows up then.
bool WriteProc(const char* path, const char* text) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    const bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// Collects the debug trace while alive.
struct TraceCapture {
    std::wstring text;
    // The sink lambda holds this, so the capture must stay where it was made while the sink is
    // set; the destructor clears the sink.
    TraceCapture() { SetDebugTraceSink([this](const std::wstring& line) { text += line; }); }
    ~TraceCapture() { SetDebugTraceSink(nullptr); }
    bool Has(const wchar_t* s) const { return text.find(s) != std::wstring::npos; }
};

struct LinkState {
    CString ip = L"?";
    int dhcp = -2;
    int link = -2;
    int found = -2;
};

// Asks for no host name and presets the extra text to "x", so every caller also checks that the
// extra text comes back empty.
LinkState ReadLinkState() {
    LinkState s;
    CString extra = L"x";
    s.found = GetMyIPAddressAndLinkState(&s.ip, &s.dhcp, &s.link, nullptr, &extra);
    EXPECT_TRUE(extra.IsEmpty());
    return s;
}

// The round-trip time varies, so the report is checked as a fixed prefix plus the 13-character "
// milliseconds" ending.
TEST(PingHost, LocalhostAnswersWithTheReport) {
    ZF_REQUIRE_PRIVATE_NETNS();
    CString report;
    EXPECT_EQ(PingHost(L"localhost", 1000, &report), 1);
    EXPECT_EQ(report.Find(L"Sent icmp message to localhost\n"
                          L"Received 1 icmp message (ping) response(s). Information from the first response:\n"
                          L"\t  Received from 127.0.0.1\n"
                          L"\t  Status = 0\n"
                          L"\t  Roundtrip time = "),
              0)
        << report.GetString();
    EXPECT_EQ(report.Right(13), L" milliseconds");
    EXPECT_EQ(PingHost(L"127.0.0.1"), 1);  // default time-out, no report wanted
}

TEST(PingHost, TextsThatAreNoAddressAreReportedWithoutSending) {
    for (const wchar_t* text : {L"abc", L"1.2.3", L"", L"255.255.255.255"}) {
        CString report;
        EXPECT_EQ(PingHost(text, 1000, &report), 0);
        CString expected;
        expected.Format(L"The %s isn't IP address!", text);
        EXPECT_EQ(report, expected);
    }
}

// The address is the test's own, on an up device, but icmp_echo_ignore_all makes the kernel drop
// every echo request. Only the time-out ends the wait: at least 390 ms for 400, well under 2 s,
// and a time-out of 0 returns at once.
TEST(PingHost, AHostThatIgnoresEchoRequestsFailsAfterTheTimeout) {
    ZF_REQUIRE_PRIVATE_NETNS();
    AddVeth("zfa", "zfb", "10.77.0.1/24");
    ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"));
    CString report;
    auto t0 = Clock::now();
    EXPECT_EQ(PingHost(L"10.77.0.1", 400, &report), 0);
    EXPECT_GE(MsSince(t0), 390);
    EXPECT_LT(MsSince(t0), 2000);
    EXPECT_EQ(report, L"Call to IcmpSendEcho failed! IcmpSendEcho() returned error: 11010\n");
    t0 = Clock::now();
    EXPECT_EQ(PingHost(L"10.77.0.1", 0, &report), 0);  // 0 waits for nothing
    EXPECT_LT(MsSince(t0), 200);
}

TEST(PingHost, NoRouteIsAFailureNotAReply) {
    ZF_REQUIRE_PRIVATE_NETNS();
    CString report;
    EXPECT_EQ(PingHost(L"10.99.0.1", 500, &report), 0);
    EXPECT_EQ(report, L"Call to IcmpSendEcho failed! IcmpSendEcho() returned error: 11002\n");
}

// Whether a ping could be sent at all, and if not the system's reason: as root a raw socket serves where
// ping_group_range refuses the datagram one; a thread without CAP_NET_RAW gets neither.
TEST(PingHost, TellsWhenTheSystemRefusesTheIcmpSocket) {
    // The range "1 0" admits no group, so datagram ICMP sockets are refused. Each round runs in
    // its own thread so that dropping CAP_NET_RAW affects only that thread; if the drop fails, the
    // thread returns and result stays -1, failing the checks.
    ZF_REQUIRE_PRIVATE_NETNS();
    ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/ping_group_range", "1 0"));
    for (const bool bWithoutNetRaw : {false, true}) {
        int result = -1;
        CString report;
        PingRefusal refusal;
        refusal.nError = -1;
        std::thread([&] {
            if (bWithoutNetRaw && !zf::test::DropThreadCapability(CAP_NET_RAW)) return;
            result = PingHost(L"127.0.0.1", 1000, &report, &refusal);
        }).join();
        if (bWithoutNetRaw) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(report, L"Unable to open handle! IcmpCreatefile returned error: 5");
            EXPECT_EQ(refusal.nError, 5);
            EXPECT_EQ(refusal.szSystemError, L"EPERM");
        } else {
            EXPECT_EQ(result, 1) << report.GetString();
            EXPECT_EQ(refusal.nError, 0);
            EXPECT_EQ(refusal.szSystemError, L"");
        }
    }
    // An address that is no address is no refusal.
    PingRefusal refusal;
    EXPECT_EQ(PingHost(L"abc", 1000, nullptr, &refusal), 0);
    EXPECT_EQ(refusal.nError, 0);
}

// "0 0" admits group 0, so all three modes open here, and Auto takes the datagram socket, as IsRaw
// shows. The 40-byte buffer, its text padded with zeros, must come back at full length; after "1
// 0", DatagramOnly fails with the same 5 that PingHost reports.
TEST(IcmpEcho, DatagramAndRawSocketsBothPing) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // Unprivileged ICMP datagram sockets are a per-namespace setting.
    ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/ping_group_range", "0 0"));
    const char data[40] = "Data Buffer";
    for (const auto mode : {CIcmpEcho::Mode::DatagramOnly, CIcmpEcho::Mode::RawOnly, CIcmpEcho::Mode::Auto}) {
        CIcmpEcho icmp;
        ASSERT_TRUE(icmp.Open(mode));
        EXPECT_EQ(icmp.IsRaw(), mode == CIcmpEcho::Mode::RawOnly);
        IcmpEchoReply reply;
        EXPECT_EQ(icmp.SendEcho(htonl(INADDR_LOOPBACK), data, 40, 1000, &reply), 1);
        EXPECT_EQ(reply.address, htonl(INADDR_LOOPBACK));
        EXPECT_EQ(reply.status, IP_SUCCESS);
        EXPECT_EQ(reply.dataSize, 40);
    }
    ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/ping_group_range", "1 0"));
    CIcmpEcho refused;
    EXPECT_FALSE(refused.Open(CIcmpEcho::Mode::DatagramOnly));
    EXPECT_EQ(refused.LastError(), 5);
}

// With only the loopback, no adapter is taken and every output is cleared. The link reader and
// getaddrinfo both fall back to "localhost", the address-only methods return 0, and AllMethods
// ends with the adapter reader's empty text.
TEST(LocalNetwork, OnlyTheLoopbackMeansNoAddressAndNoLink) {
    ZF_REQUIRE_PRIVATE_NETNS();
    CString ip = L"x", mask = L"x", gw = L"x";
    int dhcp = 7;
    EXPECT_EQ(IsOnEthernet(&ip, &mask, &gw, &dhcp), 0);  // the loopback adapter is never taken
    EXPECT_EQ(ip, L"");
    EXPECT_EQ(mask, L"");
    EXPECT_EQ(gw, L"");
    EXPECT_EQ(dhcp, -1);
    const LinkState s = ReadLinkState();
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.ip, L"localhost");
    EXPECT_EQ(s.link, 0);
    EXPECT_EQ(s.dhcp, -1);
    EXPECT_EQ(IsLinkUp(nullptr), 0);
    EXPECT_EQ(GetInterfaceAddresses(&ip, nullptr), 0);
    EXPECT_EQ(ip, L"");
    EXPECT_EQ(GetMyIPAddressFromSocket(&ip), 0);  // no route anywhere
    EXPECT_EQ(ip, L"");
    EXPECT_EQ(GetMyGetAddrInfo(&ip), 1);
    EXPECT_EQ(ip, L"localhost");
    EXPECT_EQ(GetMyIPAddressByAddrInfo(&ip), 0);
    EXPECT_EQ(GetMyIPAddressAllMethods(&ip), 0);
    EXPECT_EQ(ip, L"");  // the adapter reader's empty text
}

// The default route supplies the gateway, and an address added without lifetimes reads as static,
// so DHCP is 0; every address method agrees on 10.77.0.1.
TEST(LocalNetwork, AConnectedAdapterGivesAddressMaskGatewayAndLink) {
    ZF_REQUIRE_PRIVATE_NETNS();
    AddVeth("zfa", "zfb", "10.77.0.1/24");
    ASSERT_EQ(Sh("ip route add default via 10.77.0.254"), 0);
    CString ip, mask, gw;
    int dhcp = 7;
    EXPECT_EQ(IsOnEthernet(&ip, &mask, &gw, &dhcp), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
    EXPECT_EQ(mask, L"255.255.255.0");
    EXPECT_EQ(gw, L"10.77.0.254");
    EXPECT_EQ(dhcp, 0);
    const LinkState s = ReadLinkState();
    EXPECT_EQ(s.found, 1);
    EXPECT_EQ(s.ip, L"10.77.0.1");
    EXPECT_EQ(s.link, 1);
    EXPECT_EQ(IsLinkUp(&ip), 1);
    EXPECT_EQ(GetMyIPAddressFromSocket(&ip), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
    EXPECT_EQ(GetMyIPAddressByAddrInfo(&ip), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
    EXPECT_EQ(GetMyIPAddressAllMethods(&ip), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
}

// An address belongs to its device whatever its label, also the device's first one ("office" names no
// device at all).
TEST(LocalNetwork, AnAdapterWhoseAddressCarriesALabelGivesThatAddress) {
    ZF_REQUIRE_PRIVATE_NETNS();
    AddVeth("zfa", "zfb", "10.77.0.1/16", "label office");
    CString ip, mask;
    EXPECT_EQ(IsOnEthernet(&ip, &mask, nullptr, nullptr), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
    EXPECT_EQ(mask, L"255.255.0.0");
}

TEST(LocalNetwork, AnUnpluggedCableShowsNoLink) {
    ZF_REQUIRE_PRIVATE_NETNS();
    AddVeth("zfa", "zfb", "10.77.0.1/24");
    ASSERT_EQ(Sh("ip link set zfb down"), 0);  // zfa stays up but loses its carrier
    ASSERT_TRUE(WaitCarrier("zfa", false));
    CString ip;
    EXPECT_EQ(IsOnEthernet(&ip, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ip, L"0.0.0.0");
    const LinkState s = ReadLinkState();
    EXPECT_EQ(s.link, 0);  // the dialog shows "Disconnected!"
    EXPECT_EQ(s.ip, L"localhost");  // a device without a carrier is not in the interface list either
    EXPECT_EQ(s.found, 0);
    // A second adapter with a carrier replaces the disconnected one.
    AddVeth("zfc", "zfd", "10.78.0.1/24");
    EXPECT_EQ(IsOnEthernet(&ip, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ip, L"10.78.0.1");
    EXPECT_EQ(IsLinkUp(nullptr), 1);
}

// The list is replaced, not appended to: the "old" entry is gone, and the list holds two entries,
// the second being zfc's address.
TEST(LocalNetwork, InterfaceAddressesWithAndWithoutAList) {
    ZF_REQUIRE_PRIVATE_NETNS();
    AddVeth("zfa", "zfb", "10.77.0.1/24");
    AddVeth("zfc", "zfd", "10.78.0.1/24");
    CString first;
    std::vector<CString> list{L"old"};
    EXPECT_EQ(GetInterfaceAddresses(&first, &list), 1);
    EXPECT_EQ(first, L"10.77.0.1");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], L"10.78.0.1");
    EXPECT_EQ(GetInterfaceAddresses(&first, nullptr), 1);
    EXPECT_EQ(first, L"10.77.0.1");
}

// Finite valid and preferred lifetimes make the address read as leased, so DHCP is 1. The trace
// checks then follow IsOnEthernet_orig over both the loopback and zfa.
TEST(LocalNetwork, ALeasedAddressIsDhcpAndTheTraceShowsIt) {
    ZF_REQUIRE_PRIVATE_NETNS();
    AddVeth("zfa", "zfb", "10.77.0.1/24", "valid_lft 3600 preferred_lft 3600");
    int dhcp = -1;
    EXPECT_EQ(IsOnEthernet(nullptr, nullptr, nullptr, &dhcp), 1);
    EXPECT_EQ(dhcp, 1);
    TraceCapture trace;
    CString ip;
    EXPECT_EQ(IsOnEthernet_orig(&ip), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - \tAdapter Name: \tlo\n"));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - Loopback\n"));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - \tAdapter Name: \tzfa\n"));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - Ethernet\n"));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - \tIP Address: \t10.77.0.1\n"));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - \tDHCP Enabled: Yes\n"));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - \t  Lease Expires:\nIsOnEthernet_orig() - "));
    EXPECT_TRUE(trace.Has(L"IsOnEthernet_orig() - \tHave Wins: No\n"));
    trace.text.clear();
    EXPECT_EQ(TraceMyAddrInfo(&ip), 1);
    EXPECT_EQ(ip, L"10.77.0.1");
    EXPECT_TRUE(trace.Has(L"GetAddrInfoW response 1\n\tFlags: 0x0\n\tFamily: AF_INET (IPv4)\n\tIPv4 address 10.77.0.1\n"));
}

// nodad makes the IPv6 address usable without duplicate-address detection. With no IPv4 address,
// getaddrinfo falls back to localhost and the address-only method returns 0.
TEST(LocalNetwork, OnlyIPv6AddressesGiveLocalhost) {
    ZF_REQUIRE_PRIVATE_NETNS();
    ASSERT_EQ(Sh("ip link add zfa type veth peer name zfb && ip -6 addr add fd00::1/64 dev zfa nodad && "
                 "ip link set zfa up && ip link set zfb up"),
              0);
    ASSERT_TRUE(WaitCarrier("zfa", true));
    CString ip;
    EXPECT_EQ(GetMyGetAddrInfo(&ip), 1);
    EXPECT_EQ(ip, L"localhost");
    EXPECT_EQ(GetMyIPAddressByAddrInfo(&ip), 0);
}

// This test runs without a private namespace, so only relations are checked. The name-info name
// must equal the host name, lookup by computer name gives 0 and leaves its output untouched, and
// the link-state reader returns the same host name.
TEST(LocalNetwork, HostNames) {
    const CString name = GetLocalHostName();
    EXPECT_FALSE(name.IsEmpty());
    TraceCapture trace;
    EXPECT_EQ(GetLocalHostNameByNameInfo(), name);
    EXPECT_TRUE(trace.Has(L"GetNameInfoW returned hostname = "));
    CString ip = L"x";
    EXPECT_EQ(GetIPAddressByComputerName(&ip, nullptr), 0);
    EXPECT_EQ(ip, L"x");
    CString hostName;
    GetMyIPAddressAndLinkState(nullptr, nullptr, nullptr, &hostName, nullptr);
    EXPECT_EQ(hostName, name);
}

} // namespace
