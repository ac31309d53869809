// CStm32SettingsNetwExtended1Dlg: the "Network Advanced 1" page (template 132): incoming TCP settings and
// custom packetization, a column per head. It owns the head fields that the "Network Basic" page copies.
#pragma once

#include "ui/settings/Stm32SettingsPage.h"

class CStm32SettingsNetwExtended1Dlg : public CStm32SettingsPage {
public:
    CStm32SettingsNetwExtended1Dlg();

protected:
    void OnCommand(int id, int code) override;
};
