#include "discovery/stm32/ZevlinStm32Finder.h"

#include <cstdint>

CZevlinStm32Finder::CZevlinStm32Finder(int bTestMode) : m_bTestMode(bTestMode) { CreateWorker(); }

CZevlinStm32Finder::~CZevlinStm32Finder() { DeleteWorker(); }

void CZevlinStm32Finder::CreateWorker() {
    m_pStm32Thrd = new CZevlinStm32FinderThread(m_bTestMode);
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
    return PostSearch(static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF), 0);
}

int CZevlinStm32Finder::FinishZevlinSearching(int nTimeoutMs) {
    if (nTimeoutMs < 0) nTimeoutMs = 10000;
    if (!WaitForSearchEnd(nTimeoutMs, L"CZevlinStm32Finder")) return 0;
    CZevlinStm32FinderThread::AddFirmwareVersionNote(m_pStm32Thrd->GetListByFlag(0), m_pStm32Thrd->GetListLockByFlag(0));
    // Marks the duplicates, builds list 2 and sorts both lists: marking once more before, or sorting both
    // lists again after, would give the same lists (marking starts from scratch, the sort is stable).
    m_pStm32Thrd->BuildListsAfterSearch();
    return 1;
}

void CZevlinStm32Finder::RecreateOrKillStmFinderThread(int bRecreate) {
    if (bRecreate) {
        DeleteWorker();
        CreateWorker();
    } else if (m_pStm32Thrd) {
        DeleteWorker();
    }
}
