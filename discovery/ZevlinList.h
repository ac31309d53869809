// Device lists: ordered lists of ZevlinInfo values with an optional re-entrant lock, and the operations on
// any such list (sorting, duplicate marking, appending, access by index, the list-line texts and the filling
// of the dialog's list box and of a device combo box).
//
// Records are copied in and out; nobody keeps a pointer or index into a list across operations. Every
// operation that takes a lock pointer locks it for its whole run and skips locking when it is null. A holder
// of two list locks always takes list 1's before list 2's (see CZevlinDeviceLists).
#pragma once

#include "discovery/IDeviceComboBox.h"
#include "discovery/IDeviceListBox.h"
#include "discovery/ZevlinInfo.h"
#include "platform/winapi/CString.h"

#include <mutex>
#include <vector>

using ZevlinList = std::vector<ZevlinInfo>;
// Re-entrant, so an operation holding a list's lock may call one that takes it again.
using ZevlinListLock = std::recursive_mutex;

// Locks a list lock for a scope; does nothing for a null lock.
class ZevlinListGuard {
public:
    explicit ZevlinListGuard(ZevlinListLock* pLock) : m_pLock(pLock) { if (m_pLock) m_pLock->lock(); }
    ~ZevlinListGuard() { if (m_pLock) m_pLock->unlock(); }
    ZevlinListGuard(const ZevlinListGuard&) = delete;
    ZevlinListGuard& operator=(const ZevlinListGuard&) = delete;

private:
    ZevlinListLock* m_pLock;
};

inline constexpr wchar_t kDuplicitIPNote[] = L"duplicit IP!";

// Ascending by the sort key FormatIPAndPort(record, 0, 0), compared as text (so ".10" comes before ".9" of
// one network); records with equal keys keep their order. Null list: nothing.
void SortZevlinList(ZevlinList* pList, ZevlinListLock* pLock);

// Clears bDuplicitIP everywhere, then sets it in every record whose IP text is shared by a record with a
// different MAC text (both compared case-sensitively as whole texts). The same IP with the same MAC (one
// unit heard on two interfaces) marks nothing. Null list: nothing.
void MarkDuplicateIPs(ZevlinList* pList, ZevlinListLock* pLock);

// Appends copies of pSrc's records to pDest under the given lock; nothing when either list is null.
void AppendList(ZevlinList* pDest, const ZevlinList* pSrc, ZevlinListLock* pLock);
// The same for a list that is no longer needed: its records are moved over and it is left empty.
void AppendList(ZevlinList* pDest, ZevlinList&& src, ZevlinListLock* pLock);

// Number of records whose szIP equals szIP (case-sensitive); 0 for an empty szIP or a null list. Takes no
// lock: the caller holds it.
int CountRecordsWithIP(const ZevlinList* pList, const CString& szIP);

// Record access by index: returns the IP text; pszMAC, pnPort (nListenPort0 when above 0, else nListenPort1)
// and pCopy receive the record's values when they are given. Out of range (or a null list): "", MAC "",
// port -1 and an empty record (empty texts, the other fields at their reset values).
CString GetRecordAt(const ZevlinList* pList, ZevlinListLock* pLock, int index, CString* pszMAC, int* pnPort,
                    ZevlinInfo* pCopy);

// The IP-and-port text: the sort key with (0, 0), the port column of a list line with (1, 1). bSpaced puts
// a blank before each colon; bNumeric shows port numbers (else only unknown ports, and the DALI1/DALI2 names
// of a two-head gateway). Null record: "?".
CString FormatIPAndPort(const ZevlinInfo* pRec, int bSpaced, int bNumeric);

// The name column: the type name padded or cut to 9 characters, then the bracketed device name and note
// (full form), or the bracketed device name or type name alone (short form); "duplicit IP!" for a marked
// record. Null record: "".
CString FormatRecordName(const ZevlinInfo* pRec, int bFull);

// One line of the device list box: "%-15s %-17s  [%s] %-9s" of IP, MAC, platform and full name, or with
// ports "%-19s %-17s  [%s] %-9s" with the IP-and-port text in the first column. Control characters in the
// texts (a unit's name, its module's name) are shown as the log shows them ("\xNN", ShowControlChars), each
// column counting the shown text, so that one unit is always one line.
CString FormatDeviceListLine(const ZevlinInfo& rec, int bPorts);

// Empties the list box and adds one line per record in list order, under the lock. No list box: nothing; a
// null list leaves the list box empty.
void FillListBox(IDeviceListBox* pListBox, const ZevlinList* pList, ZevlinListLock* pLock, int bPorts);

// Fills a device combo box: a valid IPv4 szPreselect goes first as its own entry (with nPort made into a
// label when it carries no port), then the records are inserted before it, "%s %s" of FormatIPAndPort(1, 0)
// and the short name. The record matching szPreselect and nPort (any port when nPort is negative) is
// selected; without a match the edit text shows szPreselect with its port, or the first entry is selected.
void FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, const ZevlinList* pList,
                     ZevlinListLock* pLock);

// a + b + c, and a + b.
CString ConcatStrings(const CString& a, const CString& b, const CString& c);
CString ConcatStrings(const CString& a, const CString& b);
