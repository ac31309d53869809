/*
 * Tests building an ICMP echo request and EvaluateIcmpMessage, which sorts a received message into
 * a reply to our echo, an error about our request, or something to ignore, going by an
 * IcmpExpectation and the sender's address. Packets are assembled by hand. IpHeader gives a bare
 * 20-byte IPv4 header, Icmp gives an 8-byte ICMP header plus body, and ErrorAbout gives a router's
 * error quoting our request. Raw expectations are given messages that start with an IP header, and
 * datagram expectations are given messages that start at the ICMP header.
 */
#include "platform/posix/IcmpCodec.h"
#include "platform/posix/IcmpEcho.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Addr(const char* ip) {
    in_addr a{};
    // inet_pton yields the address in network byte order, so it can be copied straight into header
    // bytes.
    inet_pton(AF_INET, ip, &a);
    return a.s_addr;
}

// A 20-byte IPv4 header carrying ICMP from src to dst.
Bytes IpHeader(const char* src, const char* dst) {
    Bytes h(20, 0);
    // 0x45 means version 4 with a header length of 5 32-bit words (20 bytes); the length, TTL and
    // checksum fields stay zero.
    h[0] = 0x45;
    // Byte 9 is the protocol; bytes 12 and 16 hold the source and destination addresses.
    h[9] = IPPROTO_ICMP;
    const uint32_t s = Addr(src), d = Addr(dst);
    std::memcpy(&h[12], &s, 4);
    std::memcpy(&h[16], &d, 4);
    return h;
}

Bytes Icmp(uint8_t type, uint8_t code, uint16_t id, uint16_t seq, const Bytes& body = {}) {
    // Filled byte by byte: GCC 12 takes an insert of an empty body after the eight bytes for an overflow.
    Bytes m(8 + body.size(), 0);
    m[0] = type;
    m[1] = code;
    // Id and sequence go big-endian into bytes 4 to 7; the checksum bytes 2 and 3 stay zero.
    m[4] = static_cast<uint8_t>(id >> 8);
    m[5] = static_cast<uint8_t>(id);
    m[6] = static_cast<uint8_t>(seq >> 8);
    m[7] = static_cast<uint8_t>(seq);
    for (size_t i = 0; i < body.size(); ++i) m[8 + i] = body[i];
    return m;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes WithoutLastByte(Bytes b) {
    b.pop_back();
    return b;
}

// An ICMP error from a router quoting our request's IP header and first 8 bytes.
Bytes ErrorAbout(uint8_t type, uint8_t code, const char* requestDst, uint16_t id, uint16_t seq) {
    const Bytes quoted = Cat(IpHeader("10.0.0.1", requestDst), Icmp(8, 0, id, seq));
    return Cat(IpHeader("10.0.0.254", "10.0.0.1"), Icmp(type, code, 0, 0, quoted));
}

} // namespace

TEST(IcmpCodec, EchoRequestCarriesIdSequenceDataAndAValidChecksum) {
    const uint8_t data[] = {'a', 'b', 'c'};
    const Bytes request = BuildIcmpEchoRequest(0x1234, 0x0102, data, sizeof data);
    // Checksum worked through: 0x0800 + 0x1234 + 0x0102 + 0x6162 + 0x6300 (the odd byte padded
    // with zero) = 0xDF98, whose one's complement is 0x2067.
    EXPECT_EQ(request, (Bytes{8, 0, 0x20, 0x67, 0x12, 0x34, 0x01, 0x02, 'a', 'b', 'c'}));
    // Summing a packet over its own valid checksum gives zero.
    EXPECT_EQ(IcmpChecksum(request.data(), request.size()), 0);
    // With no data, the request is only the 8-byte header.
    EXPECT_EQ(BuildIcmpEchoRequest(1, 2, nullptr, 0).size(), 8u);
}

