#include "platform/posix/NetInterfaces.h"
#include "platform/posix/UdpSocket.h"

#include "platform/PrivateNetns.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kMaxLen = 256;
constexpr size_t kStride = kMaxLen + 4;

bool ClaimsA(const void* p, int n) { return n >= 1 && static_cast<const char*>(p)[0] == 'A'; }
bool ClaimsB(const void* p, int n) { return n >= 1 && static_cast<const char*>(p)[0] == 'B'; }

// What one ReceiveMany call kept: each datagram's text and sender.
struct Batch {
    std::vector<std::string> data;
    std::vector<std::string> from;
};

Batch Receive(CUdpSocket& s, int nSlots, int nMaxReads) {
    std::vector<unsigned char> buffer(kStride * static_cast<size_t>(nSlots), 0xEE);
    std::vector<int> lens(static_cast<size_t>(nSlots));
    std::vector<sockaddr_in> from(static_cast<size_t>(nSlots));
    const ReceiveSlots slots{buffer.data(), kStride, kMaxLen, nSlots};
    const int n = s.ReceiveMany(slots, nMaxReads, lens.data(), from.data());
    Batch b;
    for (int i = 0; i < n; ++i) {
        b.data.emplace_back(reinterpret_cast<const char*>(buffer.data() + kStride * static_cast<size_t>(i)), static_cast<size_t>(lens[i]));
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from[i].sin_addr, ip, sizeof ip);
        b.from.emplace_back(ip);
    }
    return b;
}

// A receiving socket and a way to send to it from a peer, set up in a private namespace.
struct Receiver {
    std::function<bool()> setUp;
    std::function<void(const std::string&)> send;
    std::function<CUdpSocket&()> socket;
    const char* peer;  // the sender's address
};

// A batch receive keeps what single receives would have kept, in the order of arrival: whole datagrams of
// up to the slot's length; empty and longer ones are read and dropped, counting against the reads. Alike
// for a socket of its own and for one sharing its device with another protocol's socket.
TEST(UdpReceiveMany, KeepsWhatSingleReceivesKeepInOrderWithinTheSlotsAndTheReads) {
    ZF_REQUIRE_PRIVATE_NETNS();
    zf::test::PeerNetns a;
    ASSERT_TRUE(a.Ok() && a.Link("pc1", "10.65.1.1/24", "ua", "10.65.1.2/24"));
    CUdpSocket own, shared, otherProtocol, ownPeer, netPeer;
    ASSERT_TRUE(ownPeer.Create(0, "127.0.0.1", FALSE));
    a.Run([&] { ASSERT_TRUE(netPeer.Create(20034, nullptr, FALSE)); });
    sockaddr_in ownAt{}, sharedAt{};
    zf::net::MakeSockAddr("10.65.1.1", 20034, &sharedAt);
    const Receiver receivers[] = {
        {[&] { return own.Create(0, "127.0.0.1", FALSE) && own.GetSockName(&ownAt); },
         [&](const std::string& d) { ownPeer.SendTo(d.data(), static_cast<int>(d.size()), ownAt); }, [&]() -> CUdpSocket& { return own; },
         "127.0.0.1"},
        {[&] {
             const auto ifaces = zf::net::ListIPv4Interfaces();
             // The first to join takes what nobody claims (the empty datagram) as well.
             return !ifaces.empty() && shared.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE, ClaimsA) &&
                    otherProtocol.CreateOnInterface(ifaces[0], 20034, nullptr, nullptr, FALSE, ClaimsB);
         },
         [&](const std::string& d) { netPeer.SendTo(d.data(), static_cast<int>(d.size()), sharedAt); }, [&]() -> CUdpSocket& { return shared; },
         "10.65.1.2"},
    };
    for (const Receiver& r : receivers) {
        ASSERT_TRUE(r.setUp()) << r.peer;
        auto sendAll = [&](const std::vector<std::string>& datagrams) {
            for (const std::string& d : datagrams) r.send(d);
            std::this_thread::sleep_for(100ms);  // all of them in the receive queue
        };
        const std::string longest(kMaxLen, 'A'), tooLong(kMaxLen + 1, 'A');
        sendAll({"A1", "", tooLong, "A2", longest});
        Batch b = Receive(r.socket(), 32, 64);
        EXPECT_EQ(b.data, (std::vector<std::string>{"A1", "A2", longest})) << r.peer;
        EXPECT_EQ(b.from, (std::vector<std::string>{r.peer, r.peer, r.peer}));
        EXPECT_TRUE(Receive(r.socket(), 32, 64).data.empty()) << r.peer;

        // At most the slots are kept: the rest waits for the next call.
        sendAll({"A3", "A4", "A5"});
        EXPECT_EQ(Receive(r.socket(), 2, 64).data, (std::vector<std::string>{"A3", "A4"})) << r.peer;
        EXPECT_EQ(Receive(r.socket(), 2, 64).data, (std::vector<std::string>{"A5"})) << r.peer;

        // At most the reads are made, dropped datagrams counted.
        sendAll({"", tooLong, "", "A6"});
        EXPECT_TRUE(Receive(r.socket(), 32, 3).data.empty()) << r.peer;
        EXPECT_EQ(Receive(r.socket(), 32, 3).data, (std::vector<std::string>{"A6"})) << r.peer;
    }
}

} // namespace
