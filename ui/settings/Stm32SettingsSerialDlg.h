// CStm32SettingsSerialDlg: the "Serial" page (template 134): mode, baud rate, data bits, parity, stop
// bits and flow control of each head's serial port. The baud rate may also be typed.
#pragma once

#include "ui/settings/Stm32SettingsPage.h"

class CStm32SettingsSerialDlg : public CStm32SettingsPage {
public:
    CStm32SettingsSerialDlg();

    void FillFromDevice() override;
    void CollectIntoRecord() override;

protected:
    void InitCombos() override;

private:
    void ShowBaudRate(int combo, int box, uint32_t value, BYTE valid);
    uint32_t TakeBaudRate(int combo);
    uint8_t TakeItemData(int combo, int min, int max, int fallback);
    uint8_t TakePosition(int combo, int max, int fallback);
};
