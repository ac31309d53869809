#include "discovery/ZevlinFinderManager.h"

#include "core/SysOut.h"
#include "core/SystemHelpers.h"
#include "core/TextConversion.h"
#include "discovery/netburner/ZevlinNBurnFinder.h"
#include "discovery/stm32/Stm32WriteTicket.h"
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "discovery/ZevlinThreadMessages.h"
#include "net/NetBase.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/winapi/UiHooks.h"

#include <cassert>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

namespace {

const wchar_t* MethodName(int nMethod) {
    switch (nMethod) {
    case CZevlinFinderManager::kMethodNBurn: return L"NBurn";
    case CZevlinFinderManager::kMethodStm32: return L"Stm32";
    case CZevlinFinderManager::kMethodAll: return L"NBurn+Stm32";
    default: return L"1.0 Style";
    }
}

constexpr wchar_t kMessageCaption[] = L"ZevlinFinder";

// What a request posts as its first parameter: the manager's address.
WPARAM ManagerParam(const CZevlinFinderManager* pManager) { return reinterpret_cast<WPARAM>(pManager); }

// Waits for the end of request nId, posted just now, on the worker's event ev: a pause of nPauseMs, then up
// to kRequestWaitMs. The workers set the event when the request's handler failed (nothing went out) and
// later for the end of what went out (a confirmation, an answer, the third tick, a sent configuration). A
// failure ends the wait, pause included, at once; any other end of the request comes no sooner than the
// pause. A wake before the request's own end (an event an earlier operation left set) is passed over.
// TRUE when the request ended in time.
BOOL WaitForRequestEnd(const CZevlinBaseFinderThread& worker, CEvent& ev, std::uint32_t nId, int nPauseMs,
                       const std::function<bool()>& failed) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point tPauseEnd = Clock::now() + std::chrono::milliseconds(nPauseMs);
    const Clock::time_point tDeadline = tPauseEnd + std::chrono::milliseconds(CZevlinFinderManager::kRequestWaitMs);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= tDeadline) return FALSE;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(tDeadline - now);
        if (!ev.Lock(static_cast<DWORD>(left.count()))) return FALSE;
        if (worker.m_nRequestEnded != nId) continue;
        if (!failed()) std::this_thread::sleep_until(tPauseEnd);
        return TRUE;
    }
}

} // namespace

CZevlinFinderManager::CZevlinFinderManager(int nFindMethod, int bTestMode) : m_nFindMethod(nFindMethod) {
    CNetBase::InitWinSock();
    m_pNBurnFinder = new CZevlinNBurnFinder;
    m_pStm32Finder = new CZevlinStm32Finder(bTestMode);
}

CZevlinFinderManager::~CZevlinFinderManager() {
    delete m_pNBurnFinder;
    m_pNBurnFinder = nullptr;
    delete m_pStm32Finder;
    m_pStm32Finder = nullptr;
}

