/*
 * Implements the Windows-Sockets-like calls declared in WinSock.h on top of POSIX socket calls.
 * Each call forwards to the matching system call, and several loops retry a call cut short by
 * EINTR. On failure, Fail maps errno through WsaErrorFromErrno and FailWith stores a fixed number,
 * both into the per-thread t_lastError. ReceiveMessage and WsaConnect add the platform's
 * behaviour: a cut datagram fails, and a blocking stream connect runs non-blocking under a poll()
 * time-out. WSAStartup and WSACleanup only count calls in g_startups, and no socket call here
 * checks that count.
 */
#include "platform/winapi/WinSock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Written by every failure path through WSASetLastError; thread_local, so one thread's failure
// never overwrites the error another thread is about to read.
thread_local int t_lastError = 0;
// Atomic so that concurrent start-ups and clean-ups neither lose nor double a count; WSACleanup
// keeps it from going below zero.
std::atomic<int> g_startups{0};

// A failing fcntl, for example on a closed descriptor, counts as blocking.
bool IsNonBlocking(SOCKET s) {
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

// Yields 0 when getsockopt fails; 0 is no socket type, so callers treat it as failure, with errno
// still as getsockopt left it.
int SocketType(SOCKET s) {
    int type = 0;
    socklen_t len = sizeof(type);
    return ::getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &len) == 0 ? type : 0;
}

// Records the platform error for the errno of a failed call on s and returns SOCKET_ERROR.
int Fail(SOCKET s, int err) {
    // EAGAIN means "try again" only on a non-blocking socket; on a blocking one it comes from an
    // elapsed SO_RCVTIMEO or SO_SNDTIMEO and maps to WSAETIMEDOUT. Callers without a socket pass s
    // = -1, which skips the fcntl test.
    WSASetLastError(WsaErrorFromErrno(err, err == EAGAIN && s >= 0 && IsNonBlocking(s)));
    return SOCKET_ERROR;
}

int FailWith(int wsaError) {
    WSASetLastError(wsaError);
    return SOCKET_ERROR;
}

