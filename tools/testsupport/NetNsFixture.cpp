/*
 * Builds a network of Linux network namespaces for a test. Enter moves the calling thread into a
 * private namespace, the PC. Each network is a switch namespace with a bridge, joined to the PC
 * and to hosts by veth pairs. Every ip command, sysctl write and spawned program runs in a forked
 * child that enters its target through a descriptor the fixture holds, so the test thread moves
 * only in InHost. Enter must come first; Cleanup, which the destructor also runs, stops processes,
 * deletes namespaces, returns the thread and removes the temporary folder.
 */
#include "tools/testsupport/NetNsFixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef ZF_ZEVSIM_PATH
#error "ZF_ZEVSIM_PATH must name the zevsim program (set by tools/CMakeLists.txt)"
#endif

namespace zf::test {

namespace {

// Numbers each Enter within the process, so two fixtures of one process get different name
// prefixes.
std::atomic<int> g_fixtureSerial{0};

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// execv does not search PATH, so programs are resolved here. A name holding a slash is only
// checked for being executable. Otherwise PATH is searched first, then the standard directories
// appended to it; an empty result means not found.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";  // ip lives in sbin
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Moves a descriptor to 10 or above, so that the child's dup2 onto 0..3 can never clobber it.
int HighFd(int fd) {
    // Negative descriptors and those already at 10 or above come back unchanged. Otherwise the
    // copy carries close-on-exec and the original is closed, so a failed fcntl leaves -1 and no
    // descriptor.
    if (fd < 0 || fd >= 10) return fd;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

// Joins with single blanks, for error messages.
std::string Join(const std::vector<std::string>& argv) {
    std::string s;
    for (const std::string& a : argv) s += (s.empty() ? "" : " ") + a;
    return s;
}

// Forks a child that enters nsFd (when >= 0), takes outFd as stdout and stderr and readyFd as descriptor 3,
// and executes program. Everything the child does before exec is async-signal-safe: the test process may
// run other threads.
pid_t ForkExec(int nsFd, const std::string& program, const std::vector<std::string>& argv, int outFd,
               int readyFd, bool dieWithParent) {
    // The argument array is built before fork, since allocating in the child of a multithreaded
    // process is not async-signal-safe.
    std::vector<char*> cargv;
    for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The parent death signal ends the child with the test; checking the parent id afterwards
    // covers a parent that died before prctl took effect.
    if (dieWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(125);
    }
    // Exit codes 125 (parent gone), 126 (setns failed) and 127 (exec failed) tell these early
    // failures apart.
    if (nsFd >= 0 && setns(nsFd, CLONE_NEWNET) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) dup2(devNull, 0);
    // Without an output descriptor, stdout and stderr go to /dev/null.
    dup2(outFd >= 0 ? outFd : devNull, 1);
    dup2(outFd >= 0 ? outFd : devNull, 2);
    if (readyFd >= 0) dup2(readyFd, 3);
    // Closes every descriptor from 4 up (from 3 without a ready descriptor), the originals of
    // outFd and devNull included, so the program inherits only 0 to 3.
    syscall(SYS_close_range, readyFd >= 0 ? 4u : 3u, ~0u, 0u);
    sigset_t none;
    sigemptyset(&none);
    // The mask is inherited from the forking thread; clearing it lets the program receive the
    // SIGTERM that Stop sends.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(program.c_str(), cargv.data());
    _exit(127);
}

// Retries on EINTR. A death by signal is reported shell-style as 128 plus its number, e.g. 137 for
// SIGKILL; the result is -1 when waiting fails.
int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Returns the whole file as bytes, or empty if it cannot be opened.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// With FTW_DEPTH nftw visits entries before their directory, so files are removed first and each
// directory once empty.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

std::string WithPrefix(const std::string& address, int prefix) {
    return address.find('/') == std::string::npos ? address + "/" + std::to_string(prefix) : address;
}

}  // namespace

bool NetNsRequired() {
    const char* value = std::getenv("ZF_REQUIRE_NETNS");
    // True when ZF_REQUIRE_NETNS is set, non-empty and not "0".
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::string NetnsLabelProblem() {
    const char* labels = std::getenv("ZF_TEST_LABELS");
    // Wrapping the list in commas matches whole labels only: "unit,netns" becomes ",unit,netns,"
    // and matches, while "netnsx" does not. An unset variable means no problem.
    if (labels == nullptr || ("," + std::string(labels) + ",").find(",netns,") != std::string::npos) return {};
    return std::string("this test enters a private network namespace but lacks the label netns (it has ") + labels +
           "): name ZF_REQUIRE_PRIVATE_NETNS, ZF_NETNS_ENTER_OR_SKIP, NetNsFixture or PeerNetns in the test or in "
           "its fixture class, see tools/TestLabels.cmake";
}

NetNsFixture::NetNsFixture() = default;

NetNsFixture::~NetNsFixture() { Cleanup(); }

// Records why and returns false; callers with other result types pair it with the comma operator,
// as in Fail(...), -1.
bool NetNsFixture::Fail(const std::string& why) {
    m_error = why;
    return false;
}

std::string NetNsFixture::NsName(const std::string& tag) const { return m_prefix + tag; }

// Returns Unavailable for what the machine lacks (ip, namespace support, a usable ip netns add)
// and Failed for errors the test should report.
NetNsStatus NetNsFixture::Enter(int networks) {
    if (m_entered) {
        m_error = "Enter called twice";
        return NetNsStatus::Failed;
    }
    m_error = NetnsLabelProblem();
    if (!m_error.empty()) return NetNsStatus::Failed;
    m_ipPath = FindProgram("ip");
    if (m_ipPath.empty()) {
        m_error = "the ip program (iproute2) is missing";
        return NetNsStatus::Unavailable;
    }
    // The original namespace is opened before unshare so that Cleanup can set the thread back;
    // thread-self is read because unshare changes only the calling thread.
    m_origNsFd = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_origNsFd < 0) {
        m_error = Errno("cannot open /proc/thread-self/ns/net");
        return NetNsStatus::Unavailable;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        m_error = Errno("unshare(CLONE_NEWNET)") + " (needs root)";
        close(m_origNsFd);
        m_origNsFd = -1;
        return NetNsStatus::Unavailable;
    }
    // From here on m_entered is set, so a later failure leaves the undoing to Cleanup.
    m_entered = true;
    m_enterTid = gettid();
    m_pcNsFd = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    struct stat pc {}, orig {}, init {};
    // Entering counts as confirmed only if the new namespace differs, by inode and device, from
    // the one left and from init's. A descriptor or stat that cannot be read counts as the same.
    const bool same = m_pcNsFd < 0 || fstat(m_pcNsFd, &pc) != 0 || fstat(m_origNsFd, &orig) != 0 ||
                      (pc.st_ino == orig.st_ino && pc.st_dev == orig.st_dev) ||
                      (stat("/proc/1/ns/net", &init) == 0 && pc.st_ino == init.st_ino && pc.st_dev == init.st_dev);
    if (same) {
        m_error = "could not confirm that the test left the machine's own network namespace";
        return NetNsStatus::Failed;
    }
    // E.g. "zft-4242-1-"; the process id after "zft-" is what RemoveStaleNamespaces checks.
    m_prefix = "zft-" + std::to_string(getpid()) + "-" + std::to_string(++g_fixtureSerial) + "-";
    RemoveStaleNamespaces();

    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the six X in place with a unique suffix; TMPDIR is used when set and
    // non-empty.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + m_prefix + "XXXXXX";
    if (!mkdtemp(templ.data())) {
        m_error = Errno("mkdtemp " + templ);
        return NetNsStatus::Failed;
    }
    m_tempDir = templ;

    // No IPv6 chatter; no reverse-path filter, so that units answering from odd addresses still arrive.
    WriteSysctls("", {{"/proc/sys/net/ipv6/conf/all/disable_ipv6", "1"},
                      {"/proc/sys/net/ipv6/conf/default/disable_ipv6", "1"},
                      {"/proc/sys/net/ipv4/conf/all/rp_filter", "0"},
                      {"/proc/sys/net/ipv4/conf/default/rp_filter", "0"}});
    if (!IpIn("", {"link", "set", "lo", "up"})) return NetNsStatus::Failed;

    // Named namespaces need `ip netns add` to work here (a writable /run/netns); probe it once.
    const std::string probe = NsName("probe");
    std::string output;
    if (Run("", {m_ipPath, "netns", "add", probe}, &output) != 0) {
        m_error = "ip netns add failed: " + output;
        return NetNsStatus::Unavailable;
    }
    // The probe namespace is deleted again at once; only whether it could be created matters.
    Run("", {m_ipPath, "netns", "del", probe});

    // Networks are numbered from 1, so the first one made here is network 1.
    for (int n = 0; n < networks; ++n)
        if (!AddNetwork()) return NetNsStatus::Failed;
    return NetNsStatus::Ready;
}

void NetNsFixture::RemoveStaleNamespaces() {
    DIR* dir = opendir("/run/netns");
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind("zft-", 0) != 0) continue;
        // strtol stops at the dash after the process id. Signal 0 only checks that the process
        // exists, and only ESRCH counts as gone, so namespaces of live processes, including those
        // of other users (EPERM), are kept.
        const long pid = std::strtol(name.c_str() + 4, nullptr, 10);
        if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) stale.push_back(name);
    }
    closedir(dir);
    // Deleting after closedir leaves the directory unchanged while it is read.
    for (const std::string& name : stale) Run("", {m_ipPath, "netns", "del", name});
}

