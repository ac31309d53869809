#include "platform/posix/LoopbackAudience.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <ctime>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/packet_diag.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zf::net {

namespace {

// What one exchange with the diagnostics found.
enum class Seen { Nobody, Somebody, Unknown };

// Not the tick clock of the program: a test may stop that one, and the answers must still age.
std::int64_t MonotonicUs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool IsLoopbackAddress(in_addr a) { return (ntohl(a.s_addr) >> 24) == 127; }

// A request of the socket diagnostics with its body (zeroed, for the caller to fill in).
template <class Body>
struct DiagRequest {
    nlmsghdr h{};
    Body r{};
    DiagRequest(std::uint32_t seq, std::uint16_t flags) {
        h.nlmsg_len = sizeof(*this);
        h.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        h.nlmsg_flags = flags;
        h.nlmsg_seq = seq;
    }
};

// Sends one request and reads the answers that belong to it (by sequence number; the rest of an exchange
// cut short earlier is skipped) until onMessage decides or, for a dump, the dump ends. A dump is always
// read to its end: the system starts no second one on a socket while one runs.
template <class OnMessage>
Seen Exchange(int fd, const nlmsghdr& request, bool bDump, OnMessage onMessage) {
    if (::send(fd, &request, request.nlmsg_len, 0) != static_cast<ssize_t>(request.nlmsg_len)) return Seen::Unknown;
    Seen verdict = Seen::Nobody;
    alignas(nlmsghdr) char buffer[32 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return Seen::Unknown;
        size_t left = static_cast<size_t>(n);
        for (const char* p = buffer; left >= sizeof(nlmsghdr); ) {
            const auto* h = reinterpret_cast<const nlmsghdr*>(p);
            if (h->nlmsg_len < sizeof(nlmsghdr) || h->nlmsg_len > left) break;  // cut: the rest is unreadable
            const size_t step = std::min<size_t>(NLMSG_ALIGN(h->nlmsg_len), left);
            p += step;
            left -= step;
            if (h->nlmsg_seq != request.nlmsg_seq) continue;
            if (h->nlmsg_type == NLMSG_DONE) return verdict;
            Seen s = Seen::Unknown;
            if (h->nlmsg_type == NLMSG_ERROR) {
                const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
                s = e->error == -ENOENT && !bDump ? Seen::Nobody : Seen::Unknown;
            } else if (h->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
                s = onMessage(h);
            }
            if (!bDump || s == Seen::Unknown) return s;
            if (s == Seen::Somebody) verdict = s;
        }
    }
}

// The socket the system would hand a datagram from "from" to "to" arriving on the device nIndex, if any:
// its own delivery lookup, asked through the exact request.
Seen AskReceiver(int fd, std::uint32_t seq, const sockaddr_in& from, const sockaddr_in& to, unsigned nIndex) {
    DiagRequest<inet_diag_req_v2> req(seq, NLM_F_REQUEST);
    req.r.sdiag_family = AF_INET;
    req.r.sdiag_protocol = IPPROTO_UDP;
    req.r.idiag_states = ~0u;
    // The system takes "src" as the datagram's sender and "dst" as its destination here.
    req.r.id.idiag_src[0] = from.sin_addr.s_addr;
    req.r.id.idiag_sport = from.sin_port;
    req.r.id.idiag_dst[0] = to.sin_addr.s_addr;
    req.r.id.idiag_dport = to.sin_port;
    req.r.id.idiag_if = nIndex;
    req.r.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    req.r.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return Exchange(fd, req.h, false, [](const nlmsghdr*) { return Seen::Somebody; });
}

// Whether one packet socket of the dump sees the loopback: bound to it or to no device. One whose device
// the answer does not tell counts as seeing it.
Seen PacketSocketSeen(const nlmsghdr* h, unsigned nLoopbackIndex) {
    const auto* msg = static_cast<const packet_diag_msg*>(NLMSG_DATA(h));
    int left = static_cast<int>(h->nlmsg_len) - static_cast<int>(NLMSG_LENGTH(sizeof(*msg)));
    const auto* a = reinterpret_cast<const nlattr*>(msg + 1);
    while (left >= static_cast<int>(sizeof(nlattr)) && a->nla_len >= sizeof(nlattr) && a->nla_len <= left) {
        if (a->nla_type == PACKET_DIAG_INFO && a->nla_len >= NLA_HDRLEN + sizeof(packet_diag_info)) {
            const auto* info = reinterpret_cast<const packet_diag_info*>(reinterpret_cast<const char*>(a) + NLA_HDRLEN);
            return info->pdi_index == 0 || info->pdi_index == nLoopbackIndex ? Seen::Somebody : Seen::Nobody;
        }
        const int step = static_cast<int>(NLA_ALIGN(a->nla_len));
        left -= step;
        a = reinterpret_cast<const nlattr*>(reinterpret_cast<const char*>(a) + step);
    }
    return Seen::Somebody;
}

// Whether a packet socket of this namespace captures the loopback.
Seen AskCaptures(int fd, std::uint32_t seq, unsigned nLoopbackIndex) {
    DiagRequest<packet_diag_req> req(seq, NLM_F_REQUEST | NLM_F_DUMP);
    req.r.sdiag_family = AF_PACKET;
    req.r.pdiag_show = PACKET_SHOW_INFO;
    return Exchange(fd, req.h, true, [&](const nlmsghdr* h) { return PacketSocketSeen(h, nLoopbackIndex); });
}

} // namespace

