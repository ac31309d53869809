// What the sockets of both discovery protocols share: the target and relay addresses, opening on UDP port
// 20034 (of one interface or of all local addresses) ready for broadcast, sending requests (never over
// the loopback), and the reception, which relays every datagram to 127.0.0.1:20035 with the sender's
// address appended before it hands it to whoever opened the socket.
//
// A socket knows no worker: what arrives goes to its receive function, and the transport that opened it
// (CZevlinSocketTransport) lends it the relay and the other sockets of the same device. The transport's
// relay leaves out the copies that nobody on this machine could receive or capture at that moment.
#pragma once

#include "discovery/DiscoveryPort.h"
#include "platform/posix/NetInterfaces.h"
#include "platform/posix/UdpSocket.h"

#include <vector>

class CZevlinSocketTransport;

class CZevlinDiscoverySocket : public CUdpSocket, public IDiscoveryPort {
public:
    static constexpr UINT kDiscoveryPort = 20034;
    static constexpr UINT kRelayPort = 20035;
    // Receive queue the discovery sockets ask for: a burst of answers from a large site must not overflow
    // while the worker is busy with the ones before. The system doubles what is asked for its own
    // bookkeeping, and a 328-byte STM32 answer takes about 1.5 kB of it, so this holds some 20,000 answers
    // (20,000 within 100 ms are listed while the worker reads along). Granted in full to a privileged
    // process; otherwise the system's limit applies.
    static constexpr int kReceiveQueueBytes = 16 * 1024 * 1024;

    ~CZevlinDiscoverySocket() override;

    // Sends a request of nLen bytes to the target: the bytes sent, or SOCKET_ERROR. On the loopback it sends
    // nothing and fails with WSAENETUNREACH: no unit is reached there, so such a send must never count as
    // a request that went out (the program would wait for answers, or report a configuration as sent, when
    // the only request went back to the PC itself).
    int SendRequest(const void* pData, int nLen) override;

    sockaddr_in m_saTarget{};
    sockaddr_in m_saRelay{};

protected:
    // onReceive: where datagrams go (empty: they are relayed and logged only); pTransport: the transport
    // that opens this socket (null: the socket relays itself and shares with nobody).
    CZevlinDiscoverySocket(DiscoveryReceiveFn onReceive, CZevlinSocketTransport* pTransport);

    // The target: pbyTarget (4 bytes) when given, else the broadcast address; the relay on the loopback.
    void SetAddresses(const BYTE* pbyTarget);
    // Opens the socket on the discovery port: of pIface when given, else bound to pszBindIp or, when that
    // is null, to all local addresses; then broadcast is allowed and a large receive queue asked for.
    // false when it could not be opened. When the device could not be tied, so that broadcast replies do
    // not arrive, a warning says so under "<pszClass>::<pszClass>()".
    // On an interface both protocols of this program use the port side by side: the device's receiving
    // socket is shared with the other protocol's socket, and pfnClaim picks this protocol's datagrams
    // (see CUdpSocket::CreateOnInterface). A second address of a device already open through the same
    // transport shares that socket and only sends.
    bool OpenForDiscovery(const INTERFACE_INFO* pIface, const char* pszBindIp, DatagramClaim pfnClaim, const wchar_t* pszClass);
    // Reads the datagrams that wait, at most kReceiveBatch and each of at most nMax bytes (a longer or an
    // empty one is dropped), relays each with the sender's address, then, one by one in order, logs
    // "<pszClass>::OnReceive() - <sender>" and hands it to the receive function. Nothing when none waits.
    void ReceiveRelayAndHandOn(int nMax, const wchar_t* pszClass);
    static constexpr int kReceiveBatch = 32;

private:
    DiscoveryReceiveFn m_onReceive;
    CZevlinSocketTransport* m_pTransport = nullptr;
    bool m_bOnLoopback = false;  // opened on the loopback interface or a loopback address
    std::vector<BYTE> m_batchBuffer;  // the datagrams of one batch, each with room for the sender's address
};
