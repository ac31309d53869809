/*
 * Runs the settings window of one STM32 unit. The unit's record is kept in m_sZNInfo and shown in
 * a header of nine fixed fields and in five tab pages. The pages' values go back into m_psZevSet
 * for writing. ShowForDevice and Read refill the header and the pages from a record; Write checks
 * every page, collects them, asks the user, then sends through the main dialog's finder manager.
 * Pages() fixes one order that is used for the tabs, for filling, for checking and for collecting,
 * so a page's place in that order is also its tab index.
 */
#include "ui/settings/Stm32SettingsDlg.h"

#include "core/HexText.h"
#include "core/TextConversion.h"
#include "discovery/ZevlinList.h"
#include "discovery/stm32/Stm32Record.h"
#include "net/AddressText.h"
#include "ui/dialogs/DialogTemplates.h"
#include "ui/controls/MessageBox.h"
#include "ui/dialogs/Resource.h"
#include "ui/app/TestSwitch.h"
#include "ui/services/WaitCursor.h"
#include "ui/dialogs/WriteReport.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <cstring>

// For example, 42 gives "000042"; a value of seven or more digits, such as 1234567, is not cut.
CString FormatSerialNumber(CString szPrefix, int nValue, CString szSuffix) {
    CString text;
    text.Format(L"%s%06i%s", szPrefix, nValue, szSuffix);
    return text;
}

// The write record starts as ZeroZevSet() and the unit record starts cleared, until ShowForDevice
// or Read fills it.
CStm32SettingsDlg::CStm32SettingsDlg(CZevlinFinderDlg* pMainDlg)
    : CDialog(Stm32SettingsTemplate(), pMainDlg), m_pMainDlg(pMainDlg), m_psZevSet(std::make_unique<sZevSet>(ZeroZevSet())) {
    ClearZevlinInfo(&m_sZNInfo);
}

CStm32SettingsDlg::~CStm32SettingsDlg() {
    // The pages' windows live inside this one: it goes first.
    DestroyWindow();
}

// The order must match the tab labels in OnInitDialog, because OnTabSelChange uses a tab index as
// an index into this array.
std::array<CStm32SettingsPage*, 5> CStm32SettingsDlg::Pages() {
    return {&m_pageBasic, &m_pageExtended1, &m_pageExtended2, &m_pageSerial, &m_pageService};
}

// The info edits use every second ID: element i is attached to IDC_EDIT_INFO_FIRST + 2*i, so the
// ninth is FIRST + 16. The index i is the field number that FillInfoHeader writes to.
void CStm32SettingsDlg::DoDataExchange() {
    m_stDescribe.Attach(GetDlgItem(IDC_STATIC_DESCRIBE).GetWidget());
    m_tabSettings.Attach(GetDlgItem(IDC_TAB_SETTINGS).GetWidget());
    for (size_t i = 0; i < m_edInfo.size(); ++i) m_edInfo[i].Attach(GetDlgItem(IDC_EDIT_INFO_FIRST + 2 * static_cast<int>(i)).GetWidget());
}

void CStm32SettingsDlg::BindNotifications() {
    CDialog::BindNotifications();
    OnNotify(IDC_TAB_SETTINGS, Notify::SelChange, [this] { OnTabSelChange(); });
    OnNotify(IDC_BUTTON_WRITE, Notify::Clicked, [this] { OnWriteSettings(); });
    OnNotify(IDC_BUTTON_READ, Notify::Clicked, [this] { OnReadSettings(); });
    for (int id : {IDC_BUTTON_DEFAULTS_HALVINA, IDC_BUTTON_EXPERIMENTAL, IDC_BUTTON_DEFAULTS_QUORVEL, IDC_BUTTON_DEFAULTS_MODBUS}) {
        // The ID is captured by value, so each of the four preset buttons reaches OnDefaultValues
        // with its own ID.
        OnNotify(id, Notify::Clicked, [this, id] { OnDefaultValues(id); });
    }
}

BOOL CStm32SettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Each page gets its back pointer here, before ShowForDevice creates its window.
    for (CStm32SettingsPage* page : Pages()) page->m_pSettingsDlg = this;
    SetWindowText(L"Zevlin Stm32 Settings");
    const wchar_t* const tabs[] = {L"Network Basic", L"Network Advanced 1", L"Network Advanced 2", L"Serial", L"Service"};
    for (int i = 0; i < 5; ++i) m_tabSettings.InsertItem(i, tabs[i]);
    // Without kTestSwitch the experimental button stays as the template made it.
    if (kTestSwitch) GetDlgItem(IDC_BUTTON_EXPERIMENTAL).ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

