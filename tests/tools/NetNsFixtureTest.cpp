/*
 * Checks the network-namespace test fixture and the refusal of the test tools to run outside it.
 * Each test builds a NetNsFixture, enters it (or is skipped when that is impossible), adds hosts
 * on numbered PC networks and starts simulators in them, then looks at the result from the PC side
 * with raw ICMP, PcSocket, getifaddrs and /proc. Cleanup is checked by comparing the namespace
 * inode and the fixture's /run/netns entries before and after the fixture's scope. The refusal
 * tests deliberately never enter, so the tools are started in the machine's own namespace.
 */
#include "support/WithoutRoot.h"
#include "tools/PcSocket.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace zf::test;

namespace {

// Internet checksum: sums big-endian 16-bit words, pads an odd last byte with zero, folds carries
// back in and complements. For bytes 00 01 FF FF the sum 0x10000 folds to 0x0001, giving 0xFFFE.
std::uint16_t IcmpChecksum(const std::uint8_t* p, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) sum += std::uint32_t(p[i] << 8 | p[i + 1]);
    if (n & 1) sum += std::uint32_t(p[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

// One ICMP echo through a raw socket; true when the target itself answered within timeoutMs.
bool Ping(const std::string& target, int timeoutMs) {
    // A raw ICMP socket needs root or CAP_NET_RAW; without it Ping just reports no answer.
    const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return false;
    // Bytes 2 and 3 must be zero here, because the checksum is computed over the packet with its
    // checksum field empty.
    std::uint8_t packet[8 + 32] = {ICMP_ECHO, 0, 0, 0, 0x5A, 0x17, 0, 1};
    // Only 31 bytes are copied into the 32-byte payload, so the last payload byte stays zero.
    std::memcpy(packet + 8, "Data Buffer from the test suite", 31);
    const std::uint16_t sum = IcmpChecksum(packet, sizeof packet);
    packet[2] = std::uint8_t(sum >> 8);
    packet[3] = std::uint8_t(sum);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    inet_pton(AF_INET, target.c_str(), &to.sin_addr);
    // A failed send is not checked; it shows up as no reply before the deadline.
    sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    while (!answered) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The remaining time is recomputed on every pass, so unrelated ICMP traffic cannot stretch
        // the wait beyond timeoutMs.
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) break;
        std::uint8_t buf[1500];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A raw socket delivers the IPv4 header too; anything shorter than a minimal 20-byte
        // header is skipped.
        if (n < 20) continue;
        // The header length is the low nibble in 32-bit words: 0x45 gives 20, so the ICMP type is
        // at buf[20].
        const std::size_t ihl = std::size_t(buf[0] & 15) * 4;
        // Counts only an echo reply carrying our identifier bytes from the target itself, so our
        // own looped-back request or a reply from another host is ignored.
        answered = std::size_t(n) >= ihl + 8 && buf[ihl] == ICMP_ECHOREPLY && buf[ihl + 4] == 0x5A &&
                   buf[ihl + 5] == 0x17 && from.sin_addr.s_addr == to.sin_addr.s_addr;
    }
    close(fd);
    return answered;
}

// Identifies the calling thread's network namespace by inode; two equal inodes mean the same
// namespace. If stat fails the zeroed struct yields 0.
ino_t OwnNamespace() {
    struct stat st {};
    stat("/proc/thread-self/ns/net", &st);
    return st.st_ino;
}

// Names under /run/netns that begin with "zft-<pid>-" belong to fixtures of this process; a
// missing directory gives an empty set.
std::set<std::string> NamespacesOfThisProcess() {
    std::set<std::string> names;
    const std::string prefix = "zft-" + std::to_string(getpid()) + "-";
    if (DIR* d = opendir("/run/netns")) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

// Assumes two PC networks were entered, which the address set below relies on.
TEST(NetNsFixture, PcHasOnlyItsPrivateNetworksAndNoDefaultRoute) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 2);

    std::set<std::string> addresses;
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        addresses.insert(std::string(a->ifa_name) + " " + text);
    }
    freeifaddrs(list);
    // The exact set also proves there are no other IPv4 interfaces inside the namespace, only
    // loopback and the two PC sides.
    EXPECT_EQ(addresses, (std::set<std::string>{"lo 127.0.0.1", "zfnet1 10.77.1.1", "zfnet2 10.77.2.1"}));
    EXPECT_EQ(net.PcAddress(2), "10.77.2.1");
    EXPECT_EQ(net.PcDevice(2), "zfnet2");

    // This file lists the routing table of the namespace the thread is in; the destination column
    // is hex, and "00000000" marks a default route.
    std::ifstream routes("/proc/thread-self/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string device, destination;
        fields >> device >> destination;
        EXPECT_NE(destination, "00000000") << "default route: " << line;
    }
}

