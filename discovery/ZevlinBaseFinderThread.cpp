#include "discovery/ZevlinBaseFinderThread.h"

#include "core/SysOut.h"
#include "net/AddressText.h"

#include <algorithm>
#include <utility>

CZevlinBaseFinderThread::CZevlinBaseFinderThread(std::unique_ptr<IDiscoveryTransport> pTransport)
    : m_pTransport(std::move(pTransport)) {
    m_pLockHelperThreads = new CCriticalSection;
    m_evSearchFinished.ResetEvent();
}

CZevlinBaseFinderThread::~CZevlinBaseFinderThread() {
    // The derived worker has stopped the thread already; this is for a frame used on its own.
    StopThread();
    CloseAllSockets();
    delete m_pLockHelperThreads;
    m_pLockHelperThreads = nullptr;
}

void CZevlinBaseFinderThread::CloseAllSockets() {
    for (std::unique_ptr<IDiscoveryPort>& p : m_pSocketArr) p.reset();
}

IDiscoveryPort* CZevlinBaseFinderThread::OpenSocket(int nIndex, const uint8_t* pbyTarget, const CString& szTarget,
                                                    int* pbInitSucc) {
    *pbInitSucc = 0;
    if (nIndex < 0 || nIndex >= kMaxInterfaces || !m_pTransport) return nullptr;
    m_pSocketArr[nIndex].reset();
    DiscoveryPortSetup setup;
    setup.pIface = &m_aIfaceInfo[nIndex];
    setup.pbyTarget = pbyTarget;
    setup.szTarget = szTarget;
    setup.onReceive = [this](const BYTE* pData, int nLen, const sockaddr_in& from) { ProcessPacket(pData, nLen, &from, nullptr); };
    m_pSocketArr[nIndex] = m_pTransport->OpenPort(setup, pbInitSucc);
    return m_pSocketArr[nIndex].get();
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
    const int n = m_pTransport ? m_pTransport->ListInterfaces(m_aIfaceInfo, kMaxInterfaces) : 0;
    return std::clamp(n, 0, static_cast<int>(kMaxInterfaces));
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
    return CWorkerThread::ExitInstance();
}
