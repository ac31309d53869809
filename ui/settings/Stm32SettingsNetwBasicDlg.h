// CStm32SettingsNetwBasicDlg: the "Network Basic" page (template 131): device name, IP settings, Ethernet
// link, the values the unit reported, and for each head the listening port, the characters to
// accumulate and the flush character. The head fields are copies of the "Network Advanced 1" page's,
// which owns them in the record: every change here is copied there.
#pragma once

#include "ui/settings/Stm32SettingsPage.h"

#include <array>

class CStm32SettingsNetwBasicDlg : public CStm32SettingsPage {
public:
    CStm32SettingsNetwBasicDlg();

    void FillFromDevice() override;
    void CollectIntoRecord() override;
    void ShowWhatIsSent() override;
    // A ticked address with a blank field or a number above 255, or a unit address no unit can have.
    CString WhyNotSendable() override;

protected:
    void InitCombos() override;
    bool Handles(int code) const override;
    void OnControlChanged(int id) override;

private:
    void ShowPositionOrUnknown(int combo, int current, int box, BYTE value, BYTE valid);
    void ShowAddressOrUnknown(int control, int current, int box, const uint8_t* bytes, BYTE valid);
    void TakeAddress(int control, int box, uint8_t* bytes, uint8_t& flag);
    // The address control's fields as typed (-1 for a blank one, numbers above 255 as they stand).
    std::array<int, 4> TypedFields(int control);
    // The device name as it is sent: cut to whole characters that fit the record's field.
    CString NameThatFits();
};
