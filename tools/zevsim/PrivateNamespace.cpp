/*
 * Decides from /proc whether the calling thread sits in a private network namespace, and returns
 * the reason for refusal as text together with a hint on how to start the tool.
 */
#include "PrivateNamespace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace zf::sim {

namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string CheckPrivateNamespace() {
    const std::string hint = "; start it inside a private one (ip netns exec NAME ... or unshare --net)";
    struct stat self {}, init {};
    if (stat("/proc/thread-self/ns/net", &self) != 0) return Errno("cannot identify own network namespace");
    // Process 1's namespace entry may be unreadable without privileges. In that case this test is
    // skipped and the other two still apply.
    if (stat("/proc/1/ns/net", &init) == 0 && self.st_ino == init.st_ino && self.st_dev == init.st_dev)
        return "refusing to run in the network namespace of process 1" + hint;
    if (self.st_ino == 0xEFFFFFF9u) return "refusing to run in the initial network namespace" + hint;
    std::FILE* routes = std::fopen("/proc/thread-self/net/route", "r");
    if (!routes) return Errno("cannot read the routing table");
    char line[512];
    bool defaultRoute = false;
    while (std::fgets(line, sizeof line, routes)) {
        char device[64];
        unsigned destination = 1, gateway = 0, flags = 0, refs = 0, use = 0, metric = 0, mask = 1;
        // The route table's header line does not yield eight fields, so only real routes count. A
        // default route has destination 0 and mask 0.
        if (std::sscanf(line, "%63s %x %x %x %u %u %u %x", device, &destination, &gateway, &flags, &refs, &use,
                        &metric, &mask) == 8 &&
            destination == 0 && mask == 0)
            defaultRoute = true;
    }
    std::fclose(routes);
    if (defaultRoute) return "refusing to run in a network namespace with a default route" + hint;
    return {};
}

}  // namespace zf::sim
