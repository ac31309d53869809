// zf-ipconfig: prints the PC's network adapters as a report of "label . . . : value" lines, one block per
// adapter under a header line that ends with ":", the layout the own-MAC functions read:
//
//   Ethernet adapter eth0:
//
//      Connection-specific DNS Suffix  . :
//      Description . . . . . . . . . . . : eth0
//      Physical Address. . . . . . . . . : 02-00-0A-01-01-01
//      IPv4 Address. . . . . . . . . . . : 10.1.1.1(Preferred)
//      Subnet Mask . . . . . . . . . . . : 255.255.255.0
//      Default Gateway . . . . . . . . . : 10.1.1.254
//
// Adapters come from getifaddrs in the system's order with the loopback device last; each lists every IPv4
// address of its device, labelled aliases ("eth0:1") included, from the kernel's address table by the
// device's index; wireless cards are told by sysfs, default gateways come from /proc/net/route. An adapter that is down or without carrier
// shows "Media disconnected" and no addresses. Lines end with CR LF. The one argument accepted is "/all"
// (the report is always complete); anything else prints a usage line and exits with 2.
#include "platform/posix/NetAdapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Address {
    in_addr address{};
    in_addr netmask{};
};

struct Adapter {
    int index = 0;
    std::string name;
    unsigned flags = 0;
    unsigned short hwType = 0;
    std::vector<unsigned char> hwAddress;
    std::vector<Address> addresses;
    std::vector<in_addr> gateways;
};

Adapter* Find(std::vector<Adapter>& adapters, const char* name) {
    for (Adapter& a : adapters) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

bool IsWireless(const std::string& name) {
    struct stat st {};
    const std::string base = "/sys/class/net/" + name;
    return ::stat((base + "/wireless").c_str(), &st) == 0 || ::stat((base + "/phy80211").c_str(), &st) == 0;
}

std::string HeaderOf(const Adapter& a) {
    switch (a.hwType) {
    case ARPHRD_ETHER: return (IsWireless(a.name) ? "Wireless LAN adapter " : "Ethernet adapter ") + a.name + ":";
    case ARPHRD_PPP: return "PPP adapter " + a.name + ":";
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_NONE: return "Tunnel adapter " + a.name + ":";
    default: return "Unknown adapter " + a.name + ":";
    }
}

// The default gateways of each device from the kernel's routing table (addresses in network order).
void ReadGateways(std::vector<Adapter>& adapters) {
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface;
        unsigned long destination = 0;
        unsigned long gateway = 0;
        unsigned flags = 0;
        if (!(fields >> iface >> std::hex >> destination >> gateway >> flags)) continue;
        if (destination != 0 || (flags & 0x2) == 0) continue;  // only default routes through a gateway
        if (Adapter* a = Find(adapters, iface.c_str())) {
            in_addr g{};
            g.s_addr = static_cast<in_addr_t>(gateway);
            a->gateways.push_back(g);
        }
    }
}

std::vector<Adapter> ReadAdapters() {
    std::vector<Adapter> adapters;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return adapters;
    for (const ifaddrs* p = list; p; p = p->ifa_next) {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        Adapter a;
        a.index = ll->sll_ifindex;
        a.name = p->ifa_name;
        a.flags = p->ifa_flags;
        a.hwType = ll->sll_hatype;
        a.hwAddress.assign(ll->sll_addr, ll->sll_addr + std::min<size_t>(ll->sll_halen, sizeof ll->sll_addr));
        adapters.push_back(std::move(a));
    }
    ::freeifaddrs(list);
    // By the device's index: getifaddrs names an address by its label, which for an alias is not the
    // device's name.
    std::vector<InterfaceAddress> addresses;
    ReadIPv4Addresses(addresses);
    for (const InterfaceAddress& x : addresses) {
        const auto a = std::find_if(adapters.begin(), adapters.end(), [&](const Adapter& d) { return d.index == x.nIndex; });
        if (a == adapters.end()) continue;
        Address address;
        address.address.s_addr = x.address;
        address.netmask.s_addr = x.Netmask();
        a->addresses.push_back(address);
    }
    // The loopback device goes last, as the platform's report has it.
    std::stable_partition(adapters.begin(), adapters.end(), [](const Adapter& a) { return a.hwType != ARPHRD_LOOPBACK; });
    ReadGateways(adapters);
    return adapters;
}

void Line(const char* label, const std::string& value) { std::printf("   %s: %s\r\n", label, value.c_str()); }

std::string Text(in_addr a) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string HardwareText(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (const unsigned char b : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, text.empty() ? "%02X" : "-%02X", b);
        text += part;
    }
    return text;
}

void PrintAdapter(const Adapter& a) {
    std::printf("%s\r\n\r\n", HeaderOf(a).c_str());
    const bool connected = (a.flags & IFF_UP) && (a.flags & IFF_RUNNING);
    if (!connected) Line("Media State . . . . . . . . . . . ", "Media disconnected");
    Line("Connection-specific DNS Suffix  . ", "");
    Line("Description . . . . . . . . . . . ", a.name);
    if (a.hwType != ARPHRD_LOOPBACK && !a.hwAddress.empty()) Line("Physical Address. . . . . . . . . ", HardwareText(a.hwAddress));
    if (connected) {
        for (const Address& address : a.addresses) {
            Line("IPv4 Address. . . . . . . . . . . ", Text(address.address) + "(Preferred)");
            Line("Subnet Mask . . . . . . . . . . . ", Text(address.netmask));
        }
        std::string gateways;
        for (const in_addr& g : a.gateways) gateways += (gateways.empty() ? "" : " ") + Text(g);
        Line("Default Gateway . . . . . . . . . ", gateways);
    }
    std::printf("\r\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "/all") != 0)) {
        std::fprintf(stderr, "usage: %s [/all]\n", argv[0]);
        return 2;
    }
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::printf("\r\nIP Configuration\r\n\r\n");
    Line("Host Name . . . . . . . . . . . . ", host);
    std::printf("\r\n");
    for (const Adapter& a : ReadAdapters()) PrintAdapter(a);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