bool NetNsFixture::CreateNs(const std::string& name) {
    std::string output;
    if (Run("", {m_ipPath, "netns", "add", name}, &output) != 0) return Fail("ip netns add " + name + ": " + output);
    // ip netns add bind-mounts the namespace at /run/netns/name; the descriptor held here is what
    // the forked children enter.
    const int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Run("", {m_ipPath, "netns", "del", name});
        return Fail(Errno("open /run/netns/" + name));
    }
    m_nsFds[name] = fd;
    // The creation order is kept so that Cleanup deletes namespaces newest first.
    m_nsOrder.push_back(name);
    return true;
}

int NetNsFixture::NsFd(const std::string& host) const {
    // The empty host name stands for the PC namespace; an unknown name gives -1.
    if (host.empty()) return m_pcNsFd;
    const auto it = m_nsFds.find(host);
    return it == m_nsFds.end() ? -1 : it->second;
}

bool NetNsFixture::IpIn(const std::string& ns, const std::vector<std::string>& args) {
    std::vector<std::string> argv{m_ipPath};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    // The message names the arguments, the namespace and ip's combined stdout and stderr.
    if (Run(ns, argv, &output) != 0) return Fail("ip " + Join(args) + (ns.empty() ? "" : " (in " + ns + ")") + ": " + output);
    return true;
}

