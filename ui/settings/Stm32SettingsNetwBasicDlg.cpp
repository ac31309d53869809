#include "ui/settings/Stm32SettingsNetwBasicDlg.h"

#include "core/TextConversion.h"
#include "net/AddressText.h"
#include "net/TypedValues.h"
#include "ui/controls/ControlValues.h"
#include "ui/dialogs/DialogTemplates.h"
#include "ui/dialogs/UnitAddressCheck.h"
#include "ui/settings/SettingsPageControls.h"
#include "ui/settings/Stm32SettingsDlg.h"

#include <algorithm>

CStm32SettingsNetwBasicDlg::CStm32SettingsNetwBasicDlg() : CStm32SettingsPage(NetwBasicPageTemplate()) {
    // The head fields: shown here as on the "Network Advanced 1" page, but taken only by that page
    // (CollectIntoRecord below leaves them out).
    using K = PageItemKind;
    SetItems({
        {3003, 3004, ZEV_ITEM(listenPort0), K::U16, 1},
        {3007, 3009, ZEV_ITEM(tcpAccumChars0), K::U16, 1},
        {3013, 3015, ZEV_ITEM(tcpTriggerChar0), K::U8, 1},
        {3021, 3022, ZEV_ITEM(listenPort1), K::U16, 2},
        {3025, 3027, ZEV_ITEM(tcpAccumChars1), K::U16, 2},
        {3031, 3033, ZEV_ITEM(tcpTriggerChar1), K::U8, 2},
    });
    SetExtraBoxes({{1303, 1304}, {1309, 1354}, {1311, 1355}, {1313, 1356}, {1315, 1357}, {1317, 1358}, {1319, 1359}});
}

void CStm32SettingsNetwBasicDlg::InitCombos() {
    Combo(1309).ResetContent();
    Combo(1309).InsertString(0, L"static");
    Combo(1309).InsertString(1, L"DHCP");
    Combo(1319).ResetContent();
    Combo(1319).InsertString(0, L"Normal");
    Combo(1319).InsertString(1, L"100BT");
    Combo(1319).InsertString(2, L"10BT");
    SetComboSelOrUnknown(&Combo(1309), -1);
    SetComboSelOrUnknown(&Combo(1319), -1);
}

// Typing into a combo box's text does not count here; choosing from its list does.
bool CStm32SettingsNetwBasicDlg::Handles(int code) const { return code == BN_CLICKED || code == CBN_SELCHANGE || code == EN_CHANGE; }

void CStm32SettingsNetwBasicDlg::OnControlChanged(int id) {
    CStm32SettingsPage::OnControlChanged(id);
    if (!m_pSettingsDlg) return;
    // The head fields belong to the "Network Advanced 1" page: it gets the same text, its box ticked. A
    // head field's box the user sets here is set there too, so that what this page shows ticked is sent.
    CStm32SettingsPage& owner = m_pSettingsDlg->m_pageExtended1;
    for (const PageItem& item : Items()) {
        if (item.control == id) {
            owner.Edit(id).SetWindowText(Edit(id).GetWindowText());
            owner.Check(item.box).SetCheck(BST_CHECKED);
        } else if (item.box == id) {
            owner.Check(id).SetCheck(Check(id).GetCheck());
        }
    }
}

void CStm32SettingsNetwBasicDlg::ShowPositionOrUnknown(int combo, int current, int box, BYTE value, BYTE valid) {
    SetComboSelOrUnknown(&Combo(combo), valid ? static_cast<int>(value) : -1);
    Static(current).SetWindowText(GetComboSelText(&Combo(combo)));
    Tick(box, BST_UNCHECKED);
}

void CStm32SettingsNetwBasicDlg::ShowAddressOrUnknown(int control, int current, int box, const uint8_t* bytes, BYTE valid) {
    if (valid) {
        CString text;
        BytesToIPv4Text(bytes, &text);
        SetIpControlFromText(text, &Ip(control));
        Static(current).SetWindowText(text);
    } else {
        SetIpControlFromText(L"0.0.0.0", &Ip(control));
        Static(current).SetWindowText(L"?.?.?.?");
    }
    Tick(box, BST_UNCHECKED);
}

