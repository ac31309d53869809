/*
 * Keeps a list of this network namespace's IPv4 addresses, read with getifaddrs, and changes
 * addresses by sending one rtnetlink request per change and reading the kernel's acknowledgement.
 * Refresh replaces the whole list, while Find and IsBroadcast only search it, so after Add or
 * Remove the list stays stale until Refresh runs again. Errors come back as text, empty on
 * success.
 */
#include "InterfaceAddresses.h"

#include "SimWire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zf::sim {

// The old list is cleared only after getifaddrs succeeded, so a failed call leaves the previous
// entries in place. Entries without an address or of another family are skipped. Addresses and
// masks are converted to host order, as SimWire keeps them.
std::string InterfaceAddresses::Refresh() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::string("getifaddrs: ") + std::strerror(errno);
    m_entries.clear();
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        Entry e;
        e.ifname = a->ifa_name;
        e.ifindex = int(if_nametoindex(a->ifa_name));
        e.ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask) {
            const int p = MaskPrefix(ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr));
            // A mask with holes, which MaskPrefix reports as -1, is treated as a 32-bit host
            // prefix.
            e.prefix = p < 0 ? 32 : p;
        }
        if ((a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr)
            e.broadcast = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr);
        e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        m_entries.push_back(e);
    }
    freeifaddrs(list);
    return {};
}

const InterfaceAddresses::Entry* InterfaceAddresses::Find(std::uint32_t ip) const {
    for (const Entry& e : m_entries)
        if (e.ip == ip) return &e;
    return nullptr;
}

bool InterfaceAddresses::IsBroadcast(std::uint32_t ip) const {
    if (ip == 0xFFFFFFFFu) return true;
    for (const Entry& e : m_entries) {
        if (e.loopback) continue;
        if (e.broadcast && e.broadcast == ip) return true;
        // Also when the address was added without a broadcast address of its own.
        if (e.prefix > 0 && e.prefix < 31 && ip == (e.ip | (0xFFFFFFFFu >> e.prefix))) return true;
    }
    return false;
}

int InterfaceAddresses::IndexOf(const std::string& ifname) { return int(if_nametoindex(ifname.c_str())); }

std::string InterfaceAddresses::Add(int ifindex, std::uint32_t ip, int prefix) {
    return Change(true, ifindex, ip, prefix);
}

std::string InterfaceAddresses::Remove(int ifindex, std::uint32_t ip, int prefix) {
    return Change(false, ifindex, ip, prefix);
}

// Builds one RTM_NEWADDR or RTM_DELADDR message in a fixed buffer and sends it to the kernel,
// addressed by a zeroed sockaddr_nl. It then reads one answer on a fresh socket, which is closed
// on every path. NLM_F_ACK makes the kernel answer even on success, with an NLMSG_ERROR whose
// error field is 0. NLM_F_EXCL makes adding an existing address fail instead of succeeding
// silently.
std::string InterfaceAddresses::Change(bool add, int ifindex, std::uint32_t ip, int prefix) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return std::string("netlink socket: ") + std::strerror(errno);

    struct {
        nlmsghdr nh;
        ifaddrmsg ifa;
        char attrs[64];
    } req{};
    req.nh.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    req.nh.nlmsg_type = add ? RTM_NEWADDR : RTM_DELADDR;
    req.nh.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | (add ? NLM_F_CREATE | NLM_F_EXCL : 0);
    req.nh.nlmsg_seq = 1;
    req.ifa.ifa_family = AF_INET;
    req.ifa.ifa_prefixlen = std::uint8_t(prefix);
    req.ifa.ifa_index = std::uint32_t(ifindex);
    // Appends a 4-byte attribute at the aligned end of the message and grows nlmsg_len. Each
    // attribute takes 8 bytes of the 64 reserved, and at most three are added.
    auto addAttr = [&](unsigned short type, std::uint32_t hostOrder) {
        auto* rta = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&req) + NLMSG_ALIGN(req.nh.nlmsg_len));
        rta->rta_type = type;
        rta->rta_len = RTA_LENGTH(4);
        const std::uint32_t net = htonl(hostOrder);
        std::memcpy(RTA_DATA(rta), &net, 4);
        req.nh.nlmsg_len = NLMSG_ALIGN(req.nh.nlmsg_len) + RTA_ALIGN(rta->rta_len);
    };
    addAttr(IFA_LOCAL, ip);
    addAttr(IFA_ADDRESS, ip);
    if (add && prefix < 31) {
        const std::uint32_t hostMask = prefix == 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu >> prefix);
        addAttr(IFA_BROADCAST, ip | hostMask);
    }

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::string result;
    if (sendto(fd, &req, req.nh.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
        result = std::string("netlink send: ") + std::strerror(errno);
    } else {
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0) {
            result = std::string("netlink receive: ") + std::strerror(errno);
        } else {
            const auto* nh = reinterpret_cast<const nlmsghdr*>(buf);
            if (NLMSG_OK(nh, std::size_t(n)) && nh->nlmsg_type == NLMSG_ERROR) {
                const auto* err = static_cast<const nlmsgerr*>(NLMSG_DATA(nh));
                // The kernel reports a negative errno in this field, hence the sign flip for
                // strerror.
                if (err->error != 0)
                    result = std::string(add ? "adding " : "removing ") + IPv4Text(ip) + ": " +
                             std::strerror(-err->error);
            } else {
                result = "unexpected netlink answer";
            }
        }
    }
    close(fd);
    return result;
}

// Returns false when the file cannot be opened or accepts fewer bytes than given. The value is
// written as it is, without a line feed.
bool InterfaceAddresses::SetConf(const std::string& ifname, const std::string& name, const std::string& value) {
    const std::string path = "/proc/sys/net/ipv4/conf/" + ifname + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, value.data(), value.size()) == ssize_t(value.size());
    close(fd);
    return ok;
}

}  // namespace zf::sim
