// The frame both discovery workers share: a worker thread with one message loop (thread messages, socket
// notifications and the search timer arrive one at a time), its ports of the current operation, one per
// local IPv4 interface, the interface table of the last search, the two device lists with their locks and
// the search-finished event. The device lists and their operations come from CZevlinDeviceLists.
//
// The network is reached only through the worker's transport (DiscoveryPort.h): it lists the interfaces
// and opens the ports, whose datagrams come back to the worker's ProcessPacket. The real transport opens
// the protocol's sockets; a test puts its own in place and drives the worker without a network.
//
// An operation (a search or a request) opens the sockets, sends, arms the 1500 ms timer and returns; the
// replies are read by the loop; the third tick, 4.5 s after the send, closes the sockets and sets the
// events. A new operation while one runs starts over.
//
// Nothing a handler lets out leaves the worker: an exception out of a request's handler ends that
// operation at once as a failure (its results say so and its events are set, so the waiting manager
// gets the failure instead of waiting on); out of a timer tick it ends the operation as the third tick
// would; out of a received datagram's handling it loses that datagram, and the operation, which goes
// on, ends as a failure. Each is one error line in the log. The worker is ready for the next request.
//
// Life: a finder creates the worker, starts its thread and later stops it (quit, join) before deleting it.
// The worker closes its own sockets on its own thread when the loop ends.
#pragma once

#include "discovery/DiscoveryPort.h"
#include "discovery/ZevlinDeviceLists.h"
#include "platform/posix/NetInterfaces.h"
#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CEvent.h"
#include "platform/posix/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class CZevlinBaseFinderThread : public CWorkerThread, public CZevlinDeviceLists {
    // The first member, so it outlives the ports it opened.
    std::unique_ptr<IDiscoveryTransport> m_pTransport;

public:
    static constexpr int kMaxInterfaces = 20;
    static constexpr UINT kTimerElapseMs = 1500;
    static constexpr int kTicksPerOperation = 3;

    // pTransport: how the worker reaches the network (the protocol's sockets, or a test's stand-in).
    explicit CZevlinBaseFinderThread(std::unique_ptr<IDiscoveryTransport> pTransport);
    ~CZevlinBaseFinderThread() override;

    // Searches are started and finished by the finders, not by the workers.
    virtual int StartZevlinSearching(int, int, int) = 0;
    virtual int FinishZevlinSearching(int) = 0;

    // ---- Frame operations (worker thread) ----
    // Closes every port of the current operation.
    void CloseAllSockets();
    // Ends the helper threads: each gets up to nWaitMs to end by itself, then is asked to quit and joined
    // (there is no killing a thread here).
    void KillHelperThreads(int nWaitMs);
    void AddHelperThread(CWorkerThread* pThread);
    // The local IPv4 interfaces into m_aIfaceInfo; their number, 0 when the system cannot be asked.
    int ReadInterfaceList();
    // Opens the port of interface nIndex into m_pSocketArr[nIndex] (closing one still there), for requests
    // to pbyTarget (null: broadcast; szTarget names it in the log); what arrives on it goes to
    // ProcessPacket. *pbInitSucc = 1 when it is ready. The port, or null for an index out of range.
    IDiscoveryPort* OpenSocket(int nIndex, const uint8_t* pbyTarget, const CString& szTarget, int* pbInitSucc);
    // A datagram received on a port of this worker: the protocol's parser. 1 when it gave a record.
    virtual int ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) = 0;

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
    std::unique_ptr<IDiscoveryPort> m_pSocketArr[kMaxInterfaces];  // the ports of the current operation
    INTERFACE_INFO m_aIfaceInfo[kMaxInterfaces] = {};
    int m_nIfaceCount = 0;
    int m_bSearchRunning = 0;

    // When the last operation ended at its third tick (tick clock, microseconds; 0 before the first end),
    // written before its events are set: lets a measurement start where the finishing steps start.
    std::atomic<std::int64_t> m_nOperationEndUs{0};
    // Set when an exception cut the current operation short or lost one of its datagrams; cleared when a
    // request (a thread message) starts an operation. Written before the operation's events are set.
    std::atomic<int> m_bOperationFailed{0};
    // The id of the last request for one unit (its block's nRequestId) whose handler has ended, its results
    // in place; written before the handler releases the request's wait. The waiting manager tells its own
    // request's end by it from an event an earlier operation left set.
    std::atomic<std::uint32_t> m_nRequestEnded{0};

    TIMERPROC m_pfnTimerProc = nullptr;
    UINT_PTR m_nTimerId = 0;
    int m_nTickCount = 0;
    std::list<CWorkerThread*> m_lstHelperThreads;
    CCriticalSection* m_pLockHelperThreads = nullptr;

protected:
    // The worker's class name, as its log lines begin.
    virtual const wchar_t* ClassName() const = 0;
    // The operation has ended at its third tick (sockets closed, search event set); the STM32 worker
    // also releases its request events here.
    virtual void OnOperationEnded() {}
    // The handler of request nMessage let an exception out: the protocol records the request's failure
    // (and releases a wait of its own) before the operation's events are set.
    virtual void OnRequestFailed(UINT /*nMessage*/) {}
    // Where the loop reports an exception of this worker's handlers (see the file comment).
    void OnHandlerException(LoopStep step, UINT nMessage, const char* pszWhat) noexcept override;
    // A new operation timer is about to be armed.
    virtual void OnOperationStarting() {}
    // The handler of request nId has begun / has its results (also when an exception ended it): the
    // latter makes the request's end known (m_nRequestEnded); the protocol releases the wait after it.
    void BeginRequest(std::uint32_t nId) noexcept { m_nRequestInHand = nId; }
    void PublishRequestEnd() noexcept { m_nRequestEnded = m_nRequestInHand; }
    // The protocol's timer map: enter / remove this worker under a timer id.
    virtual void RegisterTimer(UINT_PTR nId) = 0;
    virtual void UnregisterTimer(UINT_PTR nId) = 0;
    // The timer's ticks come straight to this worker.
    void OnThreadTimer(UINT_PTR nIDEvent, TIMERPROC lpTimerFunc) override;
    // The loop has ended: the worker closes what it opened on its thread.
    int ExitInstance() override;

private:
    std::uint32_t m_nRequestInHand = 0;  // the request being handled (worker thread only)

    // Ends the current operation: sockets closed, the operation's events set.
    void EndOperation();
    // Ends the current operation at once as a failure (the timer killed; with bRequestFailed the
    // request's results too).
    void FailOperation(bool bRequestFailed, UINT nMessage) noexcept;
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
