#include "discovery/ZevlinDiscoverySocket.h"

#include "core/SysOut.h"
#include "discovery/ZevlinSocketTransport.h"
#include "net/AddressText.h"
#include "platform/posix/DebugOutput.h"

#include <arpa/inet.h>
#include <cstring>
#include <string>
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

bool CZevlinDiscoverySocket::OpenForDiscovery(const INTERFACE_INFO* pIface, const char* pszBindIp, DatagramClaim pfnClaim,
                                              const wchar_t* pszClass) {
    BOOL bBroadcastDeaf = FALSE;
    in_addr bind{};
    m_bOnLoopback = pIface ? pIface->IsLoopback()
                           : pszBindIp && inet_pton(AF_INET, pszBindIp, &bind) == 1 && (ntohl(bind.s_addr) >> 24) == 127;
    if (pIface) {
        const CUdpSocket* pSibling = m_pTransport ? m_pTransport->FindDeviceReceiver(pIface->nIndex) : nullptr;
        if (!CreateOnInterface(*pIface, kDiscoveryPort, pSibling, &bBroadcastDeaf, TRUE, pfnClaim))
            return false;
    } else if (!Create(kDiscoveryPort, pszBindIp)) {
        return false;
    }
    const int on = 1;
    if (!SetSockOpt(SO_BROADCAST, &on, sizeof(on))) return false;
    SetReceiveBufferSize(kReceiveQueueBytes);  // best effort
    if (bBroadcastDeaf) {
        WriteLnWarnToLog(L"%s::%s() - system odmitl svazat socket se zarizenim %hs, je proto svazan s adresou %hs: "
                         L"odpovedi poslane broadcastem na nem nelze prijmout",
                         pszClass, pszClass, pIface->szName, pIface->AddressText());
    }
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
    // Empty and oversized datagrams are dropped there, neither relayed nor parsed; they count against the
    // batch too (twice its size read at most), so that a stream of them ends it as well.
    const ReceiveSlots slots{m_batchBuffer.data(), stride, nMax, kReceiveBatch};
    const int count = ReceiveMany(slots, 2 * kReceiveBatch, lens, from);
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        BYTE* buf = m_batchBuffer.data() + stride * static_cast<size_t>(i);
        std::memcpy(buf + lens[i], &from[i].sin_addr.s_addr, 4);
        bufs[i] = buf;
        lens[i] += 4;
    }
    if (m_pTransport) m_pTransport->SendRelays(bufs, lens, count, m_saRelay);
    else SendManyTo(bufs, lens, count, m_saRelay);
    zf::debug::CollectOutput collect;
    // "<class>::OnReceive() - " stays; only the sender's address changes from line to line.
    std::wstring line = pszClass;
    line += L"::OnReceive() - ";
    const size_t head = line.size();
    for (int i = 0; i < count; ++i) {
        wchar_t szFrom[kIPv4TextMax];
        line.resize(head);
        line.append(szFrom, static_cast<size_t>(WriteIPv4Text(reinterpret_cast<const uint8_t*>(&from[i].sin_addr.s_addr), szFrom)));
        WriteLnTextToLog(kLogPlain, line);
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
