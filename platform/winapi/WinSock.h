// A small Windows-Sockets-like layer over POSIX sockets.
//
// The network code compares and logs the desktop platform's socket error numbers (10060 time-out, 10061
// refused, ...), so every call here keeps a per-thread "last socket error" in those numbers, mapped from
// errno. The calls also carry the platform's behaviour where Linux differs:
// - a send never raises SIGPIPE (MSG_NOSIGNAL), so a peer's reset cannot kill the process;
// - a datagram larger than the receive buffer fails the receive with WSAEMSGSIZE instead of being cut;
// - a receive time-out is WSAETIMEDOUT, a non-blocking "try again" WSAEWOULDBLOCK;
// - SO_RCVBUF reads back the value that was set (Linux reports twice the value it keeps for data);
// - a blocking connect gives up after about 21 s like the platform's (Linux would wait ~127 s);
// - readiness is tested with poll(), which has no descriptor limit.
// A SOCKET is the file descriptor; INVALID_SOCKET (-1) has all bits set, as on the platform.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// Error numbers of the platform's socket library.
enum WsaError : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAESOCKTNOSUPPORT = 10044,
    WSAEOPNOTSUPP = 10045,
    WSAEPFNOSUPPORT = 10046,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSANOTINITIALISED = 10093,
};

// Socket options of the platform that have no Linux equivalent of the same meaning. The values are the
// platform's and collide with no Linux option of their level.
inline constexpr int SO_MAX_MSG_SIZE = 0x2003;      // SOL_SOCKET, read-only: largest datagram
inline constexpr int IP_RECEIVE_BROADCAST = 0x7F16;  // IPPROTO_IP: Linux always delivers broadcasts

// How long a blocking connect waits at most before it fails with WSAETIMEDOUT.
inline constexpr int kWsaConnectTimeoutMs = 21000;

// Per-thread last socket error.
int WSAGetLastError();
void WSASetLastError(int error);
// The platform error number for an errno value; bNonBlocking decides what EAGAIN means.
int WsaErrorFromErrno(int err, bool bNonBlocking = false);
// One recvmsg() of a datagram (or stream bytes) into buffer with the given flags: the byte count, or -1
// with errno set. *pFrom gets the sender and *pbTruncated whether a datagram was longer than size (its
// rest is lost; the platform fails such a receive with WSAEMSGSIZE).
long RecvMessageFrom(SOCKET s, void* buffer, int size, int flags, sockaddr_in* pFrom, bool* pbTruncated);

// Where a batch of datagrams goes: slot i starts at pBase + i * nStride and takes up to nMaxLen bytes.
struct ReceiveSlots {
    unsigned char* pBase = nullptr;
    size_t nStride = 0;
    int nMaxLen = 0;
    int nCount = 0;
};
// One recvmmsg() without waiting of at most count datagrams into the slots first, first + 1, ...: how many
// were read, or -1 with errno set. pLens, pbTruncated and pFroms get, at the same index as the slot, each
// one's length, whether it was longer than nMaxLen (its rest is lost) and its sender.
int RecvManyFrom(SOCKET s, const ReceiveSlots& slots, int first, int count, int* pLens, bool* pbTruncated,
                 sockaddr_in* pFroms);

// Library start-up and clean-up: counted, always available. WSAStartup returns 0 and the version asked for.
int WSAStartup(uint16_t wVersionRequested, uint16_t* pwVersionObtained);
int WSACleanup();
int WsaStartupCount();

// Socket calls. Results as on the platform: a socket or INVALID_SOCKET, 0 or SOCKET_ERROR, byte counts or
// SOCKET_ERROR; every failure sets the last socket error.
SOCKET WsaSocket(int af, int type, int protocol);
int closesocket(SOCKET s);
int WsaBind(SOCKET s, const sockaddr_in& addr);
// A blocking stream connect gives up after nTimeoutMs (at most kWsaConnectTimeoutMs is meant).
int WsaConnect(SOCKET s, const sockaddr_in& addr, int nTimeoutMs = kWsaConnectTimeoutMs);
int WsaListen(SOCKET s, int backlog);
SOCKET WsaAccept(SOCKET s, sockaddr_in* pAddr);
// bDontWait: take what the socket buffer holds now, WSAEWOULDBLOCK when it holds nothing.
int WsaSend(SOCKET s, const void* data, int len, bool bDontWait = false);
int WsaSendTo(SOCKET s, const void* data, int len, const sockaddr_in& to);
int WsaRecv(SOCKET s, void* buffer, int size);
int WsaRecvFrom(SOCKET s, void* buffer, int size, sockaddr_in* pFrom);
int WsaGetSockName(SOCKET s, sockaddr_in* pAddr);
int WsaShutdown(SOCKET s, int how);

// Readiness: 1 when the socket is ready within nTimeoutMs (a negative time-out waits for ever), 0 when
// not, SOCKET_ERROR on failure. "Readable" includes a waiting connection, end of stream and a pending
// error; "writable" means connected and able to take data.
int WsaWaitReadable(SOCKET s, int nTimeoutMs);
int WsaWaitWritable(SOCKET s, int nTimeoutMs);

// Options with the platform's meanings (SO_RCVTIMEO and SO_SNDTIMEO take a 32-bit count of milliseconds,
// SO_RCVBUF reads back what was set, SO_MAX_MSG_SIZE can only be read).
int WsaSetSockOpt(SOCKET s, int level, int name, const void* value, int len);
int WsaGetSockOpt(SOCKET s, int level, int name, void* value, int* pLen);
// Convenience forms for 32-bit values.
int WsaSetSockOptInt(SOCKET s, int level, int name, int value);
int WsaGetSockOptInt(SOCKET s, int level, int name, int* pValue);
