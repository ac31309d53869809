/*
 * Converts IPv4 addresses, host:port texts, service port names and MAC addresses between text and
 * binary forms. ParseIPv4Text is the strict parser: four fields in 0..255, or a localhost text.
 * ParseIPv4ToBytes and MakeShortHostLabel build on it, while the Scan functions only count the
 * fields they read. Host texts go through StripPortFromHost and IsLocalhost, so a port suffix or a
 * local name does not stop two hosts from matching. The kServicePorts table maps names to ports
 * and ports to labels. The address and MAC formatters write their digits directly.
 */
#include "net/AddressText.h"

#include "core/HexText.h"
#include "core/TextConversion.h"
#include "platform/winapi/Crt.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace {

// The dotted fields are read as "%i" reads them: a leading 0x is hexadecimal, a leading 0 octal, and an
// out-of-range field saturates, so that a range test rejects it. Each field read is stored at once.
int ScanDottedInts(const CString& text, int* v) {
    // The result is the number of fields read, and callers compare it with 4.
    return zf::crt::swscanf(text, L"%i.%i.%i.%i", &v[0], &v[1], &v[2], &v[3]);
}

CString Trimmed(const CString& text) {
    CString t(text);
    t.Trim();
    return t;
}

// The text is lowercased and then trimmed.
CString TrimmedLower(const CString& text) {
    CString t(text);
    t.MakeLower();
    t.Trim();
    return t;
}

// ---- The service ports of the units -----------------------------------------------------------------

struct ServicePort {
    int port;
    const wchar_t* label;
    const wchar_t* shortLabel;
    // Up to three accepted names, lowercase; nullptr fills unused slots and ServiceNameToPort
    // skips it.
    const wchar_t* names[3];
};

// The labels of ports 23 and 24 are repeated in MakeHostPortLabel, so a change here must be made
// there too.
constexpr ServicePort kServicePorts[] = {
    {23, L"DALI1", L"D1", {L"dali1", L"hnet1", L"d1"}},
    {24, L"DALI2", L"D2", {L"dali2", L"hnet2", L"d2"}},
    {1883, L"MQTT", L"MQTT", {L"mqtt", nullptr, nullptr}},
    {4444, L"PEX", L"PEX", {L"pex", nullptr, nullptr}},
    {5555, L"DALI", L"DALI", {L"dali", nullptr, nullptr}},
    {5566, L"WEB", L"WEB", {L"web", L"morvane", nullptr}},
    {5567, L"WEB(rmt)", L"WEB(rmt)", {L"web(rmt)", nullptr, nullptr}},
    {5588, L"INSP", L"INSP", {L"insp", nullptr, nullptr}},
};

} // namespace

// ---- IPv4 parsers ------------------------------------------------------------------------------------

int ParseIPv4Text(const CString& text, int* pnValues, int* pnLastOctet) {
    if (pnLastOctet) *pnLastOctet = -1;
    if (pnValues) {
        pnValues[0] = 127;
        pnValues[1] = 0;
        pnValues[2] = 0;
        pnValues[3] = 1;
    }
    if (text.IsEmpty()) return 0;
    const CString lower = LowerCaseCopy(text);
    if (lower.Find(L"localhost") == 0) return 1;
    int nIP[4] = {0, 0, 0, 0};
    if (ScanDottedInts(lower, nIP) < 4) return 0;
    for (int v : nIP) {
        if (v < 0 || v > 255) return 0;
    }
    // The values are copied only after all four are in range.
    if (pnValues) std::memcpy(pnValues, nIP, sizeof(nIP));
    if (pnLastOctet) *pnLastOctet = nIP[3];
    return 1;
}

int ParseIPv4ToBytes(const CString& text, uint8_t* pbyIP) {
    int nIP[4] = {0, 0, 0, 0};
    const int result = ParseIPv4Text(text, nIP, nullptr);
    if (pbyIP) {
        for (int i = 0; i < 4; ++i) pbyIP[i] = static_cast<uint8_t>(nIP[i] & 0xFF);
    }
    return result;
}

int ScanIPv4Text(const CString& text, int* values) {
    const CString t = Trimmed(text);
    if (t.GetLength() < 7 || !values) return 0;
    return ScanDottedInts(t, values) == 4 ? 1 : 0;
}

void ScanIPv4TextOrLoopback(const CString& text, int* values) {
    if (!values) return;
    for (int i = 0; i < 4; ++i) values[i] = 0;
    if (IsLocalhost(text)) {
        values[0] = 127;
        values[3] = 1;
        return;
    }
    // Fields are read as far as they go, and those not read stay 0.
    ScanDottedInts(text, values);
}

