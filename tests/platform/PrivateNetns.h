// Puts the calling thread (and the threads it starts later) into a fresh network namespace with only the
// loopback device, up. Socket tests run only there, never on the machine's own networks.
#pragma once

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

namespace zf::test {

inline bool EnterLoopbackOnlyNetns() {
    if (::unshare(CLONE_NEWNET) != 0) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::strcpy(req.ifr_name, "lo");
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    ::close(fd);
    return ok;
}

} // namespace zf::test

#define ZF_REQUIRE_PRIVATE_NETNS()                                                                  \
    do {                                                                                            \
        if (!zf::test::EnterLoopbackOnlyNetns()) GTEST_SKIP() << "needs root for a network namespace"; \
    } while (0)
