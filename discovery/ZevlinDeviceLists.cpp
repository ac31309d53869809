#include "discovery/ZevlinDeviceLists.h"

#include "core/SysOut.h"

#include <new>
#include <string_view>
#include <unordered_map>

CZevlinDeviceLists::CZevlinDeviceLists()
    : m_pLockList(std::make_unique<ZevlinListLock>()), m_pLockList2(std::make_unique<ZevlinListLock>()) {}

CZevlinDeviceLists::~CZevlinDeviceLists() = default;

int CZevlinDeviceLists::AddToList(ZevlinInfo info) {
    ZevlinListGuard guard(m_pLockList.get());
    if (m_lstZevlinList.size() >= static_cast<size_t>(kMaxList1Records)) {
        if (!m_bList1FullReported) {
            m_bList1FullReported = true;
            WriteLnWarnToLog(L"CZevlinDeviceLists::AddToList() - seznam 1 ma %i zaznamu, vic jedno hledani neuklada: "
                             L"dalsi odpovedi tohoto hledani se do seznamu nedostanou",
                             kMaxList1Records);
        }
        return -1;
    }
    // A long search gets the room for the most the list takes in one step: its records are moved no more,
    // and the system hands a block that large over untouched, a page as records reach it. Growing by
    // doubling would write every record again into fresh memory at each step, page faults the receiving
    // worker pays for while thousands of answers wait.
    if (m_lstZevlinList.size() == static_cast<size_t>(kList1FullRoomFrom)) m_lstZevlinList.reserve(kMaxList1Records);
    m_lstZevlinList.push_back(std::move(info));
    return static_cast<int>(m_lstZevlinList.size()) - 1;
}

void CZevlinDeviceLists::ClearList1() {
    ZevlinListGuard guard(m_pLockList.get());
    m_lstZevlinList.clear();
    m_bList1FullReported = false;
}

void CZevlinDeviceLists::CompactList1() {
    ZevlinListGuard guard(m_pLockList.get());
    try {
        ZevlinList fresh;
        fresh.reserve(m_lstZevlinList.capacity());
        fresh.assign(m_lstZevlinList.begin(), m_lstZevlinList.end());
        m_lstZevlinList.swap(fresh);
    } catch (const std::bad_alloc&) {
        // Only the order of the records in memory was to change.
    }
}

void CZevlinDeviceLists::ClearList2() {
    ZevlinListGuard guard(m_pLockList2.get());
    m_lstZevlinList2.clear();
}

int CZevlinDeviceLists::GetList1Count() {
    ZevlinListGuard guard(m_pLockList.get());
    return static_cast<int>(m_lstZevlinList.size());
}

int CZevlinDeviceLists::GetList2Count() {
    ZevlinListGuard guard(m_pLockList2.get());
    return static_cast<int>(m_lstZevlinList2.size());
}

int CZevlinDeviceLists::CountRecordsWithIP(const CString& szIP) const {
    return ::CountRecordsWithIP(&m_lstZevlinList, szIP);
}

void CZevlinDeviceLists::CreateZNList2(int bCheckDuplicates) {
    ZevlinListGuard guard1(m_pLockList.get());   // list 1 first, always
    ZevlinListGuard guard2(m_pLockList2.get());
    m_lstZevlinList2.clear();
    m_lstZevlinList2.reserve(m_lstZevlinList.size());
    // Counted once up front: the notes written below do not change any IP (the keys are views of the
    // records' own address texts, which stay in place).
    std::unordered_map<std::wstring_view, int> ipCounts;
    if (bCheckDuplicates) {
        ipCounts.reserve(m_lstZevlinList.size());
        for (const ZevlinInfo& r : m_lstZevlinList) {
            if (!r.szIP.IsEmpty()) ++ipCounts[std::wstring_view(r.szIP.str())];
        }
    }
    for (ZevlinInfo& r : m_lstZevlinList) {
        if (bCheckDuplicates && !r.szIP.IsEmpty() && ipCounts[std::wstring_view(r.szIP.str())] >= 2) {
            r.szAdditInfo = kDuplicitIPNote;
            m_lstZevlinList2.push_back(r);
            continue;
        }
        AppendPortEntries(r);
    }
}   // list 2's lock is released before list 1's

