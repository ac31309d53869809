/*
 * Gives a discovery worker its transport. Interfaces come from zf::net::GetInterfaceList, and
 * ports come from the injected SocketMaker, which are remembered in m_sockets until each one calls
 * Forget. One relay socket is opened on first use and kept until the transport is destroyed.
 * FindDeviceReceiver searches the remembered sockets for an open receiver of a device.
 */
#include "discovery/ZevlinSocketTransport.h"

#include "discovery/ZevlinDiscoverySocket.h"
#include "platform/posix/UdpSocket.h"

#include <algorithm>
#include <utility>

CZevlinSocketTransport::CZevlinSocketTransport(SocketMaker fnMake) : m_fnMake(std::move(fnMake)) {}

CZevlinSocketTransport::~CZevlinSocketTransport() {
    if (m_pRelaySocket) m_pRelaySocket->Close();
}

int CZevlinSocketTransport::ListInterfaces(INTERFACE_INFO* pOut, int nMax) {
    // Every entry up to nMax is reset first, so entries the system list leaves unfilled read as
    // empty; a negative count from the list call becomes 0.
    for (int i = 0; i < nMax; ++i) pOut[i] = INTERFACE_INFO();
    const int n = zf::net::GetInterfaceList(pOut, nMax);
    return n < 0 ? 0 : n;
}

std::unique_ptr<IDiscoveryPort> CZevlinSocketTransport::OpenPort(const DiscoveryPortSetup& setup, int* pbInitSucc) {
    std::unique_ptr<CZevlinDiscoverySocket> p = m_fnMake(setup, pbInitSucc, this);
    // Only a socket actually made is recorded, as a raw pointer while the caller owns it, so it
    // stays listed until Forget removes it.
    if (p) m_sockets.push_back(p.get());
    return p;
}

const CUdpSocket* CZevlinSocketTransport::FindDeviceReceiver(unsigned nIndex) const {
    if (nIndex == 0) return nullptr;
    for (const CZevlinDiscoverySocket* p : m_sockets)
        if (p->IsOpen() && p->IsDeviceReceiver() && p->GetDeviceIndex() == nIndex) return p;
    return nullptr;
}

bool CZevlinSocketTransport::OpenRelaySocket() {
    if (m_pRelaySocket) return true;
    auto p = std::make_unique<CUdpSocket>();
    if (!p->Socket(FALSE)) return false;
    m_pRelaySocket = std::move(p);
    return true;
}

int CZevlinSocketTransport::SendRelays(const void* const* pBufs, const int* pLens, int count, const sockaddr_in& to) {
    if (!OpenRelaySocket()) return 0;
    // Copies nobody could receive or capture would only cost the system's search for a receiver and its
    // ICMP answer, on this worker's time, for every datagram of a burst.
    if (!m_relayAudience.AnyoneCouldSee(m_pRelaySocket->m_hSocket, to)) return count;
    return m_pRelaySocket->SendManyTo(pBufs, pLens, count, to);
}

void CZevlinSocketTransport::Forget(const CZevlinDiscoverySocket* pSocket) {
    std::erase(m_sockets, pSocket);
}
