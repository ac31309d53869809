// libFuzzer target for the readers of address texts: IPv4 texts, host:port texts and MAC texts. The input,
// read as UTF-8, is the text; cut at "|" it also gives the two hosts the comparisons take. Its first byte
// also picks the numbers beside the text (a last octet, a default port, flags). What the readers accept
// must come back the same through the matching writer.
#include "net/AddressText.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using zf::fuzz::Check;

namespace {

void CheckIPv4(const CString& text) {
    int v[4] = {-9, -9, -9, -9}, last = -9;
    if (ParseIPv4Text(text, v, &last)) {
        for (const int x : v) Check(x >= 0 && x <= 255);
        Check(last == v[3] || (last == -1 && v[0] == 127 && v[3] == 1));
        CString again;
        Check(IntsToIPv4Text(v, &again) == 1);
        int w[4] = {};
        Check(ParseIPv4Text(again, w, nullptr) == 1 && std::memcmp(v, w, sizeof v) == 0);
    } else {
        Check(v[0] == 127 && v[1] == 0 && v[2] == 0 && v[3] == 1 && last == -1);
    }
    uint8_t bytes[4] = {};
    const int asBytes = ParseIPv4ToBytes(text, bytes);
    Check(asBytes == ParseIPv4Text(text, v, nullptr));
    for (int i = 0; i < 4; ++i) Check(bytes[i] == v[i]);

    uint32_t net = 0;
    if (IPv4TextToUint32(text, &net)) {
        Check(net != 0xFFFFFFFFu);
        // Written out and read again it is the same address, unless it reads as the local host ("0.0.0.0").
        const CString written = IPv4NetOrderToText(net);
        uint32_t again = 0;
        Check(IPv4TextToUint32(written, &again) == 1 && (again == net || IsLocalhost(written)));
    }
    int scanned[4] = {};
    (void)ScanIPv4Text(text, scanned);
    ScanIPv4TextOrLoopback(text, scanned);
    (void)IPv4TextToDword(text);
}

void CheckHostPort(const CString& text, int param) {
    const int nLast = param;
    const CString replaced = ReplaceLastOctet(text, nLast);
    if (replaced != text) {
        int last = -1;
        Check(ParseIPv4Text(replaced, nullptr, &last) == 1 && last == nLast);
    }
    int lastByte = 0;
    (void)MakeShortHostLabel(text, &lastByte);
    Check(lastByte >= -1 && lastByte <= 255);

    const int defaultPort = param * 300;
    CString host;
    int port = 0, defaultUsed = -1;
    if (SplitHostAndPort(text, &host, &port, defaultPort, &defaultUsed)) {
        Check(defaultUsed == 0 ? port > 0 : port == (defaultPort < 0 ? kDefaultHostPort : defaultPort));
    } else {
        Check(host.IsEmpty() && defaultUsed == 1);
    }
    (void)GetHostFromHostPort(text, &port, defaultPort);
    CString stripped(text);
    StripPortFromHost(&stripped, &port);
    Check(stripped.GetLength() <= text.GetLength());
    (void)GetPortFromIpPortText(text, &port);
    (void)MakeHostPortLabel(text, defaultPort, param & 1, param & 2);
    (void)ReplaceLocalhostHost(text, L"10.0.0.1");

    const int service = ServiceNameToPort(text);
    Check(ServiceNameToPort(PortToServiceName(service, 0)) == service);
    Check(ServiceNameToPort(PortToServiceName(service, 1)) == service);
}

void CheckMac(const CString& text) {
    uint8_t mac[6] = {1, 1, 1, 1, 1, 1};
    if (ParseMacText(text, mac)) {
        CString again;
        Check(MacBytesToText(mac, &again) == 1);
        uint8_t mac2[6] = {};
        Check(ParseMacText(again, mac2) == 1 && CompareMacBytes(mac, mac2) == 0);
    } else {
        for (const uint8_t b : mac) Check(b == 0);
    }
    int ints[6] = {};
    uint8_t any[6] = {};
    const int intsOk = ParseMacTextToInts(text, ints);
    Check(ParseMacTextAnySeparator(text, any) == intsOk);
    if (intsOk) {
        for (int i = 0; i < 6; ++i) Check(any[i] == static_cast<uint8_t>(ints[i] & 0xFF));
        CString again;
        Check(IntsToMacText(ints, &again) == 1);
        uint8_t again2[6] = {};
        if (MacBytesToText(any, &again) && ParseMacTextAnySeparator(again, again2)) Check(CompareMacBytes(any, again2) == 0);
        Check(CompareMacBytes(mac, any) == -CompareMacBytes(any, mac));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text = zf::fuzz::Utf8Text(data, size);
    const int param = size > 0 ? static_cast<int>(data[0]) - 16 : 0;

    CheckIPv4(text);
    CheckHostPort(text, param);
    CheckMac(text);

    (void)IsLocalhost(text);
    const std::vector<CString> hosts = zf::fuzz::Fields(text, L'|', 2);
    Check(IsSameHost(hosts[0], hosts[1], 0) == IsSameHost(hosts[1], hosts[0], 0));
    (void)IsSameHost(hosts[0], hosts[1], 1);
    return 0;
}