LoopbackAudience::~LoopbackAudience() {
    if (m_fd >= 0) ::close(m_fd);
}

bool LoopbackAudience::Ready(const sockaddr_in& from) {
    if (m_bTried) return m_bUsable;
    m_bTried = true;
    m_fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (m_fd < 0) return false;
    // The system answers at once; the bound only keeps a broken exchange from stopping the caller.
    const timeval bound{0, 200 * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    m_nLoopbackIndex = ::if_nametoindex("lo");
    // The lookup must find the sender itself for a datagram sent to it, or its "nobody" means nothing.
    sockaddr_in self = from;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_bUsable = m_nLoopbackIndex != 0 && AskReceiver(m_fd, ++m_nSeq, self, self, m_nLoopbackIndex) == Seen::Somebody;
    return m_bUsable;
}

bool LoopbackAudience::AskSystem(const sockaddr_in& from, const sockaddr_in& to) {
    if (!Ready(from)) return true;
    const Seen receiver = AskReceiver(m_fd, ++m_nSeq, from, to, m_nLoopbackIndex);
    if (receiver != Seen::Nobody) return true;
    return AskCaptures(m_fd, ++m_nSeq, m_nLoopbackIndex) != Seen::Nobody;
}

bool LoopbackAudience::AnyoneCouldSee(int nSenderFd, const sockaddr_in& to) {
    if (!IsLoopbackAddress(to.sin_addr)) return true;
    const std::int64_t now = MonotonicUs();
    if (m_bAsked && now - m_nAskedUs < kMaxAgeUs && to.sin_addr.s_addr == m_lastTo.sin_addr.s_addr &&
        to.sin_port == m_lastTo.sin_port)
        return m_bLastAnswer;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    if (::getsockname(nSenderFd, reinterpret_cast<sockaddr*>(&from), &len) != 0 || from.sin_family != AF_INET ||
        from.sin_port == 0)
        return true;
    // An unbound address sends from the loopback's own address to a loopback destination.
    if (from.sin_addr.s_addr == htonl(INADDR_ANY)) from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_bLastAnswer = AskSystem(from, to);
    m_nAskedUs = now;
    m_bAsked = true;
    m_lastTo = to;
    return m_bLastAnswer;
}

} // namespace zf::net
