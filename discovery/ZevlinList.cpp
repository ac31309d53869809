#include "discovery/ZevlinList.h"

#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "net/AddressText.h"
#include "net/DeviceTypes.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// An empty record: empty texts, every number at its reset value.
ZevlinInfo EmptyRecord() {
    ZevlinInfo info;
    ClearZevlinInfo(&info);
    info.szIP.Empty();
    info.szDeviceName.Empty();
    return info;
}

// Sort keys compare as whole texts on their code units, unsigned, a shorter text first.
bool KeyLess(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::make_unsigned_t<wchar_t>>(a[i]);
        const auto y = static_cast<std::make_unsigned_t<wchar_t>>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Puts the records into the order given (order[i] is the old index of the record that goes to i), each
// record moved along its cycle once, so the list is never held twice.
void ApplyOrder(ZevlinList& list, const std::vector<size_t>& order) {
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start] || order[start] == start) continue;
        ZevlinInfo held = std::move(list[start]);
        size_t to = start;
        for (;;) {
            placed[to] = true;
            const size_t from = order[to];
            if (from == start) {
                list[to] = std::move(held);
                break;
            }
            list[to] = std::move(list[from]);
            to = from;
        }
    }
}

// Appends a text as "%-<width>s" shows it: up to its first NUL, blanks after it up to the width, a longer
// text whole; its control characters shown as "\xNN" (ShowControlChars), so that a unit's text can't break
// its line or draw in it.
void AppendTextPadded(std::wstring& out, const CString& text, size_t width) {
    const size_t start = out.size();
    out += std::wstring_view(text.c_str());
    ShowControlCharsFrom(out, start);
    if (out.size() - start < width) out.append(width - (out.size() - start), L' ');
}

} // namespace

void SortZevlinList(ZevlinList* pList, ZevlinListLock* pLock) {
    if (!pList) return;
    ZevlinListGuard guard(pLock);
    // A stable sort on keys formatted once gives exactly the order of an exchange sort that swaps only
    // neighbours whose keys are strictly out of order, without its quadratic cost on a long list. A list
    // already in order (sorted again by a later step) is left as it is.
    const size_t n = pList->size();
    std::vector<std::wstring> keys;
    keys.reserve(n);
    for (const ZevlinInfo& rec : *pList) keys.push_back(std::move(FormatIPAndPort(&rec, 0, 0).str()));
    if (std::is_sorted(keys.begin(), keys.end(), KeyLess)) return;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return KeyLess(keys[a], keys[b]); });
    ApplyOrder(*pList, order);
}

void MarkDuplicateIPs(ZevlinList* pList, ZevlinListLock* pLock) {
    if (!pList) return;
    ZevlinListGuard guard(pLock);
    // A record is marked when another record has its IP and a different MAC, that is when its IP comes with
    // at least two different MAC texts. Each address text is read once, into a table of the IPs seen (views
    // of the records' own texts, which stay in place): the texts of a long list lie scattered in memory,
    // and ordering the records by them would visit each many times.
    struct IpGroup {
        const CString* firstMac;
        bool severalMacs;
    };
    std::unordered_map<std::wstring_view, IpGroup> groups;
    groups.reserve(pList->size());
    std::vector<const IpGroup*> groupOf;
    groupOf.reserve(pList->size());
    for (const ZevlinInfo& rec : *pList) {
        auto [it, fresh] = groups.try_emplace(std::wstring_view(rec.szIP.str()), IpGroup{&rec.szMAC, false});
        if (!fresh && !it->second.severalMacs && *it->second.firstMac != rec.szMAC) it->second.severalMacs = true;
        groupOf.push_back(&it->second);
    }
    for (size_t i = 0; i < pList->size(); ++i) (*pList)[i].bDuplicitIP = groupOf[i]->severalMacs ? 1 : 0;
}

void AppendList(ZevlinList* pDest, const ZevlinList* pSrc, ZevlinListLock* pLock) {
    if (!pDest || !pSrc) return;
    ZevlinListGuard guard(pLock);
    if (pDest == pSrc) {
        const ZevlinList copy = *pSrc;   // appending a list to itself must not walk what it appends
        pDest->insert(pDest->end(), copy.begin(), copy.end());
        return;
    }
    pDest->reserve(pDest->size() + pSrc->size());
    pDest->insert(pDest->end(), pSrc->begin(), pSrc->end());
}

void AppendList(ZevlinList* pDest, ZevlinList&& src, ZevlinListLock* pLock) {
    if (!pDest || pDest == &src) return;
    ZevlinListGuard guard(pLock);
    pDest->reserve(pDest->size() + src.size());
    pDest->insert(pDest->end(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.end()));
    src.clear();
}