void CStm32SettingsNetwBasicDlg::FillFromDevice() {
    sZevSet rec;
    if (!ReadKeptRecord(rec)) {
        Edit(1303).SetWindowText(L"Nena\u010Dten\u00E1 jednotka!");
        Tick(1304, BST_UNCHECKED);
        return;
    }
    Edit(1303).SetWindowText(rec.deviceNameFlag ? ZevTextAnsi(rec.deviceName) : CString(L"?"));
    Tick(1304, BST_UNCHECKED);
    ShowPositionOrUnknown(1309, 1333, 1354, rec.ipMode, rec.ipModeFlag);
    ShowAddressOrUnknown(1311, 1334, 1355, rec.ipDeviceAddress, rec.ipDeviceAddressFlag);
    ShowAddressOrUnknown(1313, 1335, 1356, rec.ipDeviceMask, rec.ipDeviceMaskFlag);
    ShowAddressOrUnknown(1315, 1337, 1357, rec.ipDeviceGate, rec.ipDeviceGateFlag);
    ShowAddressOrUnknown(1317, 1338, 1358, rec.ipDeviceDns, rec.ipDeviceDnsFlag);
    ShowPositionOrUnknown(1319, 1339, 1359, rec.etherLink, rec.etherLinkFlag);

    for (const PageItem& item : Items()) ShowItem(item, rec);
    // A head's fields are open only while the head listens (the flush character also needs its switch).
    const bool listens0 = rec.listenCheck0 && rec.listenCheck0Flag;
    const bool listens1 = rec.listenCheck1 && rec.listenCheck1Flag;
    EnableControls({3003, 3007}, listens0);
    EnableControls({3013}, listens0 && rec.tcpTriggerCharCheck0 && rec.tcpTriggerCharCheck0Flag);
    EnableControls({3021, 3025}, listens1);
    EnableControls({3031}, listens1 && rec.tcpTriggerCharCheck1 && rec.tcpTriggerCharCheck1Flag);
}

std::array<int, 4> CStm32SettingsNetwBasicDlg::TypedFields(int control) {
    std::array<int, 4> fields{};
    Ip(control).GetTypedFields(fields);
    return fields;
}

void CStm32SettingsNetwBasicDlg::TakeAddress(int control, int box, uint8_t* bytes, uint8_t& flag) {
    // Blank fields read as 0; an address with a number above 255 is none. Neither goes with its flag:
    // Write refuses a ticked one before collecting (WhyNotSendable).
    const std::array<int, 4> fields = TypedFields(control);
    const TypedAddress typed = CheckTypedAddress(fields);
    for (int i = 0; i < 4; ++i) {
        const int field = fields[static_cast<size_t>(i)];
        bytes[i] = typed == TypedAddress::OutOfRange ? 0 : static_cast<uint8_t>(std::max(field, 0));
    }
    flag = typed == TypedAddress::Complete && IsChecked(&Check(box)) ? 1 : 0;
}

CString CStm32SettingsNetwBasicDlg::WhyNotSendable() {
    const struct {
        int control, box;
        const wchar_t* name;
    } addresses[] = {{1313, 1356, L"subnet mask"}, {1315, 1357, L"gateway"}, {1317, 1358, L"DNS server"}};
    // The unit's own address: the rules of every address a unit is given.
    if (IsChecked(&Check(1355))) {
        const CString why = WhyNotAUnitAddress(TypedFields(1311), Ip(1311).GetWindowText());
        if (!why.IsEmpty()) return why;
    }
    for (const auto& a : addresses) {
        if (!IsChecked(&Check(a.box))) continue;
        const CString why = WhyNotAnAddress(a.name, TypedFields(a.control), Ip(a.control).GetWindowText());
        if (!why.IsEmpty()) return why;
    }
    return CString();
}

CString CStm32SettingsNetwBasicDlg::NameThatFits() {
    // At most 19 bytes of UTF-8 and the terminator: whole characters are dropped from the end until it fits.
    return CutToUtf8Field(Edit(1303).GetWindowText(), static_cast<int>(sizeof(sZevSet::deviceName)));
}

void CStm32SettingsNetwBasicDlg::ShowWhatIsSent() { Edit(1303).SetWindowText(NameThatFits()); }

void CStm32SettingsNetwBasicDlg::CollectIntoRecord() {
    sZevSet* out = RecordToWrite();
    if (!out) return;
    const CStringA utf8 = CStringToUtf8Ex(NameThatFits());
    SetZevTextBytes(out->deviceName, std::string_view(utf8.GetString(), static_cast<size_t>(utf8.GetLength())));
    // The name always goes: showing what is sent (ShowWhatIsSent) ticks its box whatever the user did.
    out->deviceNameFlag = 1;

    const int mode = GetComboSel(&Combo(1309));
    const bool modeValid = mode == 0 || mode == 1;
    if (modeValid) out->ipMode = static_cast<uint8_t>(mode);
    out->ipModeFlag = modeValid && IsChecked(&Check(1354)) ? 1 : 0;

    TakeAddress(1311, 1355, out->ipDeviceAddress, out->ipDeviceAddressFlag);
    TakeAddress(1313, 1356, out->ipDeviceMask, out->ipDeviceMaskFlag);
    TakeAddress(1315, 1357, out->ipDeviceGate, out->ipDeviceGateFlag);
    TakeAddress(1317, 1358, out->ipDeviceDns, out->ipDeviceDnsFlag);

    const int link = GetComboSel(&Combo(1319));
    const bool linkValid = link >= 0 && link <= 2;
    if (linkValid) out->etherLink = static_cast<uint8_t>(link);
    out->etherLinkFlag = linkValid && IsChecked(&Check(1359)) ? 1 : 0;
}
