// sZevSet: the 328-byte record of the STM32 units' protocol, the same layout in both directions.
//
// The record goes over the wire as it stands in memory, so every member has alignment 1: texts, addresses and
// single bytes are byte arrays, and the multi-byte integers are little-endian byte pairs and quads
// (ZevLe16, ZevLe32) whose Get/Set compose the value byte by byte. A record can therefore sit at any address,
// members may be referenced freely, and nothing depends on the host's byte order or alignment rules.
//
// Every settings item is followed by one flag byte (named after the item with the suffix "Flag"): in a unit's
// answer it says the unit filled the value, in a write it asks the unit to take the value. Items of the two
// heads come in pairs, head 1 (suffix 0) first, each with its own flag directly behind it.
#pragma once

#include "platform/winapi/CString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// An unsigned integer of N bytes stored little-endian.
template <class T, size_t N>
struct ZevLeUInt {
    uint8_t b[N];

    constexpr T Get() const {
        T v = 0;
        for (size_t i = N; i-- > 0;) v = static_cast<T>((v << 8) | b[i]);
        return v;
    }
    constexpr void Set(T v) {
        for (size_t i = 0; i < N; ++i) {
            b[i] = static_cast<uint8_t>(v & 0xFFu);
            v = static_cast<T>(v >> 8);
        }
    }
};
using ZevLe16 = ZevLeUInt<uint16_t, 2>;
using ZevLe32 = ZevLeUInt<uint32_t, 4>;

#pragma pack(push, 1)
struct sZevSet {
    // Header, bytes 0 to 28.
    char keyValue[10];            // "ZEVPC2UN" from the PC, "ZEVUN2PC" from a unit
    uint8_t versionProtocol[2];   // major, minor; always 0.0
    ZevLe16 sizeOfStruct;         // 328
    char action;                  // 'R', 'W' from the PC; 'A', 'C', 'E', 'P' from a unit
    ZevLe16 transactionId;
    uint8_t answerAttempts;
    uint8_t actionCode;
    uint8_t ipTargetAddress[4];   // a.b.c.d stored a, b, c, d
    uint8_t macTargetAddress[6];

    // Unit information, bytes 29 to 79 (filled by the unit in an answer).
    char manufacturer[12];
    char unitName[10];            // may fill its field without a NUL
    uint8_t headsNum;
    uint8_t versionFW[2];         // major, minor
    uint8_t versionHW[2];
    ZevLe32 serialNum;
    ZevLe32 reserved0;
    uint8_t stm32CpuUid[12];
    ZevLe32 uptime;

    // Login fields, bytes 80 to 120 (no flag bytes).
    uint8_t passwdNeeded;
    char userName[10];
    char passwd[10];
    char newUserName[10];
    char newPasswd[10];

