// ICMP echo (ping) in the manner of the platform's ICMP helper: open a handle, send one echo request and
// wait for its reply.
//
// An unprivileged ICMP datagram socket is tried first (allowed where net.ipv4.ping_group_range covers the
// process's group); otherwise a raw ICMP socket (needs CAP_NET_RAW). A reply counts only when it is an
// echo reply to this very request (identifier and sequence number) from the address that was pinged. An
// ICMP error about the request (unreachable, time exceeded, ...) ends the wait with its status instead;
// it is never reported as a reply.
#pragma once

#include <cstdint>

// Status codes of the platform's ICMP helper.
enum IcmpStatus : int {
    IP_SUCCESS = 0,
    IP_BUF_TOO_SMALL = 11001,
    IP_DEST_NET_UNREACHABLE = 11002,
    IP_DEST_HOST_UNREACHABLE = 11003,
    IP_DEST_PROT_UNREACHABLE = 11004,
    IP_DEST_PORT_UNREACHABLE = 11005,
    IP_NO_RESOURCES = 11006,
    IP_PACKET_TOO_BIG = 11009,
    IP_REQ_TIMED_OUT = 11010,
    IP_BAD_REQ = 11011,
    IP_TTL_EXPIRED_TRANSIT = 11013,
    IP_TTL_EXPIRED_REASSEM = 11014,
    IP_PARAM_PROBLEM = 11015,
    IP_SOURCE_QUENCH = 11016,
    IP_BAD_DESTINATION = 11018,
    IP_GENERAL_FAILURE = 11050,
};

struct IcmpEchoReply {
    uint32_t address = 0;      // replying address, network order
    int status = IP_SUCCESS;   // always IP_SUCCESS for a reply that is reported
    uint32_t roundTripMs = 0;
    int dataSize = 0;          // echoed data bytes
};

class CIcmpEcho {
public:
    enum class Mode { Auto, DatagramOnly, RawOnly };

    CIcmpEcho() = default;
    ~CIcmpEcho();
    CIcmpEcho(const CIcmpEcho&) = delete;
    CIcmpEcho& operator=(const CIcmpEcho&) = delete;

    // Opens the ICMP socket. false: LastError() holds the platform's system error (5 access denied, ...)
    // and OpenErrno() the system's own error of the last socket tried (EPERM without CAP_NET_RAW, ...).
    bool Open(Mode mode = Mode::Auto);
    int OpenErrno() const { return m_nOpenErrno; }
    bool IsOpen() const { return m_fd >= 0; }
    bool IsRaw() const { return m_bRaw; }
    void Close();

    // Sends one echo request with the data to the address (network order) and waits up to nTimeoutMs
    // (0: only what has already arrived). Returns the number of replies (0 or 1); the reply fills *pReply.
    // With 0, LastError() holds the status: IP_REQ_TIMED_OUT, an unreachable or other ICMP status, or
    // IP_GENERAL_FAILURE.
    int SendEcho(uint32_t netAddress, const void* data, int nDataLen, int nTimeoutMs, IcmpEchoReply* pReply);

    int LastError() const { return m_nLastError; }

private:
    int m_fd = -1;
    bool m_bRaw = false;
    int m_nLastError = 0;
    int m_nOpenErrno = 0;
};
