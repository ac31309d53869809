/*
 * Sends one ICMP echo request and waits for its answer, reporting outcomes in the ICMP helper's
 * statuses. Open tries a datagram ICMP socket and a raw one as Mode allows, recording which in
 * m_bRaw. SendEcho builds the packet with the codec, sends it, then polls until the deadline,
 * reading ICMP errors from the error queue on a datagram socket and passing other messages to
 * EvaluateIcmpMessage. The result is 1 for a reply and 0 otherwise, with m_nLastError and the
 * optional reply record filled in; sequence numbers come from a process-wide atomic counter.
 */
#include "platform/posix/IcmpEcho.h"

#include "platform/posix/IcmpCodec.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Shared by every CIcmpEcho in the process, so concurrent requests get distinct sequence numbers.
std::atomic<uint16_t> g_sequence{0};

int SystemErrorFromErrno(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return 5;  // access denied
    case EMFILE:
    case ENFILE: return 4;  // too many open files
    case ENOMEM:
    case ENOBUFS: return 8;  // not enough memory
    default: return 31;      // a device attached to the system is not functioning
    }
}

int StatusFromSendErrno(int err) {
    switch (err) {
    case ENETUNREACH: return IP_DEST_NET_UNREACHABLE;
    case EHOSTUNREACH: return IP_DEST_HOST_UNREACHABLE;
    case EMSGSIZE: return IP_PACKET_TOO_BIG;
    case ENOBUFS:
    case ENOMEM: return IP_NO_RESOURCES;
    case EACCES: return IP_BAD_DESTINATION;  // a broadcast address
    default: return IP_GENERAL_FAILURE;
    }
}

} // namespace

CIcmpEcho::~CIcmpEcho() { Close(); }

void CIcmpEcho::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CIcmpEcho::Open(Mode mode) {
    // A previous socket is closed first, and m_nOpenErrno is cleared so it holds only this
    // attempt's failure.
    Close();
    m_nOpenErrno = 0;
    int err = 0;
    if (mode != Mode::RawOnly) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_bRaw = false;
            // ICMP errors about our requests arrive on the error queue.
            const int on = 1;
            ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));
            m_nLastError = 0;
            return true;
        }
        // The errno kept is that of the last attempt made: when both kinds are tried, a raw
        // failure overwrites the datagram one.
        err = errno;
    }
    if (mode != Mode::DatagramOnly) {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_bRaw = true;
            // Only the kinds of message that can answer an echo request are of interest.
            icmp_filter filter{};
            // ICMP_FILTER drops the types whose bits are set, so the mask is inverted to let only
            // these five types through.
            filter.data = ~((1u << kIcmpEchoReply) | (1u << kIcmpDestUnreach) | (1u << kIcmpSourceQuench) | (1u << kIcmpTimeExceeded) |
                            (1u << kIcmpParamProblem));
            ::setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &filter, sizeof(filter));
            m_nLastError = 0;
            return true;
        }
        err = errno;
    }
    m_nLastError = SystemErrorFromErrno(err);
    m_nOpenErrno = err;
    return false;
}

int CIcmpEcho::SendEcho(uint32_t netAddress, const void* data, int nDataLen, int nTimeoutMs, IcmpEchoReply* pReply) {
    if (m_fd < 0) {
        m_nLastError = IP_GENERAL_FAILURE;
        return 0;
    }
    // Up to 65500 data bytes; a null data pointer is accepted only with no data.
    if (nDataLen < 0 || nDataLen > 65500 || (!data && nDataLen > 0)) {
        m_nLastError = IP_BAD_REQ;
        return 0;
    }
    // fetch_add returns the old value, so the first request gets 1, and the one after 65535 wraps
    // to 0.
    const uint16_t seq = static_cast<uint16_t>(g_sequence.fetch_add(1) + 1);
    // The identifier: the kernel sets its own on a datagram socket; a raw socket shares every reply on
    // the host, so the process id keeps ours apart from other programs' pings.
    const uint16_t id = static_cast<uint16_t>(::getpid() & 0xFFFF);

    const std::vector<uint8_t> packet =
        BuildIcmpEchoRequest(id, seq, static_cast<const uint8_t*>(data), static_cast<size_t>(nDataLen));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = netAddress;

    using Clock = std::chrono::steady_clock;
    // The clock starts before the send, so both the timeout and the round-trip time include the
    // time sendto takes.
    const auto start = Clock::now();
    ssize_t sent;
    do {
        sent = ::sendto(m_fd, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        m_nLastError = StatusFromSendErrno(errno);
        return 0;
    }
    // A zero or negative timeout puts the deadline at the start, so poll is called with 0 and only
    // a message already queued is read.
    const auto deadline = start + std::chrono::milliseconds(nTimeoutMs > 0 ? nTimeoutMs : 0);

    IcmpExpectation expected;
    expected.raw = m_bRaw;
    expected.target = netAddress;
    expected.id = id;
    expected.seq = seq;
    std::vector<uint8_t> buf(65536);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        // The time left is recomputed on each pass, so ignored messages and EINTR do not extend
        // the wait; a past deadline gives 0.
        const int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_nLastError = IP_GENERAL_FAILURE;
            return 0;
        }
        if (n == 0) {
            m_nLastError = IP_REQ_TIMED_OUT;
            return 0;
        }
        // On a datagram socket POLLERR means an error is queued, which recvfrom would not return
        // as data.
        if (!m_bRaw && (p.revents & POLLERR)) {
            // An ICMP error about a request of this socket.
            uint8_t control[512];
            uint8_t payload[128];
            iovec iov{payload, sizeof(payload)};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof(control);
            // The error queue is read without blocking; a failed read or an error from another
            // origin goes back to polling.
            if (::recvmsg(m_fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) >= 0) {
                for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
                    sock_extended_err ee{};
                    // Copied out with memcpy, since CMSG_DATA need not be aligned for
                    // sock_extended_err.
                    std::memcpy(&ee, CMSG_DATA(c), sizeof(ee));
                    if (ee.ee_origin == SO_EE_ORIGIN_ICMP) {
                        m_nLastError = IcmpStatusFromError(ee.ee_type, ee.ee_code);
                        return 0;
                    }
                }
            }
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        const ssize_t got = ::recvfrom(m_fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) continue;  // nothing after all, or an error that the error queue reports
        const IcmpMessageVerdict v =
            EvaluateIcmpMessage(buf.data(), static_cast<size_t>(got), from.sin_addr.s_addr, expected);
        if (v.kind == IcmpMessageVerdict::Reply) {
            if (pReply) {
                pReply->address = from.sin_addr.s_addr;
                pReply->status = IP_SUCCESS;
                // Round-trip time runs from before the send to this reply, in whole milliseconds.
                pReply->roundTripMs = static_cast<uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
                pReply->dataSize = v.dataSize;
            }
            m_nLastError = IP_SUCCESS;
            return 1;
        }
        // An Error verdict ends the wait with its status; an Ignore verdict goes back to poll for
        // the time left.
        if (v.kind == IcmpMessageVerdict::Error) {
            m_nLastError = v.status;
            return 0;
        }
    }
}
