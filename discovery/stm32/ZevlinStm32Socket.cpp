#include "discovery/stm32/ZevlinStm32Socket.h"

#include "core/SysOut.h"
#include "discovery/stm32/ZevlinStm32FinderThread.h"
#include "net/AddressText.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

// The STM32 records on a port shared with the NetBurner protocol: those with either key (a unit's, or a
// PC's request: another PC's, or our own heard back).
bool ClaimsStm32Datagram(const void* pData, int nLen) {
    constexpr size_t kKeyLen = sizeof(kZevKeyFromPc) - 1;
    return nLen >= static_cast<int>(kKeyLen) &&
           (std::memcmp(pData, kZevKeyFromUnit, kKeyLen) == 0 || std::memcmp(pData, kZevKeyFromPc, kKeyLen) == 0);
}

} // namespace

CZevlinStm32Socket::CZevlinStm32Socket(CZevlinStm32FinderThread* pOwner, int* pbInitSucc, const CString& szIfaceIp,
                                       const CString& szTargetIp, const INTERFACE_INFO* pIface) {
    int nResult = 1;
    int anIface[4];
    int nLast = -1;
    const int bUseIPAsIfaceIP = ParseIPv4Text(szIfaceIp, anIface, &nLast);
    uint8_t abyTarget[4];
    bool bTargetValid = ParseIPv4ToBytes(szTargetIp, abyTarget) != 0;
    for (int i = 0; bTargetValid && i < 4; ++i) bTargetValid = abyTarget[i] != 255;
    m_pOwner = pOwner;
    SetAddresses(bTargetValid ? abyTarget : nullptr);

    // The interface of the address: from the caller, else from the system's list.
    INTERFACE_INFO found;
    if (bUseIPAsIfaceIP && !pIface) {
        const uint32_t want = htonl((static_cast<uint32_t>(anIface[0]) << 24) | (static_cast<uint32_t>(anIface[1]) << 16) |
                                    (static_cast<uint32_t>(anIface[2]) << 8) | static_cast<uint32_t>(anIface[3]));
        for (const INTERFACE_INFO& info : zf::net::ListIPv4Interfaces()) {
            if (info.iiAddress.sin_addr.s_addr == want) {
                found = info;
                pIface = &found;
                break;
            }
        }
    }
    try {
        BOOL bBroadcastDeaf = FALSE;
        const CStringA szBind = bUseIPAsIfaceIP ? CStringA(szIfaceIp) : CStringA();
        if (!OpenForDiscovery(pOwner, bUseIPAsIfaceIP ? pIface : nullptr, szBind.IsEmpty() ? nullptr : szBind.GetString(),
                              &bBroadcastDeaf, ClaimsStm32Datagram))
            throw 1;
        if (bBroadcastDeaf) {
            WriteLnWarnToLog(L"CZevlinStm32Socket::CZevlinStm32Socket() - the system refused to tie the socket to device %hs, "
                             L"so it is bound to %s: replies sent by broadcast cannot be received on it",
                             pIface->szName, szIfaceIp);
        }
    } catch (int) {
        WriteLnErrToLog(L"CZevlinStm32Socket::CZevlinStm32Socket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: %s, "
                        L"errcode: %i, bUseIPAsIfaceIP:%i) (neni NBFinder uz otevren?)",
                        bTargetValid ? szTargetIp : CString(L"broadcast"), GetLastError(), bUseIPAsIfaceIP);
        nResult = 0;
    }
    if (pbInitSucc) *pbInitSucc = nResult;
}

int CZevlinStm32Socket::SendToDevice(const void* pData, int nLen, int* pnErrCode) {
    const int n = SendRequest(pData, nLen);
    const int ok = n == nLen ? 1 : 0;
    if (pnErrCode) *pnErrCode = ok ? 0 : GetLastError();
    return ok;
}

void CZevlinStm32Socket::OnReceive(int /*nErrorCode*/) {
    BYTE buf[kReceiveMax + 4];
    sockaddr_in from{};
    const int n = ReceiveAndRelay(m_pOwner, buf, kReceiveMax, &from, L"CZevlinStm32Socket");
    if (n > 0 && m_pOwner) m_pOwner->ProcessPacket(buf, n, &from, nullptr);
}
