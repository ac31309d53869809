/*
 * Simulates a set of NetBurner and STM32 units on one UDP socket inside a private network
 * namespace. Run calls Prepare, which checks the namespace and item table, opens the logs, makes
 * every unit address local and binds the socket; Serve then loops until the lifetime ends or a
 * signal arrives. Received requests are dispatched by their first bytes to OnNetBurner or OnStm32.
 * These never send directly: Answer and ScheduleMove push timed actions into m_queue, and
 * RunDueActions sends due answers in sendmmsg batches and carries out address moves between them.
 */
#include "Simulator.h"

#include "PrivateNamespace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zf::sim {

namespace {

// sig_atomic_t and volatile allow RequestStop to set this flag from a signal handler. Serve tests
// it once per loop.
volatile std::sig_atomic_t g_stop = 0;

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// True when all n bytes are 0xFF, the wildcard form of a target MAC.
bool AllFF(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0xFF) return false;
    return true;
}

}  // namespace

// Moves the unit configurations out of the settings into m_units with interface index 0, which
// PrepareAddresses fills in later. m_s.units is left empty, so only m_units holds the
// configurations.
Simulator::Simulator(SimSettings settings) : m_s(std::move(settings)) {
    for (UnitConfig& c : m_s.units) m_units.push_back(Unit{std::move(c), 0});
    m_s.units.clear();
}

// Standard output, used when a path is -, is not closed here.
Simulator::~Simulator() {
    if (m_fd >= 0) close(m_fd);
    if (m_log && m_log != stdout) std::fclose(m_log);
    if (m_nbDump && m_nbDump != stdout) std::fclose(m_nbDump);
}

void Simulator::RequestStop() { g_stop = 1; }

// Returns 2 when preparation fails and 0 after serving. READY goes to readyFd only once the socket
// is bound, so a starter waiting for it can send at once. The descriptor is closed whether or not
// the write succeeded.
int Simulator::Run() {
    m_start = Clock::now();
    const std::string error = Prepare();
    if (!error.empty()) {
        std::fprintf(stderr, "zevsim: %s\n", error.c_str());
        if (m_log) {
            Log("EV", "error " + error);
            Flush();
        }
        return 2;
    }
    Log("EV", "ready units=" + std::to_string(m_units.size()) + " port=" + std::to_string(m_s.port));
    Flush();
    if (m_s.readyFd >= 0) {
        const char ready[] = "READY\n";
        if (write(m_s.readyFd, ready, sizeof ready - 1) < 0) { /* the starter went away; serve anyway */ }
        close(m_s.readyFd);
    }
    Serve();
    Flush();
    return 0;
}

std::string Simulator::Prepare() {
    // The namespace check comes first, so nothing is added to an interface or bound in a namespace
    // that is refused.
    if (std::string e = CheckPrivateNamespace(); !e.empty()) return e;
    if (std::string e = stm::CheckItemTable(); !e.empty()) return "internal: " + e;
    if (m_units.empty()) return "no units given (--stm32 or --netburner)";
    if (!m_s.logPath.empty()) {
        m_log = m_s.logPath == "-" ? stdout : std::fopen(m_s.logPath.c_str(), "a");
        if (!m_log) return Errno(("cannot open log " + m_s.logPath).c_str());
    }
    if (!m_s.nbDumpPath.empty()) {
        m_nbDump = m_s.nbDumpPath == "-" ? stdout : std::fopen(m_s.nbDumpPath.c_str(), "a");
        if (!m_nbDump) return Errno(("cannot open " + m_s.nbDumpPath).c_str());
    }
    if (std::string e = PrepareAddresses(); !e.empty()) return e;
    return OpenSocket();
}

