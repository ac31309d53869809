// The device record that describes one unit found on the network, and the request blocks that carry one
// worker request from the finder manager to a discovery worker.
//
// All three are plain values: records are copied freely into and out of the device lists, and every
// consumer works on its own copy (a record's 2 KB raw block is shared between its copies, see
// ZevlinRawData.h). A request block is allocated by the manager, filled on the user-interface thread and
// handed to the worker with the posted message; the worker's handler copies what it needs and deletes it.
#pragma once

#include "discovery/ZevlinRawData.h"
#include "platform/winapi/CString.h"

#include <cstdint>
#include <memory>

class Stm32WriteTicket;

// Room for the raw protocol record a unit sent (an STM32 settings record takes its first 328 bytes).
inline constexpr int kZevlinRawDataSize = static_cast<int>(ZevlinRawData::kSize);

struct ZevlinInfo {
    CString szIP;             // unit address as dotted text
    CString szMAC;            // "XX-XX-XX-XX-XX-XX"
    CString szPlatformName;   // module name (NetBurner) or "Stm32"
    CString szDeviceName;     // the name the user gave the unit; "-" after a reset
    CString szAdditInfo;      // status note, firmware note or a name read from a web page
    int32_t nUnitType;        // unit type code (net/DeviceTypes.h), -1 none
    int32_t bIsDHCP;
    int32_t bListenCheck0;    // port 0 (head 1) switched on
    int32_t bListenCheck1;    // port 1 (head 2) switched on
    int32_t bnIsHalvoria;     // two heads (second-generation gateway)
    int32_t bDuplicitIP;      // another record of the list has this IP and a different MAC
    int32_t nListenPort0;     // -1 = not set
    int32_t nListenPort1;     // -1 = not set
    ZevlinRawData byaRawData; // shared by the copies of a record until one changes it
    int32_t nRawDataLen;      // bytes of byaRawData in use, -1 none
    int32_t bRecordIsStm32Type;  // byaRawData holds a received STM32 settings record

    // A new record starts with the reset values, so no field is ever read uninitialised. Copies take every
    // field, the whole raw block included, whatever nRawDataLen says. Moves are cheap (sorting a long list
    // moves its records about).
    ZevlinInfo();
    ZevlinInfo(const ZevlinInfo&) = default;
    ZevlinInfo(ZevlinInfo&&) noexcept = default;
    ZevlinInfo& operator=(const ZevlinInfo&) = default;
    ZevlinInfo& operator=(ZevlinInfo&&) noexcept = default;
    ~ZevlinInfo() = default;
};

// Sets every field to its reset value: IP "0.0.0.0", device name "-", other texts empty, type -1, flags 0,
// both ports -1, raw block zero, raw length -1. A null pointer does nothing.
void ClearZevlinInfo(ZevlinInfo* pInfo);

// Request block of the NetBurner worker (send a default configuration with a new IP address).
struct NBurnThreadParams {
    CString szTargetIP;
    CString szTargetMAC;
    CString szNewIP;
    uint32_t nRequestId = 0;  // the manager's number of the request (0: none), known again by its end
};

// Request block of the STM32 worker. What each request fills (the rest keeps the cleared values):
//   new IP address:            szTargetIP, szTargetMAC, szNewIP
//   configuration from an ini: szTargetIP, szTargetMAC, szIniFile
//   write settings:            szTargetIP, szTargetMAC, byaData (the 328-byte record), nDataLen = 328
//   read settings:             szTargetIP, szTargetMAC, nDataLen = 0
// A write (the first three) may carry the ticket through which its waiting manager gives it up.
struct Stm32ThreadParams {
    CString szTargetIP;
    CString szTargetMAC;
    CString szNewIP;
    CString szIniFile;
    uint8_t byaData[kZevlinRawDataSize];
    int32_t nDataLen;
    std::shared_ptr<Stm32WriteTicket> pWriteTicket;  // null: the write goes out whenever it is handled
    uint32_t nRequestId;                             // the manager's number of the request (0: none)

    // A new block starts cleared.
    Stm32ThreadParams();
};

// Texts empty, data bytes zero, nDataLen 0, no ticket, request id 0. A null pointer does nothing.
void ClearStm32ThreadParams(Stm32ThreadParams* pParams);
