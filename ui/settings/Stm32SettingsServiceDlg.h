// CStm32SettingsServiceDlg: the "Service" page (template 135): unit-wide service settings and the login
// texts. None of its settings belongs to a head, so its controls are never disabled.
#pragma once

#include "ui/settings/Stm32SettingsPage.h"

class CStm32SettingsServiceDlg : public CStm32SettingsPage {
public:
    CStm32SettingsServiceDlg();

    void FillFromDevice() override;
    void CollectIntoRecord() override;

protected:
    BOOL OnInitDialog() override;
    void InitCombos() override;
};
