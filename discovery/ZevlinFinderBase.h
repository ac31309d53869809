// What the finders of both protocols share around their worker: posting a search, waiting for its end
// on the caller's thread, and handing the worker's device lists to the user interface.
#pragma once

#include "discovery/ZevlinBaseFinderThread.h"

class CZevlinFinderBase {
public:
    virtual ~CZevlinFinderBase() = default;

    // List forwarders; counts are -1 and records "" without a worker.
    void FillListBox(IDeviceListBox* pListBox, int bPorts);
    void FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts);
    int GetList1Count();
    int GetList2Count();
    CString GetRecordAtList(int bList2, int nIndex, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy);
    void SortBothLists();

    int m_bStartPosted = 0;

protected:
    // The finder's worker; null when there is none.
    virtual CZevlinBaseFinderThread* Worker() const = 0;
    // Posts the search (WM_ZEVLIN_START_SEARCHING) after clearing an old end of search; the result, also in m_bStartPosted.
    int PostSearch(WPARAM wParam, LPARAM lParam);
    // After a posted start: 1000 ms pause, then up to nTimeoutMs for the worker's end of search. false when
    // the start was not posted, the wait ran out, or the search ended as a failure (the last two logged
    // as pszClass's FinishZevlinSearching()).
    bool WaitForSearchEnd(int nTimeoutMs, const wchar_t* pszClass);
};
