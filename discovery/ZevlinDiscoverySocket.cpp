#include "discovery/ZevlinDiscoverySocket.h"

#include "core/SysOut.h"
#include "discovery/ZevlinBaseFinderThread.h"

#include <arpa/inet.h>
#include <cstring>

void CZevlinDiscoverySocket::SetAddresses(const BYTE* pbyTarget) {
    m_saTarget = zf::net::MakeSockAddr(INADDR_BROADCAST, CZevlinBaseFinderThread::kDiscoveryPort);
    if (pbyTarget) std::memcpy(&m_saTarget.sin_addr.s_addr, pbyTarget, 4);
    m_saRelay = zf::net::MakeSockAddr(INADDR_LOOPBACK, CZevlinBaseFinderThread::kRelayPort);
}

bool CZevlinDiscoverySocket::OpenForDiscovery(CZevlinBaseFinderThread* pOwner, const INTERFACE_INFO* pIface,
                                              const char* pszBindIp, BOOL* pbBroadcastDeaf, DatagramClaim pfnClaim) {
    *pbBroadcastDeaf = FALSE;
    in_addr bind{};
    m_bOnLoopback = pIface ? pIface->IsLoopback()
                           : pszBindIp && inet_pton(AF_INET, pszBindIp, &bind) == 1 && (ntohl(bind.s_addr) >> 24) == 127;
    if (pIface) {
        const CUdpSocket* pSibling = pOwner ? pOwner->FindDeviceReceiver(pIface->nIndex) : nullptr;
        if (!CreateOnInterface(*pIface, CZevlinBaseFinderThread::kDiscoveryPort, pSibling, pbBroadcastDeaf, TRUE, pfnClaim))
            return false;
    } else if (!Create(CZevlinBaseFinderThread::kDiscoveryPort, pszBindIp)) {
        return false;
    }
    const int on = 1;
    if (!SetSockOpt(SO_BROADCAST, &on, sizeof(on))) return false;
    SetReceiveBufferSize(CZevlinBaseFinderThread::kReceiveQueueBytes);  // best effort
    return true;
}

int CZevlinDiscoverySocket::ReceiveAndRelay(CZevlinBaseFinderThread* pOwner, BYTE* pBuf, int nMax, sockaddr_in* pFrom,
                                            const wchar_t* pszClass) {
    const int n = ReceiveFrom(pBuf, nMax, pFrom);
    if (n <= 0) return n;
    std::memcpy(pBuf + n, &pFrom->sin_addr.s_addr, 4);
    if (pOwner) pOwner->SendRelay(pBuf, n + 4, m_saRelay);
    else SendTo(pBuf, n + 4, m_saRelay);
    char szFrom[22] = {};
    if (!inet_ntop(AF_INET, &pFrom->sin_addr, szFrom, sizeof(szFrom))) szFrom[0] = 0;
    WriteLnToLog(L"%s::OnReceive() - %hs", pszClass, szFrom);
    return n;
}

int CZevlinDiscoverySocket::SendRequest(const void* pData, int nLen) {
    if (m_bOnLoopback) {
        SetLastError(WSAENETUNREACH);
        return SOCKET_ERROR;
    }
    return SendTo(pData, nLen, m_saTarget);
}
