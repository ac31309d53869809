// The discovery workers' real transport: the system's interface list, and ports that are the protocol's
// own sockets (CNetBurnSocket or CZevlinStm32Socket). It keeps what those sockets share within one
// worker: the relay socket on the loopback (a socket tied to a device cannot reach 127.0.0.1) and the
// receiving socket of each device, which a second address of the device shares.
//
// Lives on the worker's thread with the worker; its sockets are closed before it goes.
#pragma once

#include "discovery/DiscoveryPort.h"
#include "platform/posix/LoopbackAudience.h"

#include <memory>
#include <vector>

class CUdpSocket;
class CZevlinDiscoverySocket;

class CZevlinSocketTransport : public IDiscoveryTransport {
public:
    // Makes the protocol's socket for a setup, handing it this transport.
    using SocketMaker = std::function<std::unique_ptr<CZevlinDiscoverySocket>(const DiscoveryPortSetup& setup,
                                                                              int* pbInitSucc,
                                                                              CZevlinSocketTransport* pTransport)>;

    explicit CZevlinSocketTransport(SocketMaker fnMake);
    ~CZevlinSocketTransport() override;
    CZevlinSocketTransport(const CZevlinSocketTransport&) = delete;
    CZevlinSocketTransport& operator=(const CZevlinSocketTransport&) = delete;

    int ListInterfaces(INTERFACE_INFO* pOut, int nMax) override;
    std::unique_ptr<IDiscoveryPort> OpenPort(const DiscoveryPortSetup& setup, int* pbInitSucc) override;

    // For its sockets: an open socket that receives for the device nIndex (null: none yet), and a socket
    // going away.
    const CUdpSocket* FindDeviceReceiver(unsigned nIndex) const;
    // Relays datagrams to "to", in order: how many went out (nobody looks at it). While nobody in this
    // network namespace could receive or capture them there (asked of the system at most once a
    // millisecond, see zf::net::LoopbackAudience), they are not sent and count as gone out.
    int SendRelays(const void* const* pBufs, const int* pLens, int count, const sockaddr_in& to);
    void Forget(const CZevlinDiscoverySocket* pSocket);

private:
    bool OpenRelaySocket();

    SocketMaker m_fnMake;
    std::vector<CZevlinDiscoverySocket*> m_sockets;  // those it opened that still exist
    std::unique_ptr<CUdpSocket> m_pRelaySocket;
    zf::net::LoopbackAudience m_relayAudience;  // who could see the relay's datagrams
};