void CZevlinDeviceLists::AppendPortEntries(const ZevlinInfo& info) {
    if (!info.bnIsHalvoria) {
        m_lstZevlinList2.push_back(info);
        return;
    }
    ZevlinInfo& head1 = m_lstZevlinList2.emplace_back(info);
    head1.bListenCheck1 = 0;
    head1.nListenPort1 = -1;
    ZevlinInfo& head2 = m_lstZevlinList2.emplace_back(info);
    head2.bListenCheck0 = 0;
    head2.nListenPort0 = -1;
}

void CZevlinDeviceLists::MarkDuplicateIPs() { ::MarkDuplicateIPs(&m_lstZevlinList, m_pLockList.get()); }

void CZevlinDeviceLists::SortBothLists() {
    SortZevlinList(&m_lstZevlinList, m_pLockList.get());
    SortZevlinList(&m_lstZevlinList2, m_pLockList2.get());
}

void CZevlinDeviceLists::BuildListsAfterSearch() {
    ::MarkDuplicateIPs(&m_lstZevlinList, m_pLockList.get());
    CreateZNList2(0);
    SortZevlinList(&m_lstZevlinList2, m_pLockList2.get());
    SortZevlinList(&m_lstZevlinList, m_pLockList.get());
}

void CZevlinDeviceLists::CopyListTo(int bList2, ZevlinList* pDest) {
    if (!pDest) return;
    ZevlinList* pSrc = GetListByFlag(bList2);
    ZevlinListGuard guard(GetListLockByFlag(bList2));
    if (pDest == pSrc) return;   // a list copied onto itself stays as it is
    *pDest = *pSrc;
}

CString CZevlinDeviceLists::GetRecordAtList1(int index, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy) {
    return GetRecordAt(&m_lstZevlinList, m_pLockList.get(), index, pszMAC, pnPort, pCopy);
}

CString CZevlinDeviceLists::GetRecordAtList2(int index, CString* pszMAC, int* pnPort, ZevlinInfo* pCopy) {
    return GetRecordAt(&m_lstZevlinList2, m_pLockList2.get(), index, pszMAC, pnPort, pCopy);
}

int CZevlinDeviceLists::GetFirstRecordIP(CString* pszIP, int* pnPort) {
    CString szIP;
    int nPort = -1;
    {
        ZevlinListGuard guard(m_pLockList.get());
        if (!m_lstZevlinList.empty()) {
            szIP = m_lstZevlinList.front().szIP;
            nPort = m_lstZevlinList.front().nListenPort0;
        }
    }
    if (pszIP) *pszIP = szIP;
    if (pnPort) *pnPort = nPort;
    return szIP.IsEmpty() ? 0 : 1;
}

CString CZevlinDeviceLists::JoinIPs(int bList2) {
    ZevlinListGuard guard(GetListLockByFlag(bList2));
    CString s;
    bool first = true;
    for (const ZevlinInfo& r : *GetListByFlag(bList2)) {
        if (!first) s += L", ";
        s += r.szIP;
        first = false;
    }
    return s;
}

CString CZevlinDeviceLists::GetList1IPAddrs() { return JoinIPs(0); }
CString CZevlinDeviceLists::GetList2IPAddrs() { return JoinIPs(1); }

void CZevlinDeviceLists::RecreateListLocks() {
    m_pLockList = std::make_unique<ZevlinListLock>();
    m_pLockList2 = std::make_unique<ZevlinListLock>();
}

void CZevlinDeviceLists::FillListBox(IDeviceListBox* pListBox, int bPorts) {
    ::FillListBox(pListBox, GetListByFlag(bPorts), GetListLockByFlag(bPorts), bPorts);
}

void CZevlinDeviceLists::FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, int bPorts) {
    ::FillDeviceCombo(pCombo, szPreselect, nPort, GetListByFlag(bPorts), GetListLockByFlag(bPorts));
}
