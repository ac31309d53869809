// Socket helpers: start-up of the socket library, creating, connecting, binding, listening on, accepting
// and closing TCP and UDP sockets, readiness tests, a guarded send, receive-buffer tuning, datagram
// reception with the sender's address, and the check of Art-Net ArtDmx datagrams.
//
// Every helper is static, logs its failures as error lines (with the socket library's error number where
// the text says "Err.kod") and reports them through its result: 1 success, 0 failure unless said
// otherwise. Ports are in host order, times in milliseconds. No helper throws.
#pragma once

#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CString.h"
#include "platform/winapi/WinSock.h"

// The two process-wide locks: closes are serialised under the first, whole request/answer exchanges
// under the second. They exist from start-up to the end of the process (never null after static
// initialisation, never deleted), so no object's destructor can pull them away from a running exchange.
extern CCriticalSection* const g_pLockCloseSocket;
extern CCriticalSection* const g_pLockSend;

class CNetBase {
public:
    // Logs its construction and starts the socket library; the destructor ends that start-up.
    CNetBase();
    virtual ~CNetBase();
    CNetBase(const CNetBase&) = delete;
    CNetBase& operator=(const CNetBase&) = delete;

    // Starts the socket library, version 2.2. Every success is one start-up for a later WSACleanup.
    static int InitWinSock();
    // A new IPv4 socket (UDP when bUdp, else TCP) in *pSock with its options; UDP gets broadcasts,
    // address reuse and a receive time-out of nTimeoutMs (below 0: 5000), TCP a receive time-out when
    // nTimeoutMs is above 0.
    static int CreateSocket(SOCKET* pSock, int bUdp, int nTimeoutMs);
    // connect() to szIp:nPort (0 or less: 6666), tried again after 200 ms while refused, nTries attempts
    // at most (below 0: 3; at least one).
    static int ConnectForClient(SOCKET sock, const CString& szIp, int nPort = 0, int nTries = -1);
    // bind() to all local addresses and nPort (0 or less: 6666), an optional receive buffer size
    // (nRecvBufSize above 0) and listen() when bListen.
    static int ConnectForServer(SOCKET sock, int nPort, int bListen, int nRecvBufSize);
    // A TCP socket connected to szServer:nPort (0 or less: 23); nTries above 0, else 1 for port 23 and 3
    // otherwise; bPingFirst pings the server first. The socket is closed again when the connect fails.
    static int OpenClientSocket(const CString& szServer, int nPort, SOCKET* pSock, int bNoLog, int nTries, int bPingFirst);
    // A UDP socket connected to 255.255.255.255:nPort (0 or less: 23).
    static int OpenClientBcastSocket(int nPort, SOCKET* pSock, int bNoLog);
    // Closes *pSock under g_pLockCloseSocket and sets it to INVALID_SOCKET; a null pointer gives 0, an
    // already invalid socket 1.
    static int CloseSocket(SOCKET* pSock);
    // The same without the lock, for callers that hold g_pLockSend; a null pointer gives 1.
    static int CloseSocketWithoutLock(SOCKET* pSock);
    static int Accept(SOCKET sockListen, SOCKET* pSockClient, sockaddr_in* pAddr);
    static int Listen(SOCKET sock);
    // Sends nLen bytes once the socket is writable (200 ms per wait). Success only when every byte went
    // out; what a peer has reset never raises a signal.
    static int Send(SOCKET sock, const void* pData, int nLen);
    // One recv(): bytes, 0 or -1; 0 for INVALID_SOCKET.
    static int Receive(SOCKET sock, void* pBuffer, int nSize);
    // 1 when the test ran; the flag tells whether data or a connection waits (the socket can be written).
    static int IsReadible(SOCKET sock, int* pbReadible, int nTimeoutMs);
    static int IsWritable(SOCKET sock, int* pbWritable, int nTimeoutMs);
    // 1 when writable and readable within 200 ms each.
    static int IsSocketReady(SOCKET sock);
    // Logs the pending socket error; 1 when it could be read.
    static int GetSocketInfo(SOCKET sock);
    // Sets and verifies the largest message size (uMaxMsgSize above 2^31 - 1: unchanged) and the receive
    // buffer size (nRecvBufSize below 0: unchanged).
    static int SetSystemRecvQueueSize(SOCKET sock, unsigned uMaxMsgSize, int nRecvBufSize);
    // One datagram into nSize bytes with its sender's address text; *pnLen the byte count or -1. A
    // datagram longer than the buffer fails (WSAEMSGSIZE) instead of arriving cut.
    static int ReadDatagram(SOCKET* pSock, BYTE* pBuffer, int nSize, CString* pszIP, int* pnLen);
    // 1 for a valid Art-Net ArtDmx datagram with its data length and port address; otherwise -1 for both
    // and the reason (1 size, 2 identifier, 3 operation or version, 4 data length).
    static int IsArtDmxPacket(const BYTE* pData, int nBufSize, int nLen, int* pnDmxLen, int* pnUniverse, int* pnReason);
};
