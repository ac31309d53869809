// The PC's own network environment: its host name, its own IPv4 address found in several ways, whether it
// sits on a network link, its IPv4 interface addresses, and ping with a readable report.
//
// Nothing here logs through the logger or throws; a few functions write developer diagnostics to the debug
// trace (platform/winapi/DebugTrace.h). Address sources fall back to "localhost" or an empty text. Every call asks
// the system again (no caching). May be called from any thread.
#pragma once

#include "platform/winapi/CString.h"

#include <vector>

// The host name, from the ANSI code page; empty when it cannot be read.
CString GetLocalHostName();

// Why a ping could not be sent at all: no ICMP socket could be opened. Above all the system refuses them
// (access denied, 5) to a process without root or CAP_NET_RAW whose group net.ipv4.ping_group_range leaves
// out. nError is the platform's error and szSystemError the system's own name for it ("EPERM"); 0 and
// empty when the socket opened.
struct PingRefusal {
    int nError = 0;
    CString szSystemError;
};

// One ICMP echo request of 40 bytes ("Data Buffer" and zeros) to szIP (a local-host text pings 127.0.0.1),
// waiting nTimeoutMs (negative: 1000; 0: only what has already arrived). 1 only when the address itself
// answered with an echo reply; an error message (unreachable, ...) or silence is a failure. *pszReport
// (may be null) receives the report in every case, *pRefusal (may be null) why nothing could be sent.
int PingHost(const CString& szIP, int nTimeoutMs = -1, CString* pszReport = nullptr, PingRefusal* pRefusal = nullptr);

// The first usable adapter: Ethernet, wireless and other adapter types count; loopback, PPP, SLIP, token
// ring, FDDI and "other" are passed over. A later adapter replaces one whose address is 0.0.0.0 (not
// connected). 1 when a candidate was found (also when its address is 0.0.0.0). Outputs may be null; they
// receive empty texts and DHCP -1 when nothing was found.
int IsOnEthernet(CString* pszIP, CString* pszMask, CString* pszGateway, int* pbnIsDHCP);

// The IPv4 interface addresses other than the local host: the first in *pszFirstIP, all of them in
// *pList when given. 1 when there was one. Both outputs may be null.
int GetInterfaceAddresses(CString* pszFirstIP, std::vector<CString>* pList);

// The own address for the dialog: "localhost" when no real address was found. *pbOnEthernet (the link
// flag) is 1 only when the address came from a connected network adapter. Returns 1 when a real address
// was found. *pszExtra always receives an empty text. Every output may be null.
int GetMyIPAddressAndLinkState(CString* pszIP, int* pbnIsDHCP, int* pbOnEthernet, CString* pszHostName, CString* pszExtra);
// The link flag of GetMyIPAddressAndLinkState.
int IsLinkUp(CString* pszIP);

// The first IPv4 address of the local computer's own addresses ("localhost" when it has none).
int GetMyGetAddrInfo(CString* pszIP);
int GetMyIPAddressByAddrInfo(CString* pszIP);
int TraceMyAddrInfo(CString* pszIP);
// The local address the system picks for a route (nothing is sent).
int GetMyIPAddressFromSocket(CString* pszIP);
CString GetMyIPAddressFromSocketOrName(int* pbValid, CString* pszComputerName, int bLoopbackIfNone, int* pnNotLocal);
// A lookup by computer name that this system leaves empty: writes nothing, returns 0.
int GetIPAddressByComputerName(CString* pszIP, CString* pszComputerName);
CString GetLocalHostNameByNameInfo();
// The adapter reader with a full trace of every adapter.
int IsOnEthernet_orig(CString* pszIP);
// IsOnEthernet's address, after asking every other source once for the trace.
int GetMyIPAddressAllMethods(CString* pszIP);
