/*
 * Implements the codecs declared with the protocol layouts: CRC-32, hex, numbers, IPv4 and MAC
 * text, byte placement, and the STM32 field and item tables. The item table is verified against
 * the record layout by CheckItemTable. PutValue turns a value text into the bytes of one field
 * through ParseNumber, ParseIPv4, ParseMac and FromHex, so their acceptance rules decide which
 * value texts a caller may give.
 */
#include "SimWire.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace zf::sim {

// Processes one byte at a time with eight shift steps each. For the text 123456789 the result is
// the well-known check value 0xCBF43926.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t len) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < len; ++i) {
        c ^= data[i];
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

std::string ToHex(const std::uint8_t* data, std::size_t len) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(len * 2);
    for (std::size_t i = 0; i < len; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 15]);
    }
    return s;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Separators may appear only between whole bytes: 0A-4D gives {0x0A, 0x4D}, while 0-A fails, and
// an odd digit count fails at the end. On failure, out keeps the bytes parsed so far.
bool FromHex(std::string_view text, Bytes& out) {
    out.clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '-' || c == ':') {
            if (high >= 0) return false;  // a separator inside a byte
            continue;
        }
        const int d = HexDigit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(std::uint8_t(high * 16 + d));
            high = -1;
        }
    }
    return high < 0;
}

// A 0x prefix switches to base 16 only when digits follow it. The whole text must be consumed, so
// 12a or a bare 0x fails. Both lo and hi are inclusive.
bool ParseNumber(std::string_view text, long long lo, long long hi, long long& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi) return false;
    value = v;
    return true;
}

bool ParseIPv4(std::string_view text, std::uint32_t& ip) {
    std::uint32_t v = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos || dot == 0 || dot > 3) return false;
        long long n = 0;
        for (char c : text.substr(0, dot))
            if (c < '0' || c > '9') return false;
        if (!ParseNumber(text.substr(0, dot), 0, 255, n)) return false;
        v = (v << 8) | std::uint32_t(n);
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    if (!text.empty()) return false;
    ip = v;
    return true;
}

std::string IPv4Text(std::uint32_t ip) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    return buf;
}

void PutIPv4(std::uint8_t* p, std::uint32_t ip) { PutBe32(p, ip); }

std::uint32_t GetIPv4(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

int MaskPrefix(std::uint32_t mask) {
    int n = 0;
    while (n < 32 && (mask & (0x80000000u >> n))) ++n;
    // The zero case avoids a shift by 32, which C++ leaves undefined.
    const std::uint32_t expect = n == 0 ? 0 : ~std::uint32_t(0) << (32 - n);
    return mask == expect ? n : -1;
}

// Requires exactly 17 characters: six two-digit groups at every third position, with a separator
// after each of the first five. Separators may be mixed, as in 00-1A:2B-3C:4D-5E.
bool ParseMac(std::string_view text, Mac& mac) {
    if (text.size() != 17) return false;
    for (int i = 0; i < 6; ++i) {
        const int h = HexDigit(text[i * 3]);
        const int l = HexDigit(text[i * 3 + 1]);
        if (h < 0 || l < 0) return false;
        if (i < 5 && text[i * 3 + 2] != '-' && text[i * 3 + 2] != ':') return false;
        mac[i] = std::uint8_t(h * 16 + l);
    }
    return true;
}

// Upper-case groups joined by '-': 17 characters plus NUL, within the buffer.
std::string MacText(const Mac& mac) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return buf;
}

