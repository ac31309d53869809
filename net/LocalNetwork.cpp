/*
 * Finds the local machine's own IPv4 address from independent sources: the adapter list, the
 * interface list, the local address list, a UDP socket connected towards an outside address, and
 * the host name. It also reports the link state and pings a host with an ICMP echo.
 * GetMyIPAddressAndLinkState tries the adapter list first and falls back to the interface list.
 * GetMyIPAddressAllMethods runs every source for the debug trace but keeps only the adapter
 * result. The functions that read adapters or local addresses each hold a mutex of their own.
 */
#include "net/LocalNetwork.h"

#include "core/TextConversion.h"
#include "net/AddressText.h"
#include "platform/winapi/DebugTrace.h"
#include "platform/posix/IcmpEcho.h"
#include "platform/posix/NetAdapters.h"
#include "platform/posix/NetInterfaces.h"
#include "platform/winapi/WinSock.h"

#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// The adapter types that never give the own address.
bool IsSkippedAdapterType(int type) {
    // Ethernet and any type not listed here remain candidates for the own address.
    switch (type) {
    case MIB_IF_TYPE_OTHER:
    case MIB_IF_TYPE_TOKENRING:
    case MIB_IF_TYPE_FDDI:
    case MIB_IF_TYPE_PPP:
    case MIB_IF_TYPE_LOOPBACK:
    case MIB_IF_TYPE_SLIP: return true;
    default: return false;
    }
}

// The platform answers an empty adapter list with "no data".
constexpr int kErrorNoData = 232;

CString Narrow(const std::string& s) { return AnsiToCStr(s.c_str()); }

// The address of an IPv4 or IPv6 socket address as the platform's address-to-text call writes it.
bool AddressToText(const LocalAddress& a, CString* pText) {
    char buf[INET6_ADDRSTRLEN] = {};
    // Any family other than AF_INET is read as IPv6; the buffer is sized for the longer IPv6 text,
    // so it holds either kind.
    const void* src = a.family == AF_INET ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&a.address)->sin_addr)
                                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&a.address)->sin6_addr);
    if (!inet_ntop(a.family, src, buf, sizeof(buf))) return false;
    *pText = Narrow(buf);
    return true;
}

// The local time as the runtime's asctime form writes it ("Wed Jan 02 02:03:55 1980\n").
bool AscTime(std::time_t t, CString* pText, bool* pbBadTime) {
    std::tm tm{};
    // pbBadTime marks a failed local-time conversion, so the caller can tell it apart from a
    // failed formatting.
    if (!localtime_r(&t, &tm)) {
        *pbBadTime = true;
        return false;
    }
    char buf[32] = {};
    if (!asctime_r(&tm, buf)) return false;
    *pText = Narrow(buf);
    return true;
}

// The system's name of an errno value ("EPERM"): the same in every locale, unlike its message.
CString SystemErrorName(int err) {
    // A value without a known name gives "errno N" instead.
    if (const char* name = ::strerrorname_np(err)) return Narrow(name);
    CString text;
    text.Format(L"errno %i", err);
    return text;
}

} // namespace

CString GetLocalHostName() {
    char szBufA[2048] = {};
    // The size passed leaves the last byte zero, so a truncated name is still terminated; a
    // failure gives an empty name.
    if (::gethostname(szBufA, sizeof(szBufA) - 1) != 0) szBufA[0] = 0;
    return AnsiToCStr(szBufA);
}

