// The owner of the NetBurner worker: starts its thread, starts a search by a thread message and finishes
// it on the caller's thread (waits for the worker's end of search, then builds and sorts the lists).
#pragma once

#include "discovery/netburner/ZevlinNBurnFinderThread.h"
#include "discovery/ZevlinFinderBase.h"

class CZevlinNBurnFinder : public CZevlinFinderBase {
public:
    // Creates the worker and starts its loop.
    CZevlinNBurnFinder();
    // Stops the worker's thread (its loop ends and closes its sockets), then deletes it.
    ~CZevlinNBurnFinder() override;
    CZevlinNBurnFinder(const CZevlinNBurnFinder&) = delete;
    CZevlinNBurnFinder& operator=(const CZevlinNBurnFinder&) = delete;

    // Posts the search (WM_ZEVLIN_START_SEARCHING): bWebPages in the low word of lParam, bPingAndAIndex in the high word.
    // The result of the post, also kept in m_bStartPosted.
    virtual int StartZevlinSearching(int bWebPages, int bPingAndAIndex, int nUnused);
    // After a posted start: 1000 ms pause, then up to nTimeoutMs (negative: 5000) for the worker's end of
    // search; then list 2 (from the web pages or from list 1) and both lists sorted; 1. 0 when the start
    // was not posted or the wait ran out (logged; nothing built).
    virtual int FinishZevlinSearching(int nTimeoutMs);

    // bRecreate: a new worker in place of the old one (stopped first); 0: the worker stopped and deleted.
    void RecreateOrKillZNBFinderThread(int bRecreate);
    // Waits for a configuration send that went out (negative: 5000 ms); a send that does not end in time
    // gets a new worker. Then the lists are built. The wait's result.
    int FinishWithThreadRecovery(int nTimeoutMs);

    CZevlinNBurnFinderThread* m_pNBThrd = nullptr;

protected:
    CZevlinBaseFinderThread* Worker() const override { return m_pNBThrd; }

private:
    void CreateWorker();
    void DeleteWorker();
};