namespace stm {

// Covers the unit information and login block, 29 to 120, each field directly after the previous
// one with no flag bytes. For example, 29 + 12 = 41 for unitName, and newPasswd ends at 120.
const std::vector<Field>& InfoFields() {
    static const std::vector<Field> fields = {
        {"manufacturer", 29, 12, Type::Text},  {"unitName", 41, 10, Type::Text},
        {"headsNum", 51, 1, Type::U8},         {"versionFW", 52, 2, Type::Raw},
        {"versionHW", 54, 2, Type::Raw},       {"serialNum", 56, 4, Type::U32},
        {"reserved0", 60, 4, Type::U32},       {"stm32CpuUid", 64, 12, Type::Raw},
        {"uptime", 76, 4, Type::U32},          {"passwdNeeded", 80, 1, Type::U8},
        {"userName", 81, 10, Type::Text},      {"passwd", 91, 10, Type::Text},
        {"newUserName", 101, 10, Type::Text},  {"newPasswd", 111, 10, Type::Text},
    };
    return fields;
}

// Each item is followed by its flag byte at offset + size, and the next item starts right after
// that flag. deviceName at 121 with 20 bytes has its flag at 141, so ipDeviceAddress starts at
// 142. reserved2 at 319 has its flag at 323, the last byte before the CRC.
const std::vector<Item>& Items() {
    static const std::vector<Item> items = {
        {"deviceName", 121, 20, Type::Text},
        {"ipDeviceAddress", 142, 4, Type::IPv4},
        {"ipMode", 147, 1, Type::U8},
        {"ipDeviceMask", 149, 4, Type::IPv4},
        {"ipDeviceGate", 154, 4, Type::IPv4},
        {"ipDeviceDns", 159, 4, Type::IPv4},
        {"macAddress", 164, 6, Type::Mac},
        {"macOwerideEn", 171, 1, Type::U8},
        {"macOweride", 173, 6, Type::Mac},
        {"exceptionAction", 180, 1, Type::U8},
        {"systemCommand", 182, 1, Type::U8},
        {"debugModeEn", 184, 1, Type::U8},
        {"etherLink", 186, 1, Type::U8},
        {"reserved1", 188, 10, Type::Raw},
        {"listenCheck0", 199, 1, Type::U8},
        {"listenCheck1", 201, 1, Type::U8},
        {"listenPort0", 203, 2, Type::U16},
        {"listenPort1", 206, 2, Type::U16},
        {"listenTimeout0", 209, 2, Type::U16},
        {"listenTimeout1", 212, 2, Type::U16},
        {"newTimeout0", 215, 2, Type::U16},
        {"newTimeout1", 218, 2, Type::U16},
        {"connMode0", 221, 1, Type::U8},
        {"connMode1", 223, 1, Type::U8},
        {"connectPort0", 225, 2, Type::U16},
        {"connectPort1", 228, 2, Type::U16},
        {"ipConnectName0", 231, 4, Type::IPv4},
        {"ipConnectName1", 236, 4, Type::IPv4},
        {"connectTimeout0", 241, 2, Type::U16},
        {"connectTimeout1", 244, 2, Type::U16},
        {"outgoingTimeout0", 247, 2, Type::U16},
        {"outgoingTimeout1", 250, 2, Type::U16},
        {"udpPktUseUdpInsteadTcpCheck0", 253, 1, Type::U8},
        {"udpPktUseUdpInsteadTcpCheck1", 255, 1, Type::U8},
        {"udpPktLearnAddressCheck0", 257, 1, Type::U8},
        {"udpPktLearnAddressCheck1", 259, 1, Type::U8},
        {"udpPktLearnPortCheck0", 261, 1, Type::U8},
        {"udpPktLearnPortCheck1", 263, 1, Type::U8},
        {"cuspPktCheck0", 265, 1, Type::U8},
        {"cuspPktCheck1", 267, 1, Type::U8},
        {"tcpAccumChars0", 269, 2, Type::U16},
        {"tcpAccumChars1", 272, 2, Type::U16},
        {"tcpWaitInterval0", 275, 2, Type::U16},
        {"tcpWaitInterval1", 278, 2, Type::U16},
        {"tcpTriggerCharCheck0", 281, 1, Type::U8},
        {"tcpTriggerCharCheck1", 283, 1, Type::U8},
        {"tcpTriggerChar0", 285, 1, Type::U8},
        {"tcpTriggerChar1", 287, 1, Type::U8},
        {"serialPortMode0", 289, 1, Type::U8},
        {"serialPortMode1", 291, 1, Type::U8},
        {"dataBaudRate0", 293, 4, Type::U32},
        {"dataBaudRate1", 298, 4, Type::U32},
        {"dataBits0", 303, 1, Type::U8},
        {"dataBits1", 305, 1, Type::U8},
        {"dataParity0", 307, 1, Type::U8},
        {"dataParity1", 309, 1, Type::U8},
        {"stopBits0", 311, 1, Type::U8},
        {"stopBits1", 313, 1, Type::U8},
        {"flowControl0", 315, 1, Type::U8},
        {"flowControl1", 317, 1, Type::U8},
        {"reserved2", 319, 4, Type::U32},
    };
    return items;
}

// Linear search by exact key; returns null for an unknown key.
const Field* FindField(std::string_view key) {
    for (const Field& f : InfoFields())
        if (key == f.key) return &f;
    return nullptr;
}

const Item* FindItem(std::string_view key) {
    for (const Item& i : Items())
        if (key == i.key) return &i;
    return nullptr;
}

// owner counts how many items claim each byte, from an item's first value byte through its flag
// byte. A second claim is an overlap, and an index of 324 or more runs into the CRC. Afterwards,
// every byte from 121 to 323 must have exactly one owner. Bytes below 121 are not examined.
std::string CheckItemTable() {
    // Every byte from 121 to 323 must belong to exactly one value or flag.
    std::array<int, kCrcOffset> owner{};
    for (const Item& it : Items()) {
        for (std::size_t b = it.offset; b <= it.flag(); ++b) {
            if (b >= kCrcOffset) return std::string("item beyond the CRC: ") + it.key;
            if (owner[b]++) return std::string("item overlaps: ") + it.key;
        }
    }
    for (std::size_t b = kItems; b < kCrcOffset; ++b)
        if (owner[b] != 1) return "item table leaves byte " + std::to_string(b) + " uncovered";
    return {};
}

// Writes size bytes at at. On a parse error nothing is written; Text never fails. Numbers go
// little-endian, and IPv4 addresses big-endian in dotted order.
std::string PutValue(std::uint8_t* at, std::size_t size, Type type, std::string_view value) {
    long long n = 0;
    switch (type) {
    // Longer texts are cut to the field without a terminating NUL, and shorter ones are padded
    // with zeros.
    case Type::Text:
        std::memset(at, 0, size);
        std::memcpy(at, value.data(), std::min(size, value.size()));
        return {};
    case Type::IPv4: {
        std::uint32_t ip = 0;
        if (!ParseIPv4(value, ip)) return "not an IPv4 address: " + std::string(value);
        PutIPv4(at, ip);
        return {};
    }
    case Type::Mac: {
        Mac mac{};
        if (!ParseMac(value, mac)) return "not a MAC address: " + std::string(value);
        std::memcpy(at, mac.data(), 6);
        return {};
    }
    case Type::U8:
        if (!ParseNumber(value, 0, 255, n)) return "not a byte value: " + std::string(value);
        at[0] = std::uint8_t(n);
        return {};
    case Type::U16:
        if (!ParseNumber(value, 0, 65535, n)) return "not a 16-bit value: " + std::string(value);
        PutLe16(at, std::uint16_t(n));
        return {};
    case Type::U32:
        if (!ParseNumber(value, 0, 0xFFFFFFFFLL, n)) return "not a 32-bit value: " + std::string(value);
        PutLe32(at, std::uint32_t(n));
        return {};
    case Type::Raw: {
        // Two-byte version pairs are written "major.minor"; other raw fields as hex bytes.
        const std::size_t dot = value.find('.');
        // 1.7 gives the bytes {1, 7}. A two-byte raw text without a dot falls through to hex, so
        // 0107 gives the same bytes.
        if (size == 2 && dot != std::string_view::npos) {
            long long major = 0, minor = 0;
            if (!ParseNumber(value.substr(0, dot), 0, 255, major) ||
                !ParseNumber(value.substr(dot + 1), 0, 255, minor))
                return "not a version pair: " + std::string(value);
            at[0] = std::uint8_t(major);
            at[1] = std::uint8_t(minor);
            return {};
        }
        Bytes b;
        // Raw fields other than version pairs need exactly size bytes of hex, for example 24
        // digits for the 12-byte stm32CpuUid.
        if (!FromHex(value, b) || b.size() != size)
            return "expected " + std::to_string(size) + " hex bytes: " + std::string(value);
        std::memcpy(at, b.data(), size);
        return {};
    }
    }
    return "unknown field type";
}

}  // namespace stm
}  // namespace zf::sim
