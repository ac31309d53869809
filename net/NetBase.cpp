#include "net/NetBase.h"

#include "core/SysOut.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "net/AddressText.h"
#include "net/AnswerBuffer.h"
#include "net/LocalNetwork.h"
#include "platform/posix/ThreadHelpers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace {
// Constant-initialised and never destroyed: an exchange or close on another thread may still hold them
// while any object, or static data at exit, goes away.
constinit CCriticalSection s_lockCloseSocket;
constinit CCriticalSection s_lockSend;
} // namespace

CCriticalSection* const g_pLockCloseSocket = &s_lockCloseSocket;
CCriticalSection* const g_pLockSend = &s_lockSend;

namespace {

// The limited broadcast address, which the address parser refuses as "no address".
constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

int CloseImpl(SOCKET* pSock, const wchar_t* errorText) {
    if (*pSock == INVALID_SOCKET) return 1;
    int result = 1;
    if (closesocket(*pSock) == SOCKET_ERROR) {
        WriteErrToLog(errorText, *pSock, WSAGetLastError());
        result = 0;
    }
    *pSock = INVALID_SOCKET;
    return result;
}

// IsReadible / IsWritable: waits up to nTimeoutMs (negative: none) with wait; 1 with *pbReady set, 0 on failure.
int WaitForSocket(SOCKET sock, int* pbReady, int nTimeoutMs, int (*wait)(SOCKET, int), const wchar_t* pszFunc) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::%s() - predany socket je INVALID_SOCKET!", pszFunc);
        return 0;
    }
    const int r = wait(sock, nTimeoutMs < 0 ? 0 : nTimeoutMs);
    if (r == SOCKET_ERROR) return 0;
    if (pbReady) *pbReady = r;
    return 1;
}

// Send's failure for a socket that cannot take data. The caller decides by the socket error whether to
// try again, so it must be this socket's: an empty send shows the error of a broken connection
// (WSAECONNRESET for a peer that reset or closed it); a connection that is only full has timed out.
int FailNotWritable(SOCKET sock) {
    if (WsaSend(sock, "", 0, true) != SOCKET_ERROR || WSAGetLastError() == WSAEWOULDBLOCK) WSASetLastError(WSAETIMEDOUT);
    return 0;
}

// An overall limit on a read or an exchange, on the tick clock from its construction.
class CDeadline {
public:
    explicit CDeadline(long long nMs) : m_start(GetTickCount()), m_ms(static_cast<DWORD>(std::clamp<long long>(nMs, 0, INT32_MAX))) {}

    int Ms() const { return static_cast<int>(m_ms); }
    bool Passed() const { return GetTickCount() - m_start >= m_ms; }
    // Milliseconds left, 0 once it has passed.
    int Left() const {
        const DWORD elapsed = GetTickCount() - m_start;
        return elapsed >= m_ms ? 0 : static_cast<int>(m_ms - elapsed);
    }
    // A wait of nMs cut to what is left (both without deadline: nMs).
    static int Cut(int nMs, const CDeadline* pDeadline) { return pDeadline ? std::min(nMs, pDeadline->Left()) : nMs; }
    // Fails an operation that ran out of time: the socket error says so.
    static int Fail() {
        WSASetLastError(WSAETIMEDOUT);
        return 0;
    }

private:
    DWORD m_start;
    DWORD m_ms;
};

// ConnectForClient, each attempt and the pauses between them ending by pDeadline (may be null).
int ConnectWithin(SOCKET sock, const CString& szIp, int nPort, int nTries, const CDeadline* pDeadline) {
    if (nPort <= 0) nPort = 6666;
    if (nTries < 0) nTries = 3;
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::ConnectForClient() - predany socket je INVALID_SOCKET (IP: %s, port: %i)!", szIp, nPort);
        return 0;
    }
    uint32_t addr = kBroadcast;
    if (!IPv4TextToUint32(szIp, &addr)) {
        if (szIp != L"255.255.255.255") return 0;
        addr = kBroadcast;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(nPort));
    sa.sin_addr.s_addr = addr;
    for (int attempts = 1;; ++attempts) {
        if (pDeadline && pDeadline->Passed()) return CDeadline::Fail();
        if (WsaConnect(sock, sa, CDeadline::Cut(kWsaConnectTimeoutMs, pDeadline)) == 0) return 1;
        if (WSAGetLastError() != WSAECONNREFUSED) return 0;
        Sleep(static_cast<DWORD>(CDeadline::Cut(200, pDeadline)));
        if (attempts >= nTries) return 0;
    }
}

// Send, ending by pDeadline (may be null) however slowly the peer takes the bytes.
int SendWithin(SOCKET sock, const void* pData, int nLen, const CDeadline* pDeadline) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::Send() - predany socket je INVALID_SOCKET!");
        return 0;
    }
    if (nLen < 0 || (!pData && nLen > 0)) return 0;
    const auto* p = static_cast<const BYTE*>(pData);
    int sent = 0;
    // The message goes out in as many pieces as the socket takes, each after the socket became writable
    // within 200 ms; it counts as sent only when the whole of it went out. A peer that stops reading thus
    // ends the send after 200 ms without progress instead of blocking the caller for ever.
    do {
        if (pDeadline && pDeadline->Passed()) return CDeadline::Fail();
        int writable = 0;
        if (!CNetBase::IsWritable(sock, &writable, CDeadline::Cut(200, pDeadline))) return 0;
        if (!writable) return pDeadline && pDeadline->Passed() ? CDeadline::Fail() : FailNotWritable(sock);
        const int n = WsaSend(sock, p + sent, nLen - sent, true);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return 0;
        }
        sent += n;
    } while (sent < nLen);
    return 1;
}

} // namespace

