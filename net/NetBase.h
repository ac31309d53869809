// Socket helpers: start-up of the socket library, creating, connecting, binding, listening on, accepting
// and closing TCP and UDP sockets, readiness tests, a guarded send, receive-buffer tuning, datagram
// reception with the sender's address, and the check of Art-Net ArtDmx datagrams; and on top of them the
// TCP request and answer exchanges with servers and with the product family's units.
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

// Process-wide answer terminators searched besides a caller's own (when not empty). They start empty and
// nothing in the system sets them.
extern char g_szTerminA1[2048];
extern char g_szTerminA2[2048];

// An answer of this many bytes counts as complete whatever it holds.
inline constexpr int kMaxAnswerBytes = 262144000;

class CWhoOccupiesMe;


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

    // ---- Request and answer exchanges ----------------------------------------------------------------
    // Answers are byte buffers. An answer starts in the caller's buffer pszRecBuf (nRecBufSize bytes, at
    // least 2); one that does not fit moves into an overflow buffer that ReadResponse allocates with new[]
    // and hands out in *ppszOverflowBuf: the answer is there when that is not null, else in pszRecBuf.
    // The bytes received are always followed by a zero byte. An answer is never cut: one that would have
    // to be is no answer.
    //
    // Every exchange and every read has an overall limit far above a real answer (30 s), however a peer
    // trickles its bytes: past it the exchange ends as a failure (socket error WSAETIMEDOUT) with its log
    // line, and one that holds g_pLockSend lets it go.
    //
    // Reads until the answer is complete (1): it contains the terminator pszTermin or one of the
    // process-wide terminators (searched as text, so only the bytes before a zero byte count), or the peer
    // closed the connection after sending something. A silence of nTimeoutMs (below 0: 1200) since the last
    // data, a closed connection without data, a socket error, an answer that reaches kMaxAnswerBytes
    // without its end (or fills the buffer with nGrowBy 0; socket error WSAEMSGSIZE) and the overall limit
    // of nOverallMs since the start (below 0: 30 s, or twice nTimeoutMs when that is more) give 0; with 0
    // an overflow buffer is released again, so only the part in pszRecBuf remains. Each growth of the
    // buffer adds nGrowBy bytes (below 0: 4096) and doubles nGrowBy. *pnReceived (may be null) gets the
    // count of bytes received; after a 0 that count may exceed what pszRecBuf holds (its first
    // nRecBufSize - 1 bytes).
    // *ppszOverflowBuf must be null on entry (every caller passes a null pointer): it is only written,
    // never released, so a buffer of the caller's is never freed here. The caller releases the buffer it
    // gets with delete[].
    static int ReadResponse(SOCKET sock, char* pszRecBuf, int nRecBufSize, char** ppszOverflowBuf, int* pnReceived,
                            int nTimeoutMs = -1, int nGrowBy = -1, const char* pszTermin = nullptr, int nOverallMs = -1);
    // 1 when the first nLen bytes (up to a zero byte) contain pszTermin (when given and not empty) or a
    // non-empty process-wide terminator.
    static int ResponseHasTerminator(const char* pData, int nLen, const char* pszTermin);
    // *pbHasTermin (may be null) tells whether data and a non-empty pszTermin1 were given. With them: 1
    // when the data contain pszTermin1 or a non-empty pszTermin2; without them: 1 for a count of
    // kMaxAnswerBytes or more.
    static int BufferHasTerminator(const char* pData, int nLen, const char* pszTermin1, const char* pszTermin2, int* pbHasTermin);

    // Connects to szServer:nPort (0 or less: 6666), sends szMsg as UTF-8 with its terminating zero byte
    // and, with bWantAnswer and ppszAnswer, reads the answer until the peer closes (time-out nTimeoutMs,
    // below 0: 1200, plus 200 ms more on each later pass). A pass that gets no answer, or whose send the
    // peer reset, sends again on the same connection, nTries passes at most (below 0: 3; 0: none).
    // 1 when the passes ended (whether an answer came is told by *pnAnswerLen), 0 on a failure to
    // connect or send, with no pass, or when an answer was cut or the overall limit (30 s, or twice
    // nTimeoutMs when that is more) passed. With 1 *ppszAnswer receives the last pass's answer,
    // zero-terminated, a new[] buffer that the caller releases with delete[] (null when no pass read one);
    // with 0 it is null.
    static int SendToServer(const CString& szServer, int nPort, const CString& szMsg, int bWantAnswer, char** ppszAnswer,
                            int* pnAnswerLen, int nTries = -1, int nTimeoutMs = -1);
    // One exchange with a serial-to-network converter at szIp:nPort (0 or less: 502): connect (nTries
    // tries, below 0: 3; 0: none), send the nLen request bytes and, when an answer is wanted, read it
    // until it ends with 0x17 0x03 (time-out 1,200 ms). 1 when sent (a converter that stays silent gives
    // an empty answer), 0 when the connection or the send failed, the answer was cut (too long, or broken
    // off by a reset after its first bytes) or the overall limit passed. With ppszAnswer, *ppszAnswer
    // always receives a new[] buffer holding the zero-terminated answer, which the caller releases with
    // delete[]. Exchanges of this and SendToZevlin are serialised process-wide under g_pLockSend.
    static int SendToQuorvel(const CString& szIp, int nPort, const void* pData, int nLen, int bWantAnswer, char** ppszAnswer,
                             int* pnAnswerLen, int nTries = -1);
    // The same with another unit of the family at szIp:nPort (0 or less: 6666): the answer ends when the
    // unit closes the connection or is silent for 1,200 ms, and a wanted answer that cannot be read
    // makes the result 0 (with an empty answer).
    static int SendToZevlin(const CString& szIp, int nPort, const void* pData, int nLen, int bWantAnswer, char** ppszAnswer,
                            int* pnAnswerLen, int nTries = -1);
    // Sends on the caller's open socket, nTries passes at most (below 0: 3; 0: none); a reset or
    // aborted connection is tried again after 200 ms, another error closes *pSock. szServer and nPort
    // (0 or less: 23) only name the peer in the log. 0 without an open socket (nothing logged).
    static int SendDataToNet(SOCKET* pSock, const CString& szServer, int nPort, const void* pData, int nLen, int nTries = -1);
    // SendDataToNet under pLock (may be null) when szServer is the local host or the network link is up;
    // otherwise nothing is sent. *pnSent (may be null) = nLen after a send, else 0.
    static int SendMsgToHalvina(SOCKET* pSock, const CString& szServer, int nPort, const void* pData, int nLen, int* pnSent,
                                int nTries, CCriticalSection* pLock);
    // Reads one message from the caller's open socket: waits up to nTimeoutMs (below 0: 1200) for data,
    // then reads until the one-character terminator cTermin (0: none) or the time-out, within the overall
    // limit from its first bytes. 1 with *ppMsg a new[] buffer of at least *pnLen + 1 bytes
    // (zero-terminated; the caller releases it with delete[]); 0 with
    // *ppMsg null, *pnLen 0 and the flags telling why: *pbNoData when nothing came, *pbError otherwise.
    // A null pSock gives 0 with no output written; the other outputs may be null.
    static int ReadMsgFromNet(SOCKET* pSock, char** ppMsg, int* pnLen, char cTermin, int nTimeoutMs, int* pbError, int* pbNoData);

    // The port listener's loop (see net/WhoOccupiesMe.h); runs on the listener's own thread.
    static void WhoOccupiesMe_ServerThread(CWhoOccupiesMe* pServer);
};