uint32_t IPv4TextToDword(const CString& text) {
    const CStringA ansi = CStrToAnsi(text);
    uint32_t result = 0;
    int index = 0;
    uint16_t accumulator = 0;
    for (const char* p = ansi.c_str(); *p; ++p) {
        if (*p == '.') {
            result |= static_cast<uint32_t>(accumulator & 0xFF) << (8 * index);
            accumulator = 0;
            // A fourth dot ends the scan, and any field after it is dropped.
            if (++index > 3) return result;
        } else if (*p >= '0' && *p <= '9') {
            accumulator = static_cast<uint16_t>(accumulator * 10 + (*p - '0'));
        }
    }
    result |= static_cast<uint32_t>(accumulator & 0xFF) << (8 * index);
    return result;
}

int IPv4TextToUint32(const CString& text, uint32_t* pulIP) {
    const CString address = IsLocalhost(text) ? CString(L"127.0.0.1") : text;
    const CStringA ansi = CStrToAnsi(address);
    in_addr addr{};
    const int r = inet_pton(AF_INET, ansi.c_str(), &addr);
    uint32_t value = 0xFFFFFFFFu;
    if (r > 0) value = addr.s_addr;
    if (pulIP) *pulIP = value;
    if (r < 0) return 0;
    return value != 0xFFFFFFFFu ? 1 : 0;
}

// ---- IPv4 formatters ---------------------------------------------------------------------------------

int IntsToIPv4Text(const int* values, CString* out) {
    // The values are not range-checked.
    if (!values || !out) return 0;
    out->Format(L"%i.%i.%i.%i", values[0], values[1], values[2], values[3]);
    return 1;
}

int WriteIPv4Text(const uint8_t* bytes, wchar_t* out) {
    // Digit by digit: every received datagram needs a few of these texts, and the general formatter
    // costs many times more.
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out[n++] = L'.';
        const unsigned b = bytes[i];
        if (b >= 100) out[n++] = static_cast<wchar_t>(L'0' + b / 100);
        // The tens digit is written whenever b has one, including 0, as in 105.
        if (b >= 10) out[n++] = static_cast<wchar_t>(L'0' + b / 10 % 10);
        out[n++] = static_cast<wchar_t>(L'0' + b % 10);
    }
    return n;
}

int BytesToIPv4Text(const uint8_t* bytes, CString* out) {
    if (!bytes || !out) return 0;
    wchar_t text[kIPv4TextMax];
    // SetString takes the length, so the missing terminator does not matter.
    out->SetString(text, WriteIPv4Text(bytes, text));
    return 1;
}

CString IPv4BytesToTextOrUnknown(const uint8_t* bytes) {
    if (!bytes) return CString(L"?.?.?.?");
    CString s;
    BytesToIPv4Text(bytes, &s);
    return s;
}