// Makes every unit address and every fromIp local. Missing addresses go onto one interface: the
// one given by --iface, or else the only interface other than lo. The prefix comes from the
// settings, else from the first address already on that interface, else 24.
std::string Simulator::PrepareAddresses() {
    if (std::string e = m_addrs.Refresh(); !e.empty()) return e;
    if (!m_s.iface.empty()) {
        m_addIfindex = InterfaceAddresses::IndexOf(m_s.iface);
        if (!m_addIfindex) return "no interface " + m_s.iface;
    } else {
        // The only interface besides the loopback, if there is exactly one.
        std::set<int> candidates;
        if (struct if_nameindex* names = if_nameindex()) {
            for (struct if_nameindex* n = names; n->if_index; ++n)
                if (std::strcmp(n->if_name, "lo") != 0) candidates.insert(int(n->if_index));
            if_freenameindex(names);
        }
        if (candidates.size() == 1) m_addIfindex = *candidates.begin();
    }
    const std::string addIfname = IfName(m_addIfindex);
    int prefix = m_s.prefix;
    for (const auto& e : m_addrs.Entries())
        if (prefix < 0 && e.ifindex == m_addIfindex) prefix = e.prefix;
    if (prefix < 0) prefix = 24;

    std::set<std::uint32_t> local;
    for (const auto& e : m_addrs.Entries()) local.insert(e.ip);
    std::vector<std::uint32_t> needed;
    for (const Unit& u : m_units) {
        needed.push_back(u.cfg.ip);
        if (u.cfg.behaviour.fromIp) needed.push_back(u.cfg.behaviour.fromIp);
    }
    int added = 0;
    for (std::uint32_t ip : needed) {
        if (local.count(ip)) continue;
        if (!m_s.addAddresses) return "address " + IPv4Text(ip) + " is not local (and --no-add-addresses)";
        if (!m_addIfindex) return "address " + IPv4Text(ip) + " is not local and there is no single interface "
                                  "to add it to: give --iface";
        if (added == 0) {
            // Removing a primary address must not take the unit addresses behind it along.
            InterfaceAddresses::SetConf(addIfname, "promote_secondaries", "1");
        }
        // Each added address enters local at once, so an address needed by two units is added only
        // once.
        if (std::string e = m_addrs.Add(m_addIfindex, ip, prefix); !e.empty()) return e;
        local.insert(ip);
        ++added;
    }
    if (added) {
        Log("EV", "addresses-added count=" + std::to_string(added) + " if=" + addIfname);
        // The list is read again so that Find below sees the added addresses and their interface
        // index.
        if (std::string e = m_addrs.Refresh(); !e.empty()) return e;
    }
    // Each unit learns the interface its address sits on. Hears uses it for broadcasts, and
    // SendFrom uses it as the outgoing interface.
    for (Unit& u : m_units) {
        const InterfaceAddresses::Entry* e = m_addrs.Find(u.cfg.ip);
        if (!e) return "address " + IPv4Text(u.cfg.ip) + " did not appear";
        u.ifindex = e->ifindex;
    }
    return {};
}

std::string Simulator::OpenSocket() {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) return Errno("socket");
    const int one = 1;
    if (setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) return Errno("SO_BROADCAST");
    if (setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one) != 0) return Errno("IP_PKTINFO");
    // Room for the requests of several searches at once; the forced size needs root, the plain one not.
    const int bufSize = 4 << 20;
    // 4 << 20 is 4 MiB. When the forced option is refused, the plain one is tried, which the
    // kernel may cap lower.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &bufSize, sizeof bufSize) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bufSize, sizeof bufSize);
    if (setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &bufSize, sizeof bufSize) != 0)
        setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bufSize, sizeof bufSize);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(std::uint16_t(m_s.port));
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        return Errno(("bind 0.0.0.0:" + std::to_string(m_s.port)).c_str());
    return {};
}

// Each round runs due actions first. It then sleeps in ppoll until a datagram arrives or until the
// earlier of the lifetime end and the due time at the top of the queue.
void Simulator::Serve() {
    const auto end = m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_s.lifetimeSec));
    sigset_t waitMask;
    // ppoll swaps in this mask only for the wait: the current mask minus SIGTERM, SIGINT and
    // SIGHUP. Those signals can therefore break the wait even when they are blocked elsewhere, and
    // the EINTR return loops back to test g_stop.
    sigprocmask(SIG_SETMASK, nullptr, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    while (!g_stop) {
        RunDueActions();
        Flush();
        auto now = Clock::now();
        if (now >= end) {
            Log("EV", "stop reason=lifetime");
            return;
        }
        auto wake = end;
        if (!m_queue.empty() && m_queue.top().due < wake) wake = m_queue.top().due;
        // An action that fell due while the last ones ran gives a negative wait: poll without waiting.
        const auto wait = std::max(std::chrono::nanoseconds(0), std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now));
        timespec ts{};
        // Splits the wait into seconds and nanoseconds: 1.25 s gives tv_sec 1 and tv_nsec
        // 250000000.
        ts.tv_sec = time_t(wait.count() / 1000000000);
        ts.tv_nsec = long(wait.count() % 1000000000);
        pollfd p{m_fd, POLLIN, 0};
        const int r = ppoll(&p, 1, &ts, &waitMask);
        if (r < 0 && errno != EINTR) {
            Log("EV", "error " + Errno("ppoll"));
            return;
        }
        if (r > 0) ReceiveAll();
    }
    Log("EV", "stop reason=signal");
}

