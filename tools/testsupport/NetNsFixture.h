// Private networks for tests that send packets: the test thread moves into a fresh network namespace (the
// "PC"), which gets one veth per network into a "switch" namespace holding a bridge; every "host" is a
// namespace of its own whose eth0 hangs on that bridge. Simulated units (tools/zevsim) and other programs
// run inside hosts. Nothing has a default route, so nothing can leave towards the machine's real network.
//
// Address plan (inside the namespaces only):
//   network n (1, 2, ...)   10.77.n.0/24, the PC is 10.77.n.1 on device "zfnet<n>"
//   hosts                   any other address of the network, e.g. 10.77.n.10 and up
//   large networks          AddNetwork("10.78.0.1/16") for a thousand units (10.78.1.1 ...)
// Namespace names are "zft-<pid>-<fixture>-s<n>" (switches) and "zft-<pid>-<fixture>-h<n>" (hosts), so
// parallel test processes never collide; names left behind by a crashed test are removed by the next one.
//
// Use:
//   TEST(Discovery, FindsOneUnit) {
//       zf::test::NetNsFixture net;
//       ZF_NETNS_ENTER_OR_SKIP(net);                     // skipped when namespaces are unavailable
//       const std::string host = net.AddHost(1, {"10.77.1.10"});
//       const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,name=Hall"});
//       ASSERT_GE(sim, 0) << net.Error();
//       ... run the code under test in this thread (or threads started from now on) ...
//       auto rx = zf::test::ReadSimLog(net.SimLogPath(sim));   // what reached the unit
//   }                                                     // the destructor kills and deletes everything
//
// The namespace belongs to the calling thread: call Enter before starting the threads that should share it
// (threads started later inherit it); sockets opened before Enter stay in the old namespace. Tests run one
// per process under ctest, and several fixtures one after another in one process also work.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zf::test {

enum class NetNsStatus {
    Ready,        // the calling thread is in the PC namespace and the networks exist
    Unavailable,  // this machine cannot give us namespaces (not root, no unshare, no ip): skip the test
    Failed,       // something that should work did not: fail the test
};

class NetNsFixture {
public:
    NetNsFixture();
    ~NetNsFixture();
    NetNsFixture(const NetNsFixture&) = delete;
    NetNsFixture& operator=(const NetNsFixture&) = delete;

    // Moves the calling thread into a fresh network namespace with lo up and builds `networks` networks
    // with the default plan.
    NetNsStatus Enter(int networks = 1);
    // Why the last operation failed.
    const std::string& Error() const { return m_error; }

    // Adds a network; pcAddressCidr defaults to "10.77.<n>.1/24". Returns its number, 0 on failure.
    int AddNetwork(const std::string& pcAddressCidr = {});
    std::string PcDevice(int network) const;   // "zfnet<n>"
    std::string PcAddress(int network) const;  // "10.77.<n>.1"
    int Prefix(int network) const;             // 24

    // Adds a host on `network` (device eth0) with the given addresses ("10.77.1.10" takes the network's
    // prefix, "10.77.1.10/16" its own). Returns the host's name, empty on failure.
    std::string AddHost(int network, const std::vector<std::string>& addresses);
    // Attaches an existing host to another network as its next device (eth1, ...). Returns the device.
    std::string AttachHost(const std::string& host, int network, const std::vector<std::string>& addresses);
    // Adds `count` consecutive addresses from `first` to a host device (prefix -1: the network's).
    bool AddAddresses(const std::string& host, const std::string& device, const std::string& first, int count,
                      int prefix = -1);
    // Makes a host ignore (or answer again) ICMP echo requests.
    bool IgnorePing(const std::string& host, bool ignore = true);

    // Starts tools/zevsim inside host. "--log <temp>/sim<k>.log", "--ready-fd" and "--lifetime 120" are
    // added unless args give them. Returns once it listens: a handle >= 0, or -1 (see Error()).
    int StartSim(const std::string& host, const std::vector<std::string>& args);
    std::string SimLogPath(int handle) const;
    // Starts any program inside host (empty host: the PC namespace), its output going to a file in the
    // temporary directory; the program is found through PATH unless the name holds a '/'. Handle or -1.
    int Spawn(const std::string& host, const std::vector<std::string>& argv);
    pid_t Pid(int handle) const;
    std::string Output(int handle) const;  // what it wrote to stdout and stderr so far
    // SIGTERM (SIGKILL after 3 s); returns the exit code, 128 + signal, or -1 for an unknown handle.
    int Stop(int handle);

