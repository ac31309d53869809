#include "net/WhoOccupiesMe.h"

#include "core/SysOut.h"
#include "core/SystemHelpers.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "core/Ticks.h"
#include "net/AddressText.h"
#include "platform/posix/ProcThread.h"
#include "platform/posix/RunCatching.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

namespace {

constexpr int kRequestBufferBytes = 2048;
constexpr int kPollMs = 1200;
constexpr int kRequestTimeoutMs = 1200;
// One client's whole request, however it trickles its bytes: the listener serves one client at a time, so
// no client may hold it for long.
constexpr int kClientLimitMs = 10000;
// Of a longer request the log shows only this much (and its length).
constexpr int kShownRequestBytes = 4096;
constexpr DWORD kStopPauseMs = 250;
constexpr int kThreadEndWaitMs = 500;

} // namespace

CWhoOccupiesMe::CWhoOccupiesMe(int nPort, CStatusWnd* pStatusWnd) : m_nPort(nPort), m_pStatusWnd(pStatusWnd) {
    m_pServerThread = AfxBeginThread(WhoOccupiesMeThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pServerThread) {
        WriteLnErrToLog(L"CWhoOccupiesMe::CWhoOccupiesMe() - nepodarilo se vytvorit vlakno serveru pro obsluhu síťových požadavků!");
        return;
    }
    m_pServerThread->m_bAutoDelete = FALSE;
    m_pServerThread->ResumeThread();
}

CWhoOccupiesMe::~CWhoOccupiesMe() {
    SetStopFlag(&m_bStop, 1);
    Sleep(kStopPauseMs);
    if (!m_pServerThread) return;
    ShutDownSockets();
    StopWorkerThread(&m_pServerThread, L"CWhoOccupiesMe::~CWhoOccupiesMe()", L"ServerThread", kThreadEndWaitMs, 1);
    // The thread works on this object: it is waited for even when it took longer than the wait above
    // (its every wait has been woken, so it ends soon).
    m_pServerThread->StopThread();
    delete m_pServerThread;
    m_pServerThread = nullptr;
}

UINT CWhoOccupiesMe::WhoOccupiesMeThreadProc(void* pParam) {
    if (!pParam) return 0;
    auto* p = static_cast<CWhoOccupiesMe*>(pParam);
    // Nothing may leave the thread: that would end the program. The listener ends, its sockets closed
    // before the line says so, so that whoever reads the line finds the port free.
    zf::RunCatching([p] { CNetBase::WhoOccupiesMe_ServerThread(p); }, [p](const char* pszWhat) {
        p->CloseOwn(&p->m_hClientSocket);
        p->CloseOwn(&p->m_hListenSocket);
        WriteErrToLog(L"CWhoOccupiesMe::WhoOccupiesMeThreadProc() - vlakno serveru ukonceno vyjimkou (%hs)!\n", pszWhat);
    });
    return 1;
}

CString CWhoOccupiesMe::RequestLogText(const char* pRequest, int nLen) {
    if (!pRequest || nLen <= 0) return CString();
    size_t shown = static_cast<size_t>(std::min(nLen, kShownRequestBytes));
    // Never half a character: the cut moves back to the start of the character it would split.
    for (int back = 0; shown < static_cast<size_t>(nLen) && back < 3 && shown > 0 && (pRequest[shown] & 0xC0) == 0x80; ++back) --shown;
    const size_t textLen = ::strnlen(pRequest, shown);
    // The client's text is shown with its control characters visible: it can't forge log lines.
    CString text = ShowControlChars(Utf8ToCString(CStringA(pRequest, static_cast<int>(textLen))));
    if (nLen > kShownRequestBytes) {
        CString length;
        length.Format(L"... (zprava zkracena, celkem %i B)", nLen);
        text += length;
    }
    return text;
}

void CWhoOccupiesMe::Publish(SOCKET* pMember, SOCKET sock) {
    std::lock_guard<std::mutex> g(m_socketLock);
    *pMember = sock;
    if (m_bShutDown && sock != INVALID_SOCKET) WsaShutdown(sock, SHUT_RDWR);
}

void CWhoOccupiesMe::CloseOwn(SOCKET* pMember) {
    SOCKET sock = INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> g(m_socketLock);
        std::swap(sock, *pMember);
    }
    CloseSocket(&sock);
}