void CStm32SettingsDlg::OnOK() {
    CDialog::OnOK();
    // Only the window goes; the object stays with the main dialog, and a later ShowForDevice needs
    // a new window, since it returns at once without one.
    DestroyWindowFromHandler();
}

void CStm32SettingsDlg::OnCancel() {
    CDialog::OnCancel();
    DestroyWindowFromHandler();
}

void CStm32SettingsDlg::ShowForDevice(const ZevlinInfo* pUnit) {
    // Nothing is shown until the window exists.
    if (!HasWindow()) return;
    for (CStm32SettingsPage* page : Pages()) {
        // The pages are created once, as children of the tab control, and are reused for every
        // later unit.
        if (!page->HasWindow()) page->Create(&m_tabSettings);
    }
    // Every page fills the tabs' display area; the first one shows, whichever tab is selected.
    const QRect area = m_tabSettings.GetDisplayRect();
    for (CStm32SettingsPage* page : Pages()) {
        page->GetDialog()->setGeometry(area);
        page->GetDialog()->setVisible(page == &m_pageBasic);
    }
    // The header comes first because it is the step that replaces m_sZNInfo with the new unit, or
    // with a cleared record for null.
    FillInfoHeader(pUnit);
    FillAllPages();
    // Both heads' controls start enabled.
    EnableAllPages(TRUE, TRUE);
}

void CStm32SettingsDlg::FillAllPages() {
    // Basic first: its head fields are copied into Advanced 1, which then shows its own values.
    for (CStm32SettingsPage* page : Pages()) page->FillFromDevice();
}

void CStm32SettingsDlg::FillInfoHeader(const ZevlinInfo* pUnit) {
    if (pUnit) {
        m_sZNInfo = *pUnit;
    } else {
        ClearZevlinInfo(&m_sZNInfo);
    }
    // The unit's line as the device list shows it: a name's control characters as "\xNN", so that a line
    // break can't push half of the header out of its box.
    m_stDescribe.SetWindowText(FormatDeviceListLine(m_sZNInfo, 0));

    sZevSet rec = ZeroZevSet();
    int valid = 0;
    // GetFirmwareVersion takes the fixed fields out of the unit record and sets valid. When valid
    // is 0, all nine fields get placeholders, with "?.?" in the two version fields.
    GetFirmwareVersion(&m_sZNInfo, &rec, &valid);
    const auto show = [this](int field, const CString& text) { m_edInfo[static_cast<size_t>(field)].SetWindowText(text); };
    if (!valid) {
        const wchar_t* const placeholders[] = {L"?", L"?", L"?", L"?.?", L"?.?", L"?", L"?", L"?", L"?"};
        for (int i = 0; i < 9; ++i) show(i, placeholders[i]);
        return;
    }
    show(0, ZevTextAnsi(rec.manufacturer));
    show(1, ZevTextAnsi(rec.unitName));
    show(2, IntToCStr(rec.headsNum));
    show(3, TwoBytesToDottedText(rec.versionFW[0], rec.versionFW[1]));
    show(4, TwoBytesToDottedText(rec.versionHW[0], rec.versionHW[1]));
    // With an empty prefix and suffix, serial 42 shows as "000042".
    show(5, FormatSerialNumber(L"", static_cast<int>(rec.serialNum.Get()), L""));
    show(6, BytesToHexText(rec.stm32CpuUid, static_cast<int>(sizeof rec.stm32CpuUid), L"-"));
    show(7, IntToCStr(static_cast<int>(rec.uptime.Get())));
    show(8, rec.passwdNeeded ? L"Y" : L"N");
}

void CStm32SettingsDlg::EnableAllPages(BOOL bHead1, BOOL bHead2) {
    for (CStm32SettingsPage* page : Pages()) page->EnableHeadControls(bHead1, bHead2);
}

void CStm32SettingsDlg::OnTabSelChange() {
    const int selected = m_tabSettings.GetCurSel();
    const auto pages = Pages();
    // A selection of -1 matches no index, so all five pages are hidden.
    for (int i = 0; i < 5; ++i) pages[static_cast<size_t>(i)]->ShowWindow(i == selected ? SW_SHOW : SW_HIDE);
}

