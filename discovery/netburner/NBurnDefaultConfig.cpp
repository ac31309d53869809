/*
 * Builds the 148-byte NetBurner default-configuration record from a MAC and a new IPv4 address,
 * given either as texts or already parsed. The text form parses through ParseNBurnConfigTarget and
 * then calls the parsed form, so an invalid address stops before any byte of the caller's buffer
 * is written. The record is assembled in a zeroed local buffer and copied out whole.
 */
#include "discovery/netburner/NBurnDefaultConfig.h"

#include "net/AddressText.h"

#include <cstring>

namespace {

// Most significant byte first: 148 (0x00000094) becomes 00 00 00 94.
void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Record offsets (datagram offset = record offset + 5).
constexpr int kLength = 0;
constexpr int kIP = 4;
constexpr int kMask = 8;
constexpr int kGateway = 12;
constexpr int kBaud = 20;
constexpr int kMac = 107;
constexpr int kDns = 114;
constexpr int kMac2 = 118;
constexpr int kMarker = 125;
constexpr int kIP2 = 126;
constexpr int kMask2 = 130;
constexpr int kGateway2 = 134;
constexpr int kDns2 = 138;
constexpr int kTail = 142;

} // namespace

bool ParseNBurnConfigTarget(const CString& szMAC, const CString& szNewIP, NBurnConfigTarget* pOut) {
    NBurnConfigTarget t;
    // t is filled locally and copied to *pOut only after the address parsed, so a failure leaves
    // *pOut as it was.
    if (!pOut || !ParseIPv4ToBytes(szNewIP, t.newIP)) return false;
    ParseMacText(szMAC, t.mac);  // all zero when it does not parse
    *pOut = t;
    return true;
}

int BuildNBurnDefaultConfigRecord(const CString& szMAC, const CString& szNewIP, uint8_t* pRecord) {
    NBurnConfigTarget target;
    if (!pRecord || !ParseNBurnConfigTarget(szMAC, szNewIP, &target)) return 0;
    BuildNBurnDefaultConfigRecord(target, pRecord);
    return 1;
}

void BuildNBurnDefaultConfigRecord(const NBurnConfigTarget& target, uint8_t* pRecord) {
    if (!pRecord) return;
    const uint8_t* ip = target.newIP;
    const uint8_t* mac = target.mac;
    // Zero-initialized, so every offset not written below (gateway, bytes 27 to 106, DNS) reads 0.
    uint8_t r[kNBurnConfigRecordSize] = {};
    PutBigEndian32(r + kLength, kNBurnConfigRecordSize);
    std::memcpy(r + kIP, ip, 4);
    const uint8_t mask[4] = {0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(r + kMask, mask, 4);
    // kGateway (0.0.0.0) and the 32-bit zero behind it stay zero.
    PutBigEndian32(r + kBaud, 19200);
    r[24] = 3;
    r[25] = 1;
    r[26] = 0;
    // 27 to 106 zero.
    std::memcpy(r + kMac, mac, 6);
    r[113] = 0;
    // kDns (0.0.0.0) stays zero.
    std::memcpy(r + kMac2, mac, 6);
    r[124] = 0;
    r[kMarker] = 0xAA;
    std::memcpy(r + kIP2, ip, 4);
    // The second block is copied from the first rather than rebuilt, so mask, gateway and DNS
    // match in both.
    std::memcpy(r + kMask2, r + kMask, 4);
    std::memcpy(r + kGateway2, r + kGateway, 4);
    std::memcpy(r + kDns2, r + kDns, 4);
    const uint8_t tail[6] = {0x10, 0x61, 0x00, 0x01, 0x05, 0xA7};  // 0xA705 little-endian at the end
    std::memcpy(r + kTail, tail, 6);
    std::memcpy(pRecord, r, sizeof(r));
}