    // Settings items, bytes 121 to 323.
    char deviceName[20];          uint8_t deviceNameFlag;
    uint8_t ipDeviceAddress[4];   uint8_t ipDeviceAddressFlag;
    uint8_t ipMode;               uint8_t ipModeFlag;
    uint8_t ipDeviceMask[4];      uint8_t ipDeviceMaskFlag;
    uint8_t ipDeviceGate[4];      uint8_t ipDeviceGateFlag;
    uint8_t ipDeviceDns[4];       uint8_t ipDeviceDnsFlag;
    uint8_t macAddress[6];        uint8_t macAddressFlag;
    uint8_t macOwerideEn;         uint8_t macOwerideEnFlag;
    uint8_t macOweride[6];        uint8_t macOwerideFlag;
    uint8_t exceptionAction;      uint8_t exceptionActionFlag;
    uint8_t systemCommand;        uint8_t systemCommandFlag;
    uint8_t debugModeEn;          uint8_t debugModeEnFlag;
    uint8_t etherLink;            uint8_t etherLinkFlag;
    uint8_t reserved1[10];        uint8_t reserved1Flag;
    uint8_t listenCheck0;         uint8_t listenCheck0Flag;
    uint8_t listenCheck1;         uint8_t listenCheck1Flag;
    ZevLe16 listenPort0;          uint8_t listenPort0Flag;
    ZevLe16 listenPort1;          uint8_t listenPort1Flag;
    ZevLe16 listenTimeout0;       uint8_t listenTimeout0Flag;
    ZevLe16 listenTimeout1;       uint8_t listenTimeout1Flag;
    ZevLe16 newTimeout0;          uint8_t newTimeout0Flag;
    ZevLe16 newTimeout1;          uint8_t newTimeout1Flag;
    uint8_t connMode0;            uint8_t connMode0Flag;
    uint8_t connMode1;            uint8_t connMode1Flag;
    ZevLe16 connectPort0;         uint8_t connectPort0Flag;
    ZevLe16 connectPort1;         uint8_t connectPort1Flag;
    uint8_t ipConnectName0[4];    uint8_t ipConnectName0Flag;
    uint8_t ipConnectName1[4];    uint8_t ipConnectName1Flag;
    ZevLe16 connectTimeout0;      uint8_t connectTimeout0Flag;
    ZevLe16 connectTimeout1;      uint8_t connectTimeout1Flag;
    ZevLe16 outgoingTimeout0;     uint8_t outgoingTimeout0Flag;
    ZevLe16 outgoingTimeout1;     uint8_t outgoingTimeout1Flag;
    uint8_t udpPktUseUdpInsteadTcpCheck0; uint8_t udpPktUseUdpInsteadTcpCheck0Flag;
    uint8_t udpPktUseUdpInsteadTcpCheck1; uint8_t udpPktUseUdpInsteadTcpCheck1Flag;
    uint8_t udpPktLearnAddressCheck0;     uint8_t udpPktLearnAddressCheck0Flag;
    uint8_t udpPktLearnAddressCheck1;     uint8_t udpPktLearnAddressCheck1Flag;
    uint8_t udpPktLearnPortCheck0;        uint8_t udpPktLearnPortCheck0Flag;
    uint8_t udpPktLearnPortCheck1;        uint8_t udpPktLearnPortCheck1Flag;
    uint8_t cuspPktCheck0;        uint8_t cuspPktCheck0Flag;
    uint8_t cuspPktCheck1;        uint8_t cuspPktCheck1Flag;
    ZevLe16 tcpAccumChars0;       uint8_t tcpAccumChars0Flag;
    ZevLe16 tcpAccumChars1;       uint8_t tcpAccumChars1Flag;
    ZevLe16 tcpWaitInterval0;     uint8_t tcpWaitInterval0Flag;
    ZevLe16 tcpWaitInterval1;     uint8_t tcpWaitInterval1Flag;
    uint8_t tcpTriggerCharCheck0; uint8_t tcpTriggerCharCheck0Flag;
    uint8_t tcpTriggerCharCheck1; uint8_t tcpTriggerCharCheck1Flag;
    uint8_t tcpTriggerChar0;      uint8_t tcpTriggerChar0Flag;
    uint8_t tcpTriggerChar1;      uint8_t tcpTriggerChar1Flag;
    uint8_t serialPortMode0;      uint8_t serialPortMode0Flag;
    uint8_t serialPortMode1;      uint8_t serialPortMode1Flag;
    ZevLe32 dataBaudRate0;        uint8_t dataBaudRate0Flag;
    ZevLe32 dataBaudRate1;        uint8_t dataBaudRate1Flag;
    uint8_t dataBits0;            uint8_t dataBits0Flag;
    uint8_t dataBits1;            uint8_t dataBits1Flag;
    uint8_t dataParity0;          uint8_t dataParity0Flag;
    uint8_t dataParity1;          uint8_t dataParity1Flag;
    uint8_t stopBits0;            uint8_t stopBits0Flag;
    uint8_t stopBits1;            uint8_t stopBits1Flag;
    uint8_t flowControl0;         uint8_t flowControl0Flag;
    uint8_t flowControl1;         uint8_t flowControl1Flag;
    ZevLe32 reserved2;            uint8_t reserved2Flag;

    // Check field: CalcCrc32 of bytes 0 to 323.
    ZevLe32 crc32;
};
#pragma pack(pop)

