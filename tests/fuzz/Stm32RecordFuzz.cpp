// libFuzzer target for the path a received STM32 datagram takes: the acceptance of the record, the device
// record built from it, its firmware text and the list texts made of it. Any input is a datagram; its first
// byte also picks the worker state it is judged against.
#include "discovery/stm32/Stm32PacketVerdict.h"
#include "discovery/stm32/Stm32Record.h"
#include "ListTexts.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int len = size > static_cast<size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                 : static_cast<int>(size);
    const uint8_t mode = size > 0 ? data[0] : 0;

    Stm32ReceiveState state;
    state.bSearching = mode & 1;
    state.bSendResult = (mode >> 1) & 1;
    state.szSentTargetIP = (mode & 4) ? L"10.0.0.9" : L"";
    state.szSentTargetMAC = (mode & 8) ? L"00-1A-2B-3C-4D-5E" : L"";
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x0A000009u);

    const Stm32PacketVerdict v = EvaluateStm32Packet(data, len, (mode & 16) ? &from : nullptr, state);
    if (mode & 64) {
        // The same bytes with a fitting CRC, so the paths behind the CRC test are reached too.
        sZevSet sealed = ZevSetFromDatagram(data, len);
        StampZevSetCrc(&sealed);
        (void)EvaluateStm32Packet(ZevBytes(sealed), kZevSetSize, &from, state);
    }
    WriteStm32LogLines(v, v.logLines.size(), v.logLines.size());   // nothing written, bounds exercised

    // The record parser on its own, whatever the identity says.
    const sZevSet rec = ZevSetFromDatagram(data, len);
    ZevlinInfo info = MakeZevlinInfoFromAnswer(rec, L"10.0.0.9");
    int raw = 0;
    if (size >= 4) std::memcpy(&raw, data + size - 4, 4);   // any raw length, hostile ones included
    info.nRawDataLen = (mode & 32) ? raw : info.nRawDataLen;
    sZevSet copy;
    int has = 0;
    (void)GetFirmwareVersion(&info, &copy, &has);
    (void)ActionToText(rec.action);

    ZevlinList list = {info, v.info};
    AddFirmwareVersionNote(&list, nullptr);
    FuzzListTexts(list);
    return 0;
}
