/*
 * The "Network Advanced 2" page is declared as an item table for outgoing connections and UDP
 * packetization, a column per head, shown and collected by the base page class. Its only own code
 * builds the two connection-mode lists, whose item positions are the values stored in the record.
 */
#include "ui/settings/Stm32SettingsNetwExtended2Dlg.h"

#include "ui/controls/ControlValues.h"
#include "ui/dialogs/DialogTemplates.h"

CStm32SettingsNetwExtended2Dlg::CStm32SettingsNetwExtended2Dlg() : CStm32SettingsPage(NetwExtended2PageTemplate()) {
    using K = PageItemKind;
    // The connMode items are ComboPos: the list position is the stored value, so the item order
    // built in InitCombos must not change. The ipConnectName items are kept as IP text.
    SetItems({
        {3102, 3016, ZEV_ITEM(connMode0), K::ComboPos, 1},
        {3103, 3017, ZEV_ITEM(connMode1), K::ComboPos, 2},
        {3010, 3012, ZEV_ITEM(connectPort0), K::U16, 1},
        {3024, 3026, ZEV_ITEM(connectPort1), K::U16, 2},
        {4016, 4017, ZEV_ITEM(ipConnectName0), K::IpText, 1},
        {4021, 4022, ZEV_ITEM(ipConnectName1), K::IpText, 2},
        {4019, 4020, ZEV_ITEM(connectTimeout0), K::U16, 1},
        {4023, 4024, ZEV_ITEM(connectTimeout1), K::U16, 2},
        {4028, 4030, ZEV_ITEM(outgoingTimeout0), K::U16, 1},
        {4031, 4032, ZEV_ITEM(outgoingTimeout1), K::U16, 2},
        {4034, 3020, ZEV_ITEM(udpPktUseUdpInsteadTcpCheck0), K::Check, 1},
        {4035, 3028, ZEV_ITEM(udpPktUseUdpInsteadTcpCheck1), K::Check, 2},
        {4036, 3030, ZEV_ITEM(udpPktLearnAddressCheck0), K::Check, 1},
        {4037, 3032, ZEV_ITEM(udpPktLearnAddressCheck1), K::Check, 2},
        {4038, 3034, ZEV_ITEM(udpPktLearnPortCheck0), K::Check, 1},
        {4039, 3040, ZEV_ITEM(udpPktLearnPortCheck1), K::Check, 2},
    });
}

void CStm32SettingsNetwExtended2Dlg::InitCombos() {
    for (int id : {3102, 3103}) {
        // The stored value is the position: "On pwr-up" is 2, after "If ser.data rcvd".
        CComboBox& combo = Combo(id);
        combo.ResetContent();
        combo.InsertString(0, L"Never");
        combo.InsertString(1, L"On pwr-up");
        combo.InsertString(1, L"If ser.data rcvd");
        // The drop-down list is widened so the longer labels fit.
        FitComboDropWidth(&combo);
        // No item is selected until FillFromDevice shows the unit's value.
        SetComboSelOrUnknown(&combo, -1);
    }
}

