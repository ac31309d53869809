// The two device lists of a discovery worker with their locks and every operation on them.
//
// List 1 (m_lstZevlinList) holds one record per answer received; list 2 (m_lstZevlinList2), the port list,
// one record per unit and port, built from list 1 after a search. The worker thread appends to list 1 and
// empties both at the start of a search; the user-interface thread does the rest after the search ended.
// Each list has its own re-entrant lock. Lock order: an operation that needs both takes list 1's lock first,
// then list 2's, and holds both to its end; every other operation holds one lock at a time.
//
// A discovery worker inherits this class, so the operations are the worker's members.
#pragma once

#include "discovery/ZevlinList.h"

#include <memory>

class CZevlinDeviceLists {
public:
    CZevlinDeviceLists();
    virtual ~CZevlinDeviceLists();
    CZevlinDeviceLists(const CZevlinDeviceLists&) = delete;
    CZevlinDeviceLists& operator=(const CZevlinDeviceLists&) = delete;

    // The most records list 1 takes between two emptyings (one search): room for ten thousand units and
    // each heard twice, while a flood of datagrams that pass for answers cannot take all memory.
    static constexpr int kMaxList1Records = 20000;
    // From this many records on, list 1 has room for kMaxList1Records at once (see AddToList).
    static constexpr int kList1FullRoomFrom = 1024;

    // Appends a copy to list 1 under its lock; returns its index. A full list 1 (kMaxList1Records) takes
    // nothing more and returns -1; the first refusal since the list was emptied logs one warning.
    int AddToList(ZevlinInfo info);
    void ClearList1();
    // Gives list 1's records fresh memory of their own, side by side, and lets the old copies go: the same
    // records in the same order, the same room. The answers of a search arrive among the worker's other
    // allocations (raw records, log lines), so a long list lies spread over many pages, and the steps that
    // build the lists after the search visit every record several times. The worker does it while the search
    // still waits for late answers, so that nobody waits for it. Without the memory it keeps the list as it is.
    void CompactList1();
    void ClearList2();
    int GetList1Count();
    int GetList2Count();
    // Records of list 1 with this IP text; takes no lock (the caller holds list 1's).
    int CountRecordsWithIP(const CString& szIP) const;

    // Builds list 2 from list 1: per record one entry, or two for a two-head unit (head 1 with head 2
    // switched off, then head 2 with head 1 switched off). With bCheckDuplicates, a record whose IP occurs
    // twice or more in list 1 gets the note "duplicit IP!" in both lists and is not split.
    void CreateZNList2(int bCheckDuplicates);
    // Marks duplicate IPs in list 1.
    void MarkDuplicateIPs();
    // Sorts list 1, then list 2, each under its own lock.
    void SortBothLists();
    // MarkDuplicateIPs on list 1, CreateZNList2(0), then sorts list 2 and list 1.
    void BuildListsAfterSearch();
    // Empties pDest, then appends copies of list 2 (bList2 non-zero) or list 1. Null pDest: nothing.
    void CopyListTo(int bList2, ZevlinList* pDest);

    // Access by index (see GetRecordAt).
    CString GetRecordAtList1(int index, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy);
    CString GetRecordAtList2(int index, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy);
    // IP text and nListenPort0 of list 1's first record ("" and -1 for an empty list); 1 when the IP text is
    // not empty. Null outputs are skipped.
    int GetFirstRecordIP(CString* pszIP, int* pnPort);
    // The IP texts of a list in list order, joined by ", ".
    CString GetList1IPAddrs();
    CString GetList2IPAddrs();

    ZevlinList* GetListByFlag(int bList2) { return bList2 ? &m_lstZevlinList2 : &m_lstZevlinList; }
    ZevlinListLock* GetListLockByFlag(int bList2) { return bList2 ? m_pLockList2.get() : m_pLockList.get(); }
    // Replaces both locks with new ones; only while no other thread can touch the lists.
    void RecreateListLocks();

    // Fills a list box from list 2 (bPorts non-zero) or list 1.
    void FillListBox(IDeviceListBox* pListBox, int bPorts);
    // Fills a combo box from list 2 (bPorts non-zero) or list 1.
    void FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts);

protected:
    // Appends the record to list 2 (the caller holds its lock): once, or for a two-head unit twice, head 1
    // with head 2 switched off, then head 2 with head 1 switched off.
    void AppendPortEntries(const ZevlinInfo& info);

    ZevlinList m_lstZevlinList;
    ZevlinList m_lstZevlinList2;
    std::unique_ptr<ZevlinListLock> m_pLockList;
    std::unique_ptr<ZevlinListLock> m_pLockList2;

private:
    CString JoinIPs(int bList2);

    bool m_bList1FullReported = false;  // under m_pLockList
};
