/*
 * Builds the platform-style adapter and address lists from two sources: getifaddrs for devices
 * (one AF_PACKET entry each, with hardware address and flags) and rtnetlink dumps for IPv4
 * addresses, default gateways and address lifetimes. NetlinkDump is the shared helper: each call
 * opens its own NETLINK_ROUTE socket, sends one dump request and passes every answer message to a
 * callback until NLMSG_DONE. ReadAdapters runs all three dumps first, keeping their results in
 * containers keyed by interface index, then walks the devices and looks each one up.
 * ReadLocalAddresses stands apart and only copies the socket addresses of devices that are up.
 */
#include "platform/posix/NetAdapters.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <map>
#include <memory>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The system's interface list, freed on every way out, also when memory for the result runs out.
using IfAddrsOwner = std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)>;

// Gives an empty string when inet_ntop fails.
std::string AddrText(uint32_t netAddr) {
    char buf[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = netAddr;
    return inet_ntop(AF_INET, &a, buf, sizeof(buf)) ? std::string(buf) : std::string();
}

// NLMSG_OK without its comparison of the unsigned length field with an int, which clang reports.
bool NetlinkMessageFits(const nlmsghdr* nh, int len) {
    // Checks that a header fits in the remaining bytes and that the declared length lies within
    // them. A length below the header size would keep NLMSG_NEXT from advancing.
    return len >= static_cast<int>(sizeof(nlmsghdr)) && nh->nlmsg_len >= sizeof(nlmsghdr) &&
           nh->nlmsg_len <= static_cast<unsigned>(len);
}

// One rtnetlink dump request; calls onMessage for every message of the answer. false on failure.
template <class F>
bool NetlinkDump(uint16_t type, uint8_t family, F onMessage) {
    // A fresh socket per dump, closed before returning, so the fixed sequence number 1 cannot meet
    // answers from an earlier dump.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    struct {
        nlmsghdr nh;
        rtgenmsg g;
    } req{};
    req.nh.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    req.nh.nlmsg_type = type;
    req.nh.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    req.nh.nlmsg_seq = 1;
    req.g.rtgen_family = family;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // If the send fails, done starts true, the read loop is skipped and false is returned.
    bool ok = ::sendto(fd, &req, req.nh.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) >= 0;
    std::vector<char> buf(32768);
    bool done = !ok;
    while (!done) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        // A signal interruption is retried; an end of stream or any other error ends the dump with
        // failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        int len = static_cast<int>(n);
        // A dump may span several recv calls. The outer loop keeps reading until NLMSG_DONE, and
        // NLMSG_NEXT lowers len as it walks one buffer.
        for (auto* nh = reinterpret_cast<nlmsghdr*>(buf.data()); NetlinkMessageFits(nh, len); nh = NLMSG_NEXT(nh, len)) {
            if (nh->nlmsg_type == NLMSG_DONE) {
                done = true;
                break;
            }
            // Messages already passed to onMessage stay with the caller. ReadIPv4Addresses clears
            // its output on failure; the other two readers keep what they got.
            if (nh->nlmsg_type == NLMSG_ERROR) {
                ok = false;
                done = true;
                break;
            }
            onMessage(nh);
        }
    }
    ::close(fd);
    return ok;
}

struct AddrExtra {
    bool bLeased = false;
    std::time_t obtained = 0;
    std::time_t expires = 0;
};

// Default gateways by interface index (the first default route of each).
std::map<int, uint32_t> ReadGateways() {
    std::map<int, uint32_t> gws;
    NetlinkDump(RTM_GETROUTE, AF_INET, [&](nlmsghdr* nh) {
        if (nh->nlmsg_type != RTM_NEWROUTE) return;
        auto* rt = static_cast<rtmsg*>(NLMSG_DATA(nh));
        // Only IPv4 default routes qualify: destination prefix length 0 and unicast type.
        if (rt->rtm_family != AF_INET || rt->rtm_dst_len != 0 || rt->rtm_type != RTN_UNICAST) return;
        int attrLen = static_cast<int>(RTM_PAYLOAD(nh));
        int oif = 0;
        uint32_t gw = 0;
        // rtm_table holds only 8 bits, so an RTA_TABLE attribute, when present, overrides it.
        uint32_t table = rt->rtm_table;
        for (auto* a = RTM_RTA(rt); RTA_OK(a, attrLen); a = RTA_NEXT(a, attrLen)) {
            if (a->rta_type == RTA_OIF) std::memcpy(&oif, RTA_DATA(a), sizeof(oif));
            else if (a->rta_type == RTA_GATEWAY) std::memcpy(&gw, RTA_DATA(a), sizeof(gw));
            else if (a->rta_type == RTA_TABLE) std::memcpy(&table, RTA_DATA(a), sizeof(table));
        }
        // Only main-table routes that have both an outgoing device and a gateway count. emplace
        // keeps the first route seen for an index.
        if (table != RT_TABLE_MAIN || oif == 0 || gw == 0) return;
        gws.emplace(oif, gw);
    });
    return gws;
}

