// CStm32SettingsNetwExtended2Dlg: the "Network Advanced 2" page (template 133): outgoing TCP settings and
// the UDP mode, a column per head.
#pragma once

#include "ui/settings/Stm32SettingsPage.h"

class CStm32SettingsNetwExtended2Dlg : public CStm32SettingsPage {
public:
    CStm32SettingsNetwExtended2Dlg();

protected:
    void InitCombos() override;
};
