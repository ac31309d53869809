/*
 * Wraps a nonblocking IPv4 UDP descriptor in the platform's socket-class calls and keeps errors as
 * the platform's socket error numbers in m_nLastError. A socket opens through Socket or Create, or
 * through CreateOnInterface. CreateOnInterface ties the socket to one interface, by device binding
 * or by the interface's address, and may share a descriptor with a sibling or a SharedPortSocket
 * group. Adopt hands the descriptor to the current worker loop when notification is asked, and
 * Close undoes that. Sends on an interface socket name the interface and source address per
 * datagram; receives read the own descriptor or go through the share.
 */
#include "platform/posix/UdpSocket.h"

#include "platform/posix/WorkerThread.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

CUdpSocket::~CUdpSocket() { Close(); }

// Errors are kept as the platform's socket error numbers, which the log lines and callers compare.
void CUdpSocket::SetError(int err) { m_nLastError = WsaErrorFromErrno(err, true); }

// Reads errno, so it must directly follow the failing system call, before anything else can change
// errno.
BOOL CUdpSocket::Fail() {
    SetError(errno);
    return FALSE;
}

// An open socket is refused with EISCONN. The new descriptor is nonblocking and close-on-exec, and
// Adopt clears the last error.
BOOL CUdpSocket::Socket(BOOL bNotify) {
    if (IsOpen()) {
        SetError(EISCONN);
        return FALSE;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return Fail();
    Adopt(fd, bNotify);
    return TRUE;
}

// On a failed bind the socket is closed again; the bind's error is saved and put back, so the
// caller sees it after Close.
BOOL CUdpSocket::Create(UINT nPort, const char* pszAddress, BOOL bNotify) {
    if (!Socket(bNotify)) return FALSE;
    if (!Bind(nPort, pszAddress)) {
        const int err = m_nLastError;
        Close();
        m_nLastError = err;
        return FALSE;
    }
    return TRUE;
}

// A null or empty address binds to all interfaces (INADDR_ANY). Text that inet_pton cannot read as
// dotted IPv4 fails with EINVAL before bind is tried.
BOOL CUdpSocket::Bind(UINT nPort, const char* pszAddress) {
    sockaddr_in sa = zf::net::MakeSockAddr(INADDR_ANY, nPort);
    if (pszAddress && *pszAddress && !zf::net::MakeSockAddr(pszAddress, nPort, &sa)) {
        SetError(EINVAL);
        return FALSE;
    }
    return Bind(sa);
}

BOOL CUdpSocket::Bind(const sockaddr_in& address) {
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return Fail();
    return TRUE;
}

BOOL CUdpSocket::SetSockOpt(int nOptionName, const void* pValue, int nLen, int nLevel) {
    if (nLen < 0 || ::setsockopt(m_hSocket, nLevel, nOptionName, pValue, static_cast<socklen_t>(nLen)) != 0) return Fail();
    return TRUE;
}

// *pnLen is the buffer size on entry and the size the system wrote on return; a null or negative
// value fails with EINVAL.
BOOL CUdpSocket::GetSockOpt(int nOptionName, void* pValue, int* pnLen, int nLevel) {
    if (!pnLen || *pnLen < 0) {
        SetError(EINVAL);
        return FALSE;
    }
    socklen_t len = static_cast<socklen_t>(*pnLen);
    if (::getsockopt(m_hSocket, nLevel, nOptionName, pValue, &len) != 0) return Fail();
    *pnLen = static_cast<int>(len);
    return TRUE;
}

// IFNAMSIZ counts the terminating null, so a name has at most IFNAMSIZ - 1 characters; the null is
// passed along with the name.
BOOL CUdpSocket::BindToDevice(const char* pszDevice) {
    if (!pszDevice || !*pszDevice || std::strlen(pszDevice) >= IFNAMSIZ) {
        SetError(EINVAL);
        return FALSE;
    }
    return SetSockOpt(SO_BINDTODEVICE, pszDevice, static_cast<int>(std::strlen(pszDevice) + 1));
}

BOOL CUdpSocket::SetReceiveBufferSize(int nBytes) {
    if (nBytes <= 0) {
        SetError(EINVAL);
        return FALSE;
    }
    // The privileged option passes the system limit; the ordinary one is capped by it.
    if (!SetSockOpt(SO_RCVBUFFORCE, &nBytes, sizeof(nBytes)) && !SetSockOpt(SO_RCVBUF, &nBytes, sizeof(nBytes)))
        return FALSE;
    // Example: asking for 1000000 bytes where the plain option is capped at 200000 leaves
    // SO_RCVBUF reporting 400000. Half of that is below the request, so the call fails with
    // ENOBUFS, although the smaller buffer stays set.
    int granted = 0;
    int len = sizeof(granted);
    if (!GetSockOpt(SO_RCVBUF, &granted, &len)) return FALSE;
    // The system reports twice the usable size it was asked for.
    if (granted / 2 < nBytes) {
        SetError(ENOBUFS);
        return FALSE;
    }
    return TRUE;
}

// Reports the local address and port, such as the port the system chose after a bind to port 0.
BOOL CUdpSocket::GetSockName(sockaddr_in* pAddress) {
    if (!pAddress) {
        SetError(EINVAL);
        return FALSE;
    }
    socklen_t len = sizeof(*pAddress);
    if (::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(pAddress), &len) != 0) return Fail();
    return TRUE;
}

