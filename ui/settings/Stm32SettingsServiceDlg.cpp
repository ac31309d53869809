/*
 * Shows and collects the unit-wide service settings: a system command, the exception action, the
 * debug and MAC override switches, the MAC, a reserved byte list, answer attempts and the login
 * texts. Every item table row is Own, so the page moves all values itself, while the table and the
 * extra boxes serve BoxOf. Answer attempts and the password switch have no flag byte in the
 * record, so their boxes gate the value instead.
 */
#include "ui/settings/Stm32SettingsServiceDlg.h"

#include "core/TextConversion.h"
#include "ui/controls/ControlValues.h"
#include "ui/dialogs/DialogTemplates.h"
#include "ui/settings/SettingsPageControls.h"

#include <string_view>

namespace {

// The login texts: each has a 10-byte field, so at most 9 characters of the units' code page.
constexpr int kLoginFields[] = {5027, 5029, 5031, 5033};
constexpr int kLoginChars = 9;

// N comes from the field's array type, so each login field is written with its own size after the
// text is converted to ANSI.
template <size_t N>
void TakeLoginText(CEdit& edit, char (&field)[N]) {
    const CStringA ansi = CStrToAnsi(edit.GetWindowText());
    SetZevTextBytes(field, std::string_view(ansi.GetString(), static_cast<size_t>(ansi.GetLength())));
}

} // namespace

CStm32SettingsServiceDlg::CStm32SettingsServiceDlg() : CStm32SettingsPage(ServicePageTemplate()) {
    using K = PageItemKind;
    SetItems({
        {5011, 5012, ZEV_ITEM(systemCommand), K::Own, 0},
        {5008, 5009, ZEV_ITEM(exceptionAction), K::Own, 0},
        {5015, 5014, ZEV_ITEM(debugModeEn), K::Own, 0},
        {5003, 5002, ZEV_ITEM(macOwerideEn), K::Own, 0},
        {5005, 5006, ZEV_ITEM(macOweride), K::Own, 0},
        {5016, 5017, ZEV_ITEM(reserved1), K::Own, 0},
    });
    // Items without a flag byte of their own; the new password's box is not sent either.
    SetExtraBoxes({{5021, 5022}, {5025, 5034}, {5033, 5035}});
}

BOOL CStm32SettingsServiceDlg::OnInitDialog() {
    CStm32SettingsPage::OnInitDialog();
    for (int id : kLoginFields) Edit(id).SetLimitText(kLoginChars);  // nothing is cut unseen at Write
    return TRUE;
}

// Command entries carry item data (0, '0', '1', '2'), which is stored as the byte. Exception
// actions are stored as list positions 0..2.
void CStm32SettingsServiceDlg::InitCombos() {
    CComboBox& command = Combo(5011);
    command.ResetContent();
    const struct {
        const wchar_t* text;
        DWORD_PTR data;
    } commands[] = {{L"None", 0}, {L"Reboot", '0'}, {L"Factory reset Hard", '1'}, {L"Factory reset Keep net", '2'}};
    for (const auto& c : commands) command.SetItemData(command.AddString(c.text), c.data);
    CComboBox& exception = Combo(5008);
    exception.ResetContent();
    for (const wchar_t* text : {L"Reboot", L"Halt", L"Quiet reboot"}) exception.AddString(text);
    for (CComboBox* combo : {&command, &exception}) {
        FitComboDropWidth(combo);
        SetComboSelOrUnknown(combo, -1);
    }
}

void CStm32SettingsServiceDlg::FillFromDevice() {
    sZevSet rec;
    if (!ReadKeptRecord(rec)) return;
    // answerAttempts and passwdNeeded have no flag byte, so both are always shown as valid (1).
    ShowComboDataOrUnknown(&Combo(5011), rec.systemCommand, &Check(5012), rec.systemCommandFlag);
    ShowComboSelOrUnknown(&Combo(5008), rec.exceptionAction, &Check(5009), rec.exceptionActionFlag);
    ShowCheckValue(&Check(5015), rec.debugModeEn, &Check(5014), rec.debugModeEnFlag);
    ShowCheckValue(&Check(5003), rec.macOwerideEn, &Check(5002), rec.macOwerideEnFlag);
    ShowMacOrUnknown(&Edit(5005), rec.macOweride, &Check(5006), rec.macOwerideFlag);
    ShowByteOrUnknown(&Edit(5021), rec.answerAttempts, &Check(5022), 1);
    ShowByteListOrUnknown(&Edit(5016), rec.reserved1, static_cast<int>(sizeof rec.reserved1), &Check(5017), rec.reserved1Flag);
    ShowCheckValue(&Check(5025), rec.passwdNeeded, &Check(5034), 1);
    // Setting 5033's text ticks its box 5035 through the change handling, so that box is unticked
    // after all four texts are set.
    Edit(5027).SetWindowText(ZevTextAnsi(rec.userName));
    Edit(5029).SetWindowText(ZevTextAnsi(rec.passwd));
    Edit(5031).SetWindowText(ZevTextAnsi(rec.newUserName));
    Edit(5033).SetWindowText(ZevTextAnsi(rec.newPasswd));
    Tick(5035, BST_UNCHECKED);
}

void CStm32SettingsServiceDlg::CollectIntoRecord() {
    sZevSet* out = RecordToWrite();
    if (!out) return;
    int valid = 0;
    // Missing item data, or any value other than the four listed, sends 0, the None entry's data.
    const DWORD_PTR command = GetComboItemData(&Combo(5011), &valid);
    const bool known = valid && (command == 0 || command == '0' || command == '1' || command == '2');
    out->systemCommand = known ? static_cast<uint8_t>(command) : 0;
    out->systemCommandFlag = IsChecked(&Check(5012)) ? 1 : 0;
    const BYTE action = GetComboSelU8(&Combo(5008));
    // Positions above 2 become 0, and no selection also gives 0.
    out->exceptionAction = action > 2 ? 0 : action;
    out->exceptionActionFlag = IsChecked(&Check(5009)) ? 1 : 0;
    out->debugModeEn = IsChecked(&Check(5015)) ? 1 : 0;
    out->debugModeEnFlag = IsChecked(&Check(5014)) ? 1 : 0;
    out->macOwerideEn = IsChecked(&Check(5003)) ? 1 : 0;
    out->macOwerideEnFlag = IsChecked(&Check(5002)) ? 1 : 0;
    GetEditMacBytes(&Edit(5005), out->macOweride);
    out->macOwerideFlag = IsChecked(&Check(5006)) ? 1 : 0;
    // With no flag byte, an unticked box sends 0 instead of the typed value.
    out->answerAttempts = IsChecked(&Check(5022)) ? GetEditU8(&Edit(5021)) : 0;
    GetEditByteList(&Edit(5016), out->reserved1, static_cast<int>(sizeof out->reserved1));
    out->reserved1Flag = IsChecked(&Check(5017)) ? 1 : 0;
    // The value is 2 only when both box 5034 and check 5025 are ticked; otherwise it is 0,
    // whatever the check shows.
    out->passwdNeeded = IsChecked(&Check(5034)) && IsChecked(&Check(5025)) ? 2 : 0;
    // The four texts are written every time, whatever the boxes show.
    TakeLoginText(Edit(5027), out->userName);
    TakeLoginText(Edit(5029), out->passwd);
    TakeLoginText(Edit(5031), out->newUserName);
    TakeLoginText(Edit(5033), out->newPasswd);
}
