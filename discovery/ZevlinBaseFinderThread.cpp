#include "discovery/ZevlinBaseFinderThread.h"

#include "core/SysOut.h"
#include "net/AddressText.h"

#include <arpa/inet.h>

CZevlinBaseFinderThread::CZevlinBaseFinderThread() {
    m_pLockHelperThreads = new CCriticalSection;
    m_evSearchFinished.ResetEvent();
}

CZevlinBaseFinderThread::~CZevlinBaseFinderThread() {
    // The derived worker has stopped the thread already; this is for a frame used on its own.
    StopThread();
    CloseAllSockets();
    if (m_pRelaySocket) {
        m_pRelaySocket->Close();
        delete m_pRelaySocket;
        m_pRelaySocket = nullptr;
    }
    delete m_pLockHelperThreads;
    m_pLockHelperThreads = nullptr;
}

void CZevlinBaseFinderThread::CloseAllSockets() {
    for (CUdpSocket*& p : m_pSocketArr) {
        if (!p) continue;
        p->Close();
        delete p;
        p = nullptr;
    }
}

void CZevlinBaseFinderThread::KillHelperThreads(int nWaitMs) {
    std::lock_guard<CCriticalSection> lock(*m_pLockHelperThreads);
    while (!m_lstHelperThreads.empty()) {
        CWorkerThread* p = m_lstHelperThreads.front();
        m_lstHelperThreads.pop_front();
        if (!p) continue;
        if (nWaitMs <= 0 || !p->WaitForThreadEnd(static_cast<DWORD>(nWaitMs))) p->StopThread();
    }
}

void CZevlinBaseFinderThread::AddHelperThread(CWorkerThread* pThread) {
    std::lock_guard<CCriticalSection> lock(*m_pLockHelperThreads);
    m_lstHelperThreads.push_back(pThread);
}

int CZevlinBaseFinderThread::ReadInterfaceList() {
    for (INTERFACE_INFO& info : m_aIfaceInfo) info = INTERFACE_INFO();
    const int n = zf::net::GetInterfaceList(m_aIfaceInfo, kMaxInterfaces);
    return n < 0 ? 0 : n;
}

const CUdpSocket* CZevlinBaseFinderThread::FindDeviceReceiver(unsigned nIndex) const {
    if (nIndex == 0) return nullptr;
    for (const CUdpSocket* p : m_pSocketArr)
        if (p && p->IsOpen() && p->IsDeviceReceiver() && p->GetDeviceIndex() == nIndex) return p;
    return nullptr;
}

int CZevlinBaseFinderThread::SendRelay(const void* pData, int nLen, const sockaddr_in& to) {
    if (!m_pRelaySocket) {
        m_pRelaySocket = new CUdpSocket;
        if (!m_pRelaySocket->Socket(FALSE)) {
            delete m_pRelaySocket;
            m_pRelaySocket = nullptr;
            return SOCKET_ERROR;
        }
    }
    return m_pRelaySocket->SendTo(pData, nLen, to);
}

void CZevlinBaseFinderThread::RestartOperationTimer(BOOL bStart) {
    if (m_nTimerId != 0) {
        KillTimer(nullptr, m_nTimerId);
        UnregisterTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    if (!bStart) return;
    OnOperationStarting();
    m_nTickCount = 0;
    m_nTimerId = SetTimer(nullptr, 1, kTimerElapseMs, m_pfnTimerProc);
    if (m_nTimerId != 0) RegisterTimer(m_nTimerId);
}

void CZevlinBaseFinderThread::OnSearchTimerTick(HWND hWnd, UINT_PTR idEvent) {
    m_nTickCount += 1;
    if (m_nTickCount != kTicksPerOperation) return;
    if (idEvent != m_nTimerId) m_nTimerId = idEvent;
    KillTimer(hWnd, m_nTimerId);
    UnregisterTimer(m_nTimerId);
    m_nTimerId = 0;
    CloseAllSockets();
    m_bSearchRunning = 0;  // written before the event that hands it over
    m_evSearchFinished.SetEvent();
    OnOperationEnded();
}

void CZevlinBaseFinderThread::OnThreadTimer(UINT_PTR nIDEvent, TIMERPROC) { OnSearchTimerTick(nullptr, nIDEvent); }

int CZevlinBaseFinderThread::ExitInstance() {
    RestartOperationTimer(FALSE);
    CloseAllSockets();
    if (m_pRelaySocket) {
        m_pRelaySocket->Close();
        delete m_pRelaySocket;
        m_pRelaySocket = nullptr;
    }
    return CWorkerThread::ExitInstance();
}