namespace {

// A socket on nPort of the interface, ready for broadcast: tied to its device and bound to all addresses,
// or, where the system refuses the device binding, bound to the interface's address. The descriptor, or -1
// with errno set; *pbDeviceBound says which binding it got.
int OpenInterfaceDescriptor(const INTERFACE_INFO& iface, UINT nPort, bool* pbDeviceBound) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return -1;
    // strnlen bounds the scan by the array, so a name that fills szName without a terminator is
    // measured and then refused by the IFNAMSIZ test.
    const size_t nameLen = ::strnlen(iface.szName, sizeof(iface.szName));
    const bool bDevice = nameLen > 0 && nameLen < IFNAMSIZ &&
                         ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, iface.szName, static_cast<socklen_t>(nameLen + 1)) == 0;
    sockaddr_in sa = zf::net::MakeSockAddr(INADDR_ANY, nPort);
    // Without a device binding, the socket is bound to the interface's own unicast address and
    // port instead.
    if (!bDevice) {
        sa = iface.iiAddress;
        sa.sin_port = htons(static_cast<uint16_t>(nPort));
    }
    const int on = 1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
        // close may overwrite errno, so the error from bind or setsockopt is saved and restored
        // for the caller.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    *pbDeviceBound = bDevice;
    return fd;
}

} // namespace

// Takes over fd and clears the last error. With bNotify, the socket joins the calling thread's
// worker loop if that thread has one, and m_pLoop remembers the loop for Close.
void CUdpSocket::Adopt(int fd, BOOL bNotify) {
    m_hSocket = fd;
    m_nLastError = 0;
    if (bNotify) {
        m_pLoop = CWorkerThread::GetCurrent();
        if (m_pLoop) m_pLoop->AddSocket(this);
    }
}

