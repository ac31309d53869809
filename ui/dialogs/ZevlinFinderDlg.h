// CZevlinFinderDlg: the program's main window (template 129). It lists the units that the finder
// manager finds and offers, for the selected unit, the actions that fit its platform: a new IP address
// (STM32) or a default configuration with a new IP address (NetBurner), a configuration from an ini
// file (STM32), the unit's web page (NetBurner, double click).
#pragma once

#include "discovery/stm32/Stm32IniConfig.h"
#include "ui/controls/Button.h"
#include "ui/controls/DeviceCountStatic.h"
#include "ui/controls/DeviceListBox.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/Edit.h"
#include "ui/controls/IPAddressCtrl.h"
#include "ui/dialogs/IZevlinFinderManager.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/Static.h"

#include <QFont>

#include <functional>
#include <memory>

// The few system services the dialog uses, replaceable for tests.
struct ZevlinFinderDlgServices {
    std::function<int(CString* pszPath)> getDefaultBrowserPath;
    std::function<int(const wchar_t* pszFile, const wchar_t* pszParameters, int nWaitMs)> runProgram;
    std::function<int(CString* pszIP, int* pbnIsDHCP, int* pbOnEthernet, CString* pszHostName, CString* pszExtra)> getMyIPAddress;
    std::function<Stm32IniVerdict(CString path)> judgeIniFile;  // what a send makes of an ini file

    static ZevlinFinderDlgServices System();
};

class CStm32SettingsDlg;

class CZevlinFinderDlg : public CDialog {
public:
    // Builds the manager with its two workers (method 3, "Find All").
    explicit CZevlinFinderDlg(CWnd* parent = nullptr);
    // With a given manager and services (tests).
    CZevlinFinderDlg(std::unique_ptr<IZevlinFinderManager> manager, ZevlinFinderDlgServices services, CWnd* parent = nullptr);
    ~CZevlinFinderDlg() override;

    IZevlinFinderManager& GetFinderManager() { return *m_FinderManager; }
    // The settings window of STM32 units (null before the window's initialisation).
    CStm32SettingsDlg* GetSettingsDlg() { return m_pStm32SettingsDlg.get(); }

    void ShowMyIP();
    // The IP text of the selected line ("" when none) and, when asked, its MAC, platform and record;
    // the "Selected:" field shows "IP: %s, MAC: %s".
    CString GetSelectedRecord(CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy);
    CString GetSelectedIPAndMAC(CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy);

    void OnButtonFind();
    void OnSelchangeDeviceList();
    void OnButtonSendNewIP();
    void OnButtonSendIniConfig();
    void OnDblclkDeviceList();
    void OnButtonHelper1();
    void OnRadioFindMethod() {}
    void OnSysCommand(unsigned command, long long lParam) override;
    // Enter does not end this dialog (Escape and the close box do).
    void OnEnterKey() override;

protected:
    void DoDataExchange() override;
    void BindNotifications() override;
    BOOL OnInitDialog() override;

private:
    void EnableUnitActions(BOOL bAny, BOOL bStm32);
    void OpenSettingsFor(const ZevlinInfo& record);

    CDeviceListBox m_lstDevices;
    CDeviceCountStatic m_stFoundCount;
    CStatic m_stTitle, m_stMyIP, m_stIniLabel, m_stSelected;
    CButton m_btnFind, m_btnSendNewIP, m_btnSendIni, m_chkShowPorts, m_btnHelper1;
    CButton m_rdFindAll, m_rdFindNBurn, m_rdFindStm32;
    CIPAddressCtrl m_ipNewIP;
    CEdit m_edIniFile;
    std::unique_ptr<QFont> m_pListFont;
    std::unique_ptr<IZevlinFinderManager> m_FinderManager;
    std::unique_ptr<CStm32SettingsDlg> m_pStm32SettingsDlg;
    ZevlinFinderDlgServices m_services;
    // The "Show also Ports supported" value of the search that filled the list: the list lines and
    // the manager's records follow it, whatever the box shows now.
    int m_bPortsOfList = 0;
};