int CountRecordsWithIP(const ZevlinList* pList, const CString& szIP) {
    if (!pList || szIP.IsEmpty()) return 0;
    return static_cast<int>(std::count_if(pList->begin(), pList->end(), [&szIP](const ZevlinInfo& r) { return r.szIP == szIP; }));
}

CString GetRecordAt(const ZevlinList* pList, ZevlinListLock* pLock, int index, CString* pszMAC, int* pnPort,
                    ZevlinInfo* pCopy) {
    CString szIP;
    CString szMAC;
    int nPort = -1;
    ZevlinInfo rec = EmptyRecord();
    if (pList) {
        ZevlinListGuard guard(pLock);
        if (index >= 0 && static_cast<size_t>(index) < pList->size()) {
            rec = (*pList)[static_cast<size_t>(index)];
            szIP = rec.szIP;
            szMAC = rec.szMAC;
            nPort = rec.nListenPort0 > 0 ? rec.nListenPort0 : rec.nListenPort1;
        }
    }
    if (pszMAC) *pszMAC = szMAC;
    if (pnPort) *pnPort = nPort;
    if (pCopy) *pCopy = rec;
    return szIP;
}

namespace {

CString Decimal(int n) {
    CString s;
    s.Format(L"%i", n);
    return s;
}

// The port text of one head: "?" for an unknown port; the number with bNumeric, else nothing or, for a
// two-head gateway, its head's name on the head's usual port.
CString HeadPortText(int bCheck, int nPort, int bNumeric, bool twoHeads, int nNamedPort, const wchar_t* name) {
    if (!bCheck) return CString();
    if (nPort < 0) return CString(L"?");
    if (bNumeric) return Decimal(nPort);
    if (!twoHeads) return CString();
    return nPort == nNamedPort ? CString(name) : Decimal(nPort);
}

// The text without the white space at its ends (what CString's Trim takes away).
std::wstring_view Trimmed(const CString& text) {
    constexpr std::wstring_view kWhiteSpace = L" \t\n\r\v\f";
    const std::wstring_view v = text.str();
    const size_t first = v.find_first_not_of(kWhiteSpace);
    if (first == std::wstring_view::npos) return {};
    return v.substr(first, v.find_last_not_of(kWhiteSpace) - first + 1);
}

} // namespace

CString FormatIPAndPort(const ZevlinInfo* pRec, int bSpaced, int bNumeric) {
    if (!pRec) return CString(L"?");
    const wchar_t* sep = bSpaced ? L" :" : L":";
    CString s = pRec->szIP;
    if (pRec->nUnitType != 1 || pRec->bnIsHalvoria) {
        const bool twoHeads = pRec->nUnitType == 1;
        const CString head1 = HeadPortText(pRec->bListenCheck0, pRec->nListenPort0, bNumeric, twoHeads, 23, L"DALI1");
        if (!head1.IsEmpty()) s += sep + head1;
        if (twoHeads) {
            const CString head2 = HeadPortText(pRec->bListenCheck1, pRec->nListenPort1, bNumeric, true, 24, L"DALI2");
            if (!head2.IsEmpty()) s += sep + head2;
        }
        return s;
    }
    // A one-head gateway shows its port only when it is not the usual 23.
    if (pRec->nListenPort0 == 23 || pRec->nListenPort0 < 0) return s;
    CString r;
    r.Format(L"%s:%i", s, pRec->nListenPort0);
    return r;
}

namespace {

// FormatRecordName's text, appended to s.
void AppendRecordName(std::wstring& s, const ZevlinInfo& rec, bool bFull) {
    // The type name padded or cut to 9 characters, kept on the stack: every line of a search names a type.
    constexpr size_t kTypeWidth = 9;
    wchar_t typeChars[kTypeWidth];
    const std::wstring_view typeName = ConverterTypeNameText(rec.nUnitType, rec.bnIsHalvoria);
    for (size_t i = 0; i < kTypeWidth; ++i) typeChars[i] = i < typeName.size() ? typeName[i] : L' ';
    const std::wstring_view type(typeChars, kTypeWidth);
    const std::wstring_view name = Trimmed(rec.szDeviceName);
    const std::wstring_view note = Trimmed(rec.szAdditInfo);
    constexpr std::wstring_view kDuplicit = kDuplicitIPNote;
    s.reserve(s.size() + type.size() + name.size() + note.size() + kDuplicit.size() + 8);
    const auto bracketed = [&s](std::wstring_view text) {
        s += L'[';
        s += text;
        s += L']';
    };
    if (bFull) {
        s += type;
        if (!name.empty()) {
            s += L' ';
            bracketed(name);
        }
        if (!note.empty()) {
            s += L' ';
            bracketed(note);
        }
        if (rec.bDuplicitIP && note != kDuplicit) {
            s += L' ';
            s += kDuplicit;
        }
    } else {
        bracketed(name.empty() ? type : name);
        if (rec.bDuplicitIP) {
            s += L' ';
            bracketed(kDuplicit);
        }
    }
}

} // namespace

