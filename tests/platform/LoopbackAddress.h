// Addresses for socket tests on the loopback.
#pragma once

#include "platform/winapi/WinSock.h"

#include <arpa/inet.h>
#include <cstdint>
#include <gtest/gtest.h>

namespace zf::test {

inline sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The local port a socket is bound to.
inline uint16_t PortOf(SOCKET s) {
    sockaddr_in a{};
    EXPECT_EQ(WsaGetSockName(s, &a), 0);
    return ntohs(a.sin_port);
}

} // namespace zf::test
