/*
 * Carries out the shared frame of a discovery worker: ports opened through the transport, helper
 * threads, the operation timer, and how an operation ends, normally or as a failure. OpenSocket
 * gives each port a receive callback that runs ProcessPacket inside RunCatching, so a throwing
 * parser reaches OnHandlerException instead of the loop. RestartOperationTimer arms the timer and
 * enters it in the protocol's map. OnSearchTimerTick counts the ticks, and at the third removes
 * the timer and calls EndOperation. FailOperation takes the same ending early.
 */
#include "discovery/ZevlinBaseFinderThread.h"

#include "core/SysOut.h"
#include "net/AddressText.h"
#include "platform/posix/RunCatching.h"
#include "platform/posix/WallClock.h"

#include <algorithm>
#include <utility>

CZevlinBaseFinderThread::CZevlinBaseFinderThread(std::unique_ptr<IDiscoveryTransport> pTransport)
    : m_pTransport(std::move(pTransport)) {
    // Allocated here and deleted in the destructor; AddHelperThread and KillHelperThreads lock it,
    // so it must exist before either is called.
    m_pLockHelperThreads = new CCriticalSection;
    // Unset at the start, so a wait on it blocks until the first operation ends.
    m_evSearchFinished.ResetEvent();
}

CZevlinBaseFinderThread::~CZevlinBaseFinderThread() {
    // The derived worker has stopped the thread already; this is for a frame used on its own.
    StopThread();
    // The ports are closed while m_pTransport, declared first and so destroyed last, is still
    // alive.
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
    // An index outside 0..19 or a missing transport gives null with *pbInitSucc left 0, and no
    // slot is touched.
    if (nIndex < 0 || nIndex >= kMaxInterfaces || !m_pTransport) return nullptr;
    m_pSocketArr[nIndex].reset();
    DiscoveryPortSetup setup;
    setup.pIface = &m_aIfaceInfo[nIndex];
    setup.pbyTarget = pbyTarget;
    setup.szTarget = szTarget;
    // Each datagram on its own: one whose handling fails is lost, not the rest of its batch.
    setup.onReceive = [this](const BYTE* pData, int nLen, const sockaddr_in& from) {
        zf::RunCatching([&] { ProcessPacket(pData, nLen, &from, nullptr); },
                        [this](const char* pszWhat) { OnHandlerException(LoopStep::SocketNotification, 0, pszWhat); });
    };
    // A port that failed to open is stored too, so the returned pointer can be non-null while
    // *pbInitSucc is 0.
    m_pSocketArr[nIndex] = m_pTransport->OpenPort(setup, pbInitSucc);
    return m_pSocketArr[nIndex].get();
}

void CZevlinBaseFinderThread::KillHelperThreads(int nWaitMs) {
    std::lock_guard<CCriticalSection> lock(*m_pLockHelperThreads);
    while (!m_lstHelperThreads.empty()) {
        CWorkerThread* p = m_lstHelperThreads.front();
        m_lstHelperThreads.pop_front();
        if (!p) continue;
        // With nWaitMs <= 0 each thread is stopped at once. With 500, a thread still running after
        // 500 ms is stopped; one that ended in time is only removed from the list.
        if (nWaitMs <= 0 || !p->WaitForThreadEnd(static_cast<DWORD>(nWaitMs))) p->StopThread();
    }
}

void CZevlinBaseFinderThread::AddHelperThread(CWorkerThread* pThread) {
    std::lock_guard<CCriticalSection> lock(*m_pLockHelperThreads);
    m_lstHelperThreads.push_back(pThread);
}

int CZevlinBaseFinderThread::ReadInterfaceList() {
    // Cleared first, so slots past the new count keep no interfaces from the previous search.
    for (INTERFACE_INFO& info : m_aIfaceInfo) info = INTERFACE_INFO();
    const int n = m_pTransport ? m_pTransport->ListInterfaces(m_aIfaceInfo, kMaxInterfaces) : 0;
    // A count below 0 or above 20 from the transport is clamped into 0..20.
    return std::clamp(n, 0, static_cast<int>(kMaxInterfaces));
}

