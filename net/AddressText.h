// IPv4 addresses, MAC addresses and host:port texts: text to numbers and back, the local host in its
// several spellings, and the service ports of the product family's units.
//
// Stateless and thread-safe; nothing here logs or throws. A failure is a 0 result, an unchanged text or a
// preset output; null output pointers are skipped. Numbers are read and written the same way in every
// process locale.
//
// IPv4 forms: dotted text; four ints (first octet at index 0); four bytes (first octet at index 0); host
// value (first octet in the most significant byte); network value (as the socket API holds it, first octet
// first in memory, 0xFFFFFFFF = INADDR_NONE); memory-order DWORD (lowest byte = first octet).
// MAC text: "%02X-%02X-%02X-%02X-%02X-%02X".
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

struct sockaddr_in;

// Default port of host:port texts when the caller gives a negative default.
inline constexpr int kDefaultHostPort = 6666;

// ---- IPv4 parsers ------------------------------------------------------------------------------------

// The strict parser. Presets pnValues to 127, 0, 0, 1 and *pnLastOctet to -1 before any test. A text that
// begins with "localhost" (any case) is accepted as 127.0.0.1 with last octet -1. Otherwise "%i.%i.%i.%i"
// (leading 0 = octal, 0x = hex) must read four numbers of 0..255; text after the fourth is not examined.
// 1 when accepted, else 0 with the presets left in place.
int ParseIPv4Text(const CString& text, int* pnValues, int* pnLastOctet);
// ParseIPv4Text into four bytes; the bytes are written whatever the result (127.0.0.1 on failure).
int ParseIPv4ToBytes(const CString& text, uint8_t* pbyIP);
// Trimmed text of at least 7 characters read as "%i.%i.%i.%i" without range test; 1 when four numbers were
// read. Values read before a failure stay written.
int ScanIPv4Text(const CString& text, int* values);
// Values become 0; a local-host text gives 127.0.0.1; anything else is scanned like ScanIPv4Text.
void ScanIPv4TextOrLoopback(const CString& text, int* values);
// Lenient conversion: digits accumulate, "." moves to the next octet (modulo 256), everything else is
// skipped; missing octets are 0. The first octet is the lowest byte of the result.
uint32_t IPv4TextToDword(const CString& text);
// Text (local host = 127.0.0.1) to the network value through inet_pton. *pulIP = 0xFFFFFFFF when the text
// is no address. 1 when the stored value is not 0xFFFFFFFF (so 255.255.255.255 gives 0).
int IPv4TextToUint32(const CString& text, uint32_t* pulIP);

// ---- IPv4 formatters ---------------------------------------------------------------------------------
int IntsToIPv4Text(const int* values, CString* out);           // "%i.%i.%i.%i"; 0 for a null pointer
int BytesToIPv4Text(const uint8_t* bytes, CString* out);        // "%d.%d.%d.%d"; 0 for a null pointer
// The same text written to out (room for kIPv4TextMax characters, no NUL added): its length.
constexpr int kIPv4TextMax = 15;
int WriteIPv4Text(const uint8_t* bytes, wchar_t* out);
CString IPv4BytesToTextOrUnknown(const uint8_t* bytes);        // "?.?.?.?" for null
uint32_t IPv4BytesToUint32(const uint8_t* bytes);              // host value; 0 for null
CString IPv4NetOrderToText(uint32_t ulNetworkValue);           // "" on failure
// "INADDR_NONE" for the address 0xFFFFFFFF; else the address, with ":port" unless bNoPort. "" for null.
CString SockAddrToText(const sockaddr_in* addr, int bNoPort);
// The text with its last octet replaced by nLast; unchanged when the text is empty, local, not four
// numbers of 0..255, or nLast is outside 0..255.
CString ReplaceLastOctet(const CString& szIP, int nLast);
// "localhost", "IP" + last octet, or "???" for a text ParseIPv4Text accepts; any other text unchanged
// (with *pnIPLastByte -1).
CString MakeShortHostLabel(const CString& host, int* pnIPLastByte);

// ---- Local host --------------------------------------------------------------------------------------
// "localhost", "127.0.0.1" or "0.0.0.0" (any case, optionally with a port), or a text containing
// "localhost" or "127.0.0.1" after its first character.
int IsLocalhost(const CString& host);
// A local or empty host becomes the replacement (with the host's port, when it had one).
CString ReplaceLocalhostHost(const CString& host, const CString& replacement);
// Same host after trimming, lower-casing and stripping ports; with nLocalFlag 1 an empty b stands for the
// local host and a local a matches any non-empty b.
int IsSameHost(const CString& a, const CString& b, int nLocalFlag);

// ---- Host and port -----------------------------------------------------------------------------------
// Splits "host[:port]"; the port may be a number or a service name. Outputs are preset to the default port
// (6666 for a negative nDefaultPort), an empty host and flag 1. 0 for an empty text or an empty host part.
int SplitHostAndPort(const CString& szIPAddrAndPort, CString* szIPAddr, int* pnPort, int nDefaultPort,
                     int* pbDefaultUsed);
// The host part when SplitHostAndPort accepts the text, else the text unchanged.
CString GetHostFromHostPort(const CString& text, int* pnPort, int nDefaultPort);
// Cuts ":port" off at the first colon at index 7 or later; *pnPort = the port, -1 when there is none.
// A null or empty text: nothing at all.
void StripPortFromHost(CString* text, int* pnPort);
// "a.b.c.d:port" (first colon at index 7 or later, at least 9 characters): *pnPort = the port, 1 when it
// is above 0.
int GetPortFromIpPortText(const CString& text, int* pnPort);
// host, optional blank, ":" and the port label ("DALI1"/"D1" for 23, "DALI2"/"D2" for 24, else the
// number); a negative port gives the host alone. bShort also shortens the host (MakeShortHostLabel).
CString MakeHostPortLabel(const CString& host, int nPort, int bSpaced, int bShort);
CString PortToServiceName(int nPort, int bShort);
int ServiceNameToPort(const CString& name);

// ---- MAC ---------------------------------------------------------------------------------------------
// "%02X-..." after trimming, blanks -> "-", upper-casing; on failure the six bytes become 0.
int ParseMacText(const CString& text, uint8_t* mac);
// 17-character texts with one separator kind throughout ("-" or blank, ":", "."); output untouched on 0.
int ParseMacTextToInts(const CString& text, int* values);
int ParseMacTextAnySeparator(const CString& text, uint8_t* mac);
int MacBytesToText(const uint8_t* mac, CString* out);
CString MacBytesToTextOrUnknown(const uint8_t* mac);           // "???" for null
int IntsToMacText(const int* values, CString* out);
// Unsigned byte comparison from index 0: -1, 0 or 1; -1 when either pointer is null.
int CompareMacBytes(const uint8_t* a, const uint8_t* b);
