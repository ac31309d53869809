/*
 * The "Network Advanced 1" page is declared as a table of items, each tying a control and its Want
 * Write box to a record field, a value kind and a head. The base page class shows, collects and
 * tracks changes through that table. Its only own behaviour is to correct a listening port's text
 * when the field loses focus, before the base class handles the command.
 */
#include "ui/settings/Stm32SettingsNetwExtended1Dlg.h"

#include "platform/winapi/Crt.h"
#include "ui/dialogs/DialogTemplates.h"

CStm32SettingsNetwExtended1Dlg::CStm32SettingsNetwExtended1Dlg() : CStm32SettingsPage(NetwExtended1PageTemplate()) {
    using K = PageItemKind;
    // Each entry is {control, Want Write box, field, kind, head}. The head-field IDs 3003 to 3033
    // are the same as on the Basic page, which copies its text into these controls by the same ID.
    SetItems({
        {4000, 3006, ZEV_ITEM(listenCheck0), K::Check, 1},
        {4001, 3008, ZEV_ITEM(listenCheck1), K::Check, 2},
        {3003, 3004, ZEV_ITEM(listenPort0), K::U16, 1},
        {3021, 3022, ZEV_ITEM(listenPort1), K::U16, 2},
        {4002, 4007, ZEV_ITEM(listenTimeout0), K::U16, 1},
        {4012, 4008, ZEV_ITEM(listenTimeout1), K::U16, 2},
        {4003, 4005, ZEV_ITEM(newTimeout0), K::U16, 1},
        {4004, 4006, ZEV_ITEM(newTimeout1), K::U16, 2},
        {4026, 4043, ZEV_ITEM(cuspPktCheck0), K::Check, 1},
        {4041, 4044, ZEV_ITEM(cuspPktCheck1), K::Check, 2},
        {3007, 3009, ZEV_ITEM(tcpAccumChars0), K::U16, 1},
        {3025, 3027, ZEV_ITEM(tcpAccumChars1), K::U16, 2},
        {4046, 4049, ZEV_ITEM(tcpWaitInterval0), K::U16, 1},
        {4047, 4048, ZEV_ITEM(tcpWaitInterval1), K::U16, 2},
        {4029, 4053, ZEV_ITEM(tcpTriggerCharCheck0), K::Check, 1},
        {4050, 4052, ZEV_ITEM(tcpTriggerCharCheck1), K::Check, 2},
        {3013, 3015, ZEV_ITEM(tcpTriggerChar0), K::U8, 1},
        {3031, 3033, ZEV_ITEM(tcpTriggerChar1), K::U8, 2},
    });
}

void CStm32SettingsNetwExtended1Dlg::OnCommand(int id, int code) {
    // For example, "70000" becomes "65535" and "-3" becomes "0". The correction raises EN_CHANGE,
    // not EN_KILLFOCUS, so this branch does not run again for it.
    if (code == EN_KILLFOCUS && (id == 3003 || id == 3021)) {
        // A port leaves its field within 0 to 65535; the corrected text ticks the box.
        const int value = zf::crt::_wtoi(Edit(id).GetWindowText());
        if (value < 0) Edit(id).SetWindowText(L"0");
        if (value > 65535) Edit(id).SetWindowText(L"65535");
    }
    // The base class still gets the kill-focus and every other notification.
    CStm32SettingsPage::OnCommand(id, code);
}