TEST(NetNsFixture, HostsAnswerPingUnlessToldToIgnoreIt) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net, 2);
    const std::string a = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(a.empty()) << net.Error();
    const std::string b = net.AddHost(2, {"10.77.2.10", "10.77.2.11"});
    ASSERT_FALSE(b.empty()) << net.Error();
    // A second host on the same network shares the bridge.
    const std::string c = net.AddHost(1, {"10.77.1.12"});
    ASSERT_FALSE(c.empty()) << net.Error();

    EXPECT_TRUE(Ping("10.77.1.10", 2000));
    EXPECT_TRUE(Ping("10.77.2.11", 2000));
    EXPECT_TRUE(Ping("10.77.1.12", 2000));
    // An address on the network that no host owns gets no reply within 300 ms.
    EXPECT_FALSE(Ping("10.77.1.99", 300)) << "nobody has this address";
    EXPECT_FALSE(Ping("192.0.2.1", 100)) << "outside the private networks there is no route";

    ASSERT_TRUE(net.IgnorePing(a)) << net.Error();
    EXPECT_FALSE(Ping("10.77.1.10", 500));
    // Ignoring pings is set per host, so the other host on the same bridge keeps answering.
    EXPECT_TRUE(Ping("10.77.1.12", 2000)) << "only the one host ignores pings";
    // Passing false turns answering back on, which the next ping confirms.
    ASSERT_TRUE(net.IgnorePing(a, false)) << net.Error();
    EXPECT_TRUE(Ping("10.77.1.10", 2000));
}

TEST(NetNsFixture, CleansUpEverythingAndReturnsToTheOriginalNamespace) {
    // Captured before the fixture exists so the block below can be compared against it once the
    // fixture's destructor has run.
    const ino_t before = OwnNamespace();
    const std::set<std::string> earlier = NamespacesOfThisProcess();
    pid_t simPid = -1;
    std::string tempDir;
    {
        NetNsFixture net;
        ZF_NETNS_ENTER_OR_SKIP(net);
        EXPECT_NE(OwnNamespace(), before);
        const std::string host = net.AddHost(1, {"10.77.1.10"});
        ASSERT_FALSE(host.empty()) << net.Error();
        const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10"});
        ASSERT_GE(sim, 0) << net.Error();
        simPid = net.Pid(sim);
        tempDir = net.TempDir();
        // The count rises by two over what this process already had: one switch namespace and one
        // per host.
        EXPECT_EQ(NamespacesOfThisProcess().size(), earlier.size() + 2) << "one switch and one host";
        // kill with signal 0 only checks that the process exists.
        EXPECT_EQ(kill(simPid, 0), 0);
    }
    // The block has closed, so the fixture's destructor has already run before these checks.
    EXPECT_EQ(OwnNamespace(), before);
    EXPECT_EQ(NamespacesOfThisProcess(), earlier);
    // A reaped child no longer exists, so kill fails; an unreaped zombie would still count as
    // existing.
    EXPECT_NE(kill(simPid, 0), 0) << "the simulator was stopped and reaped";
    struct stat st {};
    // Setting ZF_KEEP_TEST_FILES keeps the temporary directory, so the removal check is skipped.
    if (!std::getenv("ZF_KEEP_TEST_FILES")) {
        EXPECT_NE(stat(tempDir.c_str(), &st), 0) << "temporary files removed";
    }
}

TEST(NetNsFixture, WithoutPrivilegesTheTestIsSkippedNotPassed) {
    // As root, WithoutRoot runs the body in a child that has dropped to nobody.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop privileges in a child";
    WithoutRoot([] {
        NetNsFixture net;
        EXPECT_EQ(net.Enter(), NetNsStatus::Unavailable) << "an unprivileged Enter must report Unavailable";
        EXPECT_NE(net.Error().find("needs root"), std::string::npos) << net.Error();
    });
}

