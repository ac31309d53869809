#include "platform/posix/NetInterfaces.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>

bool INTERFACE_INFO::IsLoopback() const {
    return (iiFlags & IFF_LOOPBACK) != 0 || (ntohl(iiAddress.sin_addr.s_addr) >> 24) == 127;
}

std::string INTERFACE_INFO::AddressText() const {
    if (iiAddress.sin_family != AF_INET) return {};
    char buf[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &iiAddress.sin_addr, buf, sizeof(buf))) return {};
    return buf;
}

namespace zf::net {

namespace {

sockaddr_in ToIPv4(const sockaddr* sa) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    if (sa && sa->sa_family == AF_INET) std::memcpy(&out, sa, sizeof(out));
    out.sin_port = 0;
    return out;
}

bool ListInto(int nMax, std::vector<INTERFACE_INFO>& result) {
    result.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    // Freed on every way out, also when memory for the result runs out.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    std::vector<INTERFACE_INFO> loopbacks;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        // A device without a carrier (cable out, peer down) reaches nobody: the platform lists no address
        // for an adapter without media, and the adapter reader shows it as disconnected.
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        INTERFACE_INFO info;
        info.iiFlags = a->ifa_flags;
        info.iiAddress = ToIPv4(a->ifa_addr);
        info.iiNetmask = ToIPv4(a->ifa_netmask);
        // Computed, not read: a device given an address without a broadcast address reports its own
        // address there.
        info.iiBroadcastAddress = ToIPv4(nullptr);
        if (a->ifa_flags & IFF_BROADCAST)
            info.iiBroadcastAddress.sin_addr.s_addr = info.iiAddress.sin_addr.s_addr | ~info.iiNetmask.sin_addr.s_addr;
        if (a->ifa_name) {
            std::strncpy(info.szName, a->ifa_name, sizeof(info.szName) - 1);
            info.nIndex = if_nametoindex(a->ifa_name);
        }
        (info.IsLoopback() ? loopbacks : result).push_back(info);
    }
    result.insert(result.end(), loopbacks.begin(), loopbacks.end());
    if (result.size() > static_cast<size_t>(nMax)) result.resize(static_cast<size_t>(nMax));
    return true;
}

} // namespace

std::vector<INTERFACE_INFO> ListIPv4Interfaces(int nMax) {
    std::vector<INTERFACE_INFO> result;
    if (nMax > 0) ListInto(nMax, result);
    return result;
}

int GetInterfaceList(INTERFACE_INFO* pOut, int nMax) {
    if (!pOut || nMax <= 0) return -1;
    std::vector<INTERFACE_INFO> list;
    if (!ListInto(nMax, list)) return -1;
    for (size_t i = 0; i < list.size(); ++i) pOut[i] = list[i];
    return static_cast<int>(list.size());
}

} // namespace zf::net