// Reads until recvmsg fails, which on the non-blocking socket means no datagram is left. The
// static 64 KiB buffer holds any UDP payload. Datagram points into it, so whatever is kept past
// OnDatagram must be copied, as Answer does into its own Bytes.
void Simulator::ReceiveAll() {
    static std::uint8_t buf[65536];
    for (;;) {
        sockaddr_in from{};
        iovec iov{buf, sizeof buf};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + 64];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(m_fd, &msg, MSG_DONTWAIT);
        if (n < 0) return;  // EAGAIN: drained
        Datagram d{buf, std::size_t(n), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), 0, 0};
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo pi{};
                std::memcpy(&pi, CMSG_DATA(c), sizeof pi);
                d.toIp = ntohl(pi.ipi_addr.s_addr);
                d.ifindex = pi.ipi_ifindex;
            }
        }
        // A datagram larger than the buffer is dropped rather than handled in part.
        if (msg.msg_flags & MSG_TRUNC) {
            Log("EV", "truncated from=" + IPv4Text(d.fromIp));
            continue;
        }
        Log("RX", "if=" + IfName(d.ifindex) + " from=" + IPv4Text(d.fromIp) + ":" + std::to_string(d.fromPort) +
                      " to=" + IPv4Text(d.toIp) + " len=" + std::to_string(n) + " data=" + ToHex(buf, std::size_t(n)));
        OnDatagram(d);
    }
}

void Simulator::RunDueActions() {
    // Answers that are due together leave in batches of one system call; moves run in their place in the
    // order, between batches.
    std::vector<Action> batch;
    // Loops until nothing is due or the socket is full, taking at most kSendBatch answers per
    // pass. A move met after answers closes the batch, so those answers still leave from the
    // address they were built with; the move then runs on the next pass.
    for (;;) {
        batch.clear();
        const auto now = Clock::now();
        while (!m_queue.empty() && m_queue.top().due <= now && batch.size() < kSendBatch) {
            if (m_queue.top().move) {
                if (!batch.empty()) break;  // what was taken first goes out first
                Action a = m_queue.top();
                m_queue.pop();
                Move(a);
                continue;
            }
            // The element is popped right away; its data may be moved out first.
            batch.push_back(std::move(const_cast<Action&>(m_queue.top())));
            m_queue.pop();
        }
        if (batch.empty()) break;
        if (!SendBatch(batch)) break;  // the socket is full: the rest waits
    }
    // Runs after every call, even when nothing was due, but logs only once the queue has emptied.
    NoteBurstEnd();
}

// Returns false when the socket buffer is full, after putting the unsent rest back into the queue
// 200 µs later. Any other error logs the first unsent answer, drops it and goes on with the next
// one.
bool Simulator::SendBatch(std::vector<Action>& batch) {
    std::size_t next = 0;
    while (next < batch.size()) {
        int err = 0;
        // Every answer that SendFrom reports as sent is counted and logged before any error is
        // handled.
        const std::size_t sent = SendFrom(batch.data() + next, batch.size() - next, &err);
        for (std::size_t i = next; i < next + sent; ++i) LogSent(batch[i]);
        next += sent;
        if (next == batch.size()) break;
        if (err == EAGAIN || err == ENOBUFS) {
            // Try again shortly, the order kept by seq.
            for (std::size_t i = next; i < batch.size(); ++i) {
                batch[i].due = Clock::now() + std::chrono::microseconds(200);
                m_queue.push(std::move(batch[i]));
            }
            return false;
        }
        const Action& a = batch[next];
        Log("EV", "send-error unit=" + IPv4Text(m_units[a.unit].cfg.ip) + " from=" + IPv4Text(a.src) + " to=" +
                      IPv4Text(a.dstIp) + " error=" + std::strerror(err ? err : EMSGSIZE));
        ++next;
    }
    return true;
}