int PingHost(const CString& szIP, int nTimeoutMs, CString* pszReport, PingRefusal* pRefusal) {
    CString report;
    PingRefusal refusal;
    int result = 0;
    uint32_t addr = 0;
    // Text that is not an address fails here and the report says so, with no ICMP handle opened;
    // so does 255.255.255.255.
    if (!IPv4TextToUint32(szIP, &addr)) {
        report.Format(L"The %s isn't IP address!", szIP);
    } else {
        CIcmpEcho icmp;
        if (!icmp.Open()) {
            report.Format(L"Unable to open handle! IcmpCreatefile returned error: %ld", icmp.LastError());
            // The refusal keeps both the handle's error code and the system name of the errno that
            // the open set.
            refusal.nError = icmp.LastError();
            refusal.szSystemError = SystemErrorName(icmp.OpenErrno());
        } else {
            // The request: "Data Buffer" and zeros, 40 bytes.
            char data[40] = {};
            std::memcpy(data, "Data Buffer", 11);
            // A negative timeout means 1000 ms; 0 is passed on unchanged.
            const int timeout = nTimeoutMs < 0 ? 1000 : nTimeoutMs;
            IcmpEchoReply reply;
            const int replies = icmp.SendEcho(addr, data, sizeof(data), timeout, &reply);
            // Any reply count other than 0 counts as success, and the report then describes the
            // first reply.
            if (replies == 0) {
                report.Format(L"Call to IcmpSendEcho failed! IcmpSendEcho() returned error: %ld\n", icmp.LastError());
            } else {
                report.Format(L"Sent icmp message to %s\n", szIP);
                report.AppendFormat(L"Received %ld icmp message (ping) response(s). Information from the first response:\n", replies);
                report.AppendFormat(L"\t  Received from %s\n", IPv4NetOrderToText(reply.address));
                report.AppendFormat(L"\t  Status = %ld\n", reply.status);
                report.AppendFormat(L"\t  Roundtrip time = %ld milliseconds", reply.roundTripMs);
                result = 1;
            }
        }
    }
    // Both outputs are written on every path. After a failure the refusal keeps its default values
    // unless the open itself failed.
    if (pszReport) *pszReport = report;
    if (pRefusal) *pRefusal = refusal;
    return result;
}

int IsOnEthernet(CString* pszIP, CString* pszMask, CString* pszGateway, int* pbnIsDHCP) {
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    CString ip, mask, gateway;
    int dhcp = -1;
    int found = 0;
    std::vector<AdapterInfo> adapters;
    int err = ReadAdapters(adapters);
    // An empty adapter list is handled like a read error, with the platform's "no data" code in
    // the trace.
    if (err == 0 && adapters.empty()) err = kErrorNoData;
    if (err != 0) {
        DebugTrace(L"IsOnEthernet() - GetAdaptersInfo() failed with error: %d\n", err);
    } else {
        for (const AdapterInfo& a : adapters) {
            if (!IsSkippedAdapterType(a.nType) && (ip.IsEmpty() || ip == L"0.0.0.0")) {
                ip = Narrow(a.ipAddress);
                mask = Narrow(a.ipMask);
                gateway = Narrow(a.gateway);
                dhcp = a.bDhcpEnabled ? 1 : 0;
                found = 1;
            }
            if (found == 1 && ip != L"0.0.0.0") break;
        }
    }
    // All outputs are written even when nothing was found: empty texts and DHCP flag -1.
    if (pszIP) *pszIP = ip;
    if (pszMask) *pszMask = mask;
    if (pszGateway) *pszGateway = gateway;
    if (pbnIsDHCP) *pbnIsDHCP = dhcp;
    return found;
}

int GetInterfaceAddresses(CString* pszFirstIP, std::vector<CString>* pList) {
    CString first;
    if (pList) pList->clear();
    // The platform's query fills at most 50 records.
    for (const INTERFACE_INFO& iface : zf::net::ListIPv4Interfaces(50)) {
        const CString text = IPv4NetOrderToText(iface.iiAddress.sin_addr.s_addr);
        if (IsLocalhost(text)) continue;
        if (first.IsEmpty()) first = text;
        if (!pList) break;
        pList->push_back(text);
    }
    if (pszFirstIP) *pszFirstIP = first;
    // 1 only when a non-local address was found.
    return first.IsEmpty() ? 0 : 1;
}

int GetMyIPAddressAndLinkState(CString* pszIP, int* pbnIsDHCP, int* pbOnEthernet, CString* pszHostName, CString* pszExtra) {
    CString ip = L"localhost";
    int dhcp = -1;
    // IsOnEthernet overwrites ip even when it finds nothing, so the fallback below decides the
    // final text.
    int found = IsOnEthernet(&ip, nullptr, nullptr, &dhcp);
    // The link counts as up only when the adapter list gave a non-local address. The
    // interface-list fallback can supply an address and make found 1, but link stays 0.
    const int link = found == 1 && !IsLocalhost(ip) ? 1 : 0;
    if (!link) {
        if (!GetInterfaceAddresses(&ip, nullptr) || ip.IsEmpty()) {
            ip = L"localhost";
            found = 0;
        } else {
            found = 1;
        }
    }
    if (IsLocalhost(ip)) ip = L"localhost";
    if (pszIP) *pszIP = ip;
    // The DHCP flag comes from the adapter list alone, and is -1 when that list gave no adapter.
    if (pbnIsDHCP) *pbnIsDHCP = dhcp;
    if (pbOnEthernet) *pbOnEthernet = link;
    if (pszHostName) *pszHostName = GetLocalHostName();
    if (pszExtra) pszExtra->Empty();
    return found;
}

