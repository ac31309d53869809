// The PC's network adapters and IPv4 interfaces, read the way the platform's IP helper reports them.
//
// Adapters come from getifaddrs (one per network device, in interface-index order) with their first IPv4
// address; the device type from its hardware type (and, for wireless cards, sysfs); gateways and address
// lifetimes from rtnetlink. An adapter that is down or has no carrier (an unplugged cable) shows the
// address 0.0.0.0, as the platform shows a disconnected adapter. The loopback device is listed too, with
// the loopback type, so that callers can pass over it by its type.
#pragma once

#include <cstdint>
#include <ctime>
#include <sys/socket.h>
#include <string>
#include <vector>

// Adapter types of the platform's IP helper.
enum MibIfType : int {
    MIB_IF_TYPE_OTHER = 1,
    MIB_IF_TYPE_ETHERNET = 6,
    MIB_IF_TYPE_TOKENRING = 9,
    MIB_IF_TYPE_FDDI = 15,
    MIB_IF_TYPE_PPP = 23,
    MIB_IF_TYPE_LOOPBACK = 24,
    MIB_IF_TYPE_SLIP = 28,
    IF_TYPE_IEEE80211 = 71,
    IF_TYPE_TUNNEL = 131,
};

struct AdapterInfo {
    int nComboIndex = 0;
    int nIndex = 0;                 // interface index
    std::string name;               // device name, e.g. "eth0"
    std::string description;        // the device name again (Linux has no separate description)
    std::vector<uint8_t> hwAddress; // hardware address bytes (empty when none)
    int nType = MIB_IF_TYPE_OTHER;
    std::string ipAddress = "0.0.0.0";
    std::string ipMask = "0.0.0.0";
    std::string gateway = "0.0.0.0";
    bool bDhcpEnabled = false;      // the address has a limited lifetime (leased)
    std::string dhcpServer;         // not known on Linux: empty
    std::time_t leaseObtained = 0;  // 0 when not leased
    std::time_t leaseExpires = 0;
    bool bHaveWins = false;
    std::string primaryWins = "0.0.0.0";
    std::string secondaryWins = "0.0.0.0";
};

// The adapter list. Returns 0 on success, else a platform system error number (the list is then empty).
int ReadAdapters(std::vector<AdapterInfo>& out);

// One IPv4 address of a device: the device's interface index, the address (network byte order) and the
// length of its network prefix.
struct InterfaceAddress {
    int nIndex = 0;
    uint32_t address = 0;
    int nPrefixLength = 0;
    // The network mask of the prefix, in network byte order.
    uint32_t Netmask() const;
};
// Every IPv4 address of every device, in the kernel's order (per device its primary address first). An
// address belongs to the device that carries it whatever its label ("eth0:1", or any other text), by which
// alone getifaddrs names it. Returns 0 on success, else a platform system error number (the list is then
// empty).
int ReadIPv4Addresses(std::vector<InterfaceAddress>& out);


// The local computer's own addresses, as the platform's name service gives them for an empty node name:
// every IPv4 and IPv6 address of a device that is up, the loopback addresses left out.
struct LocalAddress {
    int family = 0;  // AF_INET or AF_INET6
    sockaddr_storage address{};
    unsigned length = 0;  // bytes of address in use
};
int ReadLocalAddresses(std::vector<LocalAddress>& out);
