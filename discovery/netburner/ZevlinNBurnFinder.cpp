#include "discovery/netburner/ZevlinNBurnFinder.h"

#include "core/SysOut.h"
#include "platform/winapi/UiHooks.h"

#include <chrono>
#include <thread>

CZevlinNBurnFinder::CZevlinNBurnFinder() { CreateWorker(); }

CZevlinNBurnFinder::~CZevlinNBurnFinder() { DeleteWorker(); }

void CZevlinNBurnFinder::CreateWorker() {
    m_pNBThrd = new CZevlinNBurnFinderThread;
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
    const WPARAM wParam = static_cast<WPARAM>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFF) |
                          (static_cast<WPARAM>(static_cast<WORD>(nUnused)) << 16);
    const LPARAM lParam = MAKELPARAM(static_cast<WORD>(bWebPages), static_cast<WORD>(bPingAndAIndex));
    return PostSearch(wParam, lParam);
}

int CZevlinNBurnFinder::FinishZevlinSearching(int nTimeoutMs) {
    if (nTimeoutMs < 0) nTimeoutMs = 5000;
    if (!WaitForSearchEnd(nTimeoutMs, L"CZevlinNBurnFinder")) return 0;
    // The web-page pass pings and asks every unit in turn: a wait of its own.
    if (m_pNBThrd->m_bCreateList2FromWebPages) BlockingWait([this] { m_pNBThrd->CreateZNList2_NBurn_WithReadingAllWebPages(nullptr); });
    else m_pNBThrd->MarkDuplicateIPs();
    m_pNBThrd->SortBothLists();
    return 1;
}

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
    BlockingWait([] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); });
    int nResult = 0;
    if (m_pNBThrd->m_bConfigSentOk) {
        nResult = BlockingWait([this, nTimeoutMs] { return m_pNBThrd->m_evConfigSent.Lock(static_cast<DWORD>(nTimeoutMs)) ? 1 : 0; });
        if (!nResult) RecreateOrKillZNBFinderThread(1);
    }
    m_pNBThrd->BuildListsAfterSearch();
    return nResult;
}