// Each sent answer widens the current burst: the first sets m_burstFirst, and each one moves
// m_burstLast. The TX line is written only with logTx, but the answer is counted regardless.
void Simulator::LogSent(const Action& a) {
    const double t = MonotonicSeconds();
    if (m_burstAnswers == 0) m_burstFirst = t;
    m_burstLast = t;
    ++m_burstAnswers;
    if (!m_s.logTx) return;
    const Unit& u = m_units[a.unit];
    Log("TX", "unit=" + IPv4Text(u.cfg.ip) + " from=" + IPv4Text(a.src) + ":" + std::to_string(m_s.port) +
                  " to=" + IPv4Text(a.dstIp) + ":" + std::to_string(a.dstPort) + " len=" + std::to_string(a.data.size()) +
                  " data=" + ToHex(a.data));
}

void Simulator::NoteBurstEnd() {
    // Nothing more to send for now: the answers sent since the queue was last empty were one burst.
    if (m_burstAnswers == 0 || !m_queue.empty()) return;
    char text[128];
    std::snprintf(text, sizeof text, "burst answers=%llu first=%.6f last=%.6f", static_cast<unsigned long long>(m_burstAnswers),
                  m_burstFirst, m_burstLast);
    Log("EV", text);
    // The next answer sent starts a new burst, because LogSent sees a count of zero.
    m_burstAnswers = 0;
}

// Uses monotonic time, unaffected by clock changes, for burst times; log lines use Clock relative
// to m_start instead.
double Simulator::MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Builds up to kSendBatch messages on the stack, each with its own destination and an IP_PKTINFO
// control message. Its ipi_spec_dst and ipi_ifindex choose the unit's source address and
// interface, and one sendmmsg sends them all. Returns how many went out whole. *pErr holds errno
// when none went, EMSGSIZE when one went short, and 0 otherwise.
std::size_t Simulator::SendFrom(const Action* actions, std::size_t count, int* pErr) {
    count = std::min(count, kSendBatch);
    sockaddr_in to[kSendBatch];
    iovec iov[kSendBatch];
    alignas(cmsghdr) char control[kSendBatch][CMSG_SPACE(sizeof(in_pktinfo))];
    mmsghdr msgs[kSendBatch];
    std::memset(control, 0, sizeof control);
    std::memset(msgs, 0, sizeof msgs);
    for (std::size_t i = 0; i < count; ++i) {
        const Action& a = actions[i];
        to[i] = sockaddr_in{};
        to[i].sin_family = AF_INET;
        to[i].sin_port = htons(a.dstPort);
        to[i].sin_addr.s_addr = htonl(a.dstIp);
        iov[i] = iovec{const_cast<std::uint8_t*>(a.data.data()), a.data.size()};
        msghdr& msg = msgs[i].msg_hdr;
        msg.msg_name = &to[i];
        msg.msg_namelen = sizeof to[i];
        msg.msg_iov = &iov[i];
        msg.msg_iovlen = 1;
        msg.msg_control = control[i];
        msg.msg_controllen = sizeof control[i];
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo pi{};
        pi.ipi_ifindex = a.ifindex;
        pi.ipi_spec_dst.s_addr = htonl(a.src);
        std::memcpy(CMSG_DATA(c), &pi, sizeof pi);
    }
    const int n = sendmmsg(m_fd, msgs, unsigned(count), MSG_DONTWAIT);
    if (n < 0) {
        *pErr = errno;
        return 0;
    }
    // A datagram that went out shorter than it is counts as failed.
    for (int i = 0; i < n; ++i) {
        if (msgs[i].msg_len != iov[i].iov_len) {
            *pErr = EMSGSIZE;
            return std::size_t(i);
        }
    }
    *pErr = 0;
    return std::size_t(n);
}

// A muted unit hears nothing. A datagram to the unit's own address is heard on any interface; a
// limited or directed broadcast is heard only on the interface of the unit's address.
bool Simulator::Hears(const Unit& u, const Datagram& d) const {
    if (u.cfg.behaviour.mute) return false;
    if (d.toIp == u.cfg.ip) return true;
    return u.ifindex == d.ifindex && m_addrs.IsBroadcast(d.toIp);
}

void Simulator::OnDatagram(const Datagram& d) {
    // Pacing counts from zero for every received request, so the first unit answering it gets no
    // pacing delay.
    m_burst = 0;
    if (d.len >= 4 && std::memcmp(d.data, "BURN", 4) == 0) OnNetBurner(d);
    else if (d.len >= 8 && std::memcmp(d.data, "ZEVPC2UN", 8) == 0) OnStm32(d);
    // Anything else (other units' answers heard by broadcast, stray traffic) is only logged.
}