CNetBase::CNetBase() {
    WriteToLog(L"Jsem v konstruktoru tridy CNetBase().\n");
    InitWinSock();
}

CNetBase::~CNetBase() { WSACleanup(); }

int CNetBase::InitWinSock() {
    uint16_t version = 0;
    if (WSAStartup(0x0202, &version) != 0) {
        WriteLnErrToLog(L"CNetBase::InitWinSock() - nepodarila se inicializace knihovny Winsock (selhala fce WSAStartup())!");
        return 0;
    }
    if ((version & 0xFF) != 2 || (version >> 8) != 2) {
        WSACleanup();
        WriteLnErrToLog(L"CNetBase::InitWinSock() - nepodarila se inicializace knihovny Winsock (verze knihovny neni 2.2!)");
        return 0;
    }
    return 1;
}

int CNetBase::CreateSocket(SOCKET* pSock, int bUdp, int nTimeoutMs) {
    if (!pSock) return 0;
    *pSock = bUdp ? WsaSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) : WsaSocket(AF_INET, SOCK_STREAM, 0);
    if (*pSock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::CreateSocket() - chyba pri otevirani %s socketu (Err.kod: %i)!", bUdp ? L"UDP" : L"TCP/IP",
                        WSAGetLastError());
        return 0;
    }
    if (bUdp) {
        int result = WsaSetSockOptInt(*pSock, SOL_SOCKET, SO_BROADCAST, 1) == 0 ? 1 : 0;
        WsaSetSockOptInt(*pSock, IPPROTO_IP, IP_RECEIVE_BROADCAST, 1);
        WsaSetSockOptInt(*pSock, SOL_SOCKET, SO_REUSEADDR, 1);
        WsaSetSockOptInt(*pSock, SOL_SOCKET, SO_RCVTIMEO, nTimeoutMs < 0 ? 5000 : nTimeoutMs);
        return result;
    }
    if (nTimeoutMs > 0 && WsaSetSockOptInt(*pSock, SOL_SOCKET, SO_RCVTIMEO, nTimeoutMs) != 0) return 0;
    return 1;
}

int CNetBase::ConnectForClient(SOCKET sock, const CString& szIp, int nPort, int nTries) {
    return ConnectWithin(sock, szIp, nPort, nTries, nullptr);
}

int CNetBase::ConnectForServer(SOCKET sock, int nPort, int bListen, int nRecvBufSize) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::ConnectForServer() - predany socket je INVALID_SOCKET (port: %i)!", nPort);
        return 0;
    }
    if (nPort <= 0) nPort = 6666;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(nPort));
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    // A TCP port whose last connections still wait out their close (TIME_WAIT) can be bound again at
    // once, as on the platform; a port that another socket listens on stays taken.
    int type = 0;
    if (WsaGetSockOptInt(sock, SOL_SOCKET, SO_TYPE, &type) == 0 && type == SOCK_STREAM) WsaSetSockOptInt(sock, SOL_SOCKET, SO_REUSEADDR, 1);
    if (WsaBind(sock, sa) != 0) {
        WriteErrToLog(L"CNetBase::ConnectForServer() - chyba pri napojovani socketu (port: %i, Err.kod: %i)!\n", nPort, WSAGetLastError());
        return 0;
    }
    if (nRecvBufSize > 0 && !SetSystemRecvQueueSize(sock, 0xFFFFFFFFu, nRecvBufSize)) {
        WriteErrToLog(L"CNetBase::ConnectForServer() - chyba pri nastavov. velikosti system. bufferu na %iB (port: %i, Err.kod: %i)!\n",
                      nRecvBufSize, nPort, WSAGetLastError());
    }
    if (bListen && WsaListen(sock, SOMAXCONN) != 0) {
        WriteErrToLog(L"CNetBase::ConnectForServer() - chyba pri prepnuti do listen (port: %i, Err.kod: %i)!\n", nPort, WSAGetLastError());
        return 0;
    }
    return 1;
}

int CNetBase::OpenClientSocket(const CString& szServer, int nPort, SOCKET* pSock, int bNoLog, int nTries, int bPingFirst) {
    if (!pSock) return 0;
    const int port = nPort <= 0 ? 23 : nPort;
    const int tries = nTries > 0 ? nTries : (port == 23 ? 1 : 3);
    if (bPingFirst && !PingHost(szServer, -1, nullptr)) {
        if (!bNoLog) {
            WriteErrToLog(L"CNetBase::OpenClientSocket() - nepodarilo se pingnout server %s, proto se nezkousi vytvorit klientsky socket!\n",
                          szServer);
        }
        *pSock = INVALID_SOCKET;
        return 0;
    }
    if (!CreateSocket(pSock, 0, 0)) {
        if (!bNoLog) {
            WriteErrToLog(L"CNetBase::OpenClientSocket() - chyba pri vytvareni klientskeho socketu pro server %s:%i (Err.kod: %i), znovu to nezkousim!\n",
                          szServer, port, WSAGetLastError());
        }
        CloseSocket(pSock);
        *pSock = INVALID_SOCKET;
        return 0;
    }
    if (ConnectForClient(*pSock, szServer, port, tries)) return 1;
    if (!bNoLog) {
        WriteErrToLog(L"CNetBase::OpenClientSocket() - chyba pri pripojovani se (connectu) na server %s:%i, (Err.kod: %i)!\n", szServer,
                      port, WSAGetLastError());
    }
    CloseSocket(pSock);
    return 0;
}

