#include "discovery/ZevlinDiscoverySocket.h"

#include "core/SysOut.h"
#include "discovery/ZevlinSocketTransport.h"
#include "platform/posix/DebugOutput.h"

#include <arpa/inet.h>
#include <cstring>
#include <utility>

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
    // What waits is taken in small batches: read, relayed together, then logged and handed on one by one
    // in the order of arrival, with the batch's log lines written at once. A burst of answers costs far
    // fewer system calls so; the loop still comes back to its messages and timers after each batch.
    const size_t stride = static_cast<size_t>(nMax) + 4;
    if (m_batchBuffer.size() < stride * kReceiveBatch) m_batchBuffer.resize(stride * kReceiveBatch);
    sockaddr_in from[kReceiveBatch];
    const void* bufs[kReceiveBatch];
    int lens[kReceiveBatch];
    int count = 0;
    // Empty and oversized datagrams count against the batch too, so that a stream of them ends it as well.
    for (int attempt = 0; count < kReceiveBatch && attempt < 2 * kReceiveBatch; ++attempt) {
        BYTE* buf = m_batchBuffer.data() + stride * static_cast<size_t>(count);
        const int n = ReceiveFrom(buf, nMax, &from[count]);
        if (n < 0 && GetLastError() != WSAEMSGSIZE) break;   // nothing more waits
        if (n <= 0) continue;                                // empty or too long: dropped, neither relayed nor parsed
        std::memcpy(buf + n, &from[count].sin_addr.s_addr, 4);
        bufs[count] = buf;
        lens[count] = n + 4;
        ++count;
    }
    if (count == 0) return;
    if (m_pTransport) m_pTransport->SendRelays(bufs, lens, count, m_saRelay);
    else SendManyTo(bufs, lens, count, m_saRelay);
    zf::debug::CollectOutput collect;
    for (int i = 0; i < count; ++i) {
        char szFrom[22] = {};
        if (!inet_ntop(AF_INET, &from[i].sin_addr, szFrom, sizeof(szFrom))) szFrom[0] = 0;
        WriteLnToLog(L"%s::OnReceive() - %hs", pszClass, szFrom);
        if (m_onReceive) m_onReceive(static_cast<const BYTE*>(bufs[i]), lens[i] - 4, from[i]);
    }
}

int CZevlinDiscoverySocket::SendRequest(const void* pData, int nLen) {
    if (m_bOnLoopback) {
        SetLastError(WSAENETUNREACH);
        return SOCKET_ERROR;
    }
    return SendTo(pData, nLen, m_saTarget);
}
