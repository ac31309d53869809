// One receiving socket per device and port, shared by the sockets of this process that speak different
// protocols on that port.
//
// Linux lets only one socket without address reuse hold a port on a device, and address reuse would let
// another program in as well (and spread unicast datagrams between the sockets). The discovery protocols
// of one program must nevertheless use the port side by side. So the first socket of the process on a
// device and port binds it; later sockets of other protocols join it instead of binding. Every datagram
// is read once and handed to the member whose claim says it is its protocol's; one that no member claims
// goes to the member that joined first. A member of a claim already present is refused with EADDRINUSE,
// as a second program is by the bind. When the last member leaves, the socket is closed and the port is
// free again.
//
// Members read through Receive on their own threads. Datagrams that belong to another member are kept
// for it and its loop is told (CWorkerThread::NotifyReadable), since the descriptor it watches no longer
// shows them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <vector>

#include "platform/winapi/WinSock.h"  // ReceiveSlots

class CUdpSocket;
class CWorkerThread;

// Whether a datagram is a record of the caller's protocol.
using DatagramClaim = bool (*)(const void* pData, int nLen);

namespace zf::net {

class SharedPortSocket {
public:
    // Where a shared socket is: the network namespace of the calling thread, the device (or, without
    // one, the address) and the port.
    struct Key {
        std::uint64_t nNetns = 0;
        unsigned nDevice = 0;
        std::uint32_t nAddress = 0;
        unsigned nPort = 0;
        auto operator<=>(const Key&) const = default;
    };
    // The calling thread's key for a device index (0: none, then the address counts) and port.
    static Key MakeKey(unsigned nDevice, in_addr address, unsigned nPort);

    // Joins the shared socket at key as pSocket with pfnClaim, opening it with fnOpen (a bound
    // descriptor, or -1 with errno set; its argument receives whether it is tied to its device) when the
    // process has none there yet. pLoop is told when datagrams wait for pSocket (null: nobody is told).
    // Null with *pnErrno set on failure.
    static std::shared_ptr<SharedPortSocket> Join(const Key& key, CUdpSocket* pSocket, CWorkerThread* pLoop,
                                                  DatagramClaim pfnClaim, const std::function<int(bool*)>& fnOpen,
                                                  int* pnErrno);
    // Leaves; the last member closes the socket.
    void Leave(CUdpSocket* pSocket);

    // The shared descriptor (to duplicate for sending and watching).
    int Fd() const { return m_fd; }
    // Whether the first member's opening tied the socket to its device.
    bool DeviceBound() const { return m_bDeviceBound; }

    // Receives the next datagram for pSocket, as recvmsg would: its length, or -1 with errno (EAGAIN:
    // none waits). *pbTruncated: it was longer than nLen (and is lost).
    long Receive(CUdpSocket* pSocket, void* pBuf, int nLen, sockaddr_in* pFrom, bool* pbTruncated);
    // Receives up to count datagrams for pSocket into the slots first, first + 1, ..., as RecvManyFrom
    // does (see platform/winapi/WinSock.h): how many, or -1 with errno (EAGAIN: none waits).
    int ReceiveMany(CUdpSocket* pSocket, const ReceiveSlots& slots, int first, int count, int* pLens, bool* pbTruncated,
                    sockaddr_in* pFroms);

    SharedPortSocket(const Key& key, int fd) : m_key(key), m_fd(fd) {}
    ~SharedPortSocket();
    SharedPortSocket(const SharedPortSocket&) = delete;
    SharedPortSocket& operator=(const SharedPortSocket&) = delete;

private:
    struct Datagram {
        std::vector<std::uint8_t> bytes;
        sockaddr_in from{};
    };
    struct Member {
        CUdpSocket* pSocket = nullptr;
        CWorkerThread* pLoop = nullptr;
        DatagramClaim pfnClaim = nullptr;
        std::deque<Datagram> queue;
        std::size_t nQueuedBytes = 0;
    };

    Member* Find(CUdpSocket* pSocket);
    // Takes the next datagram kept for m into nLen bytes at pBuf, as Receive does. Under the lock.
    long TakeQueued(Member& m, void* pBuf, int nLen, sockaddr_in* pFrom, bool* pbTruncated);
    // Reads what the system holds into the members' queues. Under the process-wide lock.
    void Distribute();

    Key m_key;
    int m_fd = -1;
    bool m_bDeviceBound = false;
    std::vector<Member> m_members;  // in the order they joined
};

} // namespace zf::net
