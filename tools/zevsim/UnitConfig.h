// What one simulated unit is and how it misbehaves, parsed from a unit description such as
//   "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Kitchen,port0=10001,crc=bad"
// (the full list of keys is in the usage text of main.cpp).
#pragma once

#include "SimWire.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zf::sim {

enum class UnitKind { NetBurner, Stm32 };

// Deviations from a well-behaved unit, used by tests of the finder's error paths.
struct Behaviour {
    bool mute = false;           // hears nothing, answers nothing
    bool broadcast = false;      // answers to 255.255.255.255 instead of to the sender
    bool noConfirm = false;      // STM32: takes a write but sends no confirmation
    bool takeIp = true;          // moves to the new address after a configuration that changes it
    std::uint32_t fromIp = 0;    // answers from this address instead of its own (0: its own)
    int delayMs = 0;             // answer delay
    int repeat = 1;              // every answer is sent this many times
    int length = -1;             // answer cut to / padded (0x5A bytes) to this length; -1 unchanged
    bool badCrc = false;         // STM32: the stored CRC is off by one bit
    char replyAction = 0;        // STM32: every request is answered with this action letter ('E', 'P')
    bool hasKey = false;         // STM32: key text in answers instead of "ZEVUN2PC"
    std::string key;
    int sizeField = -1;          // STM32: sizeOfStruct in answers instead of 328
    int versionMajor = -1;       // STM32: versionProtocol in answers instead of 0.0
    int versionMinor = -1;
    std::vector<std::pair<std::size_t, Bytes>> pokes;  // raw bytes written over each answer (before CRC)
};

struct UnitConfig {
    UnitKind kind = UnitKind::Stm32;
    std::uint32_t ip = 0;        // the address it answers from and is read at
    Mac mac{};                   // identity: writes must name it
    Behaviour behaviour;

    // STM32: the 328-byte record with unit information and items (header and CRC are set per answer).
    Bytes record;
    bool hasPassword = false;
    std::string user, password;

    // NetBurner: what the "NETB" answer reports.
    std::uint32_t configuredIp = 0;
    std::uint32_t mask = 0xFFFFFF00u;
    std::uint32_t gateway = 0;
    std::string module = "SIMMOD70";
    bool hasApp = true;
    std::string app = "Zevlin unit simulator";
};

// Appends the unit(s) described by text ("count=N" expands to N units with consecutive addresses and MACs;
// "{n}" in a value becomes the unit's number, 1 to N). Empty text on success, else the reason.
std::string ParseUnitText(UnitKind kind, std::string_view text, std::vector<UnitConfig>& out);

// "a,b\,c" -> {"a", "b,c"}; the escapes \, \\ and \xNN are resolved.
std::vector<std::string> SplitUnitText(std::string_view text, std::string& error);

}  // namespace zf::sim