inline constexpr int kZevSetSize = 328;
inline constexpr int kZevSetCrcOffset = 324;   // the CRC covers the bytes before it
inline constexpr char kZevKeyFromPc[] = "ZEVPC2UN";
inline constexpr char kZevKeyFromUnit[] = "ZEVUN2PC";

static_assert(sizeof(sZevSet) == kZevSetSize, "the record is 328 bytes on the wire");
static_assert(alignof(sZevSet) == 1, "the record may sit at any address");
static_assert(std::is_trivially_copyable_v<sZevSet> && std::is_standard_layout_v<sZevSet>);
static_assert(offsetof(sZevSet, sizeOfStruct) == 12 && offsetof(sZevSet, transactionId) == 15);
static_assert(offsetof(sZevSet, ipTargetAddress) == 19 && offsetof(sZevSet, manufacturer) == 29);
static_assert(offsetof(sZevSet, unitName) == 41 && offsetof(sZevSet, versionFW) == 52);
static_assert(offsetof(sZevSet, uptime) == 76 && offsetof(sZevSet, passwdNeeded) == 80);
static_assert(offsetof(sZevSet, deviceName) == 121 && offsetof(sZevSet, deviceNameFlag) == 141);
static_assert(offsetof(sZevSet, macAddress) == 164 && offsetof(sZevSet, reserved1Flag) == 198);
static_assert(offsetof(sZevSet, listenPort0) == 203 && offsetof(sZevSet, listenPort1) == 206);
static_assert(offsetof(sZevSet, ipConnectName1) == 236 && offsetof(sZevSet, dataBaudRate1) == 298);
static_assert(offsetof(sZevSet, reserved2) == 319 && offsetof(sZevSet, crc32) == kZevSetCrcOffset);

// The record as bytes (every member is bytes, so this is its exact wire form).
inline const uint8_t* ZevBytes(const sZevSet& rec) { return reinterpret_cast<const uint8_t*>(&rec); }
inline uint8_t* ZevBytes(sZevSet& rec) { return reinterpret_cast<uint8_t*>(&rec); }

// A record of 328 zero bytes.
inline sZevSet ZeroZevSet() {
    sZevSet rec;
    std::memset(&rec, 0, sizeof rec);
    return rec;
}

// The bytes of a text field up to its first NUL or to the field's end, whichever comes first: a full field
// (a 10-character unitName) carries no NUL, and nothing beyond the field is ever read.
template <size_t N>
std::string_view ZevTextBytes(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}

// A received text field read as text of the ANSI code page, the units' encoding.
template <size_t N>
CString ZevTextAnsi(const char (&field)[N]) {
    return CString(zf::cp::DecodeAnsi(ZevTextBytes(field)));
}

// Stores at most N-1 bytes and a NUL, and zeroes the rest of the field. The bytes are cut as they come: a
// caller storing multi-byte text shortens it to whole characters first.
template <size_t N>
void SetZevTextBytes(char (&field)[N], std::string_view bytes) {
    static_assert(N > 0);
    const size_t n = bytes.size() < N - 1 ? bytes.size() : N - 1;
    std::memset(field, 0, N);
    if (n > 0) std::memcpy(field, bytes.data(), n);
}

// The value types of the settings items.
enum class ZevItemKind : uint8_t {
    Text,     // NUL-terminated 8-bit text
    IPv4,     // 4 bytes in the order of the dotted text
    Mac,      // 6 bytes in the order of the MAC text
    U8,       // one byte
    U16,      // little-endian
    U32,      // little-endian
    Bytes,    // a list of byte values (reserved1)
};

// One settings item: its key, where its value and its flag byte stand, and how the value is encoded. The
// table lists the items of bytes 121 to 323 in record order; the flag byte always follows the value.
struct ZevSetItem {
    const char* key;
    uint16_t offset;
    uint8_t size;
    ZevItemKind kind;
    uint16_t flagOffset() const { return static_cast<uint16_t>(offset + size); }
};

// The table of items and their number (the last entry is reserved2).
const ZevSetItem* GetZevSetItems(int* pnCount);
// The item with the given key (case-sensitive), or null.
const ZevSetItem* FindZevSetItem(std::string_view key);
