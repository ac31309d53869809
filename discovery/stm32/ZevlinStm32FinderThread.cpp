/*
 * Runs the STM32 worker. Finder messages are dispatched through a table to their handlers. A
 * search broadcasts one discovery record per interface and then starts the operation timer. Each
 * received datagram is judged by EvaluateStm32Packet and sent to list 1, to the read slot or to
 * the write confirmation. Timer ticks find their worker through a global id map. The operation
 * hooks reset the read slot and the write flag when an operation starts, and set both request
 * events when it ends.
 */
#include "discovery/stm32/ZevlinStm32FinderThread.h"

#include "core/Crc32.h"
#include "core/SysOut.h"
#include "discovery/stm32/Stm32IniConfig.h"
#include "discovery/stm32/Stm32Record.h"
#include "discovery/ZevlinThreadMessages.h"
#include "net/AddressText.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

// Shared by every worker of this class. The timer procedure receives only the timer id, so this
// map is how a tick reaches its worker.
CZevlinTimerMap<CZevlinStm32FinderThread> g_mapStm32Timers;

namespace {

// The thread messages this worker serves.
const ZevlinMessageEntry<CZevlinStm32FinderThread> kMessageMap[] = {
    {WM_ZEVLIN_START_SEARCHING, &CZevlinStm32FinderThread::OnThreadStartSearching},
    {WM_ZEVLIN_SEND_NEW_IP, &CZevlinStm32FinderThread::OnThreadSendNewIP},
    {WM_ZEVLIN_SEND_CONFIG_FROM_INI, &CZevlinStm32FinderThread::OnThreadSendConfigFromIni},
    {WM_ZEVLIN_WRITE_SETTINGS, &CZevlinStm32FinderThread::OnThreadWriteSettings},
    {WM_ZEVLIN_READ_SETTINGS, &CZevlinStm32FinderThread::OnThreadReadSettings},
};

} // namespace

void Stm32TimerProc(HWND hWnd, UINT, UINT_PTR idEvent, DWORD) {
    if (CZevlinStm32FinderThread* p = g_mapStm32Timers.Find(idEvent)) p->OnSearchTimerTick(hWnd, idEvent);
}

CZevlinStm32FinderThread::CZevlinStm32FinderThread(int bTestMode, std::unique_ptr<IDiscoveryTransport> pTransport)
    : CZevlinBaseFinderThread(std::move(pTransport)), m_bTestMode(bTestMode) {
    m_pfnTimerProc = Stm32TimerProc;
    // Both request events start unset, so a manager's wait blocks until an answer, a confirmation
    // or the operation's end sets one.
    m_evWriteConfirmed.ResetEvent();
    m_evReadAnswered.ResetEvent();
    ClearZevlinInfo(&m_sReadResult);
}

CZevlinStm32FinderThread::~CZevlinStm32FinderThread() {
    // The loop stops before the sockets close, so nothing is still receiving on them. A throw from
    // closing is logged and swallowed rather than leaving the destructor, and the timer entries
    // are dropped last.
    StopThread();
    try {
        CloseAllSockets();
    } catch (...) {
        WriteLnErrToLog(L"CZevlinStm32FinderThread::~CZevlinStm32FinderThread() - vyjimka pri  m_pSocketArr[]->Close()!!");
    }
    g_mapStm32Timers.RemoveWorker(this);
}

int CZevlinStm32FinderThread::StartZevlinSearching(int, int, int) {
    assert(!"CZevlinStm32FinderThread::StartZevlinSearching is not served");
    return 0;
}

int CZevlinStm32FinderThread::FinishZevlinSearching(int) {
    assert(!"CZevlinStm32FinderThread::FinishZevlinSearching is not served");
    return 0;
}

BOOL CZevlinStm32FinderThread::OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) {
    return DispatchZevlinMessage(this, kMessageMap, message, wParam, lParam);
}

void CZevlinStm32FinderThread::RegisterTimer(UINT_PTR nId) { g_mapStm32Timers.Set(nId, this); }
void CZevlinStm32FinderThread::UnregisterTimer(UINT_PTR nId) { g_mapStm32Timers.Remove(nId); }

void CZevlinStm32FinderThread::OnOperationStarting() {
    m_bReadSlotFilled = 0;
    m_bWriteConfirmed = 0;
}

void CZevlinStm32FinderThread::OnOperationEnded() {
    m_evWriteConfirmed.SetEvent();
    m_evReadAnswered.SetEvent();
}

void CZevlinStm32FinderThread::OnRequestFailed(UINT) {
    m_bSendResult = 0;
    PublishRequestEnd();  // the frame sets both request events next
}

uint16_t CZevlinStm32FinderThread::NextTransactionId() {
    m_wTransactionId = static_cast<uint16_t>(m_wTransactionId + 1);
    return m_wTransactionId;
}

