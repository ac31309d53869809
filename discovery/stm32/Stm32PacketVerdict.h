// What the STM32 worker does with one received datagram, decided without side effects.
//
// EvaluateStm32Packet applies every acceptance rule of the record protocol to the received bytes and the
// worker's request state and returns the decision: the device record, what to do with it, and the log lines
// to write, in order. The worker (its ProcessPacket) writes the lines and carries out the action; keeping the
// decision pure lets the rules be tested, and fuzzed, on bytes alone.
#pragma once

#include "discovery/DatagramVerdict.h"
#include "discovery/stm32/ZevSet.h"
#include "discovery/ZevlinInfo.h"
#include "platform/winapi/CString.h"

#include <cstdint>
#include <vector>

struct sockaddr_in;

// The worker's state that a received record is judged against.
struct Stm32ReceiveState {
    int bSearching = 1;        // answers go to list 1 (1) or to the read slot (0)
    int bSendResult = 0;       // the last request went out
    CString szSentTargetIP;    // IP text of the unit the last request addressed
    CString szSentTargetMAC;   // its MAC text
};

enum class Stm32PacketAction {
    Dropped,             // not a record from a unit (identity failed): nothing logged, nothing done
    AddToList,           // an answer during a search: append the device record to list 1
    StoreReadResult,     // an answer after a read request: the device record goes to the read slot
    ConfirmWrite,        // the matching confirmation of a write that went out: signal the write event
    Ignored,             // logged as the lines say, nothing else (bad CRC, stray confirmation, error reply,
                         // unknown letter)
};

using Stm32LogLine = DiscoveryLogLine;

struct Stm32PacketVerdict {
    sZevSet record;              // the record as received (first min(n, 328) bytes over zeros)
    CString szFromIP;            // sender, "%i.%i.%i.%i"
    char chAction = 0;           // the record's action letter
    int bIdentOk = 0;            // key, size and protocol version
    int bTargetOk = 0;           // ipTargetAddress equals the sender
    int bCrcOk = 0;              // 0 as well when the identity failed (not evaluated)
    ZevlinInfo info;             // device record; cleared when the identity failed
    Stm32PacketAction action = Stm32PacketAction::Dropped;
    bool bIsAnswer = false;      // an 'A' record that passed the identity test: the worker in test mode
                                 // dumps it before it acts, whatever the CRC
    std::vector<Stm32LogLine> logLines;
    size_t nLinesBeforeAction = 0;   // lines to write before the answer dump and the action; the rest after

    int Result() const { return bIdentOk && bCrcOk ? 1 : 0; }
};

// Judges a datagram of nLen bytes from pFrom (null: sender 0.0.0.0). Reads at most min(nLen, 328) bytes of
// pData; a null pData or a length of 0 or less reads nothing.
Stm32PacketVerdict EvaluateStm32Packet(const void* pData, int nLen, const sockaddr_in* pFrom,
                                       const Stm32ReceiveState& state);

// Writes lines [nFirst, nEnd) of a verdict to the log (clamped to the lines there are).
inline void WriteStm32LogLines(const Stm32PacketVerdict& verdict, size_t nFirst, size_t nEnd) {
    WriteDiscoveryLogLines(verdict.logLines, nFirst, nEnd);
}
