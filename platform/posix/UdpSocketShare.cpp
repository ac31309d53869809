#include "platform/posix/UdpSocketShare.h"

#include "platform/posix/WorkerThread.h"
#include "platform/winapi/WinSock.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zf::net {

namespace {

// One lock for every shared socket of the process: joining, leaving and reading are short, and a single
// lock keeps the order with the loops' own locks simple (this one first).
std::mutex g_lock;
std::map<SharedPortSocket::Key, std::shared_ptr<SharedPortSocket>> g_sockets;

// Large enough for any UDP datagram over IPv4, so nothing is cut while it is read for a member.
constexpr int kLargestDatagram = 65536;
// What one read takes from the system at most, so a flood cannot hold the lock for long.
constexpr int kMaxReadAtOnce = 4096;
// What waits for one member at most; beyond it datagrams are dropped, as a full receive queue drops them.
constexpr std::size_t kMaxQueuedBytes = 8u * 1024 * 1024;

} // namespace

SharedPortSocket::Key SharedPortSocket::MakeKey(unsigned nDevice, in_addr address, unsigned nPort) {
    Key key;
    // Device numbers repeat across network namespaces: the namespace is part of the place.
    struct stat st {};
    if (::stat("/proc/thread-self/ns/net", &st) == 0) key.nNetns = (static_cast<std::uint64_t>(st.st_dev) << 32) ^ st.st_ino;
    key.nDevice = nDevice;
    key.nAddress = nDevice == 0 ? address.s_addr : 0;
    key.nPort = nPort;
    return key;
}

std::shared_ptr<SharedPortSocket> SharedPortSocket::Join(const Key& key, CUdpSocket* pSocket, CWorkerThread* pLoop,
                                                         DatagramClaim pfnClaim, const std::function<int(bool*)>& fnOpen,
                                                         int* pnErrno) {
    std::lock_guard<std::mutex> g(g_lock);
    std::shared_ptr<SharedPortSocket> shared;
    if (const auto it = g_sockets.find(key); it != g_sockets.end()) {
        shared = it->second;
        for (const Member& m : shared->m_members) {
            if (m.pfnClaim == pfnClaim) {
                *pnErrno = EADDRINUSE;  // the same protocol twice: as a second program would be refused
                return nullptr;
            }
        }
    } else {
        bool bDeviceBound = false;
        const int fd = fnOpen(&bDeviceBound);
        if (fd < 0) {
            *pnErrno = errno;
            return nullptr;
        }
        shared = std::make_shared<SharedPortSocket>(key, fd);
        shared->m_bDeviceBound = bDeviceBound;
        g_sockets[key] = shared;
    }
    Member m;
    m.pSocket = pSocket;
    m.pLoop = pLoop;
    m.pfnClaim = pfnClaim;
    shared->m_members.push_back(std::move(m));
    return shared;
}

void SharedPortSocket::Leave(CUdpSocket* pSocket) {
    std::lock_guard<std::mutex> g(g_lock);
    std::erase_if(m_members, [&](const Member& m) { return m.pSocket == pSocket; });
    if (!m_members.empty()) return;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (const auto it = g_sockets.find(m_key); it != g_sockets.end() && it->second.get() == this) g_sockets.erase(it);
}

SharedPortSocket::~SharedPortSocket() {
    if (m_fd >= 0) ::close(m_fd);
}

SharedPortSocket::Member* SharedPortSocket::Find(CUdpSocket* pSocket) {
    for (Member& m : m_members)
        if (m.pSocket == pSocket) return &m;
    return nullptr;
}

void SharedPortSocket::Distribute() {
    static std::vector<std::uint8_t> buffer(kLargestDatagram);  // under g_lock
    std::vector<Member*> told;
    for (int i = 0; i < kMaxReadAtOnce; ++i) {
        sockaddr_in from{};
        bool bTruncated = false;
        const long n = RecvMessageFrom(m_fd, buffer.data(), kLargestDatagram, MSG_DONTWAIT, &from, &bTruncated);
        if (n < 0) break;
        Member* pTo = &m_members.front();
        for (Member& m : m_members) {
            if (m.pfnClaim && m.pfnClaim(buffer.data(), static_cast<int>(n))) {
                pTo = &m;
                break;
            }
        }
        if (pTo->nQueuedBytes + static_cast<std::size_t>(n) > kMaxQueuedBytes) continue;
        pTo->queue.push_back(Datagram{std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n), from});
        pTo->nQueuedBytes += static_cast<std::size_t>(n);
        if (std::find(told.begin(), told.end(), pTo) == told.end()) told.push_back(pTo);
    }
    // The members' descriptors no longer show what was read for them: their loops are told.
    for (Member* m : told)
        if (m->pLoop) m->pLoop->NotifyReadable(m->pSocket);
}

long SharedPortSocket::Receive(CUdpSocket* pSocket, void* pBuf, int nLen, sockaddr_in* pFrom, bool* pbTruncated) {
    std::lock_guard<std::mutex> g(g_lock);
    Member* me = Find(pSocket);
    if (!me || m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    *pbTruncated = false;
    // Alone on the port: straight from the system, as an unshared socket reads.
    if (m_members.size() == 1 && me->queue.empty()) return RecvMessageFrom(m_fd, pBuf, nLen, MSG_DONTWAIT, pFrom, pbTruncated);
    Distribute();
    if (me->queue.empty()) {
        errno = EAGAIN;
        return -1;
    }
    const long n = TakeQueued(*me, pBuf, nLen, pFrom, pbTruncated);
    // More waits here, which the descriptor may not show: the loop comes back for it.
    if (!me->queue.empty() && me->pLoop) me->pLoop->NotifyReadable(pSocket);
    return n;
}

long SharedPortSocket::TakeQueued(Member& m, void* pBuf, int nLen, sockaddr_in* pFrom, bool* pbTruncated) {
    Datagram d = std::move(m.queue.front());
    m.queue.pop_front();
    m.nQueuedBytes -= d.bytes.size();
    const std::size_t nCopy = std::min(d.bytes.size(), static_cast<std::size_t>(nLen < 0 ? 0 : nLen));
    if (nCopy > 0) std::copy(d.bytes.begin(), d.bytes.begin() + static_cast<long>(nCopy), static_cast<std::uint8_t*>(pBuf));
    *pbTruncated = d.bytes.size() > nCopy;
    if (pFrom) *pFrom = d.from;
    return static_cast<long>(nCopy);
}

int SharedPortSocket::ReceiveMany(CUdpSocket* pSocket, const ReceiveSlots& slots, int first, int count, int* pLens,
                                  bool* pbTruncated, sockaddr_in* pFroms) {
    std::lock_guard<std::mutex> g(g_lock);
    Member* me = Find(pSocket);
    if (!me || m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (m_members.size() == 1 && me->queue.empty()) return RecvManyFrom(m_fd, slots, first, count, pLens, pbTruncated, pFroms);
    Distribute();
    if (me->queue.empty()) {
        errno = EAGAIN;
        return -1;
    }
    int n = 0;
    for (; n < count && !me->queue.empty(); ++n) {
        const int slot = first + n;
        pLens[slot] = static_cast<int>(TakeQueued(*me, slots.pBase + slots.nStride * static_cast<std::size_t>(slot), slots.nMaxLen,
                                                  &pFroms[slot], &pbTruncated[slot]));
    }
    if (!me->queue.empty() && me->pLoop) me->pLoop->NotifyReadable(pSocket);
    return n;
}

} // namespace zf::net
