// libFuzzer target for the verdict on a message received while a ping waits: the input is the message as a
// raw socket and as a datagram socket receive it. It is judged against a request taken from the message
// itself (so that replies and quoted requests can match) and against a fixed one. A reply or an error
// needs the bytes that prove it.
#include "platform/posix/IcmpCodec.h"
#include "platform/posix/IcmpEcho.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using zf::fuzz::Check;

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool IsHelperStatus(int status) {
    switch (status) {
    case IP_DEST_NET_UNREACHABLE:
    case IP_DEST_HOST_UNREACHABLE:
    case IP_DEST_PROT_UNREACHABLE:
    case IP_DEST_PORT_UNREACHABLE:
    case IP_PACKET_TOO_BIG:
    case IP_TTL_EXPIRED_TRANSIT:
    case IP_TTL_EXPIRED_REASSEM:
    case IP_PARAM_PROBLEM:
    case IP_SOURCE_QUENCH: return true;
    default: return false;
    }
}

void CheckVerdict(const uint8_t* data, size_t size, uint32_t from, const IcmpExpectation& expected) {
    const IcmpMessageVerdict v = EvaluateIcmpMessage(data, size, from, expected);
    switch (v.kind) {
    case IcmpMessageVerdict::Reply:
        Check(from == expected.target && size >= 8 && v.dataSize >= 0 && static_cast<size_t>(v.dataSize) <= size - 8);
        break;
    case IcmpMessageVerdict::Error:
        // The error's own header, the quoted IP header and the quoted request header at least.
        Check(expected.raw && size >= 20 + 8 + 20 + 8 && IsHelperStatus(v.status));
        break;
    case IcmpMessageVerdict::Ignore: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t source = 0x0100007Fu;
    if (size >= 16) std::memcpy(&source, data + 12, 4);   // a raw message's IPv4 source address

    for (const bool raw : {false, true}) {
        IcmpExpectation fixed;
        fixed.raw = raw;
        fixed.target = 0x0100007Fu;
        fixed.id = 0x1234;
        fixed.seq = 1;
        CheckVerdict(data, size, source, fixed);

        // The request the message names: the echo header's identifier and sequence number, or for an error
        // those of the quoted request, at the offsets a 20-byte IP header gives.
        IcmpExpectation own = fixed;
        own.target = source;
        const size_t icmp = raw ? 20 : 0;
        if (size >= icmp + 8) {
            own.id = Get16(data + icmp + 4);
            own.seq = Get16(data + icmp + 6);
        }
        if (raw && size >= 56) {
            std::memcpy(&own.target, data + 44, 4);
            own.id = Get16(data + 52);
            own.seq = Get16(data + 54);
        }
        CheckVerdict(data, size, source, own);
    }
    (void)EvaluateIcmpMessage(nullptr, size, source, IcmpExpectation{});

    // Our own request comes back as a reply when the type is turned round.
    std::vector<uint8_t> request = BuildIcmpEchoRequest(0x4321, 7, data, size);
    Check(IcmpChecksum(request.data(), request.size()) == 0);
    request[0] = 0;
    IcmpExpectation mine;
    mine.target = source;
    mine.id = 0x4321;
    mine.seq = 7;
    const IcmpMessageVerdict v = EvaluateIcmpMessage(request.data(), request.size(), source, mine);
    Check(v.kind == IcmpMessageVerdict::Reply && static_cast<size_t>(v.dataSize) == size);
    return 0;
}