// Takes one of three paths: it reuses a device-bound sibling's descriptor for the same interface
// index, joins a shared port socket when a claim function is given, or opens a descriptor of its
// own. The last two record whether the device binding succeeded.
BOOL CUdpSocket::CreateOnInterface(const INTERFACE_INFO& iface, UINT nPort, const CUdpSocket* pDeviceSibling,
                                   BOOL* pbBroadcastDeaf, BOOL bNotify, DatagramClaim pfnClaim) {
    if (pbBroadcastDeaf) *pbBroadcastDeaf = FALSE;
    if (IsOpen() || iface.iiAddress.sin_family != AF_INET) {
        SetError(IsOpen() ? EISCONN : EINVAL);
        return FALSE;
    }
    if (pDeviceSibling && pDeviceSibling->IsOpen() && pDeviceSibling->m_bDeviceReceiver &&
        pDeviceSibling->m_nDeviceIndex == iface.nIndex) {
        // One queue per device: a second socket bound to it would receive every broadcast a second time.
        const int fd = ::fcntl(pDeviceSibling->m_hSocket, F_DUPFD_CLOEXEC, 0);
        // The duplicate refers to the same open socket as the sibling, so both read from one
        // receive queue. This path does not call Adopt, so bNotify goes unused and
        // m_bDeviceReceiver is not set.
        if (fd < 0) return Fail();
        m_hSocket = fd;
        m_nDeviceIndex = iface.nIndex;
        m_sendSource = iface.iiAddress.sin_addr;
        m_nLastError = 0;
        return TRUE;
    }
    bool bDeviceBound = false;
    if (pfnClaim) {
        int err = 0;
        auto open = [&](bool* pbDevice) { return OpenInterfaceDescriptor(iface, nPort, pbDevice); };
        // The key combines interface index, address and port. The lambda lets Join open the
        // descriptor through OpenInterfaceDescriptor, and Join reports a failure in err.
        const auto key = zf::net::SharedPortSocket::MakeKey(iface.nIndex, iface.iiAddress.sin_addr, nPort);
        std::shared_ptr<zf::net::SharedPortSocket> share = zf::net::SharedPortSocket::Join(
            key, this, bNotify ? CWorkerThread::GetCurrent() : nullptr, pfnClaim, open, &err);
        if (!share) {
            SetError(err);
            return FALSE;
        }
        // An own descriptor of the shared socket: the loop watches it and Close closes it.
        const int fd = ::fcntl(share->Fd(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            err = errno;
            // Leave undoes the Join, so this socket does not stay a member after its duplicate
            // failed.
            share->Leave(this);
            SetError(err);
            return FALSE;
        }
        m_pShare = std::move(share);
        bDeviceBound = m_pShare->DeviceBound();
        Adopt(fd, bNotify);
        // A datagram kept for this socket before its loop watched it would wait unnoticed.
        if (m_pLoop) m_pLoop->NotifyReadable(this);
    } else {
        const int fd = OpenInterfaceDescriptor(iface, nPort, &bDeviceBound);
        if (fd < 0) return Fail();
        Adopt(fd, bNotify);
    }
    // A socket bound to the interface address rather than the device is flagged to the caller as
    // deaf to broadcasts.
    if (!bDeviceBound && pbBroadcastDeaf) *pbBroadcastDeaf = TRUE;
    m_nDeviceIndex = iface.nIndex;
    m_sendSource = iface.iiAddress.sin_addr;
    m_bDeviceReceiver = bDeviceBound;
    return TRUE;
}

int CUdpSocket::SendTo(const void* pBuf, int nLen, const sockaddr_in& to) {
    // An interface socket sends through SendToFrom, so each datagram names its interface and
    // source address. MSG_NOSIGNAL below keeps a send error from raising SIGPIPE.
    if (m_nDeviceIndex != 0) return SendToFrom(pBuf, nLen, to, m_nDeviceIndex, m_sendSource);
    if (nLen < 0 || (!pBuf && nLen > 0)) {
        SetError(EINVAL);
        return SOCKET_ERROR;
    }
    const ssize_t n = ::sendto(m_hSocket, pBuf, static_cast<size_t>(nLen), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    if (n < 0) {
        SetError(errno);
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

// Sends to one destination in batches of up to 64 per sendmmsg call; 150 datagrams go out as 64,
// 64 and 22. A partly sent batch resumes from the first unsent datagram. An invalid length or
// buffer stops the send with EINVAL, and a call that sends nothing counts as EAGAIN. The return
// value is always the number sent so far.
int CUdpSocket::SendManyTo(const void* const* pBufs, const int* pLens, int count, const sockaddr_in& to) {
    constexpr int kAtOnce = 64;
    int sent = 0;
    while (sent < count) {
        const int n = std::min(count - sent, kAtOnce);
        iovec iov[kAtOnce];
        mmsghdr msgs[kAtOnce];
        for (int i = 0; i < n; ++i) {
            const int len = pLens[sent + i];
            if (len < 0 || (!pBufs[sent + i] && len > 0)) {
                SetError(EINVAL);
                return sent;
            }
            iov[i] = iovec{const_cast<void*>(pBufs[sent + i]), static_cast<size_t>(len)};
            msgs[i] = mmsghdr{};
            msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
            msgs[i].msg_hdr.msg_namelen = sizeof(to);
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const int done = ::sendmmsg(m_hSocket, msgs, static_cast<unsigned>(n), MSG_NOSIGNAL);
        if (done <= 0) {
            SetError(done < 0 ? errno : EAGAIN);
            return sent;
        }
        sent += done;
    }
    return sent;
}

int CUdpSocket::SendToFrom(const void* pBuf, int nLen, const sockaddr_in& to, unsigned nIfIndex, in_addr src) {
    if (nLen < 0 || (!pBuf && nLen > 0)) {
        SetError(EINVAL);
        return SOCKET_ERROR;
    }
    iovec iov{const_cast<void*>(pBuf), static_cast<size_t>(nLen)};
    // alignas and CMSG_SPACE give the zeroed control buffer the room and alignment for one
    // in_pktinfo message.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr msg{};
    msg.msg_name = const_cast<sockaddr_in*>(&to);
    msg.msg_namelen = sizeof(to);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    // ipi_ifindex selects the outgoing interface, and ipi_spec_dst the source address put on the
    // datagram.
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(nIfIndex);
    info.ipi_spec_dst = src;
    std::memcpy(CMSG_DATA(c), &info, sizeof(info));
    const ssize_t n = ::sendmsg(m_hSocket, &msg, MSG_NOSIGNAL);
    if (n < 0) {
        SetError(errno);
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

int CUdpSocket::ReceiveFrom(void* pBuf, int nLen, sockaddr_in* pFrom) {
    if (nLen < 0 || (!pBuf && nLen > 0)) {
        SetError(EINVAL);
        return SOCKET_ERROR;
    }
    sockaddr_in from{};
    bool bTruncated = false;
    // A socket in a share reads through the share, passing this to name the member; otherwise the
    // own descriptor is read without blocking.
    const long n = m_pShare ? m_pShare->Receive(this, pBuf, nLen, &from, &bTruncated)
                            : RecvMessageFrom(m_hSocket, pBuf, nLen, MSG_DONTWAIT, &from, &bTruncated);
    if (n < 0) {
        SetError(errno);
        return SOCKET_ERROR;
    }
    // A datagram longer than nLen is reported as EMSGSIZE instead of a partial length; pFrom is
    // written only on success.
    if (bTruncated) {
        SetError(EMSGSIZE);
        return SOCKET_ERROR;
    }
    if (pFrom) *pFrom = from;
    return static_cast<int>(n);
}

namespace {

// Of the n datagrams just read into the slots after the kept ones, keeps the whole ones, moved down in
// order over the empty and the cut ones, which are dropped: the number kept in all.
int KeepWhole(const ReceiveSlots& slots, int kept, int n, int* pLens, const bool* pbTruncated, sockaddr_in* pFroms) {
    // Example: with kept 2 and n 3, datagrams go into slots 2, 3 and 4. If slot 3 is cut, slot 2
    // stays, slot 4 moves down to 3, and 4 is returned.
    const int first = kept;
    for (int i = first; i < first + n; ++i) {
        if (pLens[i] <= 0 || pbTruncated[i]) continue;
        if (i != kept) {
            // Only the datagram's pLens[i] bytes are copied, not the whole stride.
            std::memmove(slots.pBase + slots.nStride * static_cast<size_t>(kept), slots.pBase + slots.nStride * static_cast<size_t>(i),
                         static_cast<size_t>(pLens[i]));
            pLens[kept] = pLens[i];
            pFroms[kept] = pFroms[i];
        }
        ++kept;
    }
    return kept;
}

} // namespace

int CUdpSocket::ReceiveMany(const ReceiveSlots& slots, int nMaxReads, int* pLens, sockaddr_in* pFroms) {
    // An nCount above kMaxReceiveSlots would overrun the truncated array; a stride shorter than
    // nMaxLen would let slots overlap.
    if (!slots.pBase || slots.nMaxLen <= 0 || slots.nStride < static_cast<size_t>(slots.nMaxLen) ||
        slots.nCount > kMaxReceiveSlots) {
        SetError(EINVAL);
        return 0;
    }
    bool truncated[kMaxReceiveSlots];
    int kept = 0;
    // reads counts every datagram taken, dropped ones included, so drops use up nMaxReads.
    // Example: with nCount 8 and nMaxReads 100, if 8 are read and 2 dropped, 6 are kept and at
    // most 2 more are asked for.
    for (int reads = 0; kept < slots.nCount && reads < nMaxReads;) {
        const int want = std::min(slots.nCount - kept, nMaxReads - reads);
        const int n = m_pShare ? m_pShare->ReceiveMany(this, slots, kept, want, pLens, truncated, pFroms)
                               : RecvManyFrom(m_hSocket, slots, kept, want, pLens, truncated, pFroms);
        if (n <= 0) {
            // An empty queue (EAGAIN) ends the loop without touching the last error; another
            // failure is recorded, and the datagrams kept so far are still returned.
            if (n < 0 && errno != EAGAIN) SetError(errno);
            break;
        }
        reads += n;
        kept = KeepWhole(slots, kept, n, pLens, truncated, pFroms);
        if (n < want) break;  // nothing more waits
    }
    return kept;
}

// The loop lets go of the socket before its descriptor is closed, and the share is left only after
// this member's own duplicate is closed. m_nLastError is kept.
void CUdpSocket::Close() {
    if (m_pLoop) {
        m_pLoop->RemoveSocket(this);
        m_pLoop = nullptr;
    }
    if (m_hSocket != INVALID_SOCKET) {
        ::close(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    if (m_pShare) {
        m_pShare->Leave(this);
        m_pShare.reset();
    }
    m_nDeviceIndex = 0;
    m_bDeviceReceiver = FALSE;
}

void CUdpSocket::OnReceive(int /*nErrorCode*/) {
    unsigned char sink[1];
    ReceiveFrom(sink, 0, nullptr);  // a datagram longer than 0 bytes is dropped here too
}

namespace zf::net {

// Accepts only dotted IPv4 text; *pOut is left untouched on failure.
bool MakeSockAddr(const char* pszAddress, unsigned nPort, sockaddr_in* pOut) {
    if (!pszAddress || !pOut) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(nPort));
    if (inet_pton(AF_INET, pszAddress, &sa.sin_addr) != 1) return false;
    *pOut = sa;
    return true;
}

// Takes the address in host order, such as INADDR_ANY, and converts both address and port to
// network order.
sockaddr_in MakeSockAddr(uint32_t nHostOrderAddress, unsigned nPort) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(nPort));
    sa.sin_addr.s_addr = htonl(nHostOrderAddress);
    return sa;
}

} // namespace zf::net