int CZevlinFinderManager::StartZevlinSearchingAndWait(int bPorts, int nFlag) {
    int ok = 0;
    int units = 0;
    int lines = 0;
    switch (m_nFindMethod) {
    case kMethodNBurn:
        m_pNBurnFinder->StartZevlinSearching(bPorts, bPorts, nFlag);
        ok = m_pNBurnFinder->FinishZevlinSearching(5000);
        m_pNBurnFinder->SortBothLists();
        units = m_pNBurnFinder->GetList1Count();
        lines = m_pNBurnFinder->GetList2Count();
        break;
    case kMethodStm32:
        m_pStm32Finder->StartZevlinSearching();
        ok = m_pStm32Finder->FinishZevlinSearching(5000);
        m_pStm32Finder->SortBothLists();
        units = m_pStm32Finder->GetList1Count();
        lines = m_pStm32Finder->GetList2Count();
        break;
    case kMethodAll: {
        WriteLnToLog(L"CZevlinFinderDlg::OnButtonFind() - start met. NBurn");
        m_pNBurnFinder->StartZevlinSearching(bPorts, bPorts, nFlag);
        const int ok1 = m_pNBurnFinder->FinishZevlinSearching(5000);
        WriteLnToLog(L"CZevlinFinderDlg::OnButtonFind() - start met. Stm32");
        m_pStm32Finder->StartZevlinSearching();
        const int ok2 = m_pStm32Finder->FinishZevlinSearching(5000);
        ok = ok1 && ok2 ? 1 : 0;
        WriteLnToLog(L"CZevlinFinderDlg::OnButtonFind() - konec hledani");
        units = m_pNBurnFinder->GetList1Count() + m_pStm32Finder->GetList1Count();
        lines = m_pNBurnFinder->GetList2Count() + m_pStm32Finder->GetList2Count();
        // Both protocols' lists in one: the NetBurner records first, so that they stay first among equal
        // sort keys. The STM32 copies go straight into the merged list, over the records of the last search,
        // whose memory they take again; the NetBurner copies are put before them.
        ZevlinList lstZevlinListHlp;
        if (m_pNBurnFinder->m_pNBThrd) m_pNBurnFinder->m_pNBThrd->CopyListTo(bPorts, &lstZevlinListHlp);
        if (m_pStm32Finder->m_pStm32Thrd) m_pStm32Finder->m_pStm32Thrd->CopyListTo(bPorts, &m_lstZevlinListAll);
        else m_lstZevlinListAll.clear();
        m_lstZevlinListAll.insert(m_lstZevlinListAll.begin(), std::make_move_iterator(lstZevlinListHlp.begin()),
                                  std::make_move_iterator(lstZevlinListHlp.end()));
        MarkDuplicateIPs(&m_lstZevlinListAll, nullptr);
        SortZevlinList(&m_lstZevlinListAll, nullptr);
        break;
    }
    default:
        break;  // "1.0 Style" searches nothing
    }
    SetStdCursorAndShow(IDC_ARROW);
    WriteLnToLog(L"CZevlinFinderManager::StartZevlinSearchingAndWait(%s) - pocet polozek v m_lstZevlinList_IP(s): %i, "
                 L"m_lstZevlinList2_IPPorts(s): %i, hledani skoncilo samo: %s",
                 MethodName(m_nFindMethod), units, lines, ok ? L"a" : L"n");
    return ok;
}

int CZevlinFinderManager::FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pListBox, IDeviceCountWnd* pCountWnd) {
    m_nFindMethod = nMethod;
    const int ok = StartZevlinSearchingAndWait(bPorts, nFlag);
    int nCountUnits = -1;
    FillDeviceList(bPorts, pListBox, &nCountUnits);
    if (pCountWnd) pCountWnd->SetWindowText(IntToCStr(nCountUnits));
    return ok && nCountUnits >= 0 ? 1 : 0;
}

int CZevlinFinderManager::FillDeviceList(int bPorts, IDeviceListBox* pListBox, int* pnCountUnits) {
    if (!pListBox) return -1;
    int units = -1;
    int lines = -1;
    switch (m_nFindMethod) {
    case kMethodNBurn:
        m_pNBurnFinder->FillListBox(pListBox, bPorts);
        units = m_pNBurnFinder->GetList1Count();
        lines = m_pNBurnFinder->GetList2Count();
        break;
    case kMethodStm32:
        m_pStm32Finder->FillListBox(pListBox, bPorts);
        units = m_pStm32Finder->GetList1Count();
        lines = m_pStm32Finder->GetList2Count();
        break;
    case kMethodAll:
        ::FillListBox(pListBox, &m_lstZevlinListAll, nullptr, bPorts);
        units = m_pNBurnFinder->GetList1Count() + m_pStm32Finder->GetList1Count();
        lines = m_pNBurnFinder->GetList2Count() + m_pStm32Finder->GetList2Count();
        break;
    default:
        break;
    }
    if (pnCountUnits) *pnCountUnits = units;
    return bPorts ? lines : units;
}

int CZevlinFinderManager::FillDeviceComboByMethod(int bPorts, IDeviceComboBox* pCombo, const CString& szPreselect, int nPort) {
    if (!pCombo) return -1;
    switch (m_nFindMethod) {
    case kMethodNBurn:
        m_pNBurnFinder->FillDeviceCombo(pCombo, szPreselect, nPort, bPorts);
        return bPorts ? m_pNBurnFinder->GetList2Count() : m_pNBurnFinder->GetList1Count();
    case kMethodStm32:
        m_pStm32Finder->FillDeviceCombo(pCombo, szPreselect, nPort, bPorts);
        return bPorts ? m_pStm32Finder->GetList2Count() : m_pStm32Finder->GetList1Count();
    case kMethodAll:
        ::FillDeviceCombo(pCombo, szPreselect, nPort, &m_lstZevlinListAll, nullptr);
        return bPorts ? m_pNBurnFinder->GetList2Count() + m_pStm32Finder->GetList2Count()
                      : m_pNBurnFinder->GetList1Count() + m_pStm32Finder->GetList1Count();
    default:
        return -1;
    }
}

