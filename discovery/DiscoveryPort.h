// What a discovery worker sees of the network: the local IPv4 interfaces, and datagram ports opened on
// them that send its requests and hand it every datagram that arrives.
//
// The worker knows nothing else of sockets. The real transport (CZevlinSocketTransport) opens the
// protocols' sockets, which relay every datagram to 127.0.0.1:20035 before they hand it on; a test gives
// the worker a transport of its own and plays the units and the clock by hand.
#pragma once

#include "platform/posix/NetInterfaces.h"
#include "platform/winapi/CString.h"

#include <cstdint>
#include <functional>
#include <memory>

// A datagram that arrived on a port: its bytes, their number and the sender. Called on the worker's thread.
using DiscoveryReceiveFn = std::function<void(const BYTE* pData, int nLen, const sockaddr_in& from)>;

// One datagram port of an operation. Destroying it closes it: nothing arrives through it any more.
class IDiscoveryPort {
public:
    virtual ~IDiscoveryPort() = default;
    // Sends one request of nLen bytes to the port's target: the number of bytes sent, or SOCKET_ERROR. A
    // port on the loopback sends nothing and fails: no unit is there.
    virtual int SendRequest(const void* pData, int nLen) = 0;
};

// What a port is opened for.
struct DiscoveryPortSetup {
    const INTERFACE_INFO* pIface = nullptr;  // the interface it belongs to (null: all local addresses)
    const uint8_t* pbyTarget = nullptr;      // where its requests go, 4 bytes first octet first; null: broadcast
                                             // (each protocol has its own rule for targets it refuses)
    CString szTarget;                        // that target as the caller had it, for a log line
    DiscoveryReceiveFn onReceive;            // what arrives on it
};

class IDiscoveryTransport {
public:
    virtual ~IDiscoveryTransport() = default;
    // The local IPv4 interfaces into pOut, at most nMax: their number, 0 when the system cannot be asked.
    virtual int ListInterfaces(INTERFACE_INFO* pOut, int nMax) = 0;
    // A port for setup; *pbInitSucc = 1 when it is ready to send and receive, else 0 (the failure is
    // logged). Also a port that failed is returned: it keeps its place in the operation until the end.
    virtual std::unique_ptr<IDiscoveryPort> OpenPort(const DiscoveryPortSetup& setup, int* pbInitSucc) = 0;
};

// Sends a request through port: 1 when every byte went out, else 0.
inline int SendWholeRequest(IDiscoveryPort& port, const void* pData, int nLen) {
    return port.SendRequest(pData, nLen) == nLen ? 1 : 0;
}
