// libFuzzer target for the path a datagram received on a NetBurner socket takes: the verdict on it (reply
// or not, the texts behind the fixed part, the device record) and the list texts made of its record. The
// bytes are the datagram; the last byte also picks the sender and the count of earlier replies, and the
// input's tail serves as the login of a configuration datagram.
#include "discovery/netburner/NBurnCodec.h"
#include "ListTexts.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int len = size > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(size);
    const uint8_t mode = size > 0 ? data[size - 1] : 0;   // the first bytes are the magic

    sockaddr_in from{};
    from.sin_family = AF_INET;
    // Either the address a well-formed reply reports (bytes 9 to 12) or another one.
    if ((mode & 2) && size >= 13) std::memcpy(&from.sin_addr.s_addr, data + 9, 4);
    else from.sin_addr.s_addr = htonl(0x0A000009u);
    const int nFound = (mode & 4) ? std::numeric_limits<int>::max() - 1 : mode >> 3;

    const NBurnPacketVerdict v = EvaluateNBurnPacket(data, len, (mode & 1) ? &from : nullptr, nFound);
    WriteDiscoveryLogLines(v.logLines, v.logLines.size(), v.logLines.size());   // nothing written, bounds exercised

    ZevlinList list = {v.info, v.info};
    FuzzListTexts(list);

    // The login block takes any texts; the record is a well-formed one.
    uint8_t rec[kNBurnConfigRecordSize];
    if (BuildNBurnDefaultConfigRecord(L"00-03-F4-01-02-03", L"10.0.0.7", rec)) {
        const std::string text(reinterpret_cast<const char*>(data), size);
        const size_t half = size / 2;
        (void)MakeNBurnConfigDatagramWithLogin(rec, text.substr(0, half).c_str(), text.substr(half).c_str());
    }
    return 0;
}