// Queues repeat copies of one answer, all due at the same moment with successive seq numbers, and
// returns that moment. The due time adds the unit's delay plus paceUs for each answer already
// queued for this request: with paceUs 100, the third answering unit waits 200 µs more. A length
// override truncates the answer or pads it with 0x5A bytes.
Simulator::Clock::time_point Simulator::Answer(std::size_t index, Bytes data, const Datagram& d) {
    const Unit& u = m_units[index];
    const Behaviour& b = u.cfg.behaviour;
    if (b.length >= 0) data.resize(std::size_t(b.length), 0x5A);
    auto due = Clock::now() + std::chrono::milliseconds(b.delayMs) + std::chrono::microseconds(m_s.paceUs) * m_burst;
    ++m_burst;
    for (int i = 0; i < b.repeat; ++i) {
        Action a;
        a.due = due;
        a.seq = ++m_seq;
        a.unit = index;
        a.src = b.fromIp ? b.fromIp : u.cfg.ip;
        a.ifindex = u.ifindex;
        a.dstIp = b.broadcast ? 0xFFFFFFFFu : d.fromIp;
        a.dstPort = d.fromPort;
        a.data = data;
        m_queue.push(std::move(a));
    }
    return due;
}

void Simulator::ScheduleMove(std::size_t index, std::uint32_t newIp, int prefix, Clock::time_point after) {
    Action a;
    a.due = after;
    a.seq = ++m_seq;  // after the answers queued before it for the same moment
    a.move = true;
    a.unit = index;
    a.newIp = newIp;
    a.newPrefix = prefix;
    m_queue.push(std::move(a));
}

// Adds the new address first when it is not local, then points the unit at it. The old address is
// removed only when keepOldAddress is off and no unit uses it as its address or fromIp. A failed
// add leaves the unit on its old address. The unit keeps its interface index, so the new address
// is added on that interface.
void Simulator::Move(const Action& a) {
    Unit& u = m_units[a.unit];
    const std::uint32_t oldIp = u.cfg.ip;
    if (oldIp == a.newIp) return;
    if (!m_addrs.Find(a.newIp)) {
        // Set before adding, so that removing the old primary address later keeps the secondary
        // ones, including the new address.
        InterfaceAddresses::SetConf(IfName(u.ifindex), "promote_secondaries", "1");
        if (std::string e = m_addrs.Add(u.ifindex, a.newIp, a.newPrefix); !e.empty()) {
            Log("EV", "move-failed unit=" + IPv4Text(oldIp) + " to=" + IPv4Text(a.newIp) + " error=" + e);
            return;
        }
    }
    u.cfg.ip = a.newIp;
    bool stillUsed = m_s.keepOldAddress;
    // The unit itself already holds the new address here, so it does not count as a user of the
    // old one.
    for (const Unit& other : m_units)
        if (other.cfg.ip == oldIp || other.cfg.behaviour.fromIp == oldIp) stillUsed = true;
    if (!stillUsed) {
        const InterfaceAddresses::Entry* e = m_addrs.Find(oldIp);
        if (e) m_addrs.Remove(e->ifindex, oldIp, e->prefix);
    }
    // Refresh keeps Find and IsBroadcast in step with the changed interface.
    m_addrs.Refresh();
    Log("EV", "move unit=" + IPv4Text(oldIp) + " to=" + IPv4Text(a.newIp) + "/" + std::to_string(a.newPrefix) +
                  " mac=" + MacText(u.cfg.mac));
}

// --- NetBurner -------------------------------------------------------------------------------------------

Bytes Simulator::NetBurnerAnswer(const Unit& u) const {
    // The reply is 153 zero bytes holding NETB, the big-endian record length at 5, and the
    // address, mask, gateway and MAC at their offsets. Then come the module text with its NUL and,
    // with hasApp, the application text with its NUL. Pokes overwrite bytes at given offsets,
    // growing the reply with zeros when an offset lies beyond its end.
    Bytes r(nb::kNameOffset, 0);
    std::memcpy(r.data(), "NETB", 4);
    PutBe32(r.data() + 5, std::uint32_t(nb::kRecordLength));
    // configuredIp is reported rather than the current ip, so a unit can answer from one address
    // while announcing another.
    PutIPv4(r.data() + nb::kIpOffset, u.cfg.configuredIp);
    PutIPv4(r.data() + nb::kMaskOffset, u.cfg.mask);
    PutIPv4(r.data() + nb::kGatewayOffset, u.cfg.gateway);
    std::memcpy(r.data() + nb::kMacOffset, u.cfg.mac.data(), 6);
    r.insert(r.end(), u.cfg.module.begin(), u.cfg.module.end());
    r.push_back(0);
    if (u.cfg.hasApp) {
        r.insert(r.end(), u.cfg.app.begin(), u.cfg.app.end());
        r.push_back(0);
    }
    for (const auto& [offset, bytes] : u.cfg.behaviour.pokes) {
        if (r.size() < offset + bytes.size()) r.resize(offset + bytes.size(), 0);
        std::memcpy(r.data() + offset, bytes.data(), bytes.size());
    }
    return r;
}

