// What the sockets of both discovery protocols share: the target and relay addresses, opening on UDP port
// 20034 (of one interface or of all local addresses) ready for broadcast, and the reception, which relays
// every datagram to 127.0.0.1:20035 with the sender's address appended before it is parsed.
#pragma once

#include "platform/posix/NetInterfaces.h"
#include "platform/posix/UdpSocket.h"

class CZevlinBaseFinderThread;

class CZevlinDiscoverySocket : public CUdpSocket {
public:
    sockaddr_in m_saTarget{};
    sockaddr_in m_saRelay{};

protected:
    // The target: pbyTarget (4 bytes) when given, else the broadcast address; the relay on the loopback.
    void SetAddresses(const BYTE* pbyTarget);
    // Opens the socket on the discovery port: of pIface when given, else bound to pszBindIp or, when that
    // is null, to all local addresses; then broadcast is allowed and a large receive queue asked for.
    // false when it could not be opened. *pbBroadcastDeaf: the device could not be tied, so broadcast
    // replies do not arrive.
    // On an interface both protocols of this program use the port side by side: the device's receiving
    // socket is shared with the other protocol's socket, and pfnClaim picks this protocol's datagrams
    // (see CUdpSocket::CreateOnInterface). A second address of a device already open for the worker
    // pOwner shares that socket and only sends.
    bool OpenForDiscovery(CZevlinBaseFinderThread* pOwner, const INTERFACE_INFO* pIface, const char* pszBindIp,
                          BOOL* pbBroadcastDeaf, DatagramClaim pfnClaim);
    // Reads one datagram of at most nMax bytes into pBuf (which has 4 bytes more), relays it with the
    // sender's address through pOwner (or itself without one) and logs "<pszClass>::OnReceive() - <sender>".
    // Its length (the appended address not counted); <= 0 when nothing was read.
    int ReceiveAndRelay(CZevlinBaseFinderThread* pOwner, BYTE* pBuf, int nMax, sockaddr_in* pFrom, const wchar_t* pszClass);
    // Sends a request of nLen bytes to the target: the bytes sent, or SOCKET_ERROR. On the loopback it sends
    // nothing and fails with WSAENETUNREACH: no unit is reached there, so such a send must never count as
    // a request that went out (the program would wait for answers, or report a configuration as sent, when
    // the only request went back to the PC itself).
    int SendRequest(const void* pData, int nLen);

private:
    bool m_bOnLoopback = false;  // opened on the loopback interface or a loopback address
};