// poll() on one descriptor, resumed after signals with the remaining time. Returns the revents, 0 on
// time-out, -1 on failure (errno set).
int PollOne(SOCKET s, short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is used only for a non-negative time-out; a negative one goes to poll()
    // unchanged and waits for ever.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0) {
            // Each pass waits only for what is left: with 1000 ms and a signal after 300 ms, the
            // second poll() gets about 700 ms, and a deadline already past gives a final check
            // with 0.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{s, events, 0};
        const int n = ::poll(&p, 1, wait);
        if (n > 0) return p.revents;
        if (n == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

// recvmsg() that reports a cut datagram: the platform fails such a receive with WSAEMSGSIZE.
int ReceiveMessage(SOCKET s, void* buffer, int size, sockaddr_in* pFrom) {
    // A null buffer is allowed only with size 0; a negative size would become a huge size_t in
    // RecvMessageFrom.
    if (size < 0 || (!buffer && size > 0)) return FailWith(WSAEFAULT);
    sockaddr_in from{};
    bool bTruncated = false;
    long n;
    do {
        // Retried on EINTR so that a signal does not surface as WSAEINTR.
        n = RecvMessageFrom(s, buffer, size, 0, &from, &bTruncated);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(s, errno);
    // The sender is handed out even when the datagram is then reported as too large.
    if (pFrom) *pFrom = from;
    // Only non-stream sockets fail on truncation, because a stream keeps unread bytes queued for
    // the next receive. On WSAEMSGSIZE the buffer still holds the first size bytes, but the caller
    // gets SOCKET_ERROR instead of the count.
    if (bTruncated && SocketType(s) != SOCK_STREAM) return FailWith(WSAEMSGSIZE);
    return static_cast<int>(n);
}

} // namespace

// pbTruncated must not be null and is written on every call, false when recvmsg fails. A negative
// size would convert to a huge size_t, so callers check it first, as ReceiveMessage does.
long RecvMessageFrom(SOCKET s, void* buffer, int size, int flags, sockaddr_in* pFrom, bool* pbTruncated) {
    iovec iov{buffer, static_cast<size_t>(size)};
    msghdr msg{};
    msg.msg_name = pFrom;
    msg.msg_namelen = sizeof(*pFrom);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    const ssize_t n = ::recvmsg(s, &msg, flags);
    *pbTruncated = n >= 0 && (msg.msg_flags & MSG_TRUNC) != 0;
    return static_cast<long>(n);
}

// Entry i fills slot first + i and index first + i of pLens, pbTruncated and pFroms, so those
// arrays need at least first + count entries. At most 64 messages are taken per call (a count of
// 100 reads at most 64), so a caller loops with first advanced by the result. slots.nCount is not
// read here.
int RecvManyFrom(SOCKET s, const ReceiveSlots& slots, int first, int count, int* pLens, bool* pbTruncated,
                 sockaddr_in* pFroms) {
    constexpr int kAtOnce = 64;
    count = std::min(count, kAtOnce);
    iovec iov[kAtOnce];
    mmsghdr msgs[kAtOnce];
    for (int i = 0; i < count; ++i) {
        const int slot = first + i;
        // Example: stride 2048, first 3 and i = 1 give slot 4 at byte offset 8192, taking up to
        // nMaxLen bytes.
        iov[i] = iovec{slots.pBase + slots.nStride * static_cast<size_t>(slot), static_cast<size_t>(slots.nMaxLen)};
        msgs[i] = mmsghdr{};
        msgs[i].msg_hdr.msg_name = &pFroms[slot];
        msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    // MSG_DONTWAIT returns at once even on a blocking socket; with nothing queued it gives -1 with
    // EAGAIN, and the loop below then writes nothing.
    const int n = ::recvmmsg(s, msgs, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
    for (int i = 0; i < n; ++i) {
        // Only the first n entries are written; the others keep their old values.
        pLens[first + i] = static_cast<int>(msgs[i].msg_len);
        pbTruncated[first + i] = (msgs[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
    }
    return n;
}

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

// Errors with no platform counterpart map to WSAEINVAL, and several errno values share one result,
// such as EPIPE becoming WSAECONNRESET. 0 maps to 0, so an SO_ERROR of no error stays 0.
int WsaErrorFromErrno(int err, bool bNonBlocking) {
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return bNonBlocking ? WSAEWOULDBLOCK : WSAETIMEDOUT;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// The low byte is the major version and the high byte the minor: 0x0202 and 0x0303 both yield
// 0x0202, while 0x0101 and 0x0102 come back as asked. Every call succeeds and adds one to the
// count.
int WSAStartup(uint16_t wVersionRequested, uint16_t* pwVersionObtained) {
    // Version 2.2 is all there is; an older request gets what it asked for.
    const uint16_t obtained = (wVersionRequested & 0xFF) > 2 || ((wVersionRequested & 0xFF) == 2 && (wVersionRequested >> 8) >= 2)
                                  ? uint16_t(0x0202)
                                  : wVersionRequested;
    if (pwVersionObtained) *pwVersionObtained = obtained;
    g_startups.fetch_add(1);
    return 0;
}

// Decrements only while the count is positive: compare_exchange_weak reloads n when another thread
// changed it, and the loop stops at 0. A clean-up without a matching start-up fails with
// WSANOTINITIALISED.
int WSACleanup() {
    int n = g_startups.load();
    while (n > 0 && !g_startups.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0) return FailWith(WSANOTINITIALISED);
    return 0;
}

int WsaStartupCount() { return g_startups.load(); }

// SOCK_CLOEXEC keeps the descriptor from passing into programs started with exec.
SOCKET WsaSocket(int af, int type, int protocol) {
    const int s = ::socket(af, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        Fail(-1, errno);
        return INVALID_SOCKET;
    }
    return s;
}

int closesocket(SOCKET s) {
    if (s < 0) return FailWith(WSAENOTSOCK);
    // shutdown() first: a thread still polling this socket is woken (close() alone would not wake it).
    // Not connected is no failure here.
    ::shutdown(s, SHUT_RDWR);
    // EINTR from close() counts as success, and close() is not called again.
    if (::close(s) != 0 && errno != EINTR) return Fail(-1, errno);
    return 0;
}

int WsaBind(SOCKET s, const sockaddr_in& addr) {
    if (::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return Fail(s, errno);
    return 0;
}

// Non-blocking and non-stream sockets get one plain connect(), and nTimeoutMs is ignored for them;
// EINPROGRESS on a non-blocking socket maps to WSAEWOULDBLOCK.
int WsaConnect(SOCKET s, const sockaddr_in& addr, int nTimeoutMs) {
    const bool nonBlocking = IsNonBlocking(s);
    if (nonBlocking || SocketType(s) != SOCK_STREAM) {
        if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) return Fail(s, errno);
            return 0;
    }
    // A blocking stream connect: run it non-blocking and wait with a limit.
    const int flags = ::fcntl(s, F_GETFL);
    // The flags are kept so that the caller's blocking mode is restored after the wait, on success
    // and failure alike.
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return Fail(s, errno);
    int result = 0;
    int err = 0;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        err = errno;
        // EINTR is waited on like EINPROGRESS, because the connection attempt carries on after the
        // signal.
        if (err == EINPROGRESS || err == EINTR) {
            // A negative nTimeoutMs waits 0 ms here rather than for ever.
            const int ev = PollOne(s, POLLOUT, nTimeoutMs < 0 ? 0 : nTimeoutMs);
            if (ev < 0) {
                err = errno;
            } else if (ev == 0) {
                err = ETIMEDOUT;
            } else {
                socklen_t len = sizeof(err);
                // Writability only says the attempt ended; SO_ERROR tells how. It is 0 when
                // connected, otherwise an errno such as ECONNREFUSED, which becomes
                // WSAECONNREFUSED below.
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            }
        }
    }
    ::fcntl(s, F_SETFL, flags);
    if (err != 0) {
        // Leave the socket unconnected so that the caller may try again, as after a blocking connect
        // (a non-blocking one would otherwise answer the next try with ECONNABORTED).
        sockaddr unspec{};
        unspec.sa_family = AF_UNSPEC;
        ::connect(s, &unspec, sizeof(unspec));
        // Mapped with bNonBlocking false, since the socket is blocking again; a poll time-out
        // (ETIMEDOUT) becomes WSAETIMEDOUT.
        WSASetLastError(WsaErrorFromErrno(err, false));
        result = SOCKET_ERROR;
    }
    return result;
}

int WsaListen(SOCKET s, int backlog) {
    if (::listen(s, backlog) != 0) return Fail(s, errno);
    return 0;
}

// Retried on EINTR; the new descriptor gets SOCK_CLOEXEC like WsaSocket's, and pAddr may be null.
SOCKET WsaAccept(SOCKET s, sockaddr_in* pAddr) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    int c;
    do {
        c = ::accept4(s, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
    } while (c < 0 && errno == EINTR);
    if (c < 0) {
        Fail(s, errno);
        return INVALID_SOCKET;
    }
    if (pAddr) *pAddr = addr;
    return c;
}

int WsaSend(SOCKET s, const void* data, int len, bool bDontWait) {
    // A null data pointer is accepted only with len 0.
    if (len < 0 || (!data && len > 0)) return FailWith(WSAEFAULT);
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a send to a closed peer into EPIPE, mapped to WSAECONNRESET, instead
        // of SIGPIPE.
        n = ::send(s, data, static_cast<size_t>(len), MSG_NOSIGNAL | (bDontWait ? MSG_DONTWAIT : 0));
    } while (n < 0 && errno == EINTR);
    // With bDontWait, EAGAIN is WSAEWOULDBLOCK even on a blocking socket; without it, EAGAIN on a
    // blocking socket is an elapsed SO_SNDTIMEO that Fail reports as WSAETIMEDOUT.
    if (n < 0 && errno == EAGAIN && bDontWait) return FailWith(WSAEWOULDBLOCK);
    if (n < 0) return Fail(s, errno);
    return static_cast<int>(n);
}

int WsaSendTo(SOCKET s, const void* data, int len, const sockaddr_in& to) {
    if (len < 0 || (!data && len > 0)) return FailWith(WSAEFAULT);
    ssize_t n;
    do {
        n = ::sendto(s, data, static_cast<size_t>(len), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail(s, errno);
    return static_cast<int>(n);
}

int WsaRecv(SOCKET s, void* buffer, int size) { return ReceiveMessage(s, buffer, size, nullptr); }

int WsaRecvFrom(SOCKET s, void* buffer, int size, sockaddr_in* pFrom) { return ReceiveMessage(s, buffer, size, pFrom); }

int WsaGetSockName(SOCKET s, sockaddr_in* pAddr) {
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return Fail(s, errno);
    if (pAddr) *pAddr = addr;
    return 0;
}

int WsaShutdown(SOCKET s, int how) {
    if (::shutdown(s, how) != 0) return Fail(s, errno);
    return 0;
}

int WsaWaitReadable(SOCKET s, int nTimeoutMs) {
    if (s < 0) return FailWith(WSAENOTSOCK);
    const int ev = PollOne(s, POLLIN | POLLPRI, nTimeoutMs);
    if (ev < 0) return Fail(s, errno);
    // POLLNVAL means s is no open descriptor; poll() itself succeeded, so errno says nothing and
    // the number is set directly.
    if (ev & POLLNVAL) return FailWith(WSAENOTSOCK);
    return (ev & (POLLIN | POLLPRI | POLLERR | POLLHUP)) != 0 ? 1 : 0;
}

int WsaWaitWritable(SOCKET s, int nTimeoutMs) {
    if (s < 0) return FailWith(WSAENOTSOCK);
    const int ev = PollOne(s, POLLOUT, nTimeoutMs);
    if (ev < 0) return Fail(s, errno);
    if (ev & POLLNVAL) return FailWith(WSAENOTSOCK);
    // An unconnected or failed stream socket shows POLLOUT together with POLLHUP/POLLERR: not writable.
    return (ev & POLLOUT) != 0 && (ev & (POLLHUP | POLLERR)) == 0 ? 1 : 0;
}

// value must be non-null even for options that ignore it; SO_MAX_MSG_SIZE can only be read, so
// setting it fails with WSAENOPROTOOPT.
int WsaSetSockOpt(SOCKET s, int level, int name, const void* value, int len) {
    if (!value || len < 0) return FailWith(WSAEFAULT);
    if (level == SOL_SOCKET && name == SO_MAX_MSG_SIZE) return FailWith(WSAENOPROTOOPT);
    if (level == IPPROTO_IP && name == IP_RECEIVE_BROADCAST) {
        // Linux delivers broadcasts to every socket bound to the port; nothing to switch on.
        if (s < 0) return FailWith(WSAENOTSOCK);
            return 0;
    }
    // The platform gives these time-outs as 32-bit milliseconds, while Linux wants a timeval.
    // Example: 2500 ms becomes 2 s and 500000 µs, and 0 gives a zero timeval, which means no
    // time-out.
    if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
        // At least 4 bytes are needed; any further bytes are ignored.
        if (len < static_cast<int>(sizeof(uint32_t))) return FailWith(WSAEFAULT);
        uint32_t ms = 0;
        std::memcpy(&ms, value, sizeof(ms));
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(ms / 1000);
        tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
        if (::setsockopt(s, level, name, &tv, sizeof(tv)) != 0) return Fail(s, errno);
            return 0;
    }
    if (::setsockopt(s, level, name, value, static_cast<socklen_t>(len)) != 0) return Fail(s, errno);
    return 0;
}

int WsaGetSockOpt(SOCKET s, int level, int name, void* value, int* pLen) {
    if (!value || !pLen || *pLen < 0) return FailWith(WSAEFAULT);
    // Writes a 32-bit value and sets *pLen to 4; a buffer under 4 bytes fails with WSAEFAULT and
    // leaves *pLen unchanged.
    const auto putInt = [&](uint32_t v) {
        if (*pLen < static_cast<int>(sizeof(v))) return FailWith(WSAEFAULT);
        std::memcpy(value, &v, sizeof(v));
        *pLen = sizeof(v);
            return 0;
    };
    if (level == SOL_SOCKET && name == SO_MAX_MSG_SIZE) {
        const int type = SocketType(s);
        // SocketType gives 0 only when its getsockopt failed, and Fail maps that call's errno.
        if (type == 0) return Fail(s, errno);
        // Largest UDP payload over IPv4; a stream has no message size.
        return putInt(type == SOCK_DGRAM ? 65507u : 0xFFFFFFFFu);
    }
    if (level == IPPROTO_IP && name == IP_RECEIVE_BROADCAST) {
        if (SocketType(s) == 0) return Fail(s, errno);
        return putInt(1);
    }
    if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
        timeval tv{};
        socklen_t len = sizeof(tv);
        if (::getsockopt(s, level, name, &tv, &len) != 0) return Fail(s, errno);
        // Back to milliseconds: 2 s and 500000 µs give 2500, and any sub-millisecond part is
        // dropped.
        return putInt(static_cast<uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000));
    }
    // Other options pass straight through, and *pLen gets the length the kernel wrote.
    socklen_t len = static_cast<socklen_t>(*pLen);
    if (::getsockopt(s, level, name, value, &len) != 0) return Fail(s, errno);
    *pLen = static_cast<int>(len);
    // Only a 4-byte result is halved: after setting 65536, Linux reports 131072, and 65536 is
    // returned.
    if (level == SOL_SOCKET && name == SO_RCVBUF && len == sizeof(int)) {
        // The kernel doubles the size it was given (room for its bookkeeping); report what was set.
        int v = 0;
        std::memcpy(&v, value, sizeof(v));
        v /= 2;
        std::memcpy(value, &v, sizeof(v));
    }
    // SO_ERROR holds an errno value; it is handed out as the platform number, with 0 staying 0.
    if (level == SOL_SOCKET && name == SO_ERROR && len == sizeof(int)) {
        int v = 0;
        std::memcpy(&v, value, sizeof(v));
        v = WsaErrorFromErrno(v, false);
        std::memcpy(value, &v, sizeof(v));
    }
    return 0;
}

int WsaSetSockOptInt(SOCKET s, int level, int name, int value) { return WsaSetSockOpt(s, level, name, &value, sizeof(value)); }

// *pValue is written only on success; a null pValue still runs the query.
int WsaGetSockOptInt(SOCKET s, int level, int name, int* pValue) {
    int v = 0;
    int len = sizeof(v);
    const int r = WsaGetSockOpt(s, level, name, &v, &len);
    if (r == 0 && pValue) *pValue = v;
    return r;
}