void CZevlinBaseFinderThread::RestartOperationTimer(BOOL bStart) {
    // A timer still running is killed and removed from the map first, so a restart never leaves
    // two timers.
    if (m_nTimerId != 0) {
        KillTimer(nullptr, m_nTimerId);
        UnregisterTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    if (!bStart) return;
    OnOperationStarting();
    m_nTickCount = 0;
    m_nTimerId = SetTimer(nullptr, 1, kTimerElapseMs, m_pfnTimerProc);
    // Only a timer that was actually created is entered in the map.
    if (m_nTimerId != 0) RegisterTimer(m_nTimerId);
}

void CZevlinBaseFinderThread::OnSearchTimerTick(HWND hWnd, UINT_PTR idEvent) {
    m_nTickCount += 1;
    // The tick before the last of a search: a long list 1 is made compact for the steps that follow it.
    if (m_nTickCount == kTicksPerOperation - 1 && m_bSearchRunning && GetList1Count() >= kList1FullRoomFrom)
        CompactList1();
    if (m_nTickCount != kTicksPerOperation) return;
    // The tick's own id is adopted, so the timer that really fired is the one killed and
    // unregistered.
    if (idEvent != m_nTimerId) m_nTimerId = idEvent;
    KillTimer(hWnd, m_nTimerId);
    UnregisterTimer(m_nTimerId);
    m_nTimerId = 0;
    EndOperation();
}

void CZevlinBaseFinderThread::EndOperation() {
    CloseAllSockets();
    m_nOperationEndUs = zf::clock::TickNowUs();
    m_bSearchRunning = 0;  // written before the event that hands it over
    m_evSearchFinished.SetEvent();
    OnOperationEnded();
}

void CZevlinBaseFinderThread::FailOperation(bool bRequestFailed, UINT nMessage) noexcept {
    m_bOperationFailed = 1;
    const auto ignore = [](const char*) {};
    // Each step runs in its own RunCatching, so a throw in one does not skip the steps after it.
    zf::RunCatching([&] { RestartOperationTimer(FALSE); }, ignore);
    if (bRequestFailed) zf::RunCatching([&] { OnRequestFailed(nMessage); }, ignore);
    // The waits are released whatever else fails.
    if (!zf::RunCatching([this] { EndOperation(); }, ignore)) {
        // EndOperation threw, so the event is set here anyway and OnOperationEnded still runs.
        m_evSearchFinished.SetEvent();
        zf::RunCatching([this] { OnOperationEnded(); }, ignore);
    }
}

void CZevlinBaseFinderThread::OnHandlerException(LoopStep step, UINT nMessage, const char* pszWhat) noexcept {
    switch (step) {
    case LoopStep::ThreadMessage:
        WriteLnErrToLog(L"%s::OnThreadMessage(WM_USER+%u) - vyjimka (%hs), pozadavek skoncil neuspechem", ClassName(),
                        nMessage - WM_USER, pszWhat);
        FailOperation(true, nMessage);
        break;
    case LoopStep::TimerTick:
        WriteLnErrToLog(L"%s::OnSearchTimerTick() - vyjimka (%hs), operace ukoncena neuspechem", ClassName(), pszWhat);
        FailOperation(false, 0);
        break;
    case LoopStep::SocketNotification:
    case LoopStep::Loop:
        // The operation goes on with what comes next; its result is a failure. One line per operation:
        // a flood must not turn into as many lines.
        if (m_bOperationFailed.exchange(1) == 0) {
            WriteLnErrToLog(L"%s::%s() - vyjimka (%hs), prijata data ztracena, operace skonci neuspechem", ClassName(),
                            step == LoopStep::Loop ? L"Run" : L"OnReceive", pszWhat);
        }
        break;
    }
}

void CZevlinBaseFinderThread::OnThreadTimer(UINT_PTR nIDEvent, TIMERPROC) { OnSearchTimerTick(nullptr, nIDEvent); }

int CZevlinBaseFinderThread::ExitInstance() {
    // The timer is killed and the ports are closed on the worker's own thread before the base
    // class finishes.
    RestartOperationTimer(FALSE);
    CloseAllSockets();
    return CWorkerThread::ExitInstance();
}
