#include "net/NetBase.h"

#include "core/SysOut.h"
#include "net/AddressText.h"
#include "net/LocalNetwork.h"
#include "platform/posix/ThreadHelpers.h"

#include <cstring>
#include <mutex>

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
        if (WsaConnect(sock, sa) == 0) return 1;
        if (WSAGetLastError() != WSAECONNREFUSED) return 0;
        Sleep(200);
        if (attempts >= nTries) return 0;
    }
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

int CNetBase::Send(SOCKET sock, const void* pData, int nLen) {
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
        int writable = 0;
        if (!IsWritable(sock, &writable, 200) || !writable) return 0;
        const int n = WsaSend(sock, p + sent, nLen - sent, true);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return 0;
        }
        sent += n;
    } while (sent < nLen);
    return 1;
}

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
