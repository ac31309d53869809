// The readers of the units' web pages "index.html" and "aindex.html" (members of CWebClientBase).
#include "net/WebClientBase.h"

#include "core/SysOut.h"
#include "net/DeviceTypes.h"
#include "net/HtmlValues.h"
#include "platform/winapi/Crt.h"

#include <cstdlib>

namespace {

// The page's text, or the request's (negative) result.
int ReadPage(const CString& szIp, const wchar_t* pszPage, CString* pszText) {
    // The request hands back a buffer that this function frees, so its text is copied into pszText
    // first; pszText changes only when the request succeeded and returned data.
    wchar_t* pszDataW = nullptr;
    const int nResult = CWebClientBase::InetSendRequestAndReadData(szIp, 0, pszPage, &pszDataW, nullptr, nullptr, -1);
    if (nResult >= 0 && pszDataW) *pszText = pszDataW;
    std::free(pszDataW);
    return nResult;
}

// The type a device name suggests when the page title names none.
int TypeFromDeviceName(CString szName) {
    // The match ignores case and the tests run in order, so the first fragment found decides:
    // "SerKnx1" becomes "serknx1", which contains "ser", so the "knx" test is never reached.
    szName.MakeLower();
    if (szName.Find(L"dal") >= 0) return kUnitTypeDaliGateway;
    if (szName.Find(L"ser") >= 0) return kUnitTypeQuorvel;
    if (szName.Find(L"knx") >= 0) return kUnitTypeTessaly;
    return kUnitTypeNone;
}

// "Checked" in any case gives 1; any other text, the empty one included, gives 0.
int IsChecked(CString szCheck) { return szCheck.MakeLower() == L"checked" ? 1 : 0; }

// A listen port input: a non-empty value read as a decimal number; false when missing or empty.
bool ReadPort(const CString& szPage, const wchar_t* pszName, int* pnPort) {
    CString szPort;
    // A value that is present but empty counts as missing, so the caller's port keeps its earlier
    // value.
    if (!GetHtmlInputValue(szPage, pszName, &szPort, 0) || szPort.IsEmpty()) return false;
    *pnPort = zf::crt::_wtoi(szPort);
    return true;
}

template <class T>
void Put(T* pOut, const T& value) {
    // A null output pointer is skipped, so callers pass nullptr for the results they don't need.
    if (pOut) *pOut = value;
}

} // namespace

int CWebClientBase::GetIndexHtmlFromZevlinConvAndParse(const CString& szIp, int* pnType, CString* pszDeviceName,
                                                       int* pbIsHalvoria, CString* pszPageText, int* pbCantConnect) {
    int nResult = 0;
    int nType = kUnitTypeNone;
    int nSubtype = kSubtypeNone;
    CString szDeviceName = L"?";
    CString szPage;
    const int nRequest = ReadPage(szIp, L"index.html", &szPage);
    if (nRequest >= 0) {
        szDeviceName = L"??";
        CString szTitle;
        if (GetHtmlTitle(szPage, &szTitle)) {
            nType = ParseConverterTypeName(szTitle, &nSubtype);
            // The result is 1 only when both the title and the name input were found; the type is
            // kept from the title even when the name is missing.
            if (GetHtmlInputValue(szPage, L"v01DeviceName", &szDeviceName, 0)) nResult = 1;
        }
    }
    // Every output is written whatever happened, with the defaults above for what could not be
    // read.
    Put(pnType, nType);
    Put(pszDeviceName, szDeviceName);
    Put(pbIsHalvoria, nSubtype == kSubtypeHalvoria ? 1 : 0);
    Put(pszPageText, szPage);
    // The request reports failures as negated error codes, so only this one failure sets the flag;
    // other failures leave it 0.
    Put(pbCantConnect, nRequest == -ERROR_INTERNET_CANNOT_CONNECT ? 1 : 0);
    return nResult;
}

int CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt(const CString& szIp, int* pnType, CString* pszDeviceName,
                                                           int* pbListenCheck0, int* pbListenCheck1, int* pnListenPort0,
                                                           int* pnListenPort1, int* pbBothListening, int* pbCantConnect) {
    int nResult = 0;
    int nType = kUnitTypeNone;
    CString szDeviceName = L"???";
    int bCheck0 = 0, bCheck1 = 0;
    int nPort0 = -1, nPort1 = -1;
    WriteLnToLog(L"CWebClientBase::GetAIndexHtmlFromZevlinConvAndParseExt() - ctu web.stranku aindex.html pro IP=%s", szIp);
    CString szPage;
    const int nRequest = ReadPage(szIp, L"aindex.html", &szPage);
    // Item by item; the first one missing ends the reading with what was read before it.
    [&] {
        if (nRequest < 0) return;
        szDeviceName = L"??";
        CString szTitle, szCheck;
        if (!GetHtmlTitle(szPage, &szTitle)) return;
        nType = ParseConverterTypeName(szTitle, nullptr);
        if (!GetHtmlInputValue(szPage, L"v01DeviceName", &szDeviceName, 0)) return;
        // The device name decides the type only when the title names none.
        if (nType == kUnitTypeNone) nType = TypeFromDeviceName(szDeviceName);
        if (!GetHtmlInputValue(szPage, L"v08ListenCheck0", &szCheck, 1)) return;
        bCheck0 = IsChecked(szCheck);
        if (!GetHtmlInputValue(szPage, L"v09ListenCheck1", &szCheck, 1)) return;
        bCheck1 = IsChecked(szCheck);
        // A missing or empty port leaves that port and every later one at -1.
        if (!ReadPort(szPage, L"v10ListenPort0", &nPort0)) return;
        if (!ReadPort(szPage, L"v11ListenPort1", &nPort1)) return;
        nResult = 1;
    }();
    Put(pnType, nType);
    Put(pszDeviceName, szDeviceName);
    Put(pbListenCheck0, bCheck0);
    Put(pbListenCheck1, bCheck1);
    Put(pnListenPort0, nPort0);
    Put(pnListenPort1, nPort1);
    // Both listens count only for a recognised (positive) type with both check inputs reading
    // "checked".
    Put(pbBothListening, nType > 0 && bCheck0 && bCheck1 ? 1 : 0);
    Put(pbCantConnect, nRequest == -ERROR_INTERNET_CANNOT_CONNECT ? 1 : 0);
    return nResult;
}