// Lease information of each (interface index, address): an address with a finite lifetime was leased.
std::map<std::pair<int, uint32_t>, AddrExtra> ReadAddressLifetimes() {
    std::map<std::pair<int, uint32_t>, AddrExtra> out;
    timespec boot{};
    // Monotonic seconds serve as seconds since boot, to compare with the cache info's tstamp.
    clock_gettime(CLOCK_MONOTONIC, &boot);
    const std::time_t now = std::time(nullptr);
    NetlinkDump(RTM_GETADDR, AF_INET, [&](nlmsghdr* nh) {
        if (nh->nlmsg_type != RTM_NEWADDR) return;
        auto* ifa = static_cast<ifaddrmsg*>(NLMSG_DATA(nh));
        if (ifa->ifa_family != AF_INET) return;
        int attrLen = static_cast<int>(IFA_PAYLOAD(nh));
        uint32_t addr = 0;
        uint32_t flags = ifa->ifa_flags;
        bool haveCache = false;
        ifa_cacheinfo ci{};
        for (auto* a = IFA_RTA(ifa); RTA_OK(a, attrLen); a = RTA_NEXT(a, attrLen)) {
            // IFA_LOCAL always overwrites; IFA_ADDRESS is taken only while no address has been
            // read yet.
            if (a->rta_type == IFA_LOCAL || (a->rta_type == IFA_ADDRESS && addr == 0)) std::memcpy(&addr, RTA_DATA(a), sizeof(addr));
            else if (a->rta_type == IFA_FLAGS) std::memcpy(&flags, RTA_DATA(a), sizeof(flags));
            else if (a->rta_type == IFA_CACHEINFO) {
                std::memcpy(&ci, RTA_DATA(a), sizeof(ci));
                haveCache = true;
            }
        }
        AddrExtra x;
        // Leased means not permanent, with cache info, and a valid lifetime other than the
        // infinite 0xFFFFFFFF.
        x.bLeased = (flags & IFA_F_PERMANENT) == 0 && haveCache && ci.ifa_valid != 0xFFFFFFFFu;
        if (x.bLeased) {
            // tstamp: hundredths of a second since boot at the last update (the lease's renewal).
            const long sinceUpdate = static_cast<long>(boot.tv_sec) - static_cast<long>(ci.tstamp / 100);
            x.obtained = now - (sinceUpdate > 0 ? sinceUpdate : 0);
            x.expires = now + static_cast<std::time_t>(ci.ifa_valid);
        }
        // Keyed by (index, address), the same pair ReadAdapters looks up for a device's first
        // address.
        out[{static_cast<int>(ifa->ifa_index), addr}] = x;
    });
    return out;
}

// Maps the ARPHRD hardware type to the platform's adapter type; any unlisted type is reported as a
// tunnel.
int TypeOf(const std::string& name, int arphrd, int ifindex) {
    switch (arphrd) {
    case ARPHRD_LOOPBACK: return MIB_IF_TYPE_LOOPBACK;
    case ARPHRD_PPP: return MIB_IF_TYPE_PPP;
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP: return MIB_IF_TYPE_SLIP;
    case ARPHRD_IEEE802_TR:
    case ARPHRD_IEEE802: return MIB_IF_TYPE_TOKENRING;
    case ARPHRD_FDDI: return MIB_IF_TYPE_FDDI;
    case ARPHRD_ETHER: {
        // A wireless card is an Ethernet device with a "wireless" entry in sysfs. sysfs shows the devices
        // of the namespace that mounted it, so the index must match before its answer counts.
        const std::string base = "/sys/class/net/" + name;
        char idx[32] = {};
        FILE* f = std::fopen((base + "/ifindex").c_str(), "r");
        bool same = false;
        if (f) {
            // If the ifindex file is missing or names another index (another namespace's sysfs),
            // the device stays Ethernet.
            same = std::fgets(idx, sizeof(idx), f) && std::atoi(idx) == ifindex;
            std::fclose(f);
        }
        struct stat st{};
        // Either a wireless or a phy80211 entry marks the card as wireless.
        if (same && (::stat((base + "/wireless").c_str(), &st) == 0 || ::stat((base + "/phy80211").c_str(), &st) == 0))
            return IF_TYPE_IEEE80211;
        return MIB_IF_TYPE_ETHERNET;
    }
    default: return IF_TYPE_TUNNEL;
    }
}

} // namespace

