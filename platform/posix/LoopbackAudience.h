// Whether anybody in this network namespace could see a datagram that one of our UDP sockets sends to an
// address of the loopback: a socket the system would deliver it to (bound to that address or to the
// wildcard, IPv6 sockets that take IPv4 included), or a packet socket that captures the loopback (a
// capture tool on "lo" or on every device).
//
// A datagram nobody takes is not free on the loopback: the system looks for a receiver, finds none and
// builds an ICMP port-unreachable answer, all on the sender's time. A sender that only offers copies to
// whoever may listen can skip them while nobody could see them. The system is asked through its socket
// diagnostics (NETLINK_SOCK_DIAG) for exactly the receiver its delivery would pick, and for the packet
// sockets of the namespace; at most once per kMaxAgeUs, so that one appearing is served from then on.
// Where the system cannot tell (no diagnostics, an unexpected answer), everybody could see it.
//
// Lives on one thread: the namespace asked is the one of the thread that first asks.
#pragma once

#include <cstdint>
#include <netinet/in.h>

namespace zf::net {

class LoopbackAudience {
public:
    // How old an answer may be: one who starts listening gets the datagrams at most this much later.
    static constexpr std::int64_t kMaxAgeUs = 1000;

    LoopbackAudience() = default;
    LoopbackAudience(const LoopbackAudience&) = delete;
    LoopbackAudience& operator=(const LoopbackAudience&) = delete;
    ~LoopbackAudience();

    // Whether a datagram that the UDP socket nSenderFd sends to "to" now could be seen by anybody. true for
    // an address outside the loopback network, for a sender not bound yet (the system binds it at its
    // first send) and whenever the system cannot be asked.
    bool AnyoneCouldSee(int nSenderFd, const sockaddr_in& to);

private:
    // What the system answers now (without the age rule).
    bool AskSystem(const sockaddr_in& from, const sockaddr_in& to);
    // The diagnostics socket, opened and checked once: false when the system cannot be asked.
    bool Ready(const sockaddr_in& from);

    int m_fd = -1;
    bool m_bTried = false;        // Ready ran its check once
    bool m_bUsable = false;       // and the system answered it as it must
    std::uint32_t m_nSeq = 0;
    unsigned m_nLoopbackIndex = 0;
    // The last answer: for which destination, and when.
    bool m_bLastAnswer = true;
    std::int64_t m_nAskedUs = 0;
    bool m_bAsked = false;
    sockaddr_in m_lastTo{};
};

} // namespace zf::net
