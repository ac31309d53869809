#include "discovery/DatagramVerdict.h"

#include "net/AddressText.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

void WriteDiscoveryLogLines(const DiscoveryLogLines& lines, size_t nFirst, size_t nEnd) {
    nEnd = std::min(nEnd, lines.size());
    for (size_t i = nFirst; i < nEnd; ++i) {
        const DiscoveryLogLine& l = lines[i];
        // Warnings and errors keep their kind; every other line is a plain one. The texts are ready: they
        // go out as they are, without a format of their own for each received datagram.
        const int kind = l.kind == kLogWarning || l.kind == kLogError ? l.kind : kLogPlain;
        WriteLnTextToLog(kind, l.text.view());
    }
}

CString SenderIPText(const sockaddr_in* pFrom) {
    CString s;
    if (!pFrom) {
        s = L"0.0.0.0";
        return s;
    }
    uint8_t b[4];
    std::memcpy(b, &pFrom->sin_addr.s_addr, 4);   // network order: first octet first in memory
    BytesToIPv4Text(b, &s);
    return s;
}