// A read request must be exactly 153 bytes, all zero after the action byte, and every NetBurner
// unit that hears it answers. A write is dumped as hex to m_nbDump, checked for length, and
// applied to each NetBurner unit that hears it and has the MAC it names.
void Simulator::OnNetBurner(const Datagram& d) {
    const std::string from = IPv4Text(d.fromIp);
    const char action = d.len > nb::kActionOffset ? char(d.data[nb::kActionOffset]) : 0;
    if (action == 'R') {
        if (d.len != nb::kRequestSize) {
            Log("EV", "nb-reject from=" + from + " reason=length len=" + std::to_string(d.len));
            return;
        }
        for (std::size_t i = nb::kActionOffset + 1; i < d.len; ++i)
            if (d.data[i] != 0) {
                Log("EV", "nb-reject from=" + from + " reason=padding offset=" + std::to_string(i));
                return;
            }
        for (std::size_t i = 0; i < m_units.size(); ++i)
            if (m_units[i].cfg.kind == UnitKind::NetBurner && Hears(m_units[i], d))
                Answer(i, NetBurnerAnswer(m_units[i]), d);
        return;
    }
    if (action != 'W') {
        Log("EV", "nb-reject from=" + from + " reason=action");
        return;
    }
    // "BURN" 'W', then the record whose first word is its own length; the login variant adds 44 bytes.
    if (m_nbDump) {
        std::fprintf(m_nbDump, "%s\n", ToHex(d.data, d.len).c_str());
        std::fflush(m_nbDump);
    }
    const std::size_t recordLen = d.len >= 9 ? (std::size_t(d.data[5]) << 24 | std::size_t(d.data[6]) << 16 |
                                                 std::size_t(d.data[7]) << 8 | d.data[8])
                                             : 0;
    // The datagram must be exactly 5 bytes longer than the record, or 49 with the login variant: a
    // record length of 148 allows 153 or 197 bytes. The record must also reach past the MAC, so it
    // needs at least 113 bytes.
    const bool plain = d.len == nb::kRecordOffset + recordLen;
    const bool login = d.len == nb::kRecordOffset + recordLen + 44;
    if (recordLen < nb::kMacOffset + 6 - nb::kRecordOffset || (!plain && !login)) {
        Log("EV", "nb-reject from=" + from + " reason=length len=" + std::to_string(d.len) +
                      " record=" + std::to_string(recordLen));
        return;
    }
    Mac mac{};
    std::memcpy(mac.data(), d.data + nb::kMacOffset, 6);
    const std::uint32_t newIp = GetIPv4(d.data + nb::kIpOffset);
    const std::uint32_t mask = GetIPv4(d.data + nb::kMaskOffset);
    int matched = 0;
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        Unit& u = m_units[i];
        if (u.cfg.kind != UnitKind::NetBurner || !Hears(u, d) || u.cfg.mac != mac) continue;
        ++matched;
        u.cfg.configuredIp = newIp;
        u.cfg.mask = mask;
        u.cfg.gateway = GetIPv4(d.data + nb::kGatewayOffset);
        const int prefix = MaskPrefix(mask);
        if (u.cfg.behaviour.takeIp && newIp != u.cfg.ip && newIp != 0 && newIp != 0xFFFFFFFFu)
            ScheduleMove(i, newIp, prefix > 0 ? prefix : 24,
                         Clock::now() + std::chrono::milliseconds(u.cfg.behaviour.delayMs));
    }
    Log("EV", "nb-config from=" + from + " mac=" + MacText(mac) + " newip=" + IPv4Text(newIp) +
                  " login=" + (login ? "1" : "0") + " matched=" + std::to_string(matched));
}

// --- STM32 -----------------------------------------------------------------------------------------------

