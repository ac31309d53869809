// The frame both discovery workers share: a worker thread with one message loop (thread messages, socket
// notifications and the search timer arrive one at a time), its sockets of the current operation, one per
// local IPv4 interface, the interface table of the last search, the two device lists with their locks and
// the search-finished event. The device lists and their operations come from CZevlinDeviceLists.
//
// An operation (a search or a request) opens the sockets, sends, arms the 1500 ms timer and returns; the
// replies are read by the loop; the third tick, 4.5 s after the send, closes the sockets and sets the
// events. A new operation while one runs starts over.
//
// Life: a finder creates the worker, starts its thread and later stops it (quit, join) before deleting it.
// The worker closes its own sockets on its own thread when the loop ends.
#pragma once

#include "discovery/ZevlinDeviceLists.h"
#include "platform/posix/NetInterfaces.h"
#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CEvent.h"
#include "platform/posix/UdpSocket.h"
#include "platform/posix/WorkerThread.h"

#include <list>
#include <map>
#include <mutex>

class CZevlinBaseFinderThread : public CWorkerThread, public CZevlinDeviceLists {
public:
    static constexpr int kMaxInterfaces = 20;
    static constexpr UINT kDiscoveryPort = 20034;
    static constexpr UINT kRelayPort = 20035;
    static constexpr UINT kTimerElapseMs = 1500;
    static constexpr int kTicksPerOperation = 3;
    // Receive queue the discovery sockets ask for: a burst of answers from a large site must not overflow
    // while the worker is busy with the ones before (1000 STM32 answers take about 2.5 MB of kernel
    // buffer). Granted in full to a privileged process; otherwise the system's limit applies.
    static constexpr int kReceiveQueueBytes = 8 * 1024 * 1024;

    CZevlinBaseFinderThread();
    ~CZevlinBaseFinderThread() override;

    // Searches are started and finished by the finders, not by the workers.
    virtual int StartZevlinSearching(int, int, int) = 0;
    virtual int FinishZevlinSearching(int) = 0;

    // ---- Frame operations (worker thread) ----
    // Closes and deletes every socket of the current operation.
    void CloseAllSockets();
    // Ends the helper threads: each gets up to nWaitMs to end by itself, then is asked to quit and joined
    // (there is no killing a thread here).
    void KillHelperThreads(int nWaitMs);
    void AddHelperThread(CWorkerThread* pThread);
    // The local IPv4 interfaces into m_aIfaceInfo; their number, 0 when the system cannot be asked.
    int ReadInterfaceList();
    // An open socket of this operation that receives for the device nIndex, so a second address of that
    // device shares it instead of binding the device twice; null when there is none.
    const CUdpSocket* FindDeviceReceiver(unsigned nIndex) const;
    // Sends a relay datagram through the worker's own loopback socket (a socket tied to a device cannot
    // reach 127.0.0.1). The result of the send; nobody looks at it.
    int SendRelay(const void* pData, int nLen, const sockaddr_in& to);

    // List 2 of a NetBurner search from list 1 and each unit's web pages (user-interface thread, after the
    // search); nothing when m_bCreateList2FromWebPages is 0. pbStop: optional stop flag.
    void CreateZNList2_NBurn_WithReadingAllWebPages(int* pbStop);

    // The timer of an operation: kills one that still runs, then, when bStart, arms a new 1500 ms timer
    // with a fresh tick count and enters it in the protocol's timer map.
    void RestartOperationTimer(BOOL bStart);
    // Every tick of the operation timer; the third ends the operation.
    virtual void OnSearchTimerTick(HWND hWnd, UINT_PTR idEvent);

    // ---- Members ----
    void* m_pParentWnd = nullptr;            // wParam of the last request message
    int m_bCreateList2FromWebPages = 0;
    int m_bReadAIndexFirst = 0;
    int m_bPingFirst = 1;
    CEvent m_evSearchFinished{FALSE, FALSE};
    CUdpSocket* m_pSocketArr[kMaxInterfaces] = {};
    INTERFACE_INFO m_aIfaceInfo[kMaxInterfaces] = {};
    int m_nIfaceCount = 0;
    int m_bSearchRunning = 0;

    TIMERPROC m_pfnTimerProc = nullptr;
    UINT_PTR m_nTimerId = 0;
    int m_nTickCount = 0;
    std::list<CWorkerThread*> m_lstHelperThreads;
    CCriticalSection* m_pLockHelperThreads = nullptr;

protected:
    // The operation has ended at its third tick (sockets closed, search event set); the STM32 worker
    // also releases its request events here.
    virtual void OnOperationEnded() {}
    // A new operation timer is about to be armed.
    virtual void OnOperationStarting() {}
    // The protocol's timer map: enter / remove this worker under a timer id.
    virtual void RegisterTimer(UINT_PTR nId) = 0;
    virtual void UnregisterTimer(UINT_PTR nId) = 0;
    // The timer's ticks come straight to this worker.
    void OnThreadTimer(UINT_PTR nIDEvent, TIMERPROC lpTimerFunc) override;
    // The loop has ended: the worker closes what it opened on its thread.
    int ExitInstance() override;

private:
    CUdpSocket* m_pRelaySocket = nullptr;
};

// Maps from timer id to worker, one per protocol; every access holds the map's lock. A worker removes its
// entries when its timer ends and when it is destroyed, so no entry outlives its worker.
template <class Worker>
class CZevlinTimerMap {
public:
    void Set(UINT_PTR nId, Worker* p) {
        std::lock_guard<std::mutex> g(m_lock);
        m_map[nId] = p;
    }
    void Remove(UINT_PTR nId) {
        std::lock_guard<std::mutex> g(m_lock);
        m_map.erase(nId);
    }
    void RemoveWorker(const Worker* p) {
        std::lock_guard<std::mutex> g(m_lock);
        std::erase_if(m_map, [&](const auto& e) { return e.second == p; });
    }
    Worker* Find(UINT_PTR nId) {
        std::lock_guard<std::mutex> g(m_lock);
        const auto it = m_map.find(nId);
        return it == m_map.end() ? nullptr : it->second;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_map.size();
    }

private:
    std::mutex m_lock;
    std::map<UINT_PTR, Worker*> m_map;
};
