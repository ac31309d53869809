// The socket of the NetBurner discovery: sends the worker's requests, relays every datagram it receives to
// 127.0.0.1:20035 with the sender's address appended, and hands it to its receive function (the worker's
// parser).
#pragma once

#include "discovery/ZevlinDiscoverySocket.h"

#include <memory>

class CNetBurnSocket : public CZevlinDiscoverySocket {
public:
    static constexpr int kReceiveMax = 1024;  // longer datagrams are dropped

    // Sets the socket up on UDP port 20034 for requests to pbyTargetIp (the broadcast address when it is
    // null or has a 0 or 255 byte); *pbInitSucc = 1 when it is ready.
    // With pIface the socket belongs to that interface: it sends out of it and receives what arrives on
    // it (one working socket per interface). Without, it is bound to all local addresses, so a second
    // such socket on the port fails. pTransport: the transport that opens it (see CZevlinDiscoverySocket).
    CNetBurnSocket(DiscoveryReceiveFn onReceive, int* pbInitSucc, const BYTE* pbyTargetIp,
                   const INTERFACE_INFO* pIface = nullptr, CZevlinSocketTransport* pTransport = nullptr);

    // The 153-byte discovery request "BURN" 'R' to the target; 1 when it went out.
    int SendDiscoveryRequest();
    // "BURN" 'W' and the configuration record (its length in its first four bytes, big-endian); 1 when
    // every byte went out.
    int SendConfigPacket(const BYTE* pRecord);
    // The same followed by a login block (marker, user name, password).
    void SendConfigPacketWithLogin(const BYTE* pRecord, const char* pszUser, const char* pszPassword);

    void OnReceive(int nErrorCode) override;
};

// The NetBurner requests through any port (such a socket, or a test's): 1 when the discovery request went
// out, 1 when every byte of the configuration did.
int SendNBurnDiscoveryRequest(IDiscoveryPort& port);
int SendNBurnConfigPacket(IDiscoveryPort& port, const BYTE* pRecord);

// The NetBurner worker's real transport: its ports are CNetBurnSocket objects.
std::unique_ptr<IDiscoveryTransport> MakeNBurnSocketTransport();