Bytes Simulator::Stm32Answer(const Unit& u, char action, std::uint16_t transaction) const {
    using namespace stm;
    // Starts from the unit's stored 328-byte record, clears header bytes 0..28, and fills in the
    // key, version, size, action, transaction and the unit's own address and MAC. Behaviour can
    // replace the key, version, size and action. The login block 81..120 is cleared and pokes are
    // applied. The CRC over the first 324 bytes is stored last so that it covers the pokes, and
    // badCrc flips its lowest bit.
    const Behaviour& b = u.cfg.behaviour;
    Bytes r = u.cfg.record;
    std::memset(r.data(), 0, kUnitInfo);
    std::memcpy(r.data() + kKey, "ZEVUN2PC", 8);
    if (b.hasKey) {
        // A replacement key is cut to 10 bytes and zero-padded.
        std::memset(r.data() + kKey, 0, kKeySize);
        std::memcpy(r.data() + kKey, b.key.data(), std::min(b.key.size(), kKeySize));
    }
    r[kVersion] = std::uint8_t(b.versionMajor >= 0 ? b.versionMajor : 0);
    r[kVersion + 1] = std::uint8_t(b.versionMinor >= 0 ? b.versionMinor : 0);
    PutLe16(r.data() + kSizeField, std::uint16_t(b.sizeField >= 0 ? b.sizeField : int(kRecordSize)));
    r[kAction] = std::uint8_t(b.replyAction ? b.replyAction : action);
    PutLe16(r.data() + kTransaction, transaction);  // echoed; the finder does not match on it
    PutIPv4(r.data() + kTargetIp, u.cfg.ip);         // the unit's own (current) address
    std::memcpy(r.data() + kTargetMac, u.cfg.mac.data(), 6);
    // The login texts are the sender's to fill; a unit never reveals them.
    std::memset(r.data() + kUserName, 0, kItems - kUserName);
    for (const auto& [offset, bytes] : b.pokes) {
        if (r.size() < offset + bytes.size()) r.resize(offset + bytes.size(), 0);
        std::memcpy(r.data() + offset, bytes.data(), bytes.size());
    }
    std::uint32_t crc = Crc32(r.data(), kCrcOffset);
    if (b.badCrc) crc ^= 1u;
    PutLe32(r.data() + kCrcOffset, crc);
    return r;
}

// Checks a request in a fixed order: length, key padding, version 0.0, size field 328, then CRC.
// The first failed check is logged as the reason.
void Simulator::OnStm32(const Datagram& d) {
    using namespace stm;
    const std::string from = IPv4Text(d.fromIp);
    auto reject = [&](const std::string& reason) { Log("EV", "stm32-reject from=" + from + " reason=" + reason); };
    // A unit takes only a whole, intact record.
    if (d.len != kRecordSize) return reject("length len=" + std::to_string(d.len));
    const std::uint8_t* q = d.data;
    // OnDatagram already matched the key's first eight bytes, ZEVPC2UN; its last two bytes must be
    // zero.
    if (q[8] != 0 || q[9] != 0) return reject("key");
    if (q[kVersion] != 0 || q[kVersion + 1] != 0) return reject("version");
    if (GetLe16(q + kSizeField) != kRecordSize) return reject("size");
    if (GetLe32(q + kCrcOffset) != Crc32(q, kCrcOffset)) return reject("crc");
    const char action = char(q[kAction]);
    const std::uint16_t transaction = GetLe16(q + kTransaction);
    const std::uint32_t targetIp = GetIPv4(q + kTargetIp);
    Mac targetMac{};
    std::memcpy(targetMac.data(), q + kTargetMac, 6);

    if (action == 'R') {
        const bool anyIp = targetIp == 0xFFFFFFFFu;
        const bool anyMac = AllFF(targetMac.data(), 6);
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            const Unit& u = m_units[i];
            if (u.cfg.kind != UnitKind::Stm32 || !Hears(u, d)) continue;
            if ((anyIp || targetIp == u.cfg.ip) && (anyMac || targetMac == u.cfg.mac))
                Answer(i, Stm32Answer(u, 'A', transaction), d);
        }
        return;
    }
    if (action != 'W') return reject("action");
    // A write names its unit by MAC; the target address is not checked, because the unit may have changed it.
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        const Unit& u = m_units[i];
        if (u.cfg.kind != UnitKind::Stm32 || !Hears(u, d) || targetMac != u.cfg.mac) continue;
        if (u.cfg.behaviour.replyAction) {  // an error unit answers and takes nothing
            Answer(i, Stm32Answer(u, 'C', transaction), d);
            continue;
        }
        // Names and passwords are read up to 10 bytes or the first NUL, so a full 10-character
        // text needs no terminator. A mismatch is answered with 'E', and nothing is taken.
        if (u.cfg.hasPassword) {
            const std::string user(reinterpret_cast<const char*>(q + kUserName), strnlen(reinterpret_cast<const char*>(q + kUserName), 10));
            const std::string pass(reinterpret_cast<const char*>(q + kPasswd), strnlen(reinterpret_cast<const char*>(q + kPasswd), 10));
            if (user != u.cfg.user || pass != u.cfg.password) {
                Log("EV", "stm32-write unit=" + IPv4Text(u.cfg.ip) + " result=login-refused");
                Answer(i, Stm32Answer(u, 'E', transaction), d);
                continue;
            }
        }
        ApplyStm32Write(i, q, d, Clock::now());
    }
}