CString CZevlinFinderManager::GetRecord(int bPorts, int nIndex, CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) {
    CString szIP;
    CString szMAC;
    int bIsStm32 = 0;
    ZevlinInfo rec;
    ClearZevlinInfo(&rec);
    switch (m_nFindMethod) {
    case kMethodNBurn: {
        const int n = bPorts ? m_pNBurnFinder->GetList2Count() : m_pNBurnFinder->GetList1Count();
        if (nIndex >= 0 && nIndex < n) {
            szIP = m_pNBurnFinder->GetRecordAtList(bPorts, nIndex, &szMAC, nullptr, &rec);
            assert(rec.bRecordIsStm32Type == 0);
        }
        break;
    }
    case kMethodStm32: {
        const int n = bPorts ? m_pStm32Finder->GetList2Count() : m_pStm32Finder->GetList1Count();
        if (nIndex >= 0 && nIndex < n) {
            szIP = m_pStm32Finder->GetRecordAtList(bPorts, nIndex, &szMAC, nullptr, &rec);
            assert(rec.bRecordIsStm32Type == 1);
            bIsStm32 = 1;
        }
        break;
    }
    case kMethodAll: {
        const int n = bPorts ? m_pNBurnFinder->GetList2Count() + m_pStm32Finder->GetList2Count()
                             : m_pNBurnFinder->GetList1Count() + m_pStm32Finder->GetList1Count();
        if (nIndex >= 0 && nIndex < n) {
            szIP = GetRecordAt(&m_lstZevlinListAll, nullptr, nIndex, &szMAC, nullptr, &rec);
            bIsStm32 = rec.bRecordIsStm32Type;
        }
        break;
    }
    default:
        break;
    }
    if (pszMAC) *pszMAC = szMAC;
    if (pbIsStm32) *pbIsStm32 = bIsStm32;
    if (pCopy) *pCopy = rec;
    return szIP;
}

int CZevlinFinderManager::GetNBurnList1Count() {
    assert(m_pNBurnFinder);
    return m_pNBurnFinder ? m_pNBurnFinder->GetList1Count() : -1;
}

int CZevlinFinderManager::GetNBurnList2Count() {
    assert(m_pNBurnFinder);
    return m_pNBurnFinder ? m_pNBurnFinder->GetList2Count() : -1;
}

int CZevlinFinderManager::GetStm32List1Count() {
    assert(m_pStm32Finder);
    return m_pStm32Finder ? m_pStm32Finder->GetList1Count() : -1;
}

int CZevlinFinderManager::GetStm32List2Count() {
    assert(m_pStm32Finder);
    return m_pStm32Finder ? m_pStm32Finder->GetList2Count() : -1;
}

int CZevlinFinderManager::PostStm32WriteAndWait(unsigned nMessage, std::unique_ptr<Stm32ThreadParams> block) {
    m_bLastWriteConfirmed = 0;
    CZevlinStm32FinderThread* pWorker = m_pStm32Finder ? m_pStm32Finder->m_pStm32Thrd : nullptr;
    if (!pWorker) return 0;
    pWorker->m_evWriteConfirmed.ResetEvent();
    pWorker->m_bSendResult = 0;
    pWorker->m_bWriteConfirmed = 0;
    const auto ticket = std::make_shared<Stm32WriteTicket>();
    block->pWriteTicket = ticket;
    const std::uint32_t nId = NextRequestId();
    block->nRequestId = nId;
    // The block belongs to the worker once posted (deleted with the message when the post fails).
    pWorker->PostThreadMessage(nMessage, ManagerParam(this), CThreadParam(std::move(block)));
    const BOOL bCame = BlockingWait([pWorker, nId] {
        return WaitForRequestEnd(*pWorker, pWorker->m_evWriteConfirmed, nId, kStm32PauseMs,
                                 [pWorker] { return pWorker->m_bSendResult == 0; });
    });
    if (bCame && pWorker->m_bSendResult) {
        // The third tick ends the wait as well as a confirmation does: only the worker's flag tells them apart.
        m_bLastWriteConfirmed = pWorker->m_bWriteConfirmed ? 1 : 0;
        return 1;
    }
    // Not sent (the worker told its failure), or not known as sent when the wait ran out: a write not sent
    // by now never goes out, since the caller reports it as failed. One that went out counts as done,
    // though its confirmation or third tick is still to come.
    return ticket->GiveUp();
}