void CStm32SettingsDlg::OnReadSettings() {
    ZevlinInfo received;
    ClearZevlinInfo(&received);
    int ok = 0;
    {
        // The scope ends before the message box, so the arrow is back while the user reads it.
        WaitCursorScope wait;
        ok = m_pMainDlg->GetFinderManager().ReadSettings(m_sZNInfo.szIP, m_sZNInfo.szMAC, &received);
    }
    // On failure the header, the pages and m_sZNInfo keep the old unit.
    if (!ok) {
        CString text;
        text.Format(L"Can't send configuration query to IP %s or receive answer!", m_sZNInfo.szIP);
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        return;
    }
    // A successful read refills everything, and showing a record unticks every Want Write box.
    FillInfoHeader(&received);
    FillAllPages();
}

void CStm32SettingsDlg::OnWriteSettings() {
    int ip[4] = {};
    int last = -1;
    // A record without raw data shows placeholders ("Nenačtená jednotka!" as its name): they must never
    // reach the unit as its settings.
    if (!m_sZNInfo.bRecordIsStm32Type || m_sZNInfo.nRawDataLen <= 0 || !m_psZevSet ||
        !ParseIPv4Text(m_sZNInfo.szIP, ip, &last)) {
        AfxMessageBox(L"Can't send configuration!", MB_OK | MB_ICONERROR);
        return;
    }
    // A field that cannot go as typed is refused before anything is collected or asked.
    for (CStm32SettingsPage* page : Pages()) {
        // The first page that gives a refusal stops the write, before anything is collected.
        if (const CString refusal = page->WhyNotSendable(); !refusal.IsEmpty()) {
            AfxMessageBox(refusal, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    *m_psZevSet = ZeroZevSet();
    // Each page sets only its own items and their flags. Basic leaves out the head fields, and
    // Advanced 1 collects them.
    for (CStm32SettingsPage* page : Pages()) page->CollectIntoRecord();

    CString question;
    question.Format(L"Are you sure to send new config to IP %s?", m_sZNInfo.szIP);
    const CString newIP = IPv4BytesToTextOrUnknown(m_psZevSet->ipDeviceAddress);
    int values[4] = {};
    const bool addressChanges = newIP != m_sZNInfo.szIP && ParseIPv4Text(newIP, values, &last) && m_psZevSet->ipDeviceAddressFlag;
    if (addressChanges) {
        CString warning;
        warning.Format(L"\n\nBe careful, the IP address will change from %s to %s!", m_sZNInfo.szIP, newIP);
        question += warning;
    }
    // On Cancel nothing is sent and the pages stay as the user left them.
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    // The pages show what was collected, such as the device name cut to fit its field, only once
    // the user has agreed to send.
    for (CStm32SettingsPage* page : Pages()) page->ShowWhatIsSent();

    int ok = 0;
    {
        WaitCursorScope wait;
        ok = m_pMainDlg->GetFinderManager().WriteSettings(m_sZNInfo.szIP, m_sZNInfo.szMAC, m_psZevSet.get());
    }
    if (ok) {
        // The hint to search again is added only for a changed address, because m_sZNInfo still
        // holds the old one.
        ReportWriteSent(m_sZNInfo.szIP, m_pMainDlg->GetFinderManager().LastWriteConfirmed(), addressChanges,
                        addressChanges ? L"\n\nClose the Settings dialog and use the Find button for a new search." : L"");
    } else {
        CString report;
        report.Format(L"Can't send configuration to IP %s!", m_sZNInfo.szIP);
        AfxMessageBox(report, MB_OK | MB_ICONWARNING);
    }
}

void CStm32SettingsDlg::OnDefaultValues(int nCommand) {
    // Presets are ignored unless the shown record is of STM32 type. The Halvina presets take
    // bnIsHalvoria as their two-heads argument.
    if (!m_sZNInfo.bRecordIsStm32Type) return;
    switch (nCommand) {
    case IDC_BUTTON_DEFAULTS_HALVINA: SetDefaultsHalvina(m_sZNInfo.bnIsHalvoria); break;
    case IDC_BUTTON_EXPERIMENTAL: SetExperimentalValues(); break;
    case IDC_BUTTON_DEFAULTS_QUORVEL: SetDefaultsQuorvel(); break;
    case IDC_BUTTON_DEFAULTS_MODBUS: SetDefaultsModbusHalvina(m_sZNInfo.bnIsHalvoria); break;
    default: break;
    }
}