// The first byte is the highest here, unlike IPv4TextToDword: {10,1,2,3} gives 0x0A010203.
uint32_t IPv4BytesToUint32(const uint8_t* bytes) {
    if (!bytes) return 0;
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

CString IPv4NetOrderToText(uint32_t ulNetworkValue) {
    char szIpAddrA[22] = {};
    in_addr addr{};
    addr.s_addr = ulNetworkValue;
    // On failure the text is empty.
    if (!inet_ntop(AF_INET, &addr, szIpAddrA, sizeof(szIpAddrA))) szIpAddrA[0] = '\0';
    return AnsiToCStr(szIpAddrA);
}

CString SockAddrToText(const sockaddr_in* addr, int bNoPort) {
    if (!addr) return CString();
    if (addr->sin_addr.s_addr == 0xFFFFFFFFu) return CString(L"INADDR_NONE");
    CString text = IPv4NetOrderToText(addr->sin_addr.s_addr);
    // The port is added only when the address produced text.
    if (!bNoPort && !text.IsEmpty()) text = CStrAndInt(text + L":", ntohs(addr->sin_port));
    return text;
}

CString ReplaceLastOctet(const CString& szIP, int nLast) {
    if (szIP.IsEmpty() || IsLocalhost(szIP)) return szIP;
    int v[4] = {0, 0, 0, 0};
    if (ScanDottedInts(szIP, v) != 4) return szIP;
    for (int x : v) {
        if (x < 0 || x > 255) return szIP;
    }
    if (nLast < 0 || nLast > 255) return szIP;
    CString s;
    s.Format(L"%i.%i.%i.%i", v[0], v[1], v[2], nLast);
    return s;
}

CString MakeShortHostLabel(const CString& host, int* pnIPLastByte) {
    int last = -1;
    if (!ParseIPv4Text(host, nullptr, &last)) {
        if (pnIPLastByte) *pnIPLastByte = -1;
        return host;
    }
    if (pnIPLastByte) *pnIPLastByte = last;
    if (IsLocalhost(host)) return CString(L"localhost");
    if (last >= 0) return CStrAndInt(L"IP", last);
    // Reached by a text that starts with localhost but is not a local name, e.g. "localhostx",
    // which parses with last = -1.
    return CString(L"???");
}

// ---- Local host --------------------------------------------------------------------------------------

int IsLocalhost(const CString& host) {
    CString h(host);
    StripPortFromHost(&h, nullptr);
    h.MakeLower();
    if (h == L"localhost" || h == L"127.0.0.1" || h == L"0.0.0.0") return 1;
    // A local name inside a longer one (myhost.localhost); a text merely starting with it does not count.
    if (h.Find(L"localhost", 1) >= 1 || h.Find(L"127.0.0.1", 1) >= 1) return 1;
    return 0;
}

CString ReplaceLocalhostHost(const CString& host, const CString& replacement) {
    // An empty host is replaced as well.
    if (!host.IsEmpty() && !IsLocalhost(host)) return host;
    CString h(host);
    int port = -1;
    StripPortFromHost(&h, &port);
    CString result(replacement);
    // The port survives the replacement: "localhost:24" becomes the replacement followed by ":24".
    if (port >= 0) result = CStrAndInt(result + L":", port);
    return result;
}

int IsSameHost(const CString& a, const CString& b, int nLocalFlag) {
    CString ha = TrimmedLower(a);
    CString hb = TrimmedLower(b);
    StripPortFromHost(&ha, nullptr);
    StripPortFromHost(&hb, nullptr);
    // With nLocalFlag 1, an empty b stands for localhost and a local a is taken as the same host.
    if (hb.IsEmpty() && nLocalFlag == 1) hb = L"localhost";
    if (ha.IsEmpty() || hb.IsEmpty()) return 0;
    if (ha == hb) return 1;
    if (nLocalFlag == 1 && IsLocalhost(ha)) return 1;
    return 0;
}

// ---- Host and port -----------------------------------------------------------------------------------

int SplitHostAndPort(const CString& szIPAddrAndPort, CString* szIPAddr, int* pnPort, int nDefaultPort,
                     int* pbDefaultUsed) {
    // A negative default means kDefaultHostPort. The outputs are set first, so a failure leaves an
    // empty host, the default port and the default flag at 1.
    const int defaultPort = nDefaultPort < 0 ? kDefaultHostPort : nDefaultPort;
    if (pnPort) *pnPort = defaultPort;
    if (szIPAddr) szIPAddr->Empty();
    if (pbDefaultUsed) *pbDefaultUsed = 1;

    CString hostPart;
    int port = defaultPort;
    int defaultUsed = 1;
    const int colon = szIPAddrAndPort.Find(L':');
    if (colon < 0) {
        if (szIPAddrAndPort.IsEmpty()) return 0;
        hostPart = szIPAddrAndPort;
    } else {
        hostPart = szIPAddrAndPort.Left(colon);
        if (hostPart.IsEmpty()) return 0;
        const CString szPort = TrimmedLower(szIPAddrAndPort.Mid(colon + 1));
        port = ServiceNameToPort(szPort);
        if (port <= 0) port = defaultPort;
        else defaultUsed = 0;
    }
    // The host is trimmed and lowercased only after the split.
    hostPart = TrimmedLower(hostPart);
    if (szIPAddr) *szIPAddr = hostPart;
    if (pnPort) *pnPort = port;
    if (pbDefaultUsed) *pbDefaultUsed = defaultUsed;
    return 1;
}

CString GetHostFromHostPort(const CString& text, int* pnPort, int nDefaultPort) {
    CString host;
    int port = 0;
    const int ok = SplitHostAndPort(text, &host, &port, nDefaultPort, nullptr);
    if (pnPort) *pnPort = port;
    // If the text is empty or starts with a colon, it comes back whole.
    return ok ? host : text;
}

void StripPortFromHost(CString* text, int* pnPort) {
    if (!text || text->IsEmpty()) return;
    int port = -1;
    // A dotted IPv4 text is at least 7 characters long: a colon before that belongs to the host.
    const int colon = text->Find(L':', 7);
    if (colon >= 0) {
        port = zf::crt::_wtoi(text->Mid(colon + 1));
        text->Truncate(colon);
    }
    if (pnPort) *pnPort = port;
}

int GetPortFromIpPortText(const CString& text, int* pnPort) {
    const CString t = Trimmed(text);
    // Nine characters at least: a 7-character address, the colon and one digit.
    if (t.GetLength() < 9) return 0;
    const int colon = t.Find(L':');
    if (colon < 7) return 0;
    const int port = zf::crt::_wtoi(Trimmed(t.Mid(colon + 1)));
    if (pnPort) *pnPort = port;
    return port > 0 ? 1 : 0;
}

CString MakeHostPortLabel(const CString& host, int nPort, int bSpaced, int bShort) {
    CString portText;
    if (nPort == 23) portText = bShort ? L"D1" : L"DALI1";
    else if (nPort == 24) portText = bShort ? L"D2" : L"DALI2";
    else if (nPort >= 0) portText = IntToCStr(nPort);
    const CString h = bShort ? MakeShortHostLabel(host, nullptr) : host;
    CString s;
    s.Format(L"%s%s%s%s", h, (bSpaced && !portText.IsEmpty()) ? L" " : L"", portText.IsEmpty() ? L"" : L":",
             portText);
    return s;
}

CString PortToServiceName(int nPort, int bShort) {
    for (const ServicePort& sp : kServicePorts) {
        if (sp.port == nPort) return CString(bShort ? sp.shortLabel : sp.label);
    }
    // A port not in the table is written as its number.
    return IntToCStr(nPort);
}

int ServiceNameToPort(const CString& name) {
    const CString n = TrimmedLower(name);
    for (const ServicePort& sp : kServicePorts) {
        for (const wchar_t* known : sp.names) {
            if (known && n == known) return sp.port;
        }
    }
    // An unknown name falls through to _wtoi, so "5555" and "dali" both give 5555, and any other
    // word gives 0.
    return zf::crt::_wtoi(n);
}

// ---- MAC ---------------------------------------------------------------------------------------------

int ParseMacText(const CString& text, uint8_t* mac) {
    if (!mac) return 0;
    CString t = Trimmed(text);
    t.Replace(L' ', L'-');
    t.MakeUpper();
    int v[6] = {0, 0, 0, 0, 0, 0};
    // Blanks have become dashes and %2x reads at most two hex digits per field, so "0a 1b 2c 3d 4e
    // 5f" parses. On failure the six bytes are zeroed.
    if (zf::crt::swscanf(t, L"%2x-%2x-%2x-%2x-%2x-%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) {
        std::memset(mac, 0, 6);
        return 0;
    }
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i] & 0xFF);
    return 1;
}