CString FormatRecordName(const ZevlinInfo* pRec, int bFull) {
    if (!pRec) return CString();
    std::wstring s;
    AppendRecordName(s, *pRec, bFull != 0);
    return CString(std::move(s));
}

CString FormatDeviceListLine(const ZevlinInfo& rec, int bPorts) {
    // "%-19s %-17s  [%s] %-9s" (ports) or "%-15s %-17s  [%s] %-9s", put together without the format engine:
    // a search of thousands of units fills the list box with a line for each.
    std::wstring line;
    line.reserve(96);
    if (bPorts) AppendTextPadded(line, FormatIPAndPort(&rec, 1, 1), 19);
    else AppendTextPadded(line, rec.szIP, 15);
    line += L' ';
    AppendTextPadded(line, rec.szMAC, 17);
    line += L"  [";
    AppendTextPadded(line, rec.szPlatformName, 0);
    line += L"] ";
    // The name column as "%s" shows it: up to a NUL (a unit's name may hold one), then with its control
    // characters shown; it is never shorter than its 9-character type name.
    const size_t nameStart = line.size();
    AppendRecordName(line, rec, true);
    if (const size_t nul = line.find(L'\0', nameStart); nul != std::wstring::npos) line.resize(nul);
    ShowControlCharsFrom(line, nameStart);
    if (line.size() < nameStart + 9) line.append(nameStart + 9 - line.size(), L' ');
    return CString(std::move(line));
}

void FillListBox(IDeviceListBox* pListBox, const ZevlinList* pList, ZevlinListLock* pLock, int bPorts) {
    if (!pListBox) return;
    // The list box shows the lines once they are all in, after the list's lock has been released.
    struct WholeFill {
        IDeviceListBox* box;
        explicit WholeFill(IDeviceListBox* b) : box(b) { box->BeginFill(); }
        ~WholeFill() { box->EndFill(); }
    } fill(pListBox);
    pListBox->ResetContent();
    if (!pList) return;
    ZevlinListGuard guard(pLock);
    for (const ZevlinInfo& rec : *pList) pListBox->AddString(FormatDeviceListLine(rec, bPorts));
}

void FillDeviceCombo(IDeviceComboBox* pCombo, const CString& szPreselect, int nPort, const ZevlinList* pList,
                     ZevlinListLock* pLock) {
    if (!pCombo) return;
    pCombo->ResetContent();
    if (ParseIPv4Text(szPreselect, nullptr, nullptr)) {
        int nOwnPort = -1;
        pCombo->AddString(GetPortFromIpPortText(szPreselect, &nOwnPort) ? szPreselect
                                                                         : MakeHostPortLabel(szPreselect, nPort, 1, 0));
    }
    int nSel = -1;
    if (pList) {
        ZevlinListGuard guard(pLock);
        int nInserted = 0;
        for (const ZevlinInfo& rec : *pList) {
            CString line;
            line.Format(L"%s %s", FormatIPAndPort(&rec, 1, 0), FormatRecordName(&rec, 0));
            const int index = pCombo->InsertString(nInserted, line);
            ++nInserted;
            const bool portMatches = nPort < 0 || (rec.bListenCheck0 && nPort == rec.nListenPort0) ||
                                     (rec.bListenCheck1 && nPort == rec.nListenPort1);
            if (rec.szIP == szPreselect && portMatches) nSel = index;
        }
    }
    if (nSel >= 0) {
        pCombo->SetCurSel(nSel);
    } else if (!szPreselect.IsEmpty()) {
        pCombo->SetWindowText(MakeHostPortLabel(szPreselect, nPort, 1, 0));
    } else if (pCombo->GetCount() > 0) {
        pCombo->SetCurSel(0);
    }
}

CString ConcatStrings(const CString& a, const CString& b, const CString& c) { return a + b + c; }
CString ConcatStrings(const CString& a, const CString& b) { return a + b; }
