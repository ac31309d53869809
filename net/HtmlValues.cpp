/*
 * Scans page text by plain substring search, either for an input's quoted name followed by a value
 * attribute or for the title element.
 */
#include "net/HtmlValues.h"

namespace {
constexpr wchar_t kValueAttr[] = L"value=\"";
// The lengths of the two literals, used to step past them to the first character of the value or
// title.
constexpr int kValueAttrLen = 7;
constexpr wchar_t kTitleOpen[] = L"<title>";
constexpr int kTitleOpenLen = 7;
} // namespace

int GetHtmlInputValue(const CString& szPage, const CString& szName, CString* pszVal, int bNoValueIsEmpty) {
    const int nInput = szPage.Find(L"<input");
    if (nInput < 0) return 0;
    const int nName = szPage.Find((L"\"" + szName + L"\"").GetString(), nInput);
    if (nName < 0) return 0;
    const int nValue = szPage.Find(kValueAttr, nName);
    if (nValue < 0) {
        if (!bNoValueIsEmpty) return 0;
        if (pszVal) pszVal->Empty();
        return 1;
    }
    const int nStart = nValue + kValueAttrLen;
    const int nEnd = szPage.Find(L'"', nStart);
    if (nEnd < 0) return 0;
    if (pszVal) *pszVal = szPage.Mid(nStart, nEnd - nStart);
    return 1;
}

int GetHtmlTitle(const CString& szPage, CString* pszTitle) {
    const int nOpen = szPage.Find(kTitleOpen);
    if (nOpen < 0) return 0;
    const int nClose = szPage.Find(L"</title>", nOpen);
    if (nClose < 0) return 0;
    const int nStart = nOpen + kTitleOpenLen;
    if (pszTitle) *pszTitle = szPage.Mid(nStart, nClose - nStart).Trim();
    return 1;
}