int CZevlinFinderManager::SendNewIPOrDefaults(int bStm32, CString szIP, CString szMAC, CString szNewIP) {
    if (bStm32) {
        auto block = std::make_unique<Stm32ThreadParams>();
        ClearStm32ThreadParams(block.get());
        block->szTargetIP = szIP;
        block->szTargetMAC = szMAC;
        block->szNewIP = szNewIP;
        return PostStm32WriteAndWait(WM_ZEVLIN_SEND_NEW_IP, std::move(block));
    }
    m_bLastWriteConfirmed = 0;  // NetBurner units do not confirm
    CZevlinNBurnFinderThread* pWorker = m_pNBurnFinder ? m_pNBurnFinder->m_pNBThrd : nullptr;
    if (!pWorker) return 0;
    auto block = std::make_unique<NBurnThreadParams>();
    block->szTargetIP = szIP;
    block->szTargetMAC = szMAC;
    block->szNewIP = szNewIP;
    const std::uint32_t nId = NextRequestId();
    block->nRequestId = nId;
    pWorker->m_evConfigSent.ResetEvent();
    pWorker->m_bConfigSentOk = 0;
    pWorker->TakeUserMessage();  // an old message belongs to an earlier request
    pWorker->PostThreadMessage(WM_ZEVLIN_SEND_NEW_IP, ManagerParam(this), CThreadParam(std::move(block)));
    const BOOL bCame = BlockingWait([pWorker, nId] {
        return WaitForRequestEnd(*pWorker, pWorker->m_evConfigSent, nId, kNBurnPauseMs,
                                 [pWorker] { return pWorker->m_bConfigSentOk == 0; });
    });
    const int result = bCame && pWorker->m_bConfigSentOk ? 1 : 0;
    // The worker has no user interface of its own: its message is shown here, on this thread.
    const CString szMessage = pWorker->TakeUserMessage();
    if (!szMessage.IsEmpty() && m_pNotifier) m_pNotifier->ShowWorkerMessage(szMessage, kMessageCaption);
    return result;
}

int CZevlinFinderManager::SendConfigFromIniFile(CString szIP, CString szMAC, CString szIniFile) {
    auto block = std::make_unique<Stm32ThreadParams>();
    ClearStm32ThreadParams(block.get());
    block->szTargetIP = szIP;
    block->szTargetMAC = szMAC;
    block->szIniFile = szIniFile;
    return PostStm32WriteAndWait(WM_ZEVLIN_SEND_CONFIG_FROM_INI, std::move(block));
}

int CZevlinFinderManager::WriteSettings(CString szIP, CString szMAC, const sZevSet* pRecord) {
    if (!pRecord) {
        m_bLastWriteConfirmed = 0;
        return 0;
    }
    auto block = std::make_unique<Stm32ThreadParams>();
    ClearStm32ThreadParams(block.get());
    block->szTargetIP = szIP;
    block->szTargetMAC = szMAC;
    std::memcpy(block->byaData, pRecord, kZevSetSize);
    block->nDataLen = kZevSetSize;
    return PostStm32WriteAndWait(WM_ZEVLIN_WRITE_SETTINGS, std::move(block));
}

int CZevlinFinderManager::ReadSettings(CString szIP, CString szMAC, ZevlinInfo* pOut) {
    CZevlinStm32FinderThread* pWorker = m_pStm32Finder ? m_pStm32Finder->m_pStm32Thrd : nullptr;
    if (!pWorker) {
        if (pOut) ClearZevlinInfo(pOut);
        return 0;
    }
    auto block = std::make_unique<Stm32ThreadParams>();
    ClearStm32ThreadParams(block.get());
    block->szTargetIP = szIP;
    block->szTargetMAC = szMAC;
    block->nDataLen = 0;
    const std::uint32_t nId = NextRequestId();
    block->nRequestId = nId;
    pWorker->m_evReadAnswered.ResetEvent();
    pWorker->ClearReadSlot();
    pWorker->PostThreadMessage(WM_ZEVLIN_READ_SETTINGS, ManagerParam(this), CThreadParam(std::move(block)));
    const BOOL bCame = BlockingWait([pWorker, nId] {
        return WaitForRequestEnd(*pWorker, pWorker->m_evReadAnswered, nId, kStm32PauseMs,
                                 [pWorker] { return pWorker->m_bSendResult == 0; });
    });
    const ZevlinInfo slot = pWorker->GetReadSlot();
    const int ok = bCame && slot.szIP == szIP ? 1 : 0;
    if (pOut) *pOut = slot;
    return ok;
}

std::uint32_t CZevlinFinderManager::NextRequestId() {
    m_nLastRequestId += 1;
    if (m_nLastRequestId == 0) m_nLastRequestId = 1;  // 0 is no request
    return m_nLastRequestId;
}