int CNetBase::OpenClientBcastSocket(int nPort, SOCKET* pSock, int bNoLog) {
    if (!pSock) return 0;
    const int port = nPort <= 0 ? 23 : nPort;
    if (!CreateSocket(pSock, 1, -1)) {
        if (!bNoLog) {
            WriteErrToLog(L"CNetBase::OpenClientBcastSocket() - chyba pri vytvareni klientskeho UDP socketu pro Bcast (Err.kod: %i), znovu to nezkousim!\n",
                          WSAGetLastError());
        }
        CloseSocket(pSock);
        *pSock = INVALID_SOCKET;
        return 0;
    }
    if (ConnectForClient(*pSock, L"255.255.255.255", port, -1)) return 1;
    if (!bNoLog) {
        WriteErrToLog(L"CNetBase::OpenClientBcastSocket() - chyba pri pripojovani se (connectu) na server %s:%i pres UDP, (Err.kod: %i)!\n",
                      L"255.255.255.255", port, WSAGetLastError());
    }
    CloseSocket(pSock);
    return 0;
}

int CNetBase::CloseSocket(SOCKET* pSock) {
    if (!pSock) return 0;
    std::lock_guard<CCriticalSection> g(*g_pLockCloseSocket);
    return CloseImpl(pSock, L"CNetBase::CloseSocket() - socket %i se nepodarilo uzavrit (Err.kod: %i)!\n");
}

int CNetBase::CloseSocketWithoutLock(SOCKET* pSock) {
    if (!pSock) return 1;
    return CloseImpl(pSock, L"CNetBase::CloseSocketWithoutLock() - socket %i se nepodarilo uzavrit (Err.kod: %i)!\n");
}

int CNetBase::Accept(SOCKET sockListen, SOCKET* pSockClient, sockaddr_in* pAddr) {
    if (sockListen == INVALID_SOCKET || !pSockClient || !pAddr) {
        WriteLnErrToLog(L"CNetBase::Accept() - predany socket je INVALID_SOCKET! nebo je neco NULL!");
        return 0;
    }
    *pSockClient = WsaAccept(sockListen, pAddr);
    return *pSockClient != INVALID_SOCKET ? 1 : 0;
}

int CNetBase::Listen(SOCKET sock) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::Listen() - predany socket je INVALID_SOCKET!");
        return 0;
    }
    return WsaListen(sock, SOMAXCONN) == 0 ? 1 : 0;
}

int CNetBase::Send(SOCKET sock, const void* pData, int nLen) { return SendWithin(sock, pData, nLen, nullptr); }

int CNetBase::Receive(SOCKET sock, void* pBuffer, int nSize) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::Receive() - predany socket je INVALID_SOCKET!");
        return 0;
    }
    return WsaRecv(sock, pBuffer, nSize);
}

int CNetBase::IsReadible(SOCKET sock, int* pbReadible, int nTimeoutMs) {
    return WaitForSocket(sock, pbReadible, nTimeoutMs, WsaWaitReadable, L"IsReadible");
}

int CNetBase::IsWritable(SOCKET sock, int* pbWritable, int nTimeoutMs) {
    return WaitForSocket(sock, pbWritable, nTimeoutMs, WsaWaitWritable, L"IsWritable");
}

int CNetBase::IsSocketReady(SOCKET sock) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::IsSocketReady() - predany socket je INVALID_SOCKET!");
        return 0;
    }
    int ready = 0;
    if (!IsWritable(sock, &ready, 200)) {
        WriteErrToLog(L"CNetBase::IsSocketReady() - nastala nejaka chyba pri kontrole zapisovatelnosti do socketu.\n");
        return 0;
    }
    if (!ready) {
        WriteErrToLog(L"CNetBase::IsSocketReady() - socket neni zapisovatelny (s cil. stanici nelze navazat spojeni)!\n");
        return 0;
    }
    ready = 0;
    if (!IsReadible(sock, &ready, 200)) {
        WriteErrToLog(L"CNetBase::IsSocketReady() - nastala nejaka chyba pri kontrole citelnosti ze socketu.\n");
        return 0;
    }
    if (!ready) {
        WriteErrToLog(L"CNetBase::IsSocketReady() - socket je citelny, ale zadna data nejsou prijata.\n");
        return 0;
    }
    return 1;
}

int CNetBase::GetSocketInfo(SOCKET sock) {
    int value = 0;
    const int r = WsaGetSockOptInt(sock, SOL_SOCKET, SO_ERROR, &value);
    WriteLnToLog(L"CNetBase::GetSocketInfo() - error_code Value: %i", value);
    return r == 0 ? 1 : 0;
}