TEST(NetNsFixture, InHostOpensSocketsInsideTheHost) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(host.empty()) << net.Error();
    int serverFd = -1;
    // The socket is created while inside the host, so it stays bound to the host's address after
    // InHost returns. An ASSERT inside the lambda returns only from the lambda, and InHost reports
    // its outcome separately.
    ASSERT_TRUE(net.InHost(host, [&] {
        serverFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(5000);
        inet_pton(AF_INET, "10.77.1.10", &a.sin_addr);
        ASSERT_EQ(bind(serverFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "the address exists only in the host";
    }));
    // Listens on 5001, away from the 5000 the host's socket holds, and sends to port 5000.
    PcSocket pc(net.PcDevice(1), 5001);
    ASSERT_TRUE(pc.Ok());
    ASSERT_TRUE(pc.Send("10.77.1.10", {1, 2, 3}, 5000));
    pollfd p{serverFd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    std::uint8_t buf[16];
    // The three bytes sent from the PC arriving here show the datagram crossed from the PC
    // namespace into the host.
    EXPECT_EQ(recv(serverFd, buf, sizeof buf, 0), 3);
    close(serverFd);
}

TEST(ZevSim, RefusesToRunInTheMachinesOwnNamespace) {
    // Nothing is entered here: the simulator must stop before it binds or sends anything. The unit is the
    // loopback address and address changes are forbidden, so even a broken check could not touch a real
    // interface.
    NetNsFixture outside;
    // `outside` is never entered, so Run with an empty host starts the tool in the machine's own
    // namespace.
    std::string output;
    const int code = outside.Run("", {ZF_ZEVSIM_PATH, "--lifetime", "0.2", "--port", "47999",
                                      "--no-add-addresses", "--stm32", "ip=127.0.0.1"}, &output);
    // Exit code 2 is the simulator's refusal.
    EXPECT_EQ(code, 2);
    EXPECT_NE(output.find("refusing to run"), std::string::npos) << output;
}

TEST(TestServers, RefuseToRunInTheMachinesOwnNamespace) {
    // The HTTP server and the flood sender share the simulator's check. Nothing is entered here either; their
    // arguments name only the loopback, so even a broken check could reach nothing else.
    struct Case {
        std::vector<std::string> argv;
        int code;
    };
    // Each tool has its own refusal exit code: 3 for the HTTP server, 2 for the flood sender.
    const Case cases[] = {
        {{ZF_HTTPSIM_PATH, "--bind", "127.0.0.1", "--port", "47998", "--lifetime", "0.2"}, 3},
        {{ZF_FLOODSEND_PATH, "--to", "127.0.0.1:47997", "--rate", "10", "--seconds", "0.1"}, 2},
    };
    NetNsFixture outside;
    for (const Case& c : cases) {
        std::string output;
        // Naming argv[0] tells which tool failed.
        EXPECT_EQ(outside.Run("", c.argv, &output), c.code) << c.argv[0];
        EXPECT_NE(output.find("refusing to run"), std::string::npos) << c.argv[0] << ": " << output;
    }
}

TEST(ZevSim, BadOptionsAreReportedByStartSim) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(host.empty()) << net.Error();
    // StartSim returns -1 for a simulator that rejects its options, and Error carries the
    // simulator's message.
    EXPECT_EQ(net.StartSim(host, {"--stm32", "ip=10.77.1.10,colour=blue"}), -1);
    EXPECT_NE(net.Error().find("unknown key: colour"), std::string::npos) << net.Error();
    // An octet above 255 makes the address invalid, so it is reported as a missing ip=.
    EXPECT_EQ(net.StartSim(host, {"--stm32", "ip=10.77.1.300"}), -1);
    EXPECT_NE(net.Error().find("ip=A.B.C.D is required"), std::string::npos) << net.Error();
}

TEST(ZevSim, EndsAfterItsLifetimeOrOnSigterm) {
    NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(host.empty()) << net.Error();
    // Given its own port so the two simulators in the one host do not both use the default.
    const int shortLived = net.StartSim(host, {"--lifetime", "0.3", "--port", "20040", "--stm32", "ip=10.77.1.10"});
    const int stopped = net.StartSim(host, {"--stm32", "ip=10.77.1.10"});
    ASSERT_GE(shortLived, 0) << net.Error();
    ASSERT_GE(stopped, 0) << net.Error();
    // Waiting for the logged "stop" ensures the lifetime ran out by itself before Stop is called.
    EXPECT_TRUE(WaitForSimLog(net.SimLogPath(shortLived),
                              [](const SimLogEntry& e) { return e.event == "stop"; }, 3000));
    // Stop on a simulator that has already ended still returns its exit status, 0 here.
    EXPECT_EQ(net.Stop(shortLived), 0);
    EXPECT_EQ(SimLogEntries(net.SimLogPath(shortLived), "EV", "stop").at(0).Field("reason"), "lifetime");
    EXPECT_EQ(net.Stop(stopped), 0);
    const auto stop = SimLogEntries(net.SimLogPath(stopped), "EV", "stop");
    ASSERT_EQ(stop.size(), 1u);
    // This simulator had no lifetime, so it ends only through Stop, logged as a signal.
    EXPECT_EQ(stop[0].Field("reason"), "signal");
}
