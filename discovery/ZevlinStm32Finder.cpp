/*
 * Owns one CZevlinStm32FinderThread. The constructor starts it, and StartZevlinSearching posts the
 * search message and keeps whether the post succeeded. FinishZevlinSearching blocks on the
 * worker's m_evSearchFinished and then finishes the lists on the caller's thread. The other
 * methods forward to the worker when one exists and otherwise return an empty value or -1.
 */
#include "discovery/ZevlinStm32Finder.h"

#include "core/SysOut.h"

#include <chrono>
#include <thread>

CZevlinStm32Finder::CZevlinStm32Finder(int bTestMode) : m_bTestMode(bTestMode) { CreateWorker(); }

CZevlinStm32Finder::~CZevlinStm32Finder() { DeleteWorker(); }

void CZevlinStm32Finder::CreateWorker() {
    m_pStm32Thrd = new CZevlinStm32FinderThread(m_bTestMode);
    // Not auto-deleted, so only DeleteWorker frees the object; the thread is created suspended and
    // resumed only when creation succeeded.
    m_pStm32Thrd->m_bAutoDelete = FALSE;
    if (m_pStm32Thrd->CreateThread(CREATE_SUSPENDED, 0)) m_pStm32Thrd->ResumeThread();
}

void CZevlinStm32Finder::DeleteWorker() {
    if (!m_pStm32Thrd) return;
    // The loop ends first, closing its sockets, and then the object goes (never freed under a running loop).
    m_pStm32Thrd->StopThread();
    delete m_pStm32Thrd;
    m_pStm32Thrd = nullptr;
}

int CZevlinStm32Finder::StartZevlinSearching() {
    if (!m_pStm32Thrd) {
        // With no worker nothing is posted, so a later FinishZevlinSearching returns 0 at once.
        m_bStartPosted = 0;
        return 0;
    }
    const WPARAM wParam = static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF);
    // An end of an earlier operation that nobody waited for must not end this search's wait at once.
    m_pStm32Thrd->m_evSearchFinished.ResetEvent();
    m_bStartPosted = m_pStm32Thrd->PostThreadMessage(WM_USER + 1, wParam, 0);
    return m_bStartPosted;
}

int CZevlinStm32Finder::FinishZevlinSearching(int nTimeoutMs) {
    // A negative timeout means 10000 ms; the 1000 ms sleep comes on top, so the default wait can
    // reach 11 s.
    if (nTimeoutMs < 0) nTimeoutMs = 10000;
    if (!m_bStartPosted || !m_pStm32Thrd) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (!m_pStm32Thrd->m_evSearchFinished.Lock(static_cast<DWORD>(nTimeoutMs))) {
        WriteLnWarnToLog(L"CZevlinStm32Finder::FinishZevlinSearching() - vyprsel timeout %is cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
                         nTimeoutMs / 1000);
        return 0;
    }
    // Runs only after the end-of-search signal: firmware notes go onto list 1 first, then
    // duplicates are marked and the lists built and sorted.
    CZevlinStm32FinderThread::AddFirmwareVersionNote(m_pStm32Thrd->GetListByFlag(0), m_pStm32Thrd->GetListLockByFlag(0));
    m_pStm32Thrd->MarkDuplicateIPs();
    m_pStm32Thrd->BuildListsAfterSearch();
    m_pStm32Thrd->SortBothLists();
    return 1;
}

void CZevlinStm32Finder::FillListBox(IDeviceListBox* pListBox, int bPorts) {
    if (m_pStm32Thrd) m_pStm32Thrd->FillListBox(pListBox, bPorts);
}

void CZevlinStm32Finder::FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts) {
    if (m_pStm32Thrd) m_pStm32Thrd->FillDeviceCombo(pCombo, szPreselect, nPort, bPorts);
}

int CZevlinStm32Finder::GetList1Count() { return m_pStm32Thrd ? m_pStm32Thrd->GetList1Count() : -1; }

int CZevlinStm32Finder::GetList2Count() { return m_pStm32Thrd ? m_pStm32Thrd->GetList2Count() : -1; }

CString CZevlinStm32Finder::GetRecordAtList(int bList2, int nIndex, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy) {
    if (!m_pStm32Thrd) return CString();
    return bList2 ? m_pStm32Thrd->GetRecordAtList2(nIndex, pszMAC, pnPort, pCopy)
                  : m_pStm32Thrd->GetRecordAtList1(nIndex, pszMAC, pnPort, pCopy);
}

void CZevlinStm32Finder::SortBothLists() {
    if (m_pStm32Thrd) m_pStm32Thrd->SortBothLists();
}

void CZevlinStm32Finder::RecreateOrKillStmFinderThread(int bRecreate) {
    // Recreating always deletes the old worker first, so at most one exists at a time;
    // DeleteWorker also copes with having none.
    if (bRecreate) {
        DeleteWorker();
        CreateWorker();
    } else if (m_pStm32Thrd) {
        DeleteWorker();
    }
}
