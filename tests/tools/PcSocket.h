// A plain UDP socket on the PC side of a test network, as a discovery program would hold it: bound to one
// device and to port 20034 on all addresses, so it hears unicast and broadcast answers, and tells for every
// datagram who sent it and to which address it was sent.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

namespace zf::test {

using Bytes = std::vector<std::uint8_t>;

// One received datagram with its addressing, filled by PcSocket::Receive.
struct Datagram {
    Bytes data;
    std::string from;     // "10.77.1.10"
    int fromPort = 0;
    std::string to;       // the address it was sent to ("255.255.255.255" for a broadcast)
    // Arrival time taken just after recvmsg returns, on the monotonic clock.
    std::chrono::steady_clock::time_point at;
};

class PcSocket {
public:
    // Opens the socket as a discovery program would; every setsockopt result but the device
    // binding is ignored, and Ok reports only the device binding and bind.
    explicit PcSocket(const std::string& device, int port = 20034) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        // Lets another socket bind the same port.
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        // Makes recvmsg attach the destination address, which fills Datagram::to.
        setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
        const int big = 8 << 20;  // a thousand answers at once
        // The forced variant can exceed the system maximum but needs CAP_NET_ADMIN; its failure
        // goes unnoticed and leaves the default size. 8 << 20 is 8 MiB.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
        // The name is passed without its NUL. If socket failed, m_fd is -1 and this call fails, so
        // m_ok is false.
        m_ok = setsockopt(m_fd, SOL_SOCKET, SO_BINDTODEVICE, device.c_str(), socklen_t(device.size())) == 0;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(std::uint16_t(port));
        m_ok = m_ok && bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    }
    ~PcSocket() { close(m_fd); }
    PcSocket(const PcSocket&) = delete;
    PcSocket& operator=(const PcSocket&) = delete;

    bool Ok() const { return m_ok; }

    // True only when the whole datagram went out in one send; an unparsable ip leaves the address
    // zero.
    bool Send(const std::string& ip, const Bytes& data, int port = 20034) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(std::uint16_t(port));
        inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
        return sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               ssize_t(data.size());
    }

    std::optional<Datagram> Receive(int timeoutMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        Datagram d;
        // 65536 bytes holds any UDP payload, so nothing is cut; the vector is shrunk to the real
        // length below.
        d.data.resize(65536);
        sockaddr_in from{};
        iovec iov{d.data.data(), d.data.size()};
        // Aligned because the CMSG macros read cmsghdr structures from this buffer.
        alignas(cmsghdr) char control[256];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(m_fd, &msg, 0);
        if (n < 0) return std::nullopt;
        d.at = std::chrono::steady_clock::now();
        d.data.resize(std::size_t(n));
        char text[INET_ADDRSTRLEN];
        d.from = inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        d.fromPort = ntohs(from.sin_port);
        // When no IP_PKTINFO message arrives, `to` stays empty.
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo pi{};
                std::memcpy(&pi, CMSG_DATA(c), sizeof pi);
                d.to = inet_ntop(AF_INET, &pi.ipi_addr, text, sizeof text);
            }
        return d;
    }

    // Everything that arrives until quietMs pass without a datagram (or maxMs in all).
    std::vector<Datagram> ReceiveAll(int quietMs, int maxMs = 5000) {
        std::vector<Datagram> all;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (std::chrono::steady_clock::now() < end) {
            auto d = Receive(quietMs);
            if (!d) break;
            all.push_back(std::move(*d));
        }
        return all;
    }

    // Datagrams that are not our own broadcasts coming back.
    std::vector<Datagram> AnswersOnly(std::vector<Datagram> all, const std::string& ownAddress) {
        std::vector<Datagram> out;
        for (auto& d : all)
            if (d.from != ownAddress) out.push_back(std::move(d));
        return out;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// The independent CRC reference: zlib's IEEE 802.3 CRC-32.
inline std::uint32_t ZlibCrc(const std::uint8_t* p, std::size_t n) {
    // Initial value 0 starts a fresh CRC, so the result is the CRC-32 of these n bytes alone.
    return std::uint32_t(crc32(0L, p, uInt(n)));
}

inline Bytes Ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) { return {a, b, c, d}; }

// No bounds check: offset plus value.size() must not exceed b.size().
inline void Put(Bytes& b, std::size_t offset, const Bytes& value) {
    std::memcpy(b.data() + offset, value.data(), value.size());
}
inline void PutText(Bytes& b, std::size_t offset, const std::string& text) {
    std::memcpy(b.data() + offset, text.data(), text.size());
}
// Same precondition: offset plus len must lie within b.
inline Bytes Slice(const Bytes& b, std::size_t offset, std::size_t len) {
    return Bytes(b.begin() + long(offset), b.begin() + long(offset + len));
}
// Little-endian: bytes 78 56 34 12 give 0x12345678.
inline std::uint32_t Le32(const Bytes& b, std::size_t offset) {
    return std::uint32_t(b[offset]) | std::uint32_t(b[offset + 1]) << 8 | std::uint32_t(b[offset + 2]) << 16 |
           std::uint32_t(b[offset + 3]) << 24;
}
// Reads at most size bytes and stops at the first zero byte, so "AB\0C" with size 4 gives "AB".
// offset plus size must lie within b unless a zero byte comes first.
inline std::string TextAt(const Bytes& b, std::size_t offset, std::size_t size) {
    std::string s;
    for (std::size_t i = offset; i < offset + size && b[i]; ++i) s.push_back(char(b[i]));
    return s;
}

}  // namespace zf::test