int IsLinkUp(CString* pszIP) {
    int link = 0;
    GetMyIPAddressAndLinkState(pszIP, nullptr, &link, nullptr, nullptr);
    return link;
}

int GetMyGetAddrInfo(CString* pszIP) {
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    CString ip = L"localhost";
    std::vector<LocalAddress> addresses;
    const int err = ReadLocalAddresses(addresses);
    if (err != 0) {
        DebugTrace(L"GetMyGetAddrInfo() - GetAddrInfoW failed with error: %d\n", err);
        if (pszIP) *pszIP = L"localhost";
        return 0;
    }
    // The first IPv4 entry whose text can be made wins; IPv6 entries are passed over.
    for (const LocalAddress& a : addresses) {
        CString text;
        if (a.family == AF_INET && AddressToText(a, &text)) {
            ip = text;
            break;
        }
    }
    if (pszIP) *pszIP = ip;
    // 1 whenever the list was read, even if it held no IPv4 entry and the result is still
    // "localhost".
    return 1;
}

int GetMyIPAddressByAddrInfo(CString* pszIP) {
    CString ip = L"localhost";
    const int r = GetMyGetAddrInfo(&ip);
    if (pszIP) *pszIP = ip;
    // 1 only when the lookup succeeded and gave a non-local address.
    return r == 1 && !IsLocalhost(ip) ? 1 : 0;
}

int TraceMyAddrInfo(CString* pszIP) {
    DebugTrace(L"Calling getaddrinfow with following parameters:\n");
    std::vector<LocalAddress> addresses;
    const int err = ReadLocalAddresses(addresses);
    if (err != 0) {
        DebugTrace(L"GetAddrInfoW failed with error: %d\n", err);
        return 0;
    }
    CString ip;
    int i = 1;
    for (const LocalAddress& a : addresses) {
        DebugTrace(L"GetAddrInfoW response %d\n", i++);
        // Each entry is traced in the field layout of a getaddrinfo result, with fixed values for
        // flags, socket type, protocol and canonical name.
        DebugTrace(L"\tFlags: 0x%x\n", 0);
        DebugTrace(L"\tFamily: ");
        CString text;
        if (a.family == AF_INET) {
            DebugTrace(L"AF_INET (IPv4)\n");
            if (AddressToText(a, &text)) {
                DebugTrace(L"\tIPv4 address %ws\n", text);
                // The first IPv4 text goes to pszIP. The result is 1 once the list was read, even
                // when there is no IPv4 entry and pszIP is left empty.
                if (ip.IsEmpty()) ip = text;
            } else {
                // A failed conversion is traced with the fixed code WSAEFAULT, not with an error
                // read from the system.
                DebugTrace(L"WSAAddressToString failed with %u\n", static_cast<unsigned>(WSAEFAULT));
            }
        } else {
            DebugTrace(L"AF_INET6 (IPv6)\n");
            if (AddressToText(a, &text)) DebugTrace(L"\tIPv6 address %ws\n", text);
            else DebugTrace(L"WSAAddressToString failed with %u\n", static_cast<unsigned>(WSAEFAULT));
        }
        DebugTrace(L"\tSocket type: ");
        DebugTrace(L"SOCK_STREAM (stream)\n");
        DebugTrace(L"\tProtocol: ");
        DebugTrace(L"IPPROTO_TCP (TCP)\n");
        DebugTrace(L"\tLength of this sockaddr: %d\n", static_cast<int>(a.length));
        DebugTrace(L"\tCanonical name: %s\n", L"");
    }
    if (pszIP) *pszIP = ip;
    return 1;
}