int CNetBase::SetSystemRecvQueueSize(SOCKET sock, unsigned uMaxMsgSize, int nRecvBufSize) {
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - predany socket je INVALID_SOCKET!");
        return 0;
    }
    int maxSizeVal = 0;
    int recvBufVal = 0;
    if (WsaGetSockOptInt(sock, SOL_SOCKET, SO_MAX_MSG_SIZE, &maxSizeVal) != 0) {
        WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - fce getsockopt() pro param. SO_MAX_MSG_SIZE vratila chybu: %i!", WSAGetLastError());
        return 0;
    }
    if (WsaGetSockOptInt(sock, SOL_SOCKET, SO_RCVBUF, &recvBufVal) != 0) {
        WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - fce getsockopt() pro param. SO_RCVBUF vratila chybu: %i!", WSAGetLastError());
        return 0;
    }
    const auto uMaxSizeVal = static_cast<unsigned>(maxSizeVal);
    const int nMaxAsked = static_cast<int>(uMaxMsgSize);  // the same bits read as a signed number
    int okMax = -1;
    int okBuf = -1;
    if (nMaxAsked >= 0) {
        okMax = WsaSetSockOptInt(sock, SOL_SOCKET, SO_MAX_MSG_SIZE, nMaxAsked) == 0 ? 1 : 0;
        if (!okMax) {
            WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - fce setsockopt() pro param. SO_MAX_MSG_SIZE vratila chybu: %i!",
                            WSAGetLastError());
        }
    }
    if (nRecvBufSize >= 0) {
        okBuf = WsaSetSockOptInt(sock, SOL_SOCKET, SO_RCVBUF, nRecvBufSize) == 0 ? 1 : 0;
        if (!okBuf) {
            WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - fce setsockopt() pro param. SO_RCVBUF vratila chybu: %i!", WSAGetLastError());
        }
    }
    int maxSizeValNew = 0;
    int recvBufValNew = 0;
    if (WsaGetSockOptInt(sock, SOL_SOCKET, SO_MAX_MSG_SIZE, &maxSizeValNew) != 0) {
        WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - fce getsockopt() pro param. SO_MAX_MSG_SIZE vratila chybu: %i!", WSAGetLastError());
    }
    if (WsaGetSockOptInt(sock, SOL_SOCKET, SO_RCVBUF, &recvBufValNew) != 0) {
        WriteLnErrToLog(L"CNetBase::SetSystemRecvQueueSize() - fce getsockopt() pro param. SO_RCVBUF vratila chybu: %i!", WSAGetLastError());
    }
    const auto uMaxSizeValNew = static_cast<unsigned>(maxSizeValNew);
    if (okMax == 1 && uMaxSizeValNew != uMaxMsgSize) okMax = 0;
    if (okBuf == 1 && recvBufValNew != nRecvBufSize) okBuf = 0;
    WriteLnToLog(L"CNetBase::SetSystemRecvQueueSize() - pred zmenou: SO_MAX_MSG_SIZE=%u, SO_RCVBUF=%i, pozadov. hodnoty: %i, %i, po zmene: %u, %i [B], zmena uspesna: %i, %i",
                 uMaxSizeVal, recvBufVal, nMaxAsked, nRecvBufSize, uMaxSizeValNew, recvBufValNew, okMax, okBuf);
    return okMax != 0 && okBuf != 0 ? 1 : 0;
}

int CNetBase::ReadDatagram(SOCKET* pSock, BYTE* pBuffer, int nSize, CString* pszIP, int* pnLen) {
    sockaddr_in from{};
    int n = SOCKET_ERROR;
    if (!pSock || *pSock == INVALID_SOCKET) WSASetLastError(WSAENOTSOCK);
    else n = WsaRecvFrom(*pSock, pBuffer, nSize, &from);
    const CString ip = SockAddrToText(&from, 1);
    if (n == SOCKET_ERROR) {
        const int err = WSAGetLastError();
        WriteLnErrToLog(L"CNetBase::ReadDatagram() - nastala chyba pri cteni ze socketu (Err.kod: %i).", err);
        if (err == WSAEWOULDBLOCK) Sleep(1000);
        else if (err == WSAETIMEDOUT) Sleep(1);
    }
    if (pnLen) *pnLen = n == SOCKET_ERROR ? -1 : n;
    if (pszIP) *pszIP = ip;
    return n == SOCKET_ERROR ? 0 : 1;
}

int CNetBase::IsArtDmxPacket(const BYTE* pData, int nBufSize, int nLen, int* pnDmxLen, int* pnUniverse, int* pnReason) {
    if (!pData) return 0;
    int reason = 0;
    int dmxLen = -1;
    if (nLen < 20 || nBufSize < nLen || pData[7] != 0) {
        reason = 1;
    } else if (std::memcmp(pData, "Art-Net", 7) != 0) {
        reason = 2;
    } else if (pData[8] != 0x00 || pData[9] != 0x50 || pData[10] != 0 || pData[11] != 14) {
        reason = 3;
    } else {
        dmxLen = pData[16] * 256 + pData[17];
        if (dmxLen < 2 || dmxLen > 512 || (dmxLen & 1) != 0 || dmxLen > nLen - 18) reason = 4;
    }
    if (reason != 0) {
        if (pnDmxLen) *pnDmxLen = -1;
        if (pnUniverse) *pnUniverse = -1;
        if (pnReason) *pnReason = reason;
        return 0;
    }
    if (pnDmxLen) *pnDmxLen = dmxLen;
    if (pnUniverse) *pnUniverse = pData[15] * 256 + pData[14];
    if (pnReason) *pnReason = 0;
    return 1;
}

// ---- Request and answer exchanges ----------------------------------------------------------------------

char g_szTerminA1[2048] = {};
char g_szTerminA2[2048] = {};