    // Runs a program to completion inside host (empty: the PC namespace); its exit code, -1 when it could not
    // be started. output (when given) receives what it printed.
    int Run(const std::string& host, const std::vector<std::string>& argv, std::string* output = nullptr);
    // Runs fn with the calling thread inside host's namespace; sockets created there stay there.
    bool InHost(const std::string& host, const std::function<void()>& fn);

    const std::string& TempDir() const { return m_tempDir; }

    // Stops every process, deletes the namespaces and returns the calling thread to the namespace it came
    // from; the destructor does it too.
    void Cleanup();

private:
    struct Network {
        std::string sw;
        std::string pcCidr;
        int prefix = 24;
        int ports = 0;
    };
    struct Process {
        pid_t pid = -1;
        std::string outputPath;
        std::string logPath;
        bool done = false;
        int status = 0;
    };

    std::string NsName(const std::string& tag) const;
    bool CreateNs(const std::string& name);
    int NsFd(const std::string& host) const;
    bool IpIn(const std::string& ns, const std::vector<std::string>& args);
    bool IpBatch(const std::string& ns, const std::vector<std::string>& lines);
    bool WaitLinkUp(const std::string& ns, const std::string& device);
    bool WriteSysctls(const std::string& ns, const std::vector<std::pair<std::string, std::string>>& values);
    int SpawnIn(int nsFd, const std::vector<std::string>& argv, const std::string& outputPath, int readyFd);
    void RemoveStaleNamespaces();
    bool Fail(const std::string& why);

    std::string m_error;
    std::string m_ipPath;
    std::string m_prefix;
    std::string m_tempDir;
    int m_origNsFd = -1;
    int m_pcNsFd = -1;
    pid_t m_enterTid = 0;
    bool m_entered = false;
    std::vector<Network> m_networks;
    std::map<std::string, int> m_nsFds;  // every namespace created, with a descriptor of it
    std::vector<std::string> m_nsOrder;
    std::map<std::string, int> m_hostDevices;
    int m_hostCount = 0;
    std::vector<Process> m_procs;
};

// True when the environment says every test that needs private namespaces must get them
// (ZF_REQUIRE_NETNS=1, set by CI): a test that cannot have them then fails instead of being skipped.
bool NetNsRequired();

// Empty when the running test may enter a private network namespace; otherwise why not. Under ctest each
// test sees its labels in ZF_TEST_LABELS (tools/TestLabels.cmake), and one that enters a namespace must be
// labelled netns, so that `ctest -L netns` and `-LE netns` choose right; elsewhere anything goes.
std::string NetnsLabelProblem();

}  // namespace zf::test

// Enters the fixture's namespaces in a test body or SetUp; skips the test where the machine cannot give us
// namespaces (fails it under ZF_REQUIRE_NETNS=1) and fails it when they break otherwise. Only in a test body
// or SetUp: in a helper function the skip would end the helper, not the test.
#define ZF_NETNS_ENTER_OR_SKIP(fixture, ...)                                                                  \
    do {                                                                                                      \
        const ::zf::test::NetNsStatus zfNetNsStatus_ = (fixture).Enter(__VA_ARGS__);                          \
        if (zfNetNsStatus_ == ::zf::test::NetNsStatus::Unavailable) {                                         \
            if (::zf::test::NetNsRequired())                                                                  \
                FAIL() << "private network namespaces required (ZF_REQUIRE_NETNS) but unavailable: "          \
                       << (fixture).Error();                                                                  \
            GTEST_SKIP() << "private network namespaces unavailable: " << (fixture).Error();                 \
        }                                                                                                     \
        ASSERT_TRUE(zfNetNsStatus_ == ::zf::test::NetNsStatus::Ready) << (fixture).Error();                   \
    } while (0)