bool NetNsFixture::IpBatch(const std::string& ns, const std::vector<std::string>& lines) {
    // One file in the temporary folder, truncated on each call, lets a single ip process apply all
    // lines; the inner scope closes it before ip reads it.
    const std::string path = m_tempDir + "/ip-batch.txt";
    {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& l : lines) out << l << '\n';
        if (!out) return Fail("cannot write " + path);
    }
    return IpIn(ns, {"-batch", path});
}

// A new veth is usable only once the kernel's link watcher has seen its carrier and replaced the "noop"
// queue that drops everything; under load that can take a while, and a first datagram sent earlier is lost.
bool NetNsFixture::WaitLinkUp(const std::string& ns, const std::string& device) {
    std::string output;
    // Polls every 10 ms, about 5 s in all; -o puts the link on one line, so the state and qdisc
    // checks see that device only.
    for (int i = 0; i < 500; ++i) {
        if (Run(ns, {m_ipPath, "-o", "link", "show", "dev", device}, &output) == 0 &&
            output.find("state UP") != std::string::npos && output.find("qdisc noop") == std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Fail("link " + device + (ns.empty() ? "" : " in " + ns) + " did not come up: " + output);
}

bool NetNsFixture::WriteSysctls(const std::string& ns, const std::vector<std::pair<std::string, std::string>>& values) {
    const int nsFd = NsFd(ns);
    if (nsFd < 0) return Fail("unknown host " + ns);
    // The writes happen in a forked child so the calling thread keeps its namespace; before _exit
    // the child only calls setns, open, write and close.
    const pid_t pid = fork();
    if (pid == 0) {
        // /proc/sys/net shows the namespace of the thread that opens it.
        if (setns(nsFd, CLONE_NEWNET) != 0) _exit(100);
        int failures = 0;
        for (const auto& [path, value] : values) {
            const int fd = open(path.c_str(), O_WRONLY);
            if (fd < 0 || write(fd, value.data(), value.size()) != ssize_t(value.size())) ++failures;
            if (fd >= 0) close(fd);
        }
        // The exit code is the count of failed writes, or 100 when setns failed, and the caller
        // reports it as that many values.
        _exit(failures);
    }
    if (pid < 0) return Fail(Errno("fork"));
    const int code = WaitExit(pid);
    if (code != 0) return Fail("could not set " + std::to_string(code) + " sysctl value(s) in " + (ns.empty() ? "the PC" : ns));
    return true;
}

int NetNsFixture::AddNetwork(const std::string& pcAddressCidr) {
    if (!m_entered) return Fail("Enter first"), 0;
    // Network numbers are 1-based and follow the order of successful additions; 0 is returned on
    // any failure.
    const int n = int(m_networks.size()) + 1;
    Network net;
    net.pcCidr = pcAddressCidr.empty() ? "10.77." + std::to_string(n) + ".1/24" : WithPrefix(pcAddressCidr, 24);
    net.prefix = std::atoi(net.pcCidr.c_str() + net.pcCidr.find('/') + 1);
    net.sw = NsName("s" + std::to_string(n));
    if (!CreateNs(net.sw)) return 0;
    WriteSysctls(net.sw, {{"/proc/sys/net/ipv6/conf/all/disable_ipv6", "1"},
                          {"/proc/sys/net/ipv6/conf/default/disable_ipv6", "1"}});
    const std::string dev = "zfnet" + std::to_string(n);
    // The bridge exists before the veth end "pc" is moved into the switch and made its port. The
    // PC end zfnet<n> gets the address, with "brd +" deriving the broadcast from the prefix. Both
    // ends must be up before a datagram gets through. STP off and a zero forward delay let the
    // bridge forward at once.
    if (!IpBatch(net.sw, {"link add br0 type bridge stp_state 0 forward_delay 0", "link set br0 up"}) ||
        !IpIn("", {"link", "add", dev, "type", "veth", "peer", "name", "pc", "netns", net.sw}) ||
        !IpBatch(net.sw, {"link set pc master br0", "link set pc up"}) ||
        !IpBatch("", {"address add " + net.pcCidr + " brd + dev " + dev, "link set " + dev + " up"}) ||
        !WaitLinkUp("", dev) || !WaitLinkUp(net.sw, "pc"))
        return 0;
    // The per-device rp_filter file exists only once the device does, hence after the link setup.
    WriteSysctls("", {{"/proc/sys/net/ipv4/conf/" + dev + "/rp_filter", "0"}});
    m_networks.push_back(net);
    return n;
}

// Only forms the name; it does not check that the network exists.
std::string NetNsFixture::PcDevice(int network) const { return "zfnet" + std::to_string(network); }

std::string NetNsFixture::PcAddress(int network) const {
    if (network < 1 || network > int(m_networks.size())) return {};
    const std::string& cidr = m_networks[std::size_t(network - 1)].pcCidr;
    return cidr.substr(0, cidr.find('/'));
}

int NetNsFixture::Prefix(int network) const {
    // An unknown network gives the default 24.
    if (network < 1 || network > int(m_networks.size())) return 24;
    return m_networks[std::size_t(network - 1)].prefix;
}

std::string NetNsFixture::AddHost(int network, const std::vector<std::string>& addresses) {
    if (!m_entered) return Fail("Enter first"), std::string();
    if (network < 1 || network > int(m_networks.size())) return Fail("no network " + std::to_string(network)), std::string();
    // Host names count across all networks: h1, h2, and so on.
    const std::string name = NsName("h" + std::to_string(++m_hostCount));
    if (!CreateNs(name)) return {};
    // promote_secondaries keeps a device's other addresses when its primary one is removed;
    // reverse-path filtering is off as in the PC.
    if (!WriteSysctls(name, {{"/proc/sys/net/ipv4/conf/all/rp_filter", "0"},
                             {"/proc/sys/net/ipv4/conf/default/rp_filter", "0"},
                             {"/proc/sys/net/ipv4/conf/all/promote_secondaries", "1"},
                             {"/proc/sys/net/ipv4/conf/default/promote_secondaries", "1"}}))
        return {};
    WriteSysctls(name, {{"/proc/sys/net/ipv6/conf/all/disable_ipv6", "1"},
                        {"/proc/sys/net/ipv6/conf/default/disable_ipv6", "1"}});
    // The device counter starts at 0, so the host's first link is eth0 and later AttachHost calls
    // add eth1, eth2, and so on.
    m_hostDevices[name] = 0;
    if (AttachHost(name, network, addresses).empty()) return {};
    return name;
}

// Each attachment adds a veth pair: port<m> on the network's bridge and eth<k> in the host, set up
// with lo up and the given addresses. Returns the host's device name, or empty on failure.
std::string NetNsFixture::AttachHost(const std::string& host, int network, const std::vector<std::string>& addresses) {
    const auto dev = m_hostDevices.find(host);
    if (dev == m_hostDevices.end()) return Fail("unknown host " + host), std::string();
    if (network < 1 || network > int(m_networks.size())) return Fail("no network " + std::to_string(network)), std::string();
    Network& net = m_networks[std::size_t(network - 1)];
    const std::string device = "eth" + std::to_string(dev->second++);
    const std::string port = "port" + std::to_string(++net.ports);
    std::vector<std::string> lines{"link set lo up", "link set " + device + " up"};
    for (const std::string& a : addresses) lines.push_back("address add " + WithPrefix(a, net.prefix) + " brd + dev " + device);
    if (!IpIn(net.sw, {"link", "add", port, "type", "veth", "peer", "name", device, "netns", host}) ||
        !IpBatch(net.sw, {"link set " + port + " master br0", "link set " + port + " up"}) || !IpBatch(host, lines) ||
        !WaitLinkUp(host, device) || !WaitLinkUp(net.sw, port))
        return {};
    return device;
}

bool NetNsFixture::AddAddresses(const std::string& host, const std::string& device, const std::string& first,
                                int count, int prefix) {
    in_addr a{};
    if (inet_pton(AF_INET, first.c_str(), &a) != 1) return Fail("not an IPv4 address: " + first);
    if (prefix < 0) prefix = 24;
    std::vector<std::string> lines;
    std::uint32_t ip = ntohl(a.s_addr);
    for (int i = 0; i < count; ++i, ++ip) {
        char text[INET_ADDRSTRLEN];
        const in_addr n{htonl(ip)};
        inet_ntop(AF_INET, &n, text, sizeof text);
        lines.push_back("address add " + std::string(text) + "/" + std::to_string(prefix) + " brd + dev " + device);
    }
    return IpBatch(host, lines);
}

bool NetNsFixture::IgnorePing(const std::string& host, bool ignore) {
    // The PC (empty name) and unknown hosts are refused.
    if (host.empty() || !m_nsFds.count(host)) return Fail("unknown host " + host);
    return WriteSysctls(host, {{"/proc/sys/net/ipv4/icmp_echo_ignore_all", ignore ? "1" : "0"}});
}

// The output file is moved high before fork so the child's dup2 cannot overwrite it. The returned
// handle is the index into m_procs and stays valid until Cleanup, the only place that clears it.
int NetNsFixture::SpawnIn(int nsFd, const std::vector<std::string>& argv, const std::string& outputPath, int readyFd) {
    const int out = HighFd(open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out < 0) return Fail(Errno("open " + outputPath)), -1;
    const pid_t pid = ForkExec(nsFd, argv[0], argv, out, readyFd, true);
    close(out);
    if (pid < 0) return Fail(Errno("fork")), -1;
    Process p;
    p.pid = pid;
    p.outputPath = outputPath;
    m_procs.push_back(p);
    return int(m_procs.size()) - 1;
}

int NetNsFixture::Spawn(const std::string& host, const std::vector<std::string>& argv) {
    const int nsFd = NsFd(host);
    if (nsFd < 0) return Fail("unknown host " + host), -1;
    if (argv.empty()) return Fail("nothing to run"), -1;
    std::vector<std::string> args = argv;
    args[0] = FindProgram(argv[0]);
    if (args[0].empty()) return Fail("program not found: " + argv[0]), -1;
    // argv[0] is replaced by the resolved path; output goes to proc<k>.out, k being the handle
    // this call returns.
    return SpawnIn(nsFd, args, m_tempDir + "/proc" + std::to_string(m_procs.size()) + ".out", -1);
}

int NetNsFixture::StartSim(const std::string& host, const std::vector<std::string>& args) {
    const int nsFd = NsFd(host);
    if (nsFd < 0) return Fail("unknown host " + host), -1;
    // An option counts as given in both the "--log x" and "--log=x" forms.
    auto given = [&](const std::string& option) {
        for (const std::string& a : args)
            if (a == option || a.rfind(option + "=", 0) == 0) return true;
        return false;
    };
    // k equals the handle SpawnIn returns next, so the files are sim<k>.log and sim<k>.out. The
    // simulator's path is used as built in, not looked up.
    const std::string k = std::to_string(m_procs.size());
    std::vector<std::string> argv{ZF_ZEVSIM_PATH, "--ready-fd", "3"};
    std::string logPath;
    if (!given("--log")) {
        logPath = m_tempDir + "/sim" + k + ".log";
        argv.insert(argv.end(), {"--log", logPath});
    }
    if (!given("--lifetime")) argv.insert(argv.end(), {"--lifetime", "120"});
    argv.insert(argv.end(), args.begin(), args.end());

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return Fail(Errno("pipe")), -1;
    const int readEnd = pipeFds[0];
    // The write end is moved high so the child can put it at descriptor 3, which --ready-fd names.
    // The parent closes its copy so that end of file arrives once the child exits or closes its
    // end.
    const int writeEnd = HighFd(pipeFds[1]);
    const int handle = SpawnIn(nsFd, argv, m_tempDir + "/sim" + k + ".out", writeEnd);
    close(writeEnd);
    if (handle < 0) {
        close(readEnd);
        return -1;
    }
    m_procs[std::size_t(handle)].logPath = logPath;

    // It writes "READY" once its socket listens; end of file means it gave up.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Reads until a newline or 15 s have passed; a poll timeout or error loops back and recomputes
    // the time left.
    while (said.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{readEnd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[64];
        const ssize_t n = read(readEnd, buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, std::size_t(n));
    }
    close(readEnd);
    // Anything other than a line starting "READY" stops the process and reports its output.
    if (said.rfind("READY", 0) == 0) return handle;
    Stop(handle);
    return Fail("zevsim did not start (" + Join(argv) + "): " + Output(handle)), -1;
}

std::string NetNsFixture::SimLogPath(int handle) const {
    // Empty also when the caller passed its own --log.
    if (handle < 0 || handle >= int(m_procs.size())) return {};
    return m_procs[std::size_t(handle)].logPath;
}

pid_t NetNsFixture::Pid(int handle) const {
    if (handle < 0 || handle >= int(m_procs.size())) return -1;
    return m_procs[std::size_t(handle)].pid;
}

std::string NetNsFixture::Output(int handle) const {
    if (handle < 0 || handle >= int(m_procs.size())) return {};
    return ReadFile(m_procs[std::size_t(handle)].outputPath);
}

int NetNsFixture::Stop(int handle) {
    if (handle < 0 || handle >= int(m_procs.size())) return -1;
    Process& p = m_procs[std::size_t(handle)];
    // The status is cached: a second Stop returns it without signalling a process id that may have
    // been reused.
    if (p.done) return p.status;
    kill(p.pid, SIGTERM);
    int status = 0;
    pid_t r = 0;
    // SIGTERM gets 300 rounds of 10 ms, about 3 s, before SIGKILL; the status is coded as in
    // WaitExit.
    for (int i = 0; i < 300 && (r = waitpid(p.pid, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r == 0) {
        kill(p.pid, SIGKILL);
        r = waitpid(p.pid, &status, 0);
    }
    p.done = true;
    p.status = r < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return p.status;
}

// Runs argv in host and returns its exit code, or -1 for setup failures; output receives stdout
// and stderr together.
int NetNsFixture::Run(const std::string& host, const std::vector<std::string>& argv, std::string* output) {
    const int nsFd = NsFd(host);
    if (nsFd < 0 && !host.empty()) return Fail("unknown host " + host), -1;
    if (argv.empty()) return Fail("nothing to run"), -1;
    std::vector<std::string> args = argv;
    args[0] = FindProgram(argv[0]);
    if (args[0].empty()) return Fail("program not found: " + argv[0]), -1;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return Fail(Errno("pipe")), -1;
    const int writeEnd = HighFd(pipeFds[1]);
    // Before Enter there is no PC namespace: run where we are.
    const pid_t pid = ForkExec(m_entered ? nsFd : -1, args[0], args, writeEnd, -1, true);
    close(writeEnd);
    std::string text;
    char buf[4096];
    // The pipe is drained before waiting, so a child with much output cannot block on a full pipe.
    // End of file comes once the child has exited, as the parent closed its write end.
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, std::size_t(n));
    }
    close(pipeFds[0]);
    if (pid < 0) return Fail(Errno("fork")), -1;
    const int code = WaitExit(pid);
    if (output) *output = text;
    // A program that itself exits with 127 is reported the same way; the code is still returned.
    if (code == 127) Fail("could not execute " + args[0]);
    return code;
}

// Moves the calling thread into host's namespace for fn and back afterwards; the struct's
// destructor restores it also when fn throws. Sockets that fn opens stay in the host's namespace.
bool NetNsFixture::InHost(const std::string& host, const std::function<void()>& fn) {
    const int nsFd = NsFd(host);
    if (nsFd < 0) return Fail("unknown host " + host);
    const int back = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (back < 0) return Fail(Errno("open /proc/thread-self/ns/net"));
    if (setns(nsFd, CLONE_NEWNET) != 0) {
        close(back);
        return Fail(Errno("setns " + host));
    }
    struct Return {
        int fd;
        ~Return() {
            setns(fd, CLONE_NEWNET);
            close(fd);
        }
    } returner{back};
    fn();
    return true;
}

void NetNsFixture::Cleanup() {
    // Processes are stopped before their namespaces are deleted, and namespaces go newest first.
    for (std::size_t i = 0; i < m_procs.size(); ++i) Stop(int(i));
    for (auto it = m_nsOrder.rbegin(); it != m_nsOrder.rend(); ++it) {
        close(m_nsFds[*it]);
        Run("", {m_ipPath, "netns", "del", *it});
    }
    m_nsOrder.clear();
    m_nsFds.clear();
    m_hostDevices.clear();
    m_networks.clear();
    // Namespaces belong to threads, so only the thread that entered is set back; Cleanup on
    // another thread leaves the namespace as it is.
    if (m_entered && gettid() == m_enterTid && m_origNsFd >= 0) setns(m_origNsFd, CLONE_NEWNET);
    m_entered = false;
    if (m_origNsFd >= 0) close(m_origNsFd);
    if (m_pcNsFd >= 0) close(m_pcNsFd);
    m_origNsFd = m_pcNsFd = -1;
    if (!m_tempDir.empty()) {
        // With ZF_KEEP_TEST_FILES set to any value the folder is kept and its path printed;
        // otherwise it is removed without following symlinks.
        if (std::getenv("ZF_KEEP_TEST_FILES")) std::fprintf(stderr, "NetNsFixture: kept %s\n", m_tempDir.c_str());
        else nftw(m_tempDir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        m_tempDir.clear();
    }
    m_procs.clear();
}

}  // namespace zf::test