namespace {

constexpr int kAnswerBufferBytes = 2048;
constexpr int kDefaultAnswerTimeoutMs = 1200;
// The longest a read or a whole exchange may take, however the peer trickles its bytes: far above any
// real answer (a unit answers within a second), short enough that no peer holds the send lock for long.
constexpr int kExchangeLimitMs = 30000;
constexpr char kQuorvelTerminator[] = "\x17\x03";

// The overall limit of a read whose answer may fall silent for nTimeoutMs: never less than two such
// silences, so a caller's long time-out is still waited for.
long long OverallLimitMs(int nTimeoutMs) { return std::max<long long>(kExchangeLimitMs, 2LL * nTimeoutMs); }

// Why ReadResponse ended.
enum class EReadEnd {
    kComplete,     // terminator
    kClosed,       // the peer closed the connection after sending something
    kClosedEmpty,  // ... before sending anything
    kSilent,       // nothing came for the time-out
    kFailed,       // a readiness test or a receive failed
    kTooLong,      // the answer would have to be cut
    kNoMemory,     // its buffer could not grow
    kOutOfTime,    // the overall limit passed
};

bool IsAnswer(EReadEnd end) { return end == EReadEnd::kComplete || end == EReadEnd::kClosed; }
// Ends after which asking again is of no use: the exchange fails.
bool EndsExchange(EReadEnd end) { return end == EReadEnd::kTooLong || end == EReadEnd::kNoMemory || end == EReadEnd::kOutOfTime; }
// A connection that failed (a reset, above all) after part of the answer had come has cut that answer.
bool CutsAnswer(EReadEnd end, int nReceived) { return end == EReadEnd::kFailed && nReceived > 0; }

// Receives into the answer until it ends: by a terminator, a close, silence, a failure, the bound or the
// overall limit (see EReadEnd).
EReadEnd ReceiveAnswer(SOCKET sock, CAnswerBuffer* pAnswer, int nTimeoutMs, const CDeadline& deadline) {
    const DWORD timeout = static_cast<DWORD>(nTimeoutMs);
    DWORD lastData = GetTickCount();
    for (int pass = 1;; ++pass) {
        const int received = pAnswer->Count();
        // The overall limit counts from the start, the time-out from the last data.
        if (deadline.Passed()) {
            WriteErrToLog(L"CNetBase::ReadResponse() - vyprsel celkovy limit %i ms pro prijem odpovedi ze socketu (uz nacteno %i B, pruchod cyklem c. %i).\n",
                          deadline.Ms(), received, pass);
            return EReadEnd::kOutOfTime;
        }
        if (GetTickCount() - lastData > timeout) {
            WriteErrToLog(L"CNetBase::ReadResponse() - vyprsel timeout %i ms pro cekani na odpoved ze socketu (uz nacteno %i B, pruchod cyklem c. %i).\n",
                          nTimeoutMs, received, pass);
            return EReadEnd::kSilent;
        }
        int readable = 0;
        if (!CNetBase::IsReadible(sock, &readable, CDeadline::Cut(nTimeoutMs, &deadline))) {
            WriteErrToLog(L"CNetBase::ReadResponse() - nastala chyba pri kontrole citelnosti socketu (uz nacteno %i B, pruchod cyklem c. %i).\n",
                          received, pass);
            return EReadEnd::kFailed;
        }
        if (!readable) {
            WriteWarnToLog(L"CNetBase::ReadResponse() - zadna data nejsou prijata, uspavam vlakno na %i ms (uz nacteno %i B, pruchod  cyklem c. %i).\n",
                           200, received, pass);
            Sleep(200);
            continue;
        }
        const int n = CNetBase::Receive(sock, pAnswer->Room(), pAnswer->RoomSize());
        if (n == SOCKET_ERROR) {
            WriteLnErrToLog(L"CNetBase::ReadResponse() - nastala chyba pri cteni ze socketu (Err.kod: %i, uz nacteno %i B, pruchod cyklem c. %i).",
                            WSAGetLastError(), received, pass);
            return EReadEnd::kFailed;
        }
        if (n == 0) return received > 0 ? EReadEnd::kClosed : EReadEnd::kClosedEmpty;
        const CAnswerBuffer::EState state = pAnswer->Took(n);
        // Counted once the data are taken: the time a large buffer takes to grow is not the peer's silence.
        lastData = GetTickCount();
        switch (state) {
        case CAnswerBuffer::EState::kOpen:
            break;
        case CAnswerBuffer::EState::kComplete:
            return EReadEnd::kComplete;
        case CAnswerBuffer::EState::kTooLong:
            WriteErrToLog(L"CNetBase::ReadResponse() - odpoved nema konec do %i B, dal se necte (pruchod cyklem c. %i).\n", pAnswer->Count(),
                          pass);
            return EReadEnd::kTooLong;
        case CAnswerBuffer::EState::kNoMemory:
            return EReadEnd::kNoMemory;
        }
    }
}

// ReadResponse ending also by the deadline, with the reason it ended.
EReadEnd ReadResponseWithin(SOCKET sock, char* pszRecBuf, int nRecBufSize, char** ppszOverflowBuf, int* pnReceived, int nTimeoutMs,
                            int nGrowBy, const char* pszTermin, const CDeadline& deadline) {
    CAnswerBuffer answer(pszRecBuf, nRecBufSize, nGrowBy, pszTermin);
    const EReadEnd end = ReceiveAnswer(sock, &answer, nTimeoutMs < 0 ? kDefaultAnswerTimeoutMs : nTimeoutMs, deadline);
    // Without an answer the overflow buffer goes again: only the part in pszRecBuf remains.
    if (IsAnswer(end) && answer.HasOverflow()) *ppszOverflowBuf = answer.TakeOverflow().release();
    if (pnReceived) *pnReceived = answer.Count();
    // A caller can tell a cut answer and one out of time from any other failure.
    if (end == EReadEnd::kTooLong) WSASetLastError(WSAEMSGSIZE);
    if (end == EReadEnd::kOutOfTime) WSASetLastError(WSAETIMEDOUT);
    return end;
}

bool IsResetOrAbort(int err) { return err == WSAECONNRESET || err == WSAECONNABORTED; }

// Bytes as UTF-8 text for the log lines.
CString BytesAsText(const void* pData, int nLen) {
    return pData && nLen > 0 ? Utf8ToCString(CStringA(static_cast<const char*>(pData), nLen)) : CString();
}

// Passes (or connect attempts) of an exchange: below 0 three, otherwise as many as asked, none for 0.
int TriesOrDefault(int nTries) { return nTries < 0 ? 3 : nTries; }

// What distinguishes the exchanges with the two kinds of unit: the log lines (with "%s:%i" for the unit),
// the default port, the answer's terminator and whether an unreadable answer fails the exchange.
struct UnitExchange {
    const wchar_t* createFailed;   // + error
    const wchar_t* connectFailed;  // + error, attempt, tries
    const wchar_t* sendReset;      // + error, pass, tries (+ the request as text when bFailedReadIsFailure is false)
    const wchar_t* readFailed;     // + error (+ what was received and the request as text, likewise)
    int nDefaultPort;              // for a port of 0 or less; 0 passes that port on to the connect
    const char* pszTermin;
    bool bFailedReadIsFailure;
};

constexpr UnitExchange kQuorvel{
    L"CNetBase::SendToQuorvel() - chyba pri vytvareni klientskeho socketu pro Quorvel %s:%i (Err.kod: %i), znovu to nezkousim!\n",
    L"CNetBase::SendToQuorvel() - chyba pri pripojovani se (connectu) na Quorvel %s:%i, (Err.kod: %i), pokus c. %i ze %i\n",
    L"CNetBase::SendToQuorvel() - chyba WSAECONNRESET nebo WSAECONNABORTED pri posilani prikazu na Quorvel %s:%i (Err.kod: %i), pokus c. %i ze %i, neprerusuji snazeni. Zprava:\n%s\n",
    L"CNetBase::SendToQuorvel() - chyba pri prijmu odpovedi na zpravu poslanou na Quorvel %s:%i (Err.kod: %i), prijato: \"%s\", nezkousim znova. Zprava:\n%s\n",
    502,
    kQuorvelTerminator,
    false,
};

constexpr UnitExchange kZevlin{
    L"CNetBase::SendToZevlin() - chyba pri vytvareni klientskeho socketu pro Zevlin %s:%i (Err.kod: %i), znovu to nezkousim!\n",
    L"CNetBase::SendToZevlin() - chyba pri pripojovani se (connectu) na Zevlin %s:%i, (Err.kod: %i), pokus c. %i ze %i\n",
    L"CNetBase::SendToZevlin() - chyba WSAECONNRESET nebo WSAECONNABORTED pri posilani prikazu na Zevlin %s:%i (Err.kod: %i), pokus c. %i ze %i, neprerusuji snazeni",
    L"CNetBase::SendToZevlin() - chyba pri prijmu odpovedi na zpravu poslanou na Zevlin %s:%i (Err.kod: %i)!",
    0,
    nullptr,
    true,
};

// Connect, send, read one answer, all within the exchange's overall limit. ppszAnswer and pnAnswerLen may be null.
int ExchangeWithUnit(const UnitExchange& x, const CString& szIp, int nPort, const void* pData, int nLen, int bWantAnswer,
                     char** ppszAnswer, int* pnAnswerLen, int nTries) {
    std::lock_guard<CCriticalSection> exchange(*g_pLockSend);
    const CDeadline deadline(kExchangeLimitMs);
    const int port = nPort <= 0 && x.nDefaultPort > 0 ? x.nDefaultPort : nPort;
    const int tries = TriesOrDefault(nTries);
    const bool withText = !x.bFailedReadIsFailure;
    const CString szData = withText ? BytesAsText(pData, nLen) : CString();
    auto recBuf = std::make_unique<char[]>(kAnswerBufferBytes);
    recBuf[0] = 0;
    std::unique_ptr<char[]> overflow;
    int answerLen = 0;
    int result = 0;
    SOCKET sock = INVALID_SOCKET;

    if (!CNetBase::CreateSocket(&sock, 0, 0)) {
        WriteErrToLog(x.createFailed, szIp, port, WSAGetLastError());
    } else {
        bool connected = false;
        for (int attempt = 1; attempt <= tries && !connected; ++attempt) {
            connected = ConnectWithin(sock, szIp, port, -1, &deadline) != 0;
            if (!connected) WriteErrToLog(x.connectFailed, szIp, port, WSAGetLastError(), attempt, tries);
        }
        for (int pass = 1; connected && pass <= tries; ++pass) {
            if (SendWithin(sock, pData, nLen, &deadline)) {
                Sleep(100);
                result = 1;
                if (!bWantAnswer || !ppszAnswer) break;
                Sleep(100);
                char* pOverflow = nullptr;
                const EReadEnd end = ReadResponseWithin(sock, recBuf.get(), kAnswerBufferBytes, &pOverflow, &answerLen,
                                                        kDefaultAnswerTimeoutMs, -1, x.pszTermin, deadline);
                overflow.reset(pOverflow);
                if (IsAnswer(end)) break;
                const int err = WSAGetLastError();
                if (withText) {
                    WriteErrToLog(x.readFailed, szIp, port, err, ShowControlChars(Utf8ToCString(CStringA(recBuf.get()))), szData);
                } else {
                    WriteErrToLog(x.readFailed, szIp, port, err);
                }
                // A converter's silence is only an empty answer; an answer cut (too long, or broken off by
                // a reset after its first bytes) or out of time is a failure.
                if (x.bFailedReadIsFailure || EndsExchange(end) || CutsAnswer(end, answerLen)) result = 0;
                recBuf[0] = 0;
                answerLen = 0;
                break;
            }
            const int err = WSAGetLastError();
            if (!IsResetOrAbort(err)) break;
            if (withText) WriteWarnToLog(x.sendReset, szIp, port, err, pass, tries, szData);
            else WriteLnWarnToLog(x.sendReset, szIp, port, err, pass, tries);
            Sleep(200);
        }
    }
    CNetBase::CloseSocketWithoutLock(&sock);
    if (pnAnswerLen) *pnAnswerLen = answerLen;
    if (ppszAnswer) *ppszAnswer = overflow ? overflow.release() : recBuf.release();
    return result;
}

} // namespace

