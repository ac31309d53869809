/*
 * Owns one NetBurner discovery worker thread and passes list requests on to it.
 * StartZevlinSearching posts the search options to the worker, and FinishZevlinSearching then
 * waits on the worker's finished event. After the wait it either builds list 2 from web pages or
 * marks duplicates, and in both cases it sorts both lists. m_bStartPosted links the two calls, so
 * Finish waits only after a successful post. Each forwarder checks m_pNBThrd first, because
 * RecreateOrKillZNBFinderThread(0) leaves it null.
 */
#include "discovery/ZevlinNBurnFinder.h"

#include "core/SysOut.h"

#include <chrono>
#include <thread>

CZevlinNBurnFinder::CZevlinNBurnFinder() { CreateWorker(); }

CZevlinNBurnFinder::~CZevlinNBurnFinder() { DeleteWorker(); }

void CZevlinNBurnFinder::CreateWorker() {
    m_pNBThrd = new CZevlinNBurnFinderThread;
    // With auto-delete off, the object stays after its thread ends, so the delete in DeleteWorker
    // is its only release.
    m_pNBThrd->m_bAutoDelete = FALSE;
    if (m_pNBThrd->CreateThread(CREATE_SUSPENDED, 0)) m_pNBThrd->ResumeThread();
}

void CZevlinNBurnFinder::DeleteWorker() {
    if (!m_pNBThrd) return;
    // The platform's way, suspending the thread and deleting its object under it, would leave the loop
    // running on freed memory: the loop ends first, closing its sockets, and then the object goes.
    m_pNBThrd->StopThread();
    delete m_pNBThrd;
    m_pNBThrd = nullptr;
}

int CZevlinNBurnFinder::StartZevlinSearching(int bWebPages, int bPingAndAIndex, int nUnused) {
    if (!m_pNBThrd) {
        m_bStartPosted = 0;
        return 0;
    }
    // Low word of wParam: the low 16 bits of this pointer; high word: nUnused. In lParam,
    // bWebPages 1 and bPingAndAIndex 0 give 0x00000001.
    const WPARAM wParam = static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF) |
                          (static_cast<WPARAM>(static_cast<WORD>(nUnused)) << 16);
    const LPARAM lParam = MAKELPARAM(static_cast<WORD>(bWebPages), static_cast<WORD>(bPingAndAIndex));
    // An end of an earlier operation that nobody waited for must not end this search's wait at once.
    m_pNBThrd->m_evSearchFinished.ResetEvent();
    // A failed post leaves this 0, so the next FinishZevlinSearching returns 0 without waiting.
    m_bStartPosted = m_pNBThrd->PostThreadMessage(WM_USER + 1, wParam, lParam);
    return m_bStartPosted;
}

int CZevlinNBurnFinder::FinishZevlinSearching(int nTimeoutMs) {
    // A negative timeout means 5000 ms. With the one-second pause below, a call can take up to
    // nTimeoutMs plus 1000 ms.
    if (nTimeoutMs < 0) nTimeoutMs = 5000;
    if (!m_bStartPosted || !m_pNBThrd) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // On a timeout the lists are left unsorted and unprocessed; the log shows whole seconds (5000
    // gives 5).
    if (!m_pNBThrd->m_evSearchFinished.Lock(static_cast<DWORD>(nTimeoutMs))) {
        WriteLnWarnToLog(L"CZevlinNBurnFinder::FinishZevlinSearching() - vyprsel timeout %is cekani na odpoved hledaciho vlakna! (ale nic nedelam)",
                         nTimeoutMs / 1000);
        return 0;
    }
    // The worker's own flag picks the step, and the sort follows either way.
    if (m_pNBThrd->m_bCreateList2FromWebPages) m_pNBThrd->CreateZNList2_NBurn_WithReadingAllWebPages(nullptr);
    else m_pNBThrd->MarkDuplicateIPs();
    m_pNBThrd->SortBothLists();
    return 1;
}

void CZevlinNBurnFinder::FillListBox(IDeviceListBox* pListBox, int bPorts) {
    if (m_pNBThrd) m_pNBThrd->FillListBox(pListBox, bPorts);
}

void CZevlinNBurnFinder::FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts) {
    if (m_pNBThrd) m_pNBThrd->FillDeviceCombo(pCombo, szPreselect, nPort, bPorts);
}

// -1 tells "no worker" apart from an empty list (0).
int CZevlinNBurnFinder::GetList1Count() { return m_pNBThrd ? m_pNBThrd->GetList1Count() : -1; }

int CZevlinNBurnFinder::GetList2Count() { return m_pNBThrd ? m_pNBThrd->GetList2Count() : -1; }

// Without a worker, the output pointers are not written at all, unlike an out-of-range index.
CString CZevlinNBurnFinder::GetRecordAtList(int bList2, int nIndex, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy) {
    if (!m_pNBThrd) return CString();
    return bList2 ? m_pNBThrd->GetRecordAtList2(nIndex, pszMAC, pnPort, pCopy)
                  : m_pNBThrd->GetRecordAtList1(nIndex, pszMAC, pnPort, pCopy);
}

void CZevlinNBurnFinder::SortBothLists() {
    if (m_pNBThrd) m_pNBThrd->SortBothLists();
}

// Recreating always yields a fresh worker, even when none existed before.
void CZevlinNBurnFinder::RecreateOrKillZNBFinderThread(int bRecreate) {
    if (bRecreate) {
        DeleteWorker();
        CreateWorker();
    } else if (m_pNBThrd) {
        DeleteWorker();
    }
}

int CZevlinNBurnFinder::FinishWithThreadRecovery(int nTimeoutMs) {
    if (nTimeoutMs < 0) nTimeoutMs = 5000;
    if (!m_pNBThrd || !m_pNBThrd->m_bConfigSentOk) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    int nResult = 0;
    if (m_pNBThrd->m_bConfigSentOk) {
        nResult = m_pNBThrd->m_evConfigSent.Lock(static_cast<DWORD>(nTimeoutMs)) ? 1 : 0;
        // A worker that misses the deadline is replaced, so the list building below runs on the
        // new one.
        if (!nResult) RecreateOrKillZNBFinderThread(1);
    }
    m_pNBThrd->BuildListsAfterSearch();
    return nResult;
}
