// The default configuration with a new IPv4 address that a NetBurner unit is given: the 148-byte
// configuration record (NBurnCodec frames it as the "BURN" 'W' datagram to UDP port 20034). The unit is
// addressed by the MAC address inside the record, not by its current IP address. Pure: no socket, no state.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

inline constexpr int kNBurnConfigRecordSize = 148;
inline constexpr int kNBurnConfigDatagramSize = kNBurnConfigRecordSize + 5;

// What a default configuration needs to know: the unit's MAC and its new IPv4 address (first octet first).
struct NBurnConfigTarget {
    uint8_t mac[6] = {};
    uint8_t newIP[4] = {};
};
// Both texts parsed once, where they come in. A MAC text that does not parse gives six zero bytes. false
// (and *pOut untouched) when szNewIP is not a valid IPv4 text or pOut is null.
bool ParseNBurnConfigTarget(const CString& szMAC, const CString& szNewIP, NBurnConfigTarget* pOut);

// Fills the 148-byte record: length 148, the new address, mask 255.255.255.0, the fixed serial settings,
// the MAC twice and the closing constants. Nothing for a null record.
void BuildNBurnDefaultConfigRecord(const NBurnConfigTarget& target, uint8_t* pRecord);
// The same from texts: 0 and the record untouched when szNewIP is not a valid IPv4 text (or pRecord is
// null), else 1.
int BuildNBurnDefaultConfigRecord(const CString& szMAC, const CString& szNewIP, uint8_t* pRecord);