int CNetBase::ResponseHasTerminator(const char* pData, int nLen, const char* pszTermin) {
    if (!pData || nLen <= 0) return 0;
    // The search ReadResponse makes, over the whole answer at once.
    return CTerminatorSearch(pszTermin).Found(pData, nLen) ? 1 : 0;
}

int CNetBase::BufferHasTerminator(const char* pData, int nLen, const char* pszTermin1, const char* pszTermin2, int* pbHasTermin) {
    const bool haveTerminator = pData && pszTermin1 && *pszTermin1;
    if (pbHasTermin) *pbHasTermin = haveTerminator ? 1 : 0;
    if (!haveTerminator) return nLen >= kMaxAnswerBytes ? 1 : 0;
    const std::string_view text(pData, ::strnlen(pData, static_cast<size_t>(nLen < 0 ? 0 : nLen)));
    if (text.find(pszTermin1) != std::string_view::npos) return 1;
    return pszTermin2 && *pszTermin2 && text.find(pszTermin2) != std::string_view::npos ? 1 : 0;
}

int CNetBase::ReadResponse(SOCKET sock, char* pszRecBuf, int nRecBufSize, char** ppszOverflowBuf, int* pnReceived, int nTimeoutMs,
                           int nGrowBy, const char* pszTermin, int nOverallMs) {
    if (!pszRecBuf || !ppszOverflowBuf || nRecBufSize < 2) return 0;
    if (sock == INVALID_SOCKET) {
        WriteLnErrToLog(L"CNetBase::ReadResponse() - predany socket je INVALID_SOCKET!");
        return 0;
    }
    const int timeout = nTimeoutMs < 0 ? kDefaultAnswerTimeoutMs : nTimeoutMs;
    const CDeadline deadline(nOverallMs < 0 ? OverallLimitMs(timeout) : nOverallMs);
    return IsAnswer(ReadResponseWithin(sock, pszRecBuf, nRecBufSize, ppszOverflowBuf, pnReceived, timeout, nGrowBy, pszTermin, deadline)) ? 1 : 0;
}