void CWhoOccupiesMe::ShutDownSockets() {
    std::lock_guard<std::mutex> g(m_socketLock);
    m_bShutDown = true;
    for (const SOCKET sock : {m_hListenSocket, m_hClientSocket}) {
        if (sock != INVALID_SOCKET) WsaShutdown(sock, SHUT_RDWR);
    }
}

void CWhoOccupiesMe::ShowStatus(const CString& text) const {
    if (m_pStatusWnd) m_pStatusWnd->SetWindowText(text);
}

void CWhoOccupiesMe::AcceptAndServe(SOCKET listenSocket) {
    SOCKET client = INVALID_SOCKET;
    sockaddr_in clientAddress{};
    if (!Accept(listenSocket, &client, &clientAddress)) {
        WriteErrToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - nastala nejaka chyba v met. Accept()! Err.kod: %i\n", WSAGetLastError());
        return;
    }
    Publish(&m_hClientSocket, client);
    // Whatever goes wrong with one client (memory above all) fails its request only; the listener goes on.
    zf::RunCatching([&] { Serve(client, clientAddress); }, [](const char* pszWhat) {
        WriteErrToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - pri obsluze pozadavku nastala vyjimka (%hs), pozadavek neobslouzen!\n",
                      pszWhat);
    });
    CloseOwn(&m_hClientSocket);
}

void CWhoOccupiesMe::Serve(SOCKET client, const sockaddr_in& clientAddress) {
    CString label = SockAddrToText(&clientAddress, 0);
    if (ntohs(clientAddress.sin_port) != m_nPort) {
        WriteLnToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - ruzne porty, jak to?\n");
        label.Format(L"%s:%i", SockAddrToText(&clientAddress, 1), m_nPort);
    }
    WriteLnToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - prijata nejaka zprava - od stanice %s...", label);
    ShowStatus(label);

    char szRequestA[kRequestBufferBytes];
    char* pOverflow = nullptr;
    int count = 0;
    const int ok = ReadResponse(client, szRequestA, kRequestBufferBytes, &pOverflow, &count, kRequestTimeoutMs, -1, nullptr, kClientLimitMs);
    const std::unique_ptr<char[]> overflow(pOverflow);
    if (ok) {
        WriteLnToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - prijata zprava od stanice IP=%s!. Zprava:\n%s\n", label,
                     RequestLogText(overflow ? overflow.get() : szRequestA, count));
    } else {
        // szRequestA holds at most its size of the request.
        WriteErrToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - pri zpracovani zpravy nastala chyba v met. ReadResponse() (Err.kod: %i), pozadavek od stanice %s neobslouzen! Zprava:\n%s\n",
                      WSAGetLastError(), label, ShowControlChars(AnsiToCString(CStringA(szRequestA))));
    }
}

void CNetBase::WhoOccupiesMe_ServerThread(CWhoOccupiesMe* p) {
    p->ShowStatus(L"...");
    SOCKET listenSocket = INVALID_SOCKET;
    if (!CreateSocket(&listenSocket, 0, 0)) {
        WriteErrToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - nelze vytvorit socket pro server! Err.kod: %i\n", WSAGetLastError());
        return;
    }
    p->Publish(&p->m_hListenSocket, listenSocket);
    if (!ConnectForServer(listenSocket, p->m_nPort, 1, 0)) {
        WriteErrToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - nelze provest otevreni portu %i pro naslouchani! Err.kod: %i\n", p->m_nPort,
                      WSAGetLastError());
        p->CloseOwn(&p->m_hListenSocket);
        return;
    }
    CString status;
    status.Format(L"listen on port %i...", p->m_nPort);
    p->ShowStatus(status);

    while (!ReadStopFlag(&p->m_bStop)) {
        int waiting = 0;
        if (!IsReadible(listenSocket, &waiting, kPollMs)) {
            WriteErrToLog(L"CNetBase::WhoOccupiesMe_ServerThread() - nastala nejaka chyba v met. IsReadible()! Err.kod: %i\n", WSAGetLastError());
        }
        // A listening socket that was shut down shows as readable: that is the stop, not a client.
        if (waiting && !ReadStopFlag(&p->m_bStop)) p->AcceptAndServe(listenSocket);
        SleepInterruptible(10, &p->m_bStop);
    }
    p->CloseOwn(&p->m_hListenSocket);
}
