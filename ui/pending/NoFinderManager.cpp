// Temporary: a manager that finds nothing, until the discovery system's manager is merged.
#include "ui/IZevlinFinderManager.h"

namespace {
// Reports no devices for any method; only the method number is kept, so GetFindMethod returns the
// one last asked for.
class NoFinderManager : public IZevlinFinderManager {
public:
    explicit NoFinderManager(int method) : m_method(method) {}
    int GetFindMethod() override { return m_method; }
    int FindAndFillList(int nMethod, int, int, IDeviceListBox* pList, IDeviceCountWnd* pCountWnd) override {
        m_method = nMethod;
        // Without a list there is nothing to clear, so 0; with one, the list is emptied, the count
        // reads 0 and the result is 1.
        if (!pList) return 0;
        pList->ResetContent();
        if (pCountWnd) pCountWnd->SetWindowText(L"0");
        return 1;
    }
    // Clears each out-parameter it is given, so a caller reads an empty record rather than stale
    // values.
    CString GetRecord(int, int, CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) override {
        if (pszMAC) pszMAC->Empty();
        if (pbIsStm32) *pbIsStm32 = 0;
        if (pCopy) ClearZevlinInfo(pCopy);
        return CString();
    }
    int SendNewIPOrDefaults(int, CString, CString, CString) override { return 0; }
    int SendConfigFromIniFile(CString, CString, CString) override { return 0; }

private:
    int m_method;
};
} // namespace

std::unique_ptr<IZevlinFinderManager> CreateZevlinFinderManager(int nFindMethod, int) {
    return std::make_unique<NoFinderManager>(nFindMethod);
}
