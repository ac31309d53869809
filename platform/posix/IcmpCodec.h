// The ICMP messages of a ping, as pure functions over bytes: the echo request we send, and the verdict on
// a message received while waiting for its answer (our echo reply, an ICMP error about our request, or
// something to ignore). CIcmpEcho does the socket work around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The message types a ping sends and hears.
inline constexpr uint8_t kIcmpEchoReply = 0;
inline constexpr uint8_t kIcmpDestUnreach = 3;
inline constexpr uint8_t kIcmpSourceQuench = 4;
inline constexpr uint8_t kIcmpEchoRequest = 8;
inline constexpr uint8_t kIcmpTimeExceeded = 11;
inline constexpr uint8_t kIcmpParamProblem = 12;

// The Internet checksum (one's complement of the one's-complement sum of 16-bit big-endian words).
uint16_t IcmpChecksum(const uint8_t* bytes, size_t count);

// An echo request (type 8) with identifier, sequence number and data, checksum filled in.
std::vector<uint8_t> BuildIcmpEchoRequest(uint16_t id, uint16_t seq, const uint8_t* data, size_t count);

// The ICMP helper's status for an ICMP error of this type and code (IP_GENERAL_FAILURE for a type that is
// no error about a request).
int IcmpStatusFromError(uint8_t type, uint8_t code);

// Which request a received message must belong to, and how it was received.
struct IcmpExpectation {
    bool raw = false;        // raw socket: the message starts with its IPv4 header, and identifiers count;
                             // a datagram socket gets the bare ICMP message already filtered by identifier
    uint32_t target = 0;     // the pinged address, network order
    uint16_t id = 0;
    uint16_t seq = 0;
};

struct IcmpMessageVerdict {
    enum Kind { Ignore, Reply, Error };
    Kind kind = Ignore;
    int status = 0;          // Error: the ICMP helper's status
    int dataSize = 0;        // Reply: the echoed data bytes
};

// The verdict on one received message from fromAddress (network order). An echo reply counts only from the
// target with our sequence number (and identifier, on a raw socket); an error (raw socket only: a datagram
// socket hears them on its error queue) only when it quotes our request to the target.
IcmpMessageVerdict EvaluateIcmpMessage(const uint8_t* bytes, size_t count, uint32_t fromAddress,
                                       const IcmpExpectation& expected);
