/*
 * Each call here goes through Worker(), so the finder's worker does the work and the list
 * forwarders only stand in for it when there is none. PostSearch and WaitForSearchEnd are called
 * in that order: the post's result, kept in m_bStartPosted, decides whether the wait runs at all.
 */
#include "discovery/ZevlinFinderBase.h"

#include "core/SysOut.h"
#include "discovery/ZevlinThreadMessages.h"
#include "platform/winapi/UiHooks.h"

#include <chrono>
#include <thread>

void CZevlinFinderBase::FillListBox(IDeviceListBox* pListBox, int bPorts) {
    if (CZevlinBaseFinderThread* p = Worker()) p->FillListBox(pListBox, bPorts);
}

void CZevlinFinderBase::FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts) {
    if (CZevlinBaseFinderThread* p = Worker()) p->FillDeviceCombo(pCombo, szPreselect, nPort, bPorts);
}

int CZevlinFinderBase::GetList1Count() {
    CZevlinBaseFinderThread* p = Worker();
    return p ? p->GetList1Count() : -1;
}

int CZevlinFinderBase::GetList2Count() {
    CZevlinBaseFinderThread* p = Worker();
    return p ? p->GetList2Count() : -1;
}

CString CZevlinFinderBase::GetRecordAtList(int bList2, int nIndex, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy) {
    CZevlinBaseFinderThread* p = Worker();
    if (!p) return CString();
    return bList2 ? p->GetRecordAtList2(nIndex, pszMAC, pnPort, pCopy) : p->GetRecordAtList1(nIndex, pszMAC, pnPort, pCopy);
}

void CZevlinFinderBase::SortBothLists() {
    if (CZevlinBaseFinderThread* p = Worker()) p->SortBothLists();
}

int CZevlinFinderBase::PostSearch(WPARAM wParam, LPARAM lParam) {
    CZevlinBaseFinderThread* p = Worker();
    if (!p) {
        // Cleared so that a later WaitForSearchEnd returns false at once instead of waiting for an
        // earlier search's flag.
        m_bStartPosted = 0;
        return 0;
    }
    // An end of an earlier operation that nobody waited for must not end this search's wait at once.
    p->m_evSearchFinished.ResetEvent();
    m_bStartPosted = p->PostThreadMessage(WM_ZEVLIN_START_SEARCHING, wParam, lParam);
    return m_bStartPosted;
}

bool CZevlinFinderBase::WaitForSearchEnd(int nTimeoutMs, const wchar_t* pszClass) {
    CZevlinBaseFinderThread* p = Worker();
    if (!m_bStartPosted || !p) return false;
    // The pause comes before the wait for the event, so the whole wait can last 1000 ms plus
    // nTimeoutMs: with 5000, up to about 6 s.
    const bool bEnded = BlockingWait([p, nTimeoutMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return p->m_evSearchFinished.Lock(static_cast<DWORD>(nTimeoutMs)) != 0;
    });
    if (!bEnded) {
        // Integer division: a timeout of 5500 ms is logged as 5 s.
        WriteLnWarnToLog(L"%s::FinishZevlinSearching() - vyprsel timeout %is cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
                         pszClass, nTimeoutMs / 1000);
        return false;
    }
    // An operation cut short by an exception ended, but it is no search to build lists from.
    if (p->m_bOperationFailed) {
        WriteLnWarnToLog(L"%s::FinishZevlinSearching() - hledani skoncilo neuspechem hledaciho vlakna (ale nic nedelam)", pszClass);
        return false;
    }
    return true;
}
