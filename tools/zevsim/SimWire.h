// Byte layouts of the two unit protocols as the simulated units see them, and the small codecs they need.
//
// This file is deliberately self-contained: it shares no header and no table with the finder's own protocol
// code, so that a misread offset on one side shows up as a test failure instead of agreeing with itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zf::sim {

using Bytes = std::vector<std::uint8_t>;
using Mac = std::array<std::uint8_t, 6>;

// IEEE 802.3 CRC-32 (reflected polynomial 0xEDB88320, initial and final XOR 0xFFFFFFFF), bit by bit.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t len);

// Upper-case hex without separators, and its inverse (whitespace, '-' and ':' are skipped).
std::string ToHex(const std::uint8_t* data, std::size_t len);
inline std::string ToHex(const Bytes& b) { return ToHex(b.data(), b.size()); }
bool FromHex(std::string_view text, Bytes& out);

// IPv4 addresses are kept as four bytes in the order of their dotted text packed into a host-order uint32
// (10.77.1.2 = 0x0A4D0102).
bool ParseIPv4(std::string_view text, std::uint32_t& ip);
std::string IPv4Text(std::uint32_t ip);
void PutIPv4(std::uint8_t* p, std::uint32_t ip);
std::uint32_t GetIPv4(const std::uint8_t* p);
// Prefix length of a contiguous netmask, -1 when the mask has holes.
int MaskPrefix(std::uint32_t mask);

// MAC texts with '-' or ':' between six two-digit hex groups.
bool ParseMac(std::string_view text, Mac& mac);
std::string MacText(const Mac& mac);  // "00-1A-2B-3C-4D-5E"

inline void PutLe16(std::uint8_t* p, std::uint16_t v) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
inline void PutBe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (24 - 8 * i));
}
inline std::uint16_t GetLe16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t GetLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Strict decimal number in [lo, hi] ("0x" prefix for hex allowed).
bool ParseNumber(std::string_view text, long long lo, long long hi, long long& value);

// ---------------------------------------------------------------------------------------------------------
// NetBurner modules: a 153-byte "BURN" 'R' request is answered by a "NETB" datagram; "BURN" 'W' carries a
// configuration record addressed by MAC.
namespace nb {
inline constexpr std::size_t kRequestSize = 153;
inline constexpr std::size_t kActionOffset = 4;
inline constexpr std::size_t kRecordOffset = 5;     // configuration record inside a 'W' datagram
inline constexpr std::size_t kRecordLength = 148;   // big-endian length stored in the record's first word
inline constexpr std::size_t kIpOffset = 9;         // configured address (reply) / new address ('W')
inline constexpr std::size_t kMaskOffset = 13;
inline constexpr std::size_t kGatewayOffset = 17;
inline constexpr std::size_t kMacOffset = 112;
inline constexpr std::size_t kNameOffset = 153;     // reply: module name, NUL, application text, NUL
}  // namespace nb

// ---------------------------------------------------------------------------------------------------------
// STM32 units: one packed 328-byte settings record in both directions, little-endian numbers, CRC-32 of the
// first 324 bytes stored little-endian at 324.
namespace stm {
inline constexpr std::size_t kRecordSize = 328;
inline constexpr std::size_t kCrcOffset = 324;

inline constexpr std::size_t kKey = 0;            // 10: "ZEVPC2UN" from the PC, "ZEVUN2PC" from a unit
inline constexpr std::size_t kKeySize = 10;
inline constexpr std::size_t kVersion = 10;       // 2: major, minor (0.0)
inline constexpr std::size_t kSizeField = 12;     // 2: 328
inline constexpr std::size_t kAction = 14;        // 1: 'R' 'W' from the PC; 'A' 'C' 'E' 'P' from a unit
inline constexpr std::size_t kTransaction = 15;   // 2
inline constexpr std::size_t kAnswerAttempts = 17;
inline constexpr std::size_t kActionCode = 18;
inline constexpr std::size_t kTargetIp = 19;      // 4
inline constexpr std::size_t kTargetMac = 23;     // 6
inline constexpr std::size_t kUnitInfo = 29;      // unit information 29..79
inline constexpr std::size_t kPasswdNeeded = 80;
inline constexpr std::size_t kUserName = 81;      // 10
inline constexpr std::size_t kPasswd = 91;        // 10
inline constexpr std::size_t kNewUserName = 101;  // 10
inline constexpr std::size_t kNewPasswd = 111;    // 10
inline constexpr std::size_t kItems = 121;        // items with their flag bytes 121..323

enum class Type { Text, IPv4, Mac, U8, U16, U32, Raw };

// A field of the unit information or login block (no flag byte).
struct Field {
    const char* key;
    std::uint16_t offset;
    std::uint8_t size;
    Type type;
};
// A settings item: its value followed directly by one flag byte.
struct Item {
    const char* key;
    std::uint16_t offset;
    std::uint8_t size;
    Type type;
    std::uint16_t flag() const { return std::uint16_t(offset + size); }
};

const std::vector<Field>& InfoFields();
const std::vector<Item>& Items();
const Field* FindField(std::string_view key);
const Item* FindItem(std::string_view key);
// Checks that the item table tiles bytes 121..323 without gap or overlap; empty text when it does.
std::string CheckItemTable();

// Writes a value text into a field of the given type: dotted IPv4, MAC text, decimal (or 0x) numbers,
// "a.b" for two-byte version pairs, hex bytes for raw fields, raw bytes for texts (cut to the field size;
// shorter texts are NUL-padded). Empty text on success, else the reason.
std::string PutValue(std::uint8_t* at, std::size_t size, Type type, std::string_view value);
}  // namespace stm

}  // namespace zf::sim