int CNetBase::SendToServer(const CString& szServer, int nPort, const CString& szMsg, int bWantAnswer, char** ppszAnswer,
                           int* pnAnswerLen, int nTries, int nTimeoutMs) {
    const int port = nPort <= 0 ? 6666 : nPort;
    const int tries = TriesOrDefault(nTries);
    const int timeout = nTimeoutMs < 0 ? kDefaultAnswerTimeoutMs : nTimeoutMs;
    const CDeadline deadline(OverallLimitMs(timeout));
    int msgLen = 0;
    const CStringA message = CStringToUtf8(szMsg, &msgLen);
    auto recBuf = std::make_unique<char[]>(kAnswerBufferBytes);
    recBuf[0] = 0;
    std::unique_ptr<char[]> overflow;
    if (ppszAnswer) *ppszAnswer = nullptr;
    if (pnAnswerLen) *pnAnswerLen = 0;
    const bool wantAnswer = bWantAnswer && ppszAnswer;
    const char* answer = nullptr;
    int answerLen = 0;

    SOCKET sock = INVALID_SOCKET;
    if (!CreateSocket(&sock, 0, 0)) {
        WriteErrToLog(L"CNetBase::SendToServer() - chyba pri vytvareni klientskeho socketu pro server %s:%i (Err.kod: %i), znovu to nezkousim!\n",
                      szServer, port, WSAGetLastError());
        return 0;
    }
    if (!ConnectWithin(sock, szServer, port, -1, &deadline)) {
        WriteErrToLog(L"CNetBase::SendToServer() - chyba pri pripojovani se (connectu) na server %s:%i (Err.kod: %i), stanice byla patrne odpojena ze site!\n",
                      szServer, port, WSAGetLastError());
        CloseSocket(&sock);
        return 0;
    }
    int result = 0;
    for (int pass = 1; pass <= tries; ++pass) {
        overflow.reset();
        answer = nullptr;
        bool answered = false;
        // The message goes out with its terminating zero byte.
        if (!SendWithin(sock, message.GetString(), msgLen + 1, &deadline)) {
            const int err = WSAGetLastError();
            if (!IsResetOrAbort(err)) {
                WriteErrToLog(L"CNetBase::SendToServer() - chyba pri posilani zpravy na server %s:%i (Err.kod: %i), pokus c. %i ze %i, vracim chybu! Zprava:\n%s\n",
                              szServer, port, err, pass, tries, szMsg);
                break;
            }
            WriteErrToLog(L"CNetBase::SendToServer() - chyba WSAECONNRESET nebo WSAECONNABORTED pri posilani zpravy na server %s:%i (Err.kod: %i), pokus c. %i ze %i, zkousim znova odeslat. Zprava:\n%s\n",
                          szServer, port, err, pass, tries, szMsg);
            Sleep(200);
        } else if (wantAnswer) {
            Sleep(200);
            char* pOverflow = nullptr;
            int count = 0;
            const EReadEnd end = ReadResponseWithin(sock, recBuf.get(), kAnswerBufferBytes, &pOverflow, &count,
                                                    timeout + (pass - 1) * 200, -1, nullptr, deadline);
            overflow.reset(pOverflow);
            char* buffer = overflow ? overflow.get() : recBuf.get();
            // After a failed read only what fits the first buffer is left of a longer answer.
            if (!overflow) count = std::min(count, kAnswerBufferBytes - 1);
            buffer[count] = 0;
            answer = buffer;
            answerLen = count;
            answered = IsAnswer(end);
            if (!answered) {
                WriteErrToLog(L"CNetBase::SendToServer() - chyba pri prijmu odpovedi na zpravu poslanou na server %s:%i (Err.kod: %i), prijato: \"%s\", pokus c. %i ze %i. Zprava:\n%s\n",
                              szServer, port, WSAGetLastError(), ShowControlChars(Utf8ToCString(CStringA(recBuf.get()))), pass, tries, szMsg);
                // An answer cut at its bound or out of time is no answer, and asking again would not help.
                if (EndsExchange(end)) {
                    answer = nullptr;
                    break;
                }
                Sleep(200);
            }
        } else {
            answered = true;
        }
        if (answered || pass == tries) {
            result = 1;
            break;
        }
    }
    CloseSocket(&sock);
    if (result == 1 && wantAnswer && answer) {
        *ppszAnswer = answer == overflow.get() ? overflow.release() : recBuf.release();
        if (pnAnswerLen) *pnAnswerLen = answerLen;
    }
    return result;
}

