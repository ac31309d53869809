// The IPv4 addresses of the simulator's network namespace, and adding or removing them through rtnetlink
// (a simulated unit that takes a new IP address moves its address on the interface).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zf::sim {

class InterfaceAddresses {
public:
    struct Entry {
        int ifindex = 0;
        std::string ifname;
        std::uint32_t ip = 0;
        int prefix = 0;
        std::uint32_t broadcast = 0;  // 0 when the interface has none
        bool loopback = false;
    };

    // Reads the current list (getifaddrs). Empty text on success.
    std::string Refresh();
    const std::vector<Entry>& Entries() const { return m_entries; }

    const Entry* Find(std::uint32_t ip) const;
    // True for 255.255.255.255 and for the directed broadcast address of any local network.
    bool IsBroadcast(std::uint32_t ip) const;
    // Interface index of a name, 0 when unknown.
    static int IndexOf(const std::string& ifname);

    // Adds / removes ip/prefix on the interface. Empty text on success, else the reason.
    std::string Add(int ifindex, std::uint32_t ip, int prefix);
    std::string Remove(int ifindex, std::uint32_t ip, int prefix);

    // Writes a value to /proc/sys/net/ipv4/conf/<ifname>/<name> of this namespace.
    static bool SetConf(const std::string& ifname, const std::string& name, const std::string& value);

private:
    std::string Change(bool add, int ifindex, std::uint32_t ip, int prefix);
    std::vector<Entry> m_entries;
};

}  // namespace zf::sim