int GetMyIPAddressFromSocket(CString* pszIP) {
    CString text;
    int result = 0;
    const SOCKET s = WsaSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s != INVALID_SOCKET) {
        // Connecting a datagram socket sends nothing; the system only picks the route and the local
        // address. The address bytes 01 00 00 7F are 1.0.0.127, not the loopback address.
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        const uint8_t bytes[4] = {0x01, 0x00, 0x00, 0x7F};
        std::memcpy(&to.sin_addr.s_addr, bytes, 4);
        sockaddr_in local{};
        const bool ok = WsaConnect(s, to) == 0 && WsaGetSockName(s, &local) == 0;
        // The socket is closed before the address is converted, because local already holds the
        // address.
        closesocket(s);
        if (ok) {
            char szIPA[22] = {};
            if (inet_ntop(AF_INET, &local.sin_addr, szIPA, sizeof(szIPA))) {
                text = AnsiToCStr(szIPA);
                result = 1;
            }
        }
    }
    // pszIP is always written; it is empty when the socket, the connect, the local-name query or
    // the conversion failed.
    if (pszIP) *pszIP = text;
    return result;
}

CString GetMyIPAddressFromSocketOrName(int* pbValid, CString* pszComputerName, int bLoopbackIfNone, int* pnNotLocal) {
    int valid = 0;
    int notLocal = -1;
    CString text;
    const int bySocket = GetMyIPAddressFromSocket(&text);
    if (bySocket) valid = 1;
    if (bLoopbackIfNone && !bySocket && text.IsEmpty()) {
        text = L"127.0.0.1";
        notLocal = 0;
    }
    // The name lookup runs when the socket gave nothing, when a computer name is asked for, or
    // when bLoopbackIfNone is set. Its result then decides pbValid and pnNotLocal.
    if (!bySocket || pszComputerName || bLoopbackIfNone) {
        CString second;
        valid = GetIPAddressByComputerName(&second, pszComputerName);
        notLocal = IsLocalhost(second) ? 0 : 1;
        if (second == L"127.0.0.1" || text.IsEmpty() || (text == L"127.0.0.1" && notLocal == 1)) text = second;
    }
    if (pbValid) *pbValid = valid;
    if (pnNotLocal) *pnNotLocal = notLocal;
    return text;
}

// Writes neither output and always returns 0.
int GetIPAddressByComputerName(CString*, CString*) { return 0; }

CString GetLocalHostNameByNameInfo() {
    // The platform's name lookup of the unspecified address 0.0.0.0 gives the computer's own name;
    // asking the resolver here could send a query to the network, so the name is taken directly.
    char name[1025] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        // The failure is traced with errno converted to a socket error code, and the result is
        // then an empty name.
        DebugTrace(L"GetNameInfoW failed with error # %ld\n", WsaErrorFromErrno(errno));
        return CString();
    }
    const CString host = AnsiToCStr(name);
    DebugTrace(L"GetNameInfoW returned hostname = %ws\n", host);
    return host;
}