// Copies each item whose flag byte is set in the request into the unit's record and sets the same
// flag there. Then a system command is logged and cleared, the MAC follows macAddress,
// confirmations are queued, and an address change may be scheduled.
void Simulator::ApplyStm32Write(std::size_t index, const std::uint8_t* req, const Datagram& d,
                                Clock::time_point now) {
    using namespace stm;
    Unit& u = m_units[index];
    const std::uint32_t oldIp = u.cfg.ip;
    Bytes& rec = u.cfg.record;
    std::string taken;
    for (const Item& it : Items()) {
        if (!req[it.flag()]) continue;
        std::memcpy(rec.data() + it.offset, req + it.offset, it.size);
        rec[it.flag()] = 1;
        taken += taken.empty() ? "" : "/";
        taken += it.key;
    }
    const Item* cmd = FindItem("systemCommand");
    if (rec[cmd->offset]) {
        // A command is carried out, not kept.
        Log("EV", "stm32-command unit=" + IPv4Text(oldIp) + " command=" + std::to_string(rec[cmd->offset]));
        rec[cmd->offset] = 0;
    }
    std::memcpy(u.cfg.mac.data(), rec.data() + FindItem("macAddress")->offset, 6);
    Log("EV", "stm32-write unit=" + IPv4Text(oldIp) + " mac=" + MacText(u.cfg.mac) + " result=taken items=" +
                  (taken.empty() ? "-" : taken));

    // The confirmation leaves from the old address; only then does the unit take its new one.
    auto last = now;
    if (!u.cfg.behaviour.noConfirm) {
        // The request's answer-attempts byte sets how many confirmations go out, clamped to 1..16:
        // 0 gives one and 40 gives 16.
        const int attempts = std::clamp(int(req[kAnswerAttempts]), 1, 16);
        // Each confirmation is built after the items were taken, so it reports the new settings
        // but the old address. last becomes their common due time.
        for (int k = 0; k < attempts; ++k) last = Answer(index, Stm32Answer(u, 'C', GetLe16(req + kTransaction)), d);
    }
    const std::uint32_t staticIp = GetIPv4(rec.data() + FindItem("ipDeviceAddress")->offset);
    const bool dhcp = rec[FindItem("ipMode")->offset] == 1;
    const std::uint32_t mask = GetIPv4(rec.data() + FindItem("ipDeviceMask")->offset);
    const int prefix = MaskPrefix(mask);
    const bool usable = staticIp != 0 && staticIp != 0xFFFFFFFFu && (staticIp >> 24) != 127;
    // The move falls due together with the confirmations but gets a later seq, so the
    // confirmations leave before the address changes.
    if (u.cfg.behaviour.takeIp && !dhcp && usable && staticIp != oldIp)
        ScheduleMove(index, staticIp, prefix > 0 ? prefix : 24, last);
}

// --- log -------------------------------------------------------------------------------------------------

void Simulator::Log(const char* kind, const std::string& text) {
    // Each line holds seconds since m_start with six decimals, then the kind and the text. Without
    // a log file nothing is written.
    if (!m_log) return;
    const double t = std::chrono::duration<double>(Clock::now() - m_start).count();
    std::fprintf(m_log, "%.6f %s %s\n", t, kind, text.c_str());
}

// Only the log is flushed here; m_nbDump is flushed after each dump line.
void Simulator::Flush() {
    if (m_log) std::fflush(m_log);
}

// Returns ? for index 0, used when no interface was chosen, and for an index that no longer
// exists.
std::string Simulator::IfName(int ifindex) const {
    char name[IF_NAMESIZE] = {};
    if (ifindex > 0 && if_indextoname(unsigned(ifindex), name)) return name;
    return "?";
}

}  // namespace zf::sim
