#include "discovery/ZevlinDiscoverySocket.h"

#include "core/SysOut.h"
#include "discovery/ZevlinSocketTransport.h"

#include <arpa/inet.h>
#include <cstring>
#include <utility>
#include <vector>

CZevlinDiscoverySocket::CZevlinDiscoverySocket(DiscoveryReceiveFn onReceive, CZevlinSocketTransport* pTransport)
    : m_onReceive(std::move(onReceive)), m_pTransport(pTransport) {}

CZevlinDiscoverySocket::~CZevlinDiscoverySocket() {
    Close();
    if (m_pTransport) m_pTransport->Forget(this);
}

void CZevlinDiscoverySocket::SetAddresses(const BYTE* pbyTarget) {
    m_saTarget = zf::net::MakeSockAddr(INADDR_BROADCAST, kDiscoveryPort);
    if (pbyTarget) std::memcpy(&m_saTarget.sin_addr.s_addr, pbyTarget, 4);
    m_saRelay = zf::net::MakeSockAddr(INADDR_LOOPBACK, kRelayPort);
}

bool CZevlinDiscoverySocket::OpenForDiscovery(const INTERFACE_INFO* pIface, const char* pszBindIp, BOOL* pbBroadcastDeaf,
                                              DatagramClaim pfnClaim) {
    *pbBroadcastDeaf = FALSE;
    in_addr bind{};
    m_bOnLoopback = pIface ? pIface->IsLoopback()
                           : pszBindIp && inet_pton(AF_INET, pszBindIp, &bind) == 1 && (ntohl(bind.s_addr) >> 24) == 127;
    if (pIface) {
        const CUdpSocket* pSibling = m_pTransport ? m_pTransport->FindDeviceReceiver(pIface->nIndex) : nullptr;
        if (!CreateOnInterface(*pIface, kDiscoveryPort, pSibling, pbBroadcastDeaf, TRUE, pfnClaim))
            return false;
    } else if (!Create(kDiscoveryPort, pszBindIp)) {
        return false;
    }
    const int on = 1;
    if (!SetSockOpt(SO_BROADCAST, &on, sizeof(on))) return false;
    SetReceiveBufferSize(kReceiveQueueBytes);  // best effort
    return true;
}

void CZevlinDiscoverySocket::ReceiveRelayAndHandOn(int nMax, const wchar_t* pszClass) {
    std::vector<BYTE> buf(static_cast<size_t>(nMax) + 4);
    sockaddr_in from{};
    const int n = ReceiveFrom(buf.data(), nMax, &from);
    if (n <= 0) return;
    std::memcpy(buf.data() + n, &from.sin_addr.s_addr, 4);
    if (m_pTransport) m_pTransport->SendRelay(buf.data(), n + 4, m_saRelay);
    else SendTo(buf.data(), n + 4, m_saRelay);
    char szFrom[22] = {};
    if (!inet_ntop(AF_INET, &from.sin_addr, szFrom, sizeof(szFrom))) szFrom[0] = 0;
    WriteLnToLog(L"%s::OnReceive() - %hs", pszClass, szFrom);
    if (m_onReceive) m_onReceive(buf.data(), n, from);
}

int CZevlinDiscoverySocket::SendRequest(const void* pData, int nLen) {
    if (m_bOnLoopback) {
        SetLastError(WSAENETUNREACH);
        return SOCKET_ERROR;
    }
    return SendTo(pData, nLen, m_saTarget);
}