int IsOnEthernet_orig(CString* pszIP) {
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    std::vector<AdapterInfo> adapters;
    int err = ReadAdapters(adapters);
    if (err == 0 && adapters.empty()) err = kErrorNoData;
    if (err != 0) {
        DebugTrace(L"IsOnEthernet_orig() - GetAdaptersInfo failed with error: %d\n", err);
        if (pszIP) pszIP->Empty();
        return 0;
    }
    CString ip;
    for (const AdapterInfo& a : adapters) {
        DebugTrace(L"IsOnEthernet_orig() - \tComboIndex: \t%d\n", a.nComboIndex);
        DebugTrace(L"IsOnEthernet_orig() - \tAdapter Name: \t%s\n", Narrow(a.name));
        DebugTrace(L"IsOnEthernet_orig() - \tAdapter Desc: \t%s\n", Narrow(a.description));
        CString hw;
        // The hardware bytes as two-digit hex pairs joined by "-", with no separator after the
        // last.
        for (size_t i = 0; i < a.hwAddress.size(); ++i) hw.AppendFormat(i + 1 < a.hwAddress.size() ? L"%.2X-" : L"%.2X", a.hwAddress[i]);
        DebugTrace(L"IsOnEthernet_orig() - \tAdapter Addr: \t%s\n", hw);
        DebugTrace(L"IsOnEthernet_orig() - \tIndex: \t%d\n", a.nIndex);
        DebugTrace(L"IsOnEthernet_orig() - \tType: \t\n");
        bool candidate = false;
        switch (a.nType) {
        case MIB_IF_TYPE_OTHER: DebugTrace(L"IsOnEthernet_orig() - Other\n"); break;
        case MIB_IF_TYPE_ETHERNET:
            DebugTrace(L"IsOnEthernet_orig() - Ethernet\n");
            candidate = true;
            break;
        case MIB_IF_TYPE_TOKENRING: DebugTrace(L"IsOnEthernet_orig() - Token Ring\n"); break;
        case MIB_IF_TYPE_FDDI: DebugTrace(L"IsOnEthernet_orig() - FDDI\n"); break;
        case MIB_IF_TYPE_PPP: DebugTrace(L"IsOnEthernet_orig() - PPP\n"); break;
        case MIB_IF_TYPE_LOOPBACK: DebugTrace(L"IsOnEthernet_orig() - Loopback\n"); break;
        case MIB_IF_TYPE_SLIP: DebugTrace(L"IsOnEthernet_orig() - Slip\n"); break;
        default:
            DebugTrace(L"IsOnEthernet_orig() - Unknown type %ld\n", a.nType);
            candidate = true;
            break;
        }
        DebugTrace(L"IsOnEthernet_orig() - \tIP Address: \t%s\n", Narrow(a.ipAddress));
        DebugTrace(L"IsOnEthernet_orig() - \tIP Mask: \t%s\n", Narrow(a.ipMask));
        DebugTrace(L"IsOnEthernet_orig() - \tGateway: \t%s\n", Narrow(a.gateway));
        DebugTrace(L"IsOnEthernet_orig() - \t***\n");
        if (a.bDhcpEnabled) {
            DebugTrace(L"IsOnEthernet_orig() - \tDHCP Enabled: Yes\n");
            DebugTrace(L"IsOnEthernet_orig() - \t  DHCP Server: \t%s\n", Narrow(a.dhcpServer));
            const std::time_t times[2] = {a.leaseObtained, a.leaseExpires};
            const wchar_t* const heads[2] = {L"IsOnEthernet_orig() - \t  Lease Obtained:\n", L"IsOnEthernet_orig() - \t  Lease Expires:\n"};
            for (int k = 0; k < 2; ++k) {
                DebugTrace(heads[k]);
                CString when;
                bool badTime = false;
                // Each lease time that cannot be formatted is traced with the step that failed.
                if (AscTime(times[k], &when, &badTime)) DebugTrace(L"IsOnEthernet_orig() - %s\n", when);
                else if (badTime) DebugTrace(L"IsOnEthernet_orig() - Invalid Argument to _localtime32_s\n");
                else DebugTrace(L"IsOnEthernet_orig() - Invalid Argument to asctime_s\n");
            }
        } else {
            DebugTrace(L"IsOnEthernet_orig() - \tDHCP Enabled: No\n");
        }
        if (a.bHaveWins) {
            DebugTrace(L"IsOnEthernet_orig() - \tHave Wins: Yes\n");
            DebugTrace(L"IsOnEthernet_orig() - \t  Primary Wins Server:    %s\n", Narrow(a.primaryWins));
            DebugTrace(L"IsOnEthernet_orig() - \t  Secondary Wins Server:  %s\n", Narrow(a.secondaryWins));
        } else {
            DebugTrace(L"IsOnEthernet_orig() - \tHave Wins: No\n");
        }
        DebugTrace(L"IsOnEthernet_orig() - \n");
        if (candidate && (ip.IsEmpty() || ip == L"0.0.0.0")) ip = Narrow(a.ipAddress);
    }
    if (pszIP) *pszIP = ip;
    // 1 whenever the adapter list was read and not empty, even if no candidate gave an address.
    return 1;
}

int GetMyIPAddressAllMethods(CString* pszIP) {
    CString ip = L"localhost";
    const int found = IsOnEthernet(&ip, nullptr, nullptr, nullptr);
    // Only the adapter result is kept, and a local spelling of it becomes "localhost".
    if (IsLocalhost(ip)) ip = L"localhost";
    // Every other source once, for comparison in the trace; their answers are not used.
    GetMyIPAddressFromSocketOrName(nullptr, nullptr, 1, nullptr);
    TraceMyAddrInfo(nullptr);
    GetMyIPAddressByAddrInfo(nullptr);
    IsOnEthernet_orig(nullptr);
    IsOnEthernet(nullptr, nullptr, nullptr, nullptr);
    GetMyIPAddressFromSocket(nullptr);
    CString emptyName;
    GetIPAddressByComputerName(nullptr, &emptyName);
    GetInterfaceAddresses(nullptr, nullptr);
    if (pszIP) *pszIP = ip;
    // 1 only when the adapters gave an address and that address is not local.
    return found == 1 && !IsLocalhost(ip) ? 1 : 0;
}