int CNetBase::SendToQuorvel(const CString& szIp, int nPort, const void* pData, int nLen, int bWantAnswer, char** ppszAnswer,
                            int* pnAnswerLen, int nTries) {
    return ExchangeWithUnit(kQuorvel, szIp, nPort, pData, nLen, bWantAnswer, ppszAnswer, pnAnswerLen, nTries);
}

int CNetBase::SendToZevlin(const CString& szIp, int nPort, const void* pData, int nLen, int bWantAnswer, char** ppszAnswer,
                           int* pnAnswerLen, int nTries) {
    return ExchangeWithUnit(kZevlin, szIp, nPort, pData, nLen, bWantAnswer, ppszAnswer, pnAnswerLen, nTries);
}

int CNetBase::SendDataToNet(SOCKET* pSock, const CString& szServer, int nPort, const void* pData, int nLen, int nTries) {
    if (!pSock || *pSock == INVALID_SOCKET) return 0;
    const int port = nPort <= 0 ? 23 : nPort;
    const int tries = TriesOrDefault(nTries);
    for (int pass = 1; pass <= tries; ++pass) {
        if (Send(*pSock, pData, nLen)) return 1;
        const int err = WSAGetLastError();
        if (!IsResetOrAbort(err)) {
            CloseSocket(pSock);
            return 0;
        }
        WriteWarnToLog(L"CNetBase::SendDataToNet() - chyba WSAECONNRESET nebo WSAECONNABORTED pri posilani prikazu na server %s:%i (Err.kod: %i), pokus c. %i ze %i, neprerusuji snazeni. Zprava:\n%s\n",
                       szServer, port, err, pass, tries, BytesAsText(pData, nLen));
        Sleep(200);
    }
    return 0;
}

int CNetBase::SendMsgToHalvina(SOCKET* pSock, const CString& szServer, int nPort, const void* pData, int nLen, int* pnSent, int nTries,
                               CCriticalSection* pLock) {
    int result = 0;
    if (IsLocalhost(szServer) || IsLinkUp(nullptr)) {
        std::unique_lock<CCriticalSection> guard;
        if (pLock) guard = std::unique_lock<CCriticalSection>(*pLock);
        result = SendDataToNet(pSock, szServer, nPort, pData, nLen, nTries);
    }
    if (pnSent) *pnSent = result ? nLen : 0;
    return result;
}

int CNetBase::ReadMsgFromNet(SOCKET* pSock, char** ppMsg, int* pnLen, char cTermin, int nTimeoutMs, int* pbError, int* pbNoData) {
    if (!pSock) return 0;
    const int timeout = nTimeoutMs < 0 ? kDefaultAnswerTimeoutMs : nTimeoutMs;
    bool error = false;
    bool noData = false;
    if (*pSock == INVALID_SOCKET) {
        error = true;
    } else {
        int readable = 0;
        if (!IsReadible(*pSock, &readable, timeout)) {
            WriteErrToLog(L"CNetBase::ReadMsgFromNet() - nastala nejaka chyba v met. IsReadible()! Err.kod: %i\n", WSAGetLastError());
            error = true;
        } else if (!readable) {
            noData = true;
        } else {
            char szMsgA[kAnswerBufferBytes];
            const char terminator[2] = {cTermin, 0};
            char* pOverflow = nullptr;
            int count = 0;
            // The message's overall limit counts from its first bytes.
            const EReadEnd end = ReadResponseWithin(*pSock, szMsgA, sizeof szMsgA, &pOverflow, &count, timeout, -1,
                                                    cTermin ? terminator : nullptr, CDeadline(OverallLimitMs(timeout)));
            std::unique_ptr<char[]> overflow(pOverflow);
            const int ok = IsAnswer(end) ? 1 : 0;
            if (ok) {
                WriteToLog(L"CNetBase::ReadMsgFromNet() - provedena ReadResponse(), vratila %i, nBytesRead=%i\n", ok, count);
                if (ppMsg) {
                    // A message that outgrew the first buffer is handed out in the buffer it was read into.
                    if (!overflow) {
                        overflow.reset(new char[static_cast<size_t>(count) + 1]);
                        std::memcpy(overflow.get(), szMsgA, static_cast<size_t>(count));
                    }
                    overflow[count] = 0;
                    *ppMsg = overflow.release();
                }
                if (pnLen) *pnLen = count;
                if (pbError) *pbError = 0;
                if (pbNoData) *pbNoData = 0;
                return 1;
            }
            WriteErrToLog(L"CNetBase::ReadMsgFromNet() - provedena ReadResponse(), vratila %i, nBytesRead=%i, Err.kod: %i\n", ok, count,
                          WSAGetLastError());
            error = true;
        }
    }
    if (ppMsg) *ppMsg = nullptr;
    if (pnLen) *pnLen = 0;
    if (pbError) *pbError = error ? 1 : 0;
    if (pbNoData) *pbNoData = noData ? 1 : 0;
    return 0;
}
