// CStm32SettingsDlg: the modeless window (template 130) in which the user reads, edits and writes the
// settings of one STM32 unit: a header with the unit's identity and fixed information, five tab pages,
// "Read", "Write", the presets and "Close".
//
// The main dialog owns the object for its whole life and creates the window on the first double click
// on an STM32 unit (again after it was closed). The pages show the record kept from the unit's last
// answer; "Read" asks the unit again, "Write" sends the pages' values whose "Want Write" box is ticked.
#pragma once

#include "discovery/ZevlinInfo.h"
#include "discovery/stm32/ZevSet.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/Edit.h"
#include "ui/controls/Static.h"
#include "ui/settings/Stm32SettingsNetwBasicDlg.h"
#include "ui/settings/Stm32SettingsNetwExtended1Dlg.h"
#include "ui/settings/Stm32SettingsNetwExtended2Dlg.h"
#include "ui/settings/Stm32SettingsSerialDlg.h"
#include "ui/settings/Stm32SettingsServiceDlg.h"
#include "ui/controls/TabCtrl.h"

#include <array>
#include <memory>

class CZevlinFinderDlg;

// "%s%06i%s": the value with at least six digits between prefix and suffix.
CString FormatSerialNumber(CString szPrefix, int nValue, CString szSuffix);

class CStm32SettingsDlg : public CDialog {
public:
    explicit CStm32SettingsDlg(CZevlinFinderDlg* pMainDlg);
    ~CStm32SettingsDlg() override;

    // Shows the unit (null: a cleared record): creates and places the pages when needed, fills the
    // header and every page, enables the head controls.
    void ShowForDevice(const ZevlinInfo* pUnit);
    void FillInfoHeader(const ZevlinInfo* pUnit);
    void EnableAllPages(BOOL bHead1, BOOL bHead2);

    void SetDefaultsHalvina(BOOL bTwoHeads);
    void SetExperimentalValues();
    void SetDefaultsQuorvel();
    void SetDefaultsModbusHalvina(BOOL bTwoHeads);

    void OnTabSelChange();
    void OnReadSettings();
    void OnWriteSettings();
    void OnDefaultValues(int nCommand);
    void OnOK() override;
    void OnCancel() override;
    // Enter in a page's field does not close the window (and lose the edits not yet written).
    void OnEnterKey() override {}

    CZevlinFinderDlg* m_pMainDlg;
    CStm32SettingsNetwBasicDlg m_pageBasic;
    CStm32SettingsNetwExtended1Dlg m_pageExtended1;
    CStm32SettingsNetwExtended2Dlg m_pageExtended2;
    CStm32SettingsSerialDlg m_pageSerial;
    CStm32SettingsServiceDlg m_pageService;
    ZevlinInfo m_sZNInfo;                  // the record of the unit shown
    std::unique_ptr<sZevSet> m_psZevSet;   // the record the pages fill before a write
    CStatic m_stDescribe;
    CTabCtrl m_tabSettings;
    std::array<CEdit, 9> m_edInfo;

protected:
    void DoDataExchange() override;
    void BindNotifications() override;
    BOOL OnInitDialog() override;

private:
    // The five pages in tab order.
    std::array<CStm32SettingsPage*, 5> Pages();
    void FillAllPages();
};
