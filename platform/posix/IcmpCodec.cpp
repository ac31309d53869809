/*
 * Builds and judges the bytes of a ping without touching sockets. BuildIcmpEchoRequest lays out
 * the 8-byte header in network byte order and fills in the checksum that IcmpChecksum computes
 * over the whole packet. EvaluateIcmpMessage skips the IPv4 header on a raw socket, accepts an
 * echo reply that matches target, sequence and, on a raw socket, identifier, and maps an ICMP
 * error quoting our request to a status through IcmpStatusFromError. Lengths are checked through
 * IpHeaderLength before header fields are read.
 */
#include "platform/posix/IcmpCodec.h"

#include "platform/posix/IcmpEcho.h"

#include <cstring>
#include <netinet/in.h>

namespace {

constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMinIpHeaderSize = 20;

// A big-endian 16-bit field: bytes 0x12, 0x34 give 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The length of the IPv4 header that bytes start with; 0 when it is shorter than the minimum or than
// `following` more bytes after it need.
size_t IpHeaderLength(const uint8_t* bytes, size_t count, size_t following) {
    if (count < kMinIpHeaderSize) return 0;
    // The header length is the low four bits of the first byte in 32-bit words: 0x45 gives 5 × 4 =
    // 20 bytes.
    const size_t ihl = static_cast<size_t>(bytes[0] & 0x0F) * 4;
    // A length below 20, or too few bytes for the header and what follows, gives 0, which callers
    // take as a message to ignore.
    return ihl < kMinIpHeaderSize || count < ihl + following ? 0 : ihl;
}

bool IsErrorAboutRequest(uint8_t type) {
    return type == kIcmpDestUnreach || type == kIcmpTimeExceeded || type == kIcmpParamProblem || type == kIcmpSourceQuench;
}

// An ICMP error quotes the IP header and the first 8 bytes of the datagram it is about.
bool QuotesOurRequest(const uint8_t* quoted, size_t count, const IcmpExpectation& expected) {
    const size_t ihl = IpHeaderLength(quoted, count, kIcmpHeaderSize);
    // In the quoted IPv4 header, byte 9 is the protocol and bytes 16-19 the destination, compared
    // in network order with the target.
    if (ihl == 0 || quoted[9] != IPPROTO_ICMP) return false;
    uint32_t destination = 0;
    std::memcpy(&destination, quoted + 16, sizeof(destination));
    // The quoted datagram's first 8 bytes are an echo request header: type, then identifier at
    // offset 4 and sequence at 6.
    const uint8_t* request = quoted + ihl;
    return destination == expected.target && request[0] == kIcmpEchoRequest && Get16(request + 4) == expected.id &&
           Get16(request + 6) == expected.seq;
}

} // namespace

uint16_t IcmpChecksum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    // Sums 16-bit big-endian words; an odd last byte counts as the high byte of a word padded with
    // zero.
    for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    if (n & 1) sum += static_cast<uint32_t>(p[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> BuildIcmpEchoRequest(uint16_t id, uint16_t seq, const uint8_t* data, size_t count) {
    // The vector starts zeroed, so code and checksum bytes are 0 while the checksum is computed
    // over them.
    std::vector<uint8_t> packet(kIcmpHeaderSize + count);
    packet[0] = kIcmpEchoRequest;
    packet[4] = static_cast<uint8_t>(id >> 8);
    packet[5] = static_cast<uint8_t>(id);
    packet[6] = static_cast<uint8_t>(seq >> 8);
    packet[7] = static_cast<uint8_t>(seq);
    if (count > 0) std::memcpy(packet.data() + kIcmpHeaderSize, data, count);
    const uint16_t sum = IcmpChecksum(packet.data(), packet.size());
    packet[2] = static_cast<uint8_t>(sum >> 8);
    packet[3] = static_cast<uint8_t>(sum);
    return packet;
}

int IcmpStatusFromError(uint8_t type, uint8_t code) {
    switch (type) {
    case kIcmpDestUnreach:
        switch (code) {
        case 0: return IP_DEST_NET_UNREACHABLE;
        case 2: return IP_DEST_PROT_UNREACHABLE;
        case 3: return IP_DEST_PORT_UNREACHABLE;
        case 4: return IP_PACKET_TOO_BIG;
        default: return IP_DEST_HOST_UNREACHABLE;
        }
    case kIcmpTimeExceeded: return code == 0 ? IP_TTL_EXPIRED_TRANSIT : IP_TTL_EXPIRED_REASSEM;
    case kIcmpParamProblem: return IP_PARAM_PROBLEM;
    case kIcmpSourceQuench: return IP_SOURCE_QUENCH;
    default: return IP_GENERAL_FAILURE;
    }
}

IcmpMessageVerdict EvaluateIcmpMessage(const uint8_t* bytes, size_t count, uint32_t fromAddress,
                                       const IcmpExpectation& expected) {
    IcmpMessageVerdict verdict;
    if (!bytes) return verdict;
    const uint8_t* icmp = bytes;
    size_t icmpLen = count;
    // A raw socket delivers the IPv4 header first, so the ICMP message begins after it; a datagram
    // socket's bare message must still hold the 8-byte header.
    if (expected.raw) {
        const size_t ihl = IpHeaderLength(bytes, count, kIcmpHeaderSize);
        if (ihl == 0) return verdict;
        icmp += ihl;
        icmpLen -= ihl;
    } else if (icmpLen < kIcmpHeaderSize) {
        return verdict;
    }
    const uint8_t type = icmp[0];
    if (type == kIcmpEchoReply) {
        // The kernel filters a datagram socket's replies by its own identifier.
        if ((expected.raw && Get16(icmp + 4) != expected.id) || Get16(icmp + 6) != expected.seq) return verdict;
        // Sequence and identifier could match a reply from another host, so the sender must be the
        // target too.
        if (fromAddress != expected.target) return verdict;
        verdict.kind = IcmpMessageVerdict::Reply;
        // The data is what follows the 8-byte header: a 40-byte message gives 32.
        verdict.dataSize = static_cast<int>(icmpLen - kIcmpHeaderSize);
        return verdict;
    }
    // Errors count only on a raw socket; the type is checked before the quote is parsed, and
    // anything else stays Ignore.
    if (expected.raw && IsErrorAboutRequest(type) &&
        QuotesOurRequest(icmp + kIcmpHeaderSize, icmpLen - kIcmpHeaderSize, expected)) {
        verdict.kind = IcmpMessageVerdict::Error;
        verdict.status = IcmpStatusFromError(type, icmp[1]);
    }
    return verdict;
}
