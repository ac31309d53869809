#include "discovery/DatagramVerdict.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

void WriteDiscoveryLogLines(const DiscoveryLogLines& lines, size_t nFirst, size_t nEnd) {
    nEnd = std::min(nEnd, lines.size());
    for (size_t i = nFirst; i < nEnd; ++i) {
        const DiscoveryLogLine& l = lines[i];
        switch (l.kind) {
        case kLogWarning: WriteLnWarnToLog(L"%s", l.text); break;
        case kLogError: WriteLnErrToLog(L"%s", l.text); break;
        default: WriteLnToLog(L"%s", l.text); break;
        }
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
    s.Format(L"%i.%i.%i.%i", static_cast<int>(b[0]), static_cast<int>(b[1]), static_cast<int>(b[2]),
             static_cast<int>(b[3]));
    return s;
}