int ReadAdapters(std::vector<AdapterInfo>& out) {
    out.clear();
    ifaddrs* list = nullptr;
    // Returns 8 when memory runs out, 31 for other failures; out was already cleared.
    if (::getifaddrs(&list) != 0) return errno == ENOMEM ? 8 : 31;
    const IfAddrsOwner owner(list, &::freeifaddrs);
    // Only a failure of ReadIPv4Addresses aborts. The gateway and lifetime readers ignore dump
    // failures and just yield fewer entries.
    const auto gateways = ReadGateways();
    const auto lifetimes = ReadAddressLifetimes();
    std::vector<InterfaceAddress> addresses;
    if (const int err = ReadIPv4Addresses(addresses); err != 0) {
        ::freeifaddrs(list);
        return err;
    }

    // Devices in the order of their packet entries (interface-index order).
    for (ifaddrs* p = list; p; p = p->ifa_next) {
        // Only AF_PACKET entries are used: one per device, giving its index, hardware type and
        // hardware address.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        AdapterInfo a;
        a.nIndex = ll->sll_ifindex;
        a.name = p->ifa_name;
        a.description = p->ifa_name;
        // sll_halen is clamped to the 8-byte sll_addr array.
        a.hwAddress.assign(ll->sll_addr, ll->sll_addr + std::min<size_t>(ll->sll_halen, sizeof(ll->sll_addr)));
        a.nType = TypeOf(a.name, ll->sll_hatype, a.nIndex);
        const bool connected = (p->ifa_flags & IFF_UP) && (p->ifa_flags & IFF_RUNNING);
        if (connected) {
            // The device's first address, found by the device's index: getifaddrs names a labelled address
            // by its label, which need not even begin with the device's name.
            const auto first = std::find_if(addresses.begin(), addresses.end(),
                                            [&](const InterfaceAddress& x) { return x.nIndex == a.nIndex; });
            if (first != addresses.end()) {
                a.ipAddress = AddrText(first->address);
                a.ipMask = AddrText(first->Netmask());
                if (const auto g = gateways.find(a.nIndex); g != gateways.end()) a.gateway = AddrText(g->second);
                // The lease is read for the first address only; further addresses of the device
                // are not consulted.
                if (const auto l = lifetimes.find({a.nIndex, first->address}); l != lifetimes.end() && l->second.bLeased) {
                    a.bDhcpEnabled = true;
                    a.leaseObtained = l->second.obtained;
                    a.leaseExpires = l->second.expires;
                }
            }
        }
        out.push_back(std::move(a));
    }
    return 0;
}

uint32_t InterfaceAddress::Netmask() const {
    // Example: prefix 24 gives 0xFFFFFFFF>>24 = 0xFF, inverted to 0xFFFFFF00, and htonl gives
    // 255.255.255.0. A prefix of 32 or more is handled before the shift because shifting by 32 is
    // undefined.
    if (nPrefixLength <= 0) return 0;
    if (nPrefixLength >= 32) return 0xFFFFFFFFu;
    return htonl(~(0xFFFFFFFFu >> nPrefixLength));
}

int ReadIPv4Addresses(std::vector<InterfaceAddress>& out) {
    out.clear();
    const bool ok = NetlinkDump(RTM_GETADDR, AF_INET, [&](nlmsghdr* nh) {
        if (nh->nlmsg_type != RTM_NEWADDR) return;
        auto* ifa = static_cast<ifaddrmsg*>(NLMSG_DATA(nh));
        if (ifa->ifa_family != AF_INET) return;
        InterfaceAddress a;
        a.nIndex = static_cast<int>(ifa->ifa_index);
        a.nPrefixLength = ifa->ifa_prefixlen;
        // The device's own address: IFA_LOCAL where there is one (on a point-to-point link IFA_ADDRESS is
        // the peer's).
        bool local = false;
        int attrLen = static_cast<int>(IFA_PAYLOAD(nh));
        for (auto* attr = IFA_RTA(ifa); RTA_OK(attr, attrLen); attr = RTA_NEXT(attr, attrLen)) {
            // An IFA_ADDRESS seen after IFA_LOCAL does not overwrite it, since local is then true.
            if (attr->rta_type == IFA_LOCAL || (attr->rta_type == IFA_ADDRESS && !local)) {
                std::memcpy(&a.address, RTA_DATA(attr), sizeof a.address);
                local = attr->rta_type == IFA_LOCAL;
            }
        }
        out.push_back(a);
    });
    if (ok) return 0;
    // A partial list is dropped so that a failure always leaves out empty.
    out.clear();
    return 31;  // a device attached to the system is not functioning
}

int ReadLocalAddresses(std::vector<LocalAddress>& out) {
    out.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return errno == ENOMEM ? 8 : 31;
    const IfAddrsOwner owner(list, &::freeifaddrs);
    for (ifaddrs* p = list; p; p = p->ifa_next) {
        // Unlike ReadAdapters, carrier (IFF_RUNNING) is not checked here; loopback devices and
        // entries without an address are skipped.
        if (!p->ifa_addr || !(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK)) continue;
        LocalAddress a;
        a.family = p->ifa_addr->sa_family;
        // Any other family (such as AF_PACKET) is skipped; length is how many bytes are copied
        // into the sockaddr_storage.
        if (a.family == AF_INET) a.length = sizeof(sockaddr_in);
        else if (a.family == AF_INET6) a.length = sizeof(sockaddr_in6);
        else continue;
        std::memcpy(&a.address, p->ifa_addr, a.length);
        out.push_back(a);
    }
    return 0;
}
