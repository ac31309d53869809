// The NetBurner discovery exchange as pure functions over bytes: the requests the PC sends ("BURN" 'R'
// discovery, "BURN" 'W' configuration with or without a login block) and the verdict on a datagram
// received on a NetBurner socket (is it a "NETB" reply, the device record it gives, the log lines it asks
// for). Nothing here keeps state, touches a socket or logs; the NetBurner worker and its sockets send,
// receive, log and list with these. The 148-byte configuration record itself is NBurnDefaultConfig's.
#pragma once

#include "discovery/DatagramVerdict.h"
#include "discovery/ZevlinInfo.h"
#include "discovery/netburner/NBurnDefaultConfig.h"

#include <cstdint>
#include <vector>

struct sockaddr_in;

// ---- Requests ----------------------------------------------------------------------------------------

inline constexpr int kNBurnDiscoveryRequestSize = 153;

// The discovery request: "BURN", 'R' and 148 zero bytes.
std::vector<uint8_t> BuildNBurnDiscoveryRequest();

// The length of a configuration record as its first four bytes give it big-endian; at most 65000, the
// most one datagram carries.
int NBurnConfigRecordLength(const uint8_t* pRecord);

// The configuration datagram: "BURN", 'W' and the record (NBurnConfigRecordLength bytes of it). Empty for
// a null record.
std::vector<uint8_t> MakeNBurnConfigDatagram(const uint8_t* pRecord);

// The configuration datagram followed by a login block of 44 bytes: a four-digit marker, the user name
// and the password, each at most 19 characters in a NUL-padded field of 20. Empty for a null record; a
// null name or password leaves its field zero.
std::vector<uint8_t> MakeNBurnConfigDatagramWithLogin(const uint8_t* pRecord, const char* pszUser,
                                                      const char* pszPassword);

// ---- Replies -----------------------------------------------------------------------------------------

enum class NBurnPacketAction {
    Ignored,     // not a reply (no "NETB", or too short for its fields): logged only
    AddToList,   // a reply: its device record goes into list 1
};

struct NBurnPacketVerdict {
    NBurnPacketAction action = NBurnPacketAction::Ignored;
    ZevlinInfo info;             // the device record of a reply; cleared for anything else
    DiscoveryLogLines logLines;  // to write before the action

    int Result() const { return action == NBurnPacketAction::AddToList ? 1 : 0; }
};

// Judges a datagram of nLen bytes from pFrom (null: sender 0.0.0.0); nFoundCount is the number of replies
// the current search has accepted before this one (a reply's log line counts it as the next). Reads no
// byte beyond nLen; a null pData or a length of 0 or less reads nothing.
NBurnPacketVerdict EvaluateNBurnPacket(const void* pData, int nLen, const sockaddr_in* pFrom, int nFoundCount);
