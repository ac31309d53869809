// A minimal unit for discovery tests: a UDP socket on port 20034 in a peer namespace, served by a thread
// that hands every datagram it receives to a reply function. The reply function runs on that thread and
// may sleep and send what it likes through Send().
#pragma once

#include "discovery/stm32/ZevSet.h"
#include "platform/PrivateNetns.h"
#include "platform/posix/UdpSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace zf::test {

class FakeUnit {
public:
    using Bytes = std::vector<unsigned char>;
    using ReplyFn = std::function<void(FakeUnit&, const Bytes& request, const sockaddr_in& from)>;

    FakeUnit(PeerNetns& ns, ReplyFn reply) : m_reply(std::move(reply)) {
        ns.Run([&] {
            m_ok = m_sock.Create(20034, nullptr, FALSE) != 0;
            const int on = 1;
            m_sock.SetSockOpt(SO_BROADCAST, &on, sizeof(on));
        });
        if (m_ok) m_thread = std::thread([this] { Serve(); });
    }
    ~FakeUnit() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool Ok() const { return m_ok; }
    int Send(const void* data, size_t len, const char* ip, unsigned port = 20034) {
        sockaddr_in to{};
        zf::net::MakeSockAddr(ip, port, &to);
        return m_sock.SendTo(data, static_cast<int>(len), to);
    }
    int Send(const Bytes& data, const sockaddr_in& to) { return m_sock.SendTo(data.data(), static_cast<int>(data.size()), to); }
    std::atomic<int> requests{0};
    std::chrono::steady_clock::time_point firstRequest{};

private:
    void Serve() {
        Bytes buf(4096);
        while (!m_stop) {
            pollfd p{m_sock.m_hSocket, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            sockaddr_in from{};
            const int n = m_sock.ReceiveFrom(buf.data(), static_cast<int>(buf.size()), &from);
            if (n < 0) continue;
            if (requests++ == 0) firstRequest = std::chrono::steady_clock::now();
            m_reply(*this, Bytes(buf.begin(), buf.begin() + n), from);
        }
    }

    ReplyFn m_reply;
    CUdpSocket m_sock;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// CRC-32 (IEEE 802.3, reflected), written here bit by bit so that the fake units do not use the product's
// own CRC to make their answers look right.
inline uint32_t ReferenceCrc32(const void* data, size_t len) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < len; ++i) {
        crc ^= static_cast<const unsigned char*>(data)[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// An STM32 answer of the unit at ip with its MAC's last byte, CRC made good.
inline sZevSet Stm32Answer(const char* ip, unsigned char macLast, char action = 'A') {
    sZevSet rec;
    std::memset(&rec, 0, sizeof(rec));
    std::memcpy(rec.keyValue, "ZEVUN2PC", 8);
    rec.sizeOfStruct.Set(328);
    rec.action = action;
    in_addr a{};
    inet_pton(AF_INET, ip, &a);
    std::memcpy(rec.ipTargetAddress, &a, 4);
    std::memcpy(rec.ipDeviceAddress, &a, 4);
    rec.ipDeviceAddressFlag = 1;
    const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast};
    std::memcpy(rec.macAddress, mac, 6);
    rec.macAddressFlag = 1;
    std::memcpy(rec.unitName, "ZevSerial", 9);
    rec.versionFW[0] = 2;
    rec.versionFW[1] = 15;
    rec.crc32.Set(ReferenceCrc32(&rec, 324));
    return rec;
}

inline bool IsStm32Request(const FakeUnit::Bytes& b) { return b.size() == 328 && std::memcmp(b.data(), "ZEVPC2UN", 8) == 0; }
inline bool IsNBurnRequest(const FakeUnit::Bytes& b) { return b.size() == 153 && std::memcmp(b.data(), "BURNR", 5) == 0; }

// A "NETB" reply of nLen bytes reporting ip, MAC 00-03-F4-00-00-<macLast>, module name and application text.
inline FakeUnit::Bytes NetbReply(const char* ip, unsigned char macLast, const std::string& name, const std::string& app) {
    FakeUnit::Bytes b(153, 0);
    std::memcpy(b.data(), "NETB", 4);
    in_addr a{};
    inet_pton(AF_INET, ip, &a);
    std::memcpy(b.data() + 9, &a, 4);
    const unsigned char mac[6] = {0x00, 0x03, 0xF4, 0x00, 0x00, macLast};
    std::memcpy(b.data() + 112, mac, 6);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    b.insert(b.end(), app.begin(), app.end());
    b.push_back(0);
    return b;
}

} // namespace zf::test