TEST(IcmpCodec, OnlyOurReplyOrAnErrorAboutOurRequestCounts) {
    const uint32_t target = Addr("10.0.0.9");
    // The two expectations differ only in the first field, which selects a raw socket (messages
    // carry the IP header) or a datagram socket.
    const IcmpExpectation raw{true, target, 0x1234, 7};
    const IcmpExpectation dgram{false, target, 0x1234, 7};
    const Bytes reply = Icmp(0, 0, 0x1234, 7, {1, 2, 3, 4, 5});
    struct Case {
        const char* what;
        Bytes message;
        IcmpExpectation expected;
        uint32_t from;
        IcmpMessageVerdict::Kind kind;
        int value;  // data size of a reply, status of an error
    };
    // Notes on the cases: a datagram reply with another id still counts, since the kernel sets
    // that id. The header byte 0x46 means 24 bytes, so the reply starts after 23 zero bytes. 0x4F
    // claims 60 bytes but only 41 exist, and 0x44 claims 16 bytes, below the minimum. Dropping the
    // last byte leaves only 7 of the quoted 8 ICMP bytes.
    const Case cases[] = {
        {"datagram reply", reply, dgram, target, IcmpMessageVerdict::Reply, 5},
        {"datagram reply, other id (the kernel's own)", Icmp(0, 0, 0x9999, 7), dgram, target, IcmpMessageVerdict::Reply, 0},
        {"datagram reply, other sequence", Icmp(0, 0, 0x1234, 8), dgram, target, IcmpMessageVerdict::Ignore, 0},
        {"datagram reply from another host", reply, dgram, Addr("10.0.0.8"), IcmpMessageVerdict::Ignore, 0},
        {"datagram, 7 bytes", Bytes(reply.begin(), reply.begin() + 7), dgram, target, IcmpMessageVerdict::Ignore, 0},
        {"datagram error (it comes on the error queue)", ErrorAbout(3, 1, "10.0.0.9", 0x1234, 7), dgram, target,
         IcmpMessageVerdict::Ignore, 0},
        {"raw reply", Cat(IpHeader("10.0.0.9", "10.0.0.1"), reply), raw, target, IcmpMessageVerdict::Reply, 5},
        {"raw reply, other id", Cat(IpHeader("10.0.0.9", "10.0.0.1"), Icmp(0, 0, 0x9999, 7)), raw, target,
         IcmpMessageVerdict::Ignore, 0},
        {"raw reply behind IP options", Cat(Cat({0x46}, Bytes(23, 0)), reply), raw, target, IcmpMessageVerdict::Reply, 5},
        {"raw, header length past the end", Cat({0x4F}, Bytes(40, 0)), raw, target, IcmpMessageVerdict::Ignore, 0},
        {"raw, header length below 20", Cat(Cat({0x44}, Bytes(19, 0)), reply), raw, target, IcmpMessageVerdict::Ignore, 0},
        {"raw, our own request", Cat(IpHeader("10.0.0.1", "10.0.0.9"), Icmp(8, 0, 0x1234, 7)), raw, target,
         IcmpMessageVerdict::Ignore, 0},
        {"host unreachable", ErrorAbout(3, 1, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_DEST_HOST_UNREACHABLE},
        {"net unreachable", ErrorAbout(3, 0, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_DEST_NET_UNREACHABLE},
        {"fragmentation needed", ErrorAbout(3, 4, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_PACKET_TOO_BIG},
        {"time exceeded in transit", ErrorAbout(11, 0, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_TTL_EXPIRED_TRANSIT},
        {"reassembly time exceeded", ErrorAbout(11, 1, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_TTL_EXPIRED_REASSEM},
        {"parameter problem", ErrorAbout(12, 0, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_PARAM_PROBLEM},
        {"source quench", ErrorAbout(4, 0, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Error,
         IP_SOURCE_QUENCH},
        {"error about another ping's request", ErrorAbout(3, 1, "10.0.0.9", 0x1234, 6), raw, target,
         IcmpMessageVerdict::Ignore, 0},
        {"error about a request to another host", ErrorAbout(3, 1, "10.0.0.7", 0x1234, 7), raw, target,
         IcmpMessageVerdict::Ignore, 0},
        {"error quoting too little", WithoutLastByte(ErrorAbout(3, 1, "10.0.0.9", 0x1234, 7)), raw, target,
         IcmpMessageVerdict::Ignore, 0},
        {"redirect", ErrorAbout(5, 0, "10.0.0.9", 0x1234, 7), raw, target, IcmpMessageVerdict::Ignore, 0},
    };
    for (const Case& c : cases) {
        const IcmpMessageVerdict v = EvaluateIcmpMessage(c.message.data(), c.message.size(), c.from, c.expected);
        EXPECT_EQ(v.kind, c.kind) << c.what;
        // The value checked follows the expected kind: dataSize for a reply, status for an error,
        // otherwise 0, so ignored cases do not check the verdict's fields.
        const int value = c.kind == IcmpMessageVerdict::Reply ? v.dataSize : c.kind == IcmpMessageVerdict::Error ? v.status : 0;
        EXPECT_EQ(value, c.value) << c.what;
    }
    // A null buffer is ignored, whatever length is claimed.
    EXPECT_EQ(EvaluateIcmpMessage(nullptr, 64, target, raw).kind, IcmpMessageVerdict::Ignore);
}
