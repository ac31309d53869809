// Records of the STM32 protocol for tests: a unit's answer with the usual fields, and a sender address.
#pragma once

#include "discovery/PrintCString.h"
#include "discovery/stm32/Stm32Record.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <vector>

namespace stm32test {

// An answer of a serial converter at 10.0.0.9 with firmware 2.15, MAC 00-1A-2B-3C-4D-5E and the device
// name "Hall"; the CRC is left to Seal.
inline sZevSet Answer(char action = 'A') {
    sZevSet rec = ZeroZevSet();
    SetZevTextBytes(rec.keyValue, "ZEVUN2PC");
    rec.sizeOfStruct.Set(328);
    rec.action = action;
    rec.transactionId.Set(1);
    const uint8_t ip[4] = {10, 0, 0, 9};
    std::memcpy(rec.ipTargetAddress, ip, 4);
    SetZevTextBytes(rec.manufacturer, "Druvo");
    SetZevTextBytes(rec.unitName, "SeriConv");
    rec.headsNum = 1;
    rec.versionFW[0] = 2;
    rec.versionFW[1] = 15;
    SetZevTextBytes(rec.deviceName, "Hall");
    rec.deviceNameFlag = 1;
    std::memcpy(rec.ipDeviceAddress, ip, 4);
    rec.ipDeviceAddressFlag = 1;
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    std::memcpy(rec.macAddress, mac, 6);
    rec.macAddressFlag = 1;
    rec.listenCheck0 = 1;
    rec.listenCheck0Flag = 1;
    rec.listenPort0.Set(10001);
    rec.listenPort0Flag = 1;
    return rec;
}

inline sZevSet Seal(sZevSet rec) {
    StampZevSetCrc(&rec);
    return rec;
}

inline sockaddr_in From(const char* ip, uint16_t port = 20034) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

inline std::vector<uint8_t> Datagram(const sZevSet& rec) {
    return std::vector<uint8_t>(ZevBytes(rec), ZevBytes(rec) + kZevSetSize);
}

} // namespace stm32test
