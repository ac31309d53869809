// The owner of the STM32 worker: starts its thread, starts a search by a thread message and finishes it
// on the caller's thread (waits for the worker's end of search, then notes firmware versions, marks
// duplicate addresses, builds and sorts the lists).
#pragma once

#include "discovery/stm32/ZevlinStm32FinderThread.h"
#include "discovery/ZevlinFinderBase.h"

class CZevlinStm32Finder : public CZevlinFinderBase {
public:
    // Creates the worker (with the build-time test switch) and starts its loop.
    explicit CZevlinStm32Finder(int bTestMode);
    // Stops the worker's thread (its loop ends and closes its sockets), then deletes it.
    ~CZevlinStm32Finder() override;
    CZevlinStm32Finder(const CZevlinStm32Finder&) = delete;
    CZevlinStm32Finder& operator=(const CZevlinStm32Finder&) = delete;

    // Posts the search (WM_ZEVLIN_START_SEARCHING); the result of the post, also kept in m_bStartPosted.
    virtual int StartZevlinSearching();
    // After a posted start: 1000 ms pause, then up to nTimeoutMs (negative: 10000) for the worker's end of
    // search; then the lists are finished; 1. 0 when the start was not posted or the wait ran out.
    virtual int FinishZevlinSearching(int nTimeoutMs);

    // bRecreate: a new worker in place of the old one (stopped first); 0: the worker stopped and deleted.
    void RecreateOrKillStmFinderThread(int bRecreate);

    CZevlinStm32FinderThread* m_pStm32Thrd = nullptr;
    int m_bTestMode = 0;

protected:
    CZevlinBaseFinderThread* Worker() const override { return m_pStm32Thrd; }

private:
    void CreateWorker();
    void DeleteWorker();
};
