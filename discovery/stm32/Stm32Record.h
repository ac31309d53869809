// The STM32 record protocol as pure operations on sZevSet records: building the three requests, taking a
// received datagram apart, the checks a received record must pass, the device record built from an answer
// and the firmware-version text. Nothing here keeps state, touches a socket or logs; the STM32 worker sends,
// receives, logs and decides with these (see Stm32PacketVerdict.h for the whole acceptance of a datagram).
#pragma once

#include "discovery/DatagramVerdict.h"
#include "discovery/stm32/ZevSet.h"
#include "discovery/ZevlinInfo.h"
#include "discovery/ZevlinList.h"
#include "platform/winapi/CString.h"

#include <cstdint>

struct sockaddr_in;

// ---- Requests ----------------------------------------------------------------------------------------

// Writes the header of a record from the PC: key "ZEVPC2UN", protocol 0.0, size 328, the action letter and
// the transaction id. Bytes 17 onwards are left as they are.
void StampZevSetHeader(sZevSet* pRec, char chAction, uint16_t wTransactionId);
// Stores the CRC-32 of bytes 0 to 323 at 324; returns it.
uint32_t StampZevSetCrc(sZevSet* pRec);

// The discovery request: all zero, header with 'R', target 255.255.255.255 and FF-FF-FF-FF-FF-FF, CRC.
sZevSet BuildStm32DiscoveryRequest(uint16_t wTransactionId);
// The unit a request names in its target fields: its IPv4 address (first octet first) and its MAC.
struct Stm32Target {
    uint8_t ip[4] = {};
    uint8_t mac[6] = {};
};
// Both texts parsed once, where they come in; false (and *pOut untouched) when either does not parse or
// pOut is null.
bool ParseStm32Target(const CString& szIP, const CString& szMAC, Stm32Target* pOut);

// The read request of one unit: all zero, header with 'R', the unit's address and MAC as target, CRC.
sZevSet BuildStm32ReadRequest(const Stm32Target& target, uint16_t wTransactionId);
// The same from texts: 0 (and *pOut untouched) when either text does not parse or pOut is null, else 1.
int BuildStm32ReadRequest(const CString& szIP, const CString& szMAC, uint16_t wTransactionId, sZevSet* pOut);
// Stamps a write request on a record the caller has filled (answerAttempts, actionCode and bytes 29 to 323
// stay as the caller put them): header with 'W', the target, CRC last. Nothing for a null record.
void StampStm32WriteRequest(sZevSet* pRec, const Stm32Target& target, uint16_t wTransactionId);
// The same from texts: 0 and the record unchanged when either text does not parse or pRec is null, else 1.
int StampStm32WriteRequest(sZevSet* pRec, const CString& szIP, const CString& szMAC, uint16_t wTransactionId);

// ---- Received records --------------------------------------------------------------------------------

// The record a datagram of nLen bytes carries: 328 zero bytes with the first min(nLen, 328) bytes of the
// datagram over them. A null pointer or a length of 0 or less gives the zero record; bytes after 328 are
// never read.
sZevSet ZevSetFromDatagram(const void* pData, int nLen);

// Bytes 0 to 8 hold "ZEVUN2PC" and a NUL (byte 9 is not examined), size 328, protocol 0.0. The program's
// own requests ("ZEVPC2UN") fail it.
bool IsZevSetIdentityOk(const sZevSet& rec);
// The stored CRC equals CalcCrc32 of bytes 0 to 323.
bool IsZevSetCrcOk(const sZevSet& rec);

// An address field of a record as dotted text "%d.%d.%d.%d".
CString ZevIPv4Text(const uint8_t (&ip)[4]);

// The DHCP rule of an answer, judged against the sender's address text.
struct Stm32DhcpRule {
    int nByAddress = 0;   // 1 when the flagged ipDeviceAddress differs from the sender, else 0
    int nByMode = -1;     // with ipMode flagged: 1 for mode 1, else 0; -1 when the record carries no mode
    int bIsDHCP = 0;      // the mode's value when there is one, else the address's
    CString szDeviceIP;   // the flagged ipDeviceAddress as text; empty when not flagged
};
Stm32DhcpRule EvaluateStm32Dhcp(const sZevSet& rec, const CString& szFromIP);

// The part of the device record that an answer itself gives: MAC text (flagged macAddress, else ""),
// platform "Stm32", device name (flagged deviceName read as ANSI text, else ""), unit type and two-heads flag
// from unitName, the port flags that type has, the ports (flagged listenPort0/1, else -1) and the raw
// record (328 bytes, STM32 flag 1). The IP text, the DHCP flag and the note are not touched. Null: nothing.
void FillZevlinInfoFromAnswer(const sZevSet& rec, ZevlinInfo* pOut);

// The whole device record of an answer from szFromIP: cleared, szIP = szFromIP, bIsDHCP by the DHCP rule,
// then FillZevlinInfoFromAnswer.
ZevlinInfo MakeZevlinInfoFromAnswer(const sZevSet& rec, const CString& szFromIP);

// ---- Texts -------------------------------------------------------------------------------------------

// The firmware version of a device record's raw block as "%d.%d" (versionFW major, minor), or "?.?" when
// the record has no raw block (null, or nRawDataLen 0 or less). pCopy receives the record read from the raw
// block (the first min(nRawDataLen, 328) bytes over zeros; all zero without a block), pbHas 1 or 0.
CString GetFirmwareVersion(const ZevlinInfo* pRec, sZevSet* pCopy = nullptr, int* pbHas = nullptr);

// One action letter as a text of length 1, read from the ANSI code page.
CString ActionToText(char ch);

// The firmware note of an STM32 search: every record of the list whose note (szAdditInfo) is empty gets
// "FW v.%s" of its firmware version ("FW v.?.?" without a raw block), under the lock. Null list: nothing.
void AddFirmwareVersionNote(ZevlinList* pList, ZevlinListLock* pLock);
