// The owner of the STM32 worker: starts its thread, starts a search by a thread message and finishes it
// on the caller's thread (waits for the worker's end of search, then notes firmware versions, marks
// duplicate addresses, builds and sorts the lists).
#pragma once

#include "discovery/ZevlinStm32FinderThread.h"

class CZevlinStm32Finder {
public:
    // Creates the worker (with the build-time test switch) and starts its loop.
    explicit CZevlinStm32Finder(int bTestMode);
    // Stops the worker's thread (its loop ends and closes its sockets), then deletes it.
    virtual ~CZevlinStm32Finder();
    CZevlinStm32Finder(const CZevlinStm32Finder&) = delete;
    CZevlinStm32Finder& operator=(const CZevlinStm32Finder&) = delete;

    // Posts the search (WM_USER+1); the result of the post, also kept in m_bStartPosted.
    virtual int StartZevlinSearching();
    // After a posted start: 1000 ms pause, then up to nTimeoutMs (negative: 10000) for the worker's end of
    // search; then the lists are finished; 1. 0 when the start was not posted or the wait ran out.
    virtual int FinishZevlinSearching(int nTimeoutMs);

    // List forwarders; counts are -1 and records "" without a worker.
    void FillListBox(IDeviceListBox* pListBox, int bPorts);
    void FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts);
    int GetList1Count();
    int GetList2Count();
    CString GetRecordAtList(int bList2, int nIndex, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy);
    void SortBothLists();

    // bRecreate: a new worker in place of the old one (stopped first); 0: the worker stopped and deleted.
    void RecreateOrKillStmFinderThread(int bRecreate);

    CZevlinStm32FinderThread* m_pStm32Thrd = nullptr;
    int m_bTestMode = 0;
    int m_bStartPosted = 0;

private:
    void CreateWorker();
    void DeleteWorker();
};