namespace {

// The separators are tried one kind after another on the same copy, so a text must use one kind
// throughout (blanks and "-" count as one).
int ScanMacAnySeparator(const CString& text, int* values) {
    CString t = Trimmed(text);
    // Exactly 17 characters are needed: six two-digit fields and five separators.
    if (t.GetLength() != 17 || !values) return 0;
    t.Replace(L' ', L'-');
    // "0A:1B:2C:3D:4E:5F" has no dashes, so the second test is reached and its five colons become
    // blanks.
    if (t.Replace(L'-', L' ') != 5 && t.Replace(L':', L' ') != 5 && t.Replace(L'.', L' ') != 5) return 0;
    int v[6] = {0, 0, 0, 0, 0, 0};
    if (zf::crt::swscanf(t, L"%x %x %x %x %x %x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return 0;
    std::memcpy(values, v, sizeof(v));
    return 1;
}

} // namespace

int ParseMacTextToInts(const CString& text, int* values) { return ScanMacAnySeparator(text, values); }

int ParseMacTextAnySeparator(const CString& text, uint8_t* mac) {
    if (!mac) return 0;
    int v[6] = {0, 0, 0, 0, 0, 0};
    if (!ScanMacAnySeparator(text, v)) return 0;
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i] & 0xFF);
    return 1;
}

int MacBytesToText(const uint8_t* mac, CString* out) {
    if (!mac || !out) return 0;
    // "%02X-%02X-..." written directly, as the addresses are (one per received answer).
    wchar_t text[17];
    for (int i = 0; i < 6; ++i) {
        text[3 * i] = static_cast<wchar_t>(HexDigitChar(mac[i] >> 4));
        text[3 * i + 1] = static_cast<wchar_t>(HexDigitChar(mac[i] & 0x0F));
        if (i < 5) text[3 * i + 2] = L'-';
    }
    out->SetString(text, 17);
    return 1;
}

CString MacBytesToTextOrUnknown(const uint8_t* mac) {
    if (!mac) return CString(L"???");
    CString s;
    MacBytesToText(mac, &s);
    return s;
}

int IntsToMacText(const int* values, CString* out) {
    if (!values || !out) return 0;
    out->Format(L"%02X-%02X-%02X-%02X-%02X-%02X", values[0], values[1], values[2], values[3], values[4], values[5]);
    return 1;
}

int CompareMacBytes(const uint8_t* a, const uint8_t* b) {
    // A null pointer also gives -1, which cannot be told apart from "less". Otherwise the first
    // byte that differs decides.
    if (!a || !b) return -1;
    for (int i = 0; i < 6; ++i) {
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
    }
    return 0;
}
