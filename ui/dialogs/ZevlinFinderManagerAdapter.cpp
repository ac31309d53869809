// The dialog's manager: the discovery system's CZevlinFinderManager with its two workers. A message a
// worker has for the user (the NetBurner worker's failure to send) becomes a message box.
#include "discovery/ZevlinFinderManager.h"
#include "ui/dialogs/IZevlinFinderManager.h"
#include "ui/controls/MessageBox.h"

namespace {

// Shows each worker message as an exclamation box, using the application title as the caption when
// the worker gives none.
class WorkerMessageBoxes : public IZevlinFinderNotifier {
public:
    void ShowWorkerMessage(const CString& szText, const CString& szCaption) override {
        MessageBoxWithCaption(szText, szCaption.IsEmpty() ? CString(kAppTitle) : szCaption, MB_OK | MB_ICONEXCLAMATION);
    }
};

class DiscoveryFinderManager : public IZevlinFinderManager {
public:
    // The notifier is set right after the wrapped manager is built, before any forwarding method
    // can be called.
    DiscoveryFinderManager(int nFindMethod, int bTestMode) : m_manager(nFindMethod, bTestMode) {
        m_manager.SetNotifier(&m_messages);
    }

    // Each method below forwards its arguments unchanged to the wrapped manager and returns its
    // result and out-values as they are.
    int GetFindMethod() override { return m_manager.GetFindMethod(); }
    int FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pList, IDeviceCountWnd* pCountWnd) override {
        return m_manager.FindAndFillList(nMethod, bPorts, nFlag, pList, pCountWnd);
    }
    CString GetRecord(int bPorts, int nIndex, CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) override {
        return m_manager.GetRecord(bPorts, nIndex, pszMAC, pbIsStm32, pCopy);
    }
    int SendNewIPOrDefaults(int bStm32, CString szIP, CString szMAC, CString szNewIP) override {
        return m_manager.SendNewIPOrDefaults(bStm32, szIP, szMAC, szNewIP);
    }
    int SendConfigFromIniFile(CString szIP, CString szMAC, CString szIniFile) override {
        return m_manager.SendConfigFromIniFile(szIP, szMAC, szIniFile);
    }
    int WriteSettings(CString szIP, CString szMAC, const sZevSet* pRecord) override {
        return m_manager.WriteSettings(szIP, szMAC, pRecord);
    }
    int LastWriteConfirmed() override { return m_manager.LastWriteConfirmed(); }
    int ReadSettings(CString szIP, CString szMAC, ZevlinInfo* pOut) override { return m_manager.ReadSettings(szIP, szMAC, pOut); }

private:
    WorkerMessageBoxes m_messages;  // outlives the manager, which may still hold it
    // Declared after m_messages, so it is destroyed first and the notifier pointer it holds never
    // outlives its target.
    CZevlinFinderManager m_manager;
};

} // namespace

// The caller owns the returned manager; CZevlinFinderDlg keeps it for its whole life.
std::unique_ptr<IZevlinFinderManager> CreateZevlinFinderManager(int nFindMethod, int bTestMode) {
    return std::make_unique<DiscoveryFinderManager>(nFindMethod, bTestMode);
}
