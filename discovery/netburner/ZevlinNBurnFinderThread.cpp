/*
 * Runs the NetBurner discovery on a worker thread driven by thread messages, which kMessageMap
 * routes to their handlers. A start message clears the previous search, broadcasts the request
 * from each interface that is not the local host, and arms the operation timer. Each received
 * datagram is judged by EvaluateNBurnPacket, and accepted replies go into list 1. Timer ticks
 * reach the worker through g_mapNBurnTimers, which maps timer ids to workers. RegisterTimer,
 * UnregisterTimer and the destructor's RemoveWorker keep that map in step.
 */
#include "discovery/netburner/ZevlinNBurnFinderThread.h"

#include "core/SysOut.h"
#include "discovery/netburner/NBurnCodec.h"
#include "discovery/ZevlinThreadMessages.h"
#include "net/AddressText.h"

#include <cassert>
#include <utility>

// Shared by all workers: a plain timer procedure gets no object, so its timer id is the only way
// back to the worker.
CZevlinTimerMap<CZevlinNBurnFinderThread> g_mapNBurnTimers;

namespace {

// The thread messages this worker serves.
const ZevlinMessageEntry<CZevlinNBurnFinderThread> kMessageMap[] = {
    {WM_ZEVLIN_START_SEARCHING, &CZevlinNBurnFinderThread::OnThreadStartSearching},
    {WM_ZEVLIN_SEND_NEW_IP, &CZevlinNBurnFinderThread::OnThreadSendNewIP},
};

} // namespace

void NBurnTimerProc(HWND hWnd, UINT, UINT_PTR idEvent, DWORD) {
    // An id not in the map, for instance one whose worker was removed, is dropped.
    if (CZevlinNBurnFinderThread* p = g_mapNBurnTimers.Find(idEvent)) p->OnSearchTimerTick(hWnd, idEvent);
}

CZevlinNBurnFinderThread::CZevlinNBurnFinderThread(std::unique_ptr<IDiscoveryTransport> pTransport)
    : CZevlinBaseFinderThread(std::move(pTransport)) {
    m_pfnTimerProc = NBurnTimerProc;
    m_evConfigSent.ResetEvent();
}

CZevlinNBurnFinderThread::~CZevlinNBurnFinderThread() {
    // The thread is stopped first, so its loop has ended before its sockets are closed and its
    // timer ids leave the map.
    StopThread();
    try {
        CloseAllSockets();
    } catch (...) {
        WriteLnErrToLog(L"CZevlinNBurnFinderThread::~CZevlinNBurnFinderThread() - vyjimka pri  m_pSocketArr[]->Close()!!");
    }
    g_mapNBurnTimers.RemoveWorker(this);
}

int CZevlinNBurnFinderThread::StartZevlinSearching(int, int, int) {
    assert(!"CZevlinNBurnFinderThread::StartZevlinSearching is not served");
    return 0;
}

int CZevlinNBurnFinderThread::FinishZevlinSearching(int) {
    assert(!"CZevlinNBurnFinderThread::FinishZevlinSearching is not served");
    return 0;
}

BOOL CZevlinNBurnFinderThread::OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) {
    return DispatchZevlinMessage(this, kMessageMap, message, wParam, lParam);
}

void CZevlinNBurnFinderThread::RegisterTimer(UINT_PTR nId) { g_mapNBurnTimers.Set(nId, this); }
void CZevlinNBurnFinderThread::UnregisterTimer(UINT_PTR nId) { g_mapNBurnTimers.Remove(nId); }

void CZevlinNBurnFinderThread::OnThreadStartSearching(WPARAM, CThreadParam& lParam) {
    const LPARAM v = lParam.Value();
    // The low word builds list 2 from the web pages, and the high word sets both ping-first and
    // aindex-first. For example, MAKELPARAM(1, 0) gives 1, 0 and 0.
    m_bCreateList2FromWebPages = LOWORD(static_cast<std::uintptr_t>(v));
    m_bPingFirst = HIWORD(static_cast<std::uintptr_t>(v));
    m_bReadAIndexFirst = m_bPingFirst;
    // Reset before the search body, so a waiter does not take the previous search's end for this
    // one.
    m_evSearchFinished.ResetEvent();
    m_bSearchRunning = SearchingBody_UdpBroadcast();
}

int CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() {
    // Each search starts from nothing: helper threads, both lists, every socket and the found
    // count.
    KillHelperThreads(0);
    ClearList1();
    ClearList2();
    CloseAllSockets();
    m_nFoundCount = 0;
    m_nIfaceCount = ReadInterfaceList();
    int bAnySent = 0;
    for (int i = 0; i < m_nIfaceCount; ++i) {
        const CString szIfaceIp(CString(m_aIfaceInfo[i].AddressText().c_str()));
        if (IsLocalhost(szIfaceIp)) continue;
        int bInitSucc = 0;
        IDiscoveryPort* pSocket = OpenSocket(i, nullptr, CString(), &bInitSucc);
        // A socket that failed to open sends nothing and counts as 0.
        const int nSent = bInitSucc ? SendNBurnDiscoveryRequest(*pSocket) : 0;
        WriteLnToLog(L"CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: %i/%i, IP: %s, bind socketu: %i, poslano: %i",
                     i + 1, m_nIfaceCount, szIfaceIp, bInitSucc, nSent);
        if (nSent == 1) bAnySent = 1;
    }
    RestartOperationTimer(bAnySent);
    // The search counts as running only when a request went out and the timer got a nonzero id.
    return bAnySent && m_nTimerId != 0 ? 1 : 0;
}

int CZevlinNBurnFinderThread::ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) {
    // The verdict gets the current found count, and the count grows only for AddToList verdicts,
    // so rejected datagrams leave it unchanged.
    const NBurnPacketVerdict verdict = EvaluateNBurnPacket(pData, nLen, pFrom, m_nFoundCount);
    WriteDiscoveryLogLines(verdict.logLines, 0, verdict.logLines.size());
    if (verdict.action == NBurnPacketAction::AddToList) {
        m_nFoundCount += 1;
        AddToList(verdict.info);
    }
    // pOut receives verdict.info for every verdict, not only for accepted ones.
    if (pOut) *pOut = verdict.info;
    return verdict.Result();
}