void CZevlinStm32FinderThread::OnThreadStartSearching(WPARAM wParam, CThreadParam&) {
    // Only the low 16 bits of the finder's address arrive (StartZevlinSearching masks with
    // 0xFFFF), so m_pParentWnd holds just those bits.
    m_pParentWnd = reinterpret_cast<void*>(static_cast<std::uintptr_t>(LOWORD(wParam)));
    m_bReadAIndexFirst = 0;
    m_bCreateList2FromWebPages = 0;
    m_bPingFirst = 0;
    // Reset before the body runs, so an end set by an earlier search is not taken as this one's.
    m_evSearchFinished.ResetEvent();
    m_bSearchRunning = SearchingBody_UdpBroadcast();
}

int CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() {
    const sZevSet request = BuildStm32DiscoveryRequest(NextTransactionId());
    static const char test_data[] = "123456789";
    if (CalcCrc32(test_data, 9) != 0xCBF43926u) assert(!"CalcCrc32 self-test failed");
    // Old helpers, lists and sockets go first, so the answers to this search land in empty lists
    // on fresh sockets.
    KillHelperThreads(0);
    ClearList1();
    ClearList2();
    CloseAllSockets();
    int bAnySent = 0;
    m_bSearching = 1;
    m_nStm32IfaceCount = ReadInterfaceList();
    m_nIfaceCount = m_nStm32IfaceCount;
    for (int i = 0; i < m_nStm32IfaceCount; ++i) {
        const CString szIfaceIp(CString(m_aIfaceInfo[i].AddressText().c_str()));
        int bInitSucc = 0;
        IDiscoveryPort* pSocket = OpenSocket(i, nullptr, CString(), &bInitSucc);
        // A socket that failed to bind is never used: nSent is 0 and the interface only logs.
        const int nSent = bInitSucc ? SendWholeRequest(*pSocket, &request, kZevSetSize) : 0;
        WriteLnToLog(L"CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: %i/%i, IP: %s, bind socketu: %i, poslano: %i",
                     i + 1, m_nStm32IfaceCount, szIfaceIp, bInitSucc, nSent);
        if (nSent) bAnySent = 1;
    }
    RestartOperationTimer(bAnySent);
    // Worked example: if every bind fails, bAnySent is 0 and the result is 0. A send without a
    // running timer also gives 0.
    return bAnySent && m_nTimerId != 0 ? 1 : 0;
}

int CZevlinStm32FinderThread::ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) {
    // The evaluator gets a snapshot of the worker's state and no access to the worker itself. Its
    // verdict decides what happens next.
    Stm32ReceiveState state;
    state.bSearching = m_bSearching;
    state.bSendResult = m_bSendResult;
    state.szSentTargetIP = m_szSentTargetIP;
    state.szSentTargetMAC = m_szSentTargetMAC;
    Stm32PacketVerdict verdict = EvaluateStm32Packet(pData, nLen, pFrom, state);
    // The verdict's log lines are split at nLinesBeforeAction, so the log shows the lines before
    // the action, then the action's effects, then the rest.
    WriteStm32LogLines(verdict, 0, verdict.nLinesBeforeAction);
    // In test mode every answer is dumped in the key = value form, whatever its CRC test says.
    if (m_bTestMode && verdict.bIsAnswer) {
        const CString szDump =
            DescribeReceivedRecord(verdict.szFromIP, nLen, verdict.bIdentOk, verdict.bCrcOk, &verdict.record, nullptr);
        WriteReceivedRecordDump(ReceivedRecordDumpName(verdict.szFromIP), szDump);
    }
    if (pOut) *pOut = verdict.info;
    switch (verdict.action) {
    case Stm32PacketAction::AddToList:
        AddToList(std::move(verdict.info));
        break;
    case Stm32PacketAction::StoreReadResult:
        // The first answer of a read request fills the slot; a later one (another unit, a repeat) would
        // overwrite it while the waiting thread may be copying it.
        if (!m_bReadSlotFilled) {
            ZevlinInfo answer = verdict.info;  // copied first: a copy that fails leaves the slot as it was
            // Taken only for the assignment, since GetReadSlot copies the slot under the same lock
            // from the user-interface thread.
            std::lock_guard<CCriticalSection> slot(m_csReadSlot);
            m_sReadResult = std::move(answer);
            // The flag is set before the event, so a waiter woken by it sees a filled slot.
            // OnOperationStarting clears the flag for the next request.
            m_bReadSlotFilled = 1;
            m_evReadAnswered.SetEvent();
        }
        break;
    case Stm32PacketAction::ConfirmWrite:
        m_bWriteConfirmed = 1;
        m_evWriteConfirmed.SetEvent();
        break;
    case Stm32PacketAction::Dropped:
    case Stm32PacketAction::Ignored:
        break;
    }
    WriteStm32LogLines(verdict, verdict.nLinesBeforeAction, verdict.logLines.size());
    return verdict.Result();
}

void CZevlinStm32FinderThread::AddFirmwareVersionNote(ZevlinList* pList, ZevlinListLock* pLock) {
    ::AddFirmwareVersionNote(pList, pLock);
}
