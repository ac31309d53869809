// The PC's local IPv4 interfaces, listed the way the desktop platform's interface query lists them.
//
// One entry per IPv4 address of an interface that is up and has a carrier (a device with two addresses
// gives two entries), in the system's order but with the loopback entries moved to the end, as the
// platform lists them.
// Besides the platform's address, broadcast address and netmask, each entry carries the device name and
// index: a discovery socket on Linux must be tied to its device to hear broadcast replies.
#pragma once

#include <netinet/in.h>
#include <string>
#include <vector>

// Stand-in for the platform's INTERFACE_INFO record.
struct INTERFACE_INFO {
    unsigned iiFlags = 0;               // IFF_UP, IFF_BROADCAST, IFF_LOOPBACK, ... of the device
    sockaddr_in iiAddress{};            // the interface's address, family AF_INET
    sockaddr_in iiBroadcastAddress{};   // address | ~netmask on a broadcast device, else 0.0.0.0
    sockaddr_in iiNetmask{};
    char szName[16] = {};               // device name, NUL-terminated (IFNAMSIZ)
    unsigned nIndex = 0;                // device index, 0 when unknown

    bool IsLoopback() const;
    // The address as dotted text; empty when the entry holds no IPv4 address.
    std::string AddressText() const;
};

namespace zf::net {

// The IPv4 interfaces that are up with a carrier, loopback last, at most nMax entries (the platform's query fills at most the
// buffer it is given). Empty when the system cannot be asked.
std::vector<INTERFACE_INFO> ListIPv4Interfaces(int nMax = 20);

// The same into a caller's array: the number of entries written, -1 when the system cannot be asked.
int GetInterfaceList(INTERFACE_INFO* pOut, int nMax);

} // namespace zf::net
