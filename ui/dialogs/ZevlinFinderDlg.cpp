/*
 * Implements the main window. The constructor takes a finder manager and a set of system services,
 * DoDataExchange binds the control wrappers, and BindNotifications routes clicks, selection
 * changes and double clicks to the handlers. A search fills the list and disables the unit
 * actions. Each later handler asks GetSelectedRecord for the record behind the current line and
 * acts only when that yields an IP; m_bPortsOfList carries the ports setting of the last search
 * into every lookup. Sends block under a wait cursor and report their outcome in message boxes;
 * STM32 records open the settings window, other records open the unit's web page.
 */
#include "ui/dialogs/ZevlinFinderDlg.h"

#include "core/Paths.h"
#include "core/Registry.h"
#include "core/SysOut.h"
#include "core/SystemHelpers.h"
#include "discovery/stm32/Stm32IniConfig.h"
#include "net/LocalNetwork.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/app/AppIcon.h"
#include "ui/controls/ControlValues.h"
#include "ui/dialogs/DialogTemplates.h"
#include "ui/controls/MessageBox.h"
#include "ui/controls/WindowFrame.h"
#include "ui/app/ProgramVersion.h"
#include "ui/dialogs/Resource.h"
#include "ui/settings/Stm32SettingsDlg.h"
#include "ui/app/TestSwitch.h"
#include "ui/dialogs/UnitAddressCheck.h"
#include "ui/dialogs/WriteReport.h"
#include "ui/services/WaitCursor.h"

#include <QDialog>
#include <QKeySequence>

#include <array>

namespace {

constexpr const wchar_t* kProgramName = L"ZevlinFinder";
// The empty wide literal joined to the version macro makes the whole version a wide string.
constexpr const wchar_t* kProgramVersion = L"" ZF_PROGRAM_VERSION;
constexpr const wchar_t* kDefaultIniFile = L"Data_forWrite.ini";
// This address is preset in the New IP field when the window starts.
constexpr const wchar_t* kDefaultNewIP = L"192.168.1.241";

// What the box of a failed ini send adds for a file that a send refuses: whether it is there at all, or
// why one that is there was not sent. Nothing for a file that would have gone out.
const wchar_t* WhyIniFileNotSent(Stm32IniVerdict verdict) {
    switch (verdict) {
    case Stm32IniVerdict::Sendable: return L"";
    case Stm32IniVerdict::Missing: return L" Is ini-file exist?";
    case Stm32IniVerdict::NotRegular: return L" It is not a regular file.";
    case Stm32IniVerdict::TooLarge: return L" The file is larger than 1 MB.";
    case Stm32IniVerdict::Unreadable: return L" The file cannot be read.";
    case Stm32IniVerdict::NoSetting: return L" The file holds no unit setting.";
    }
    // Reached only for a value outside the listed verdicts, and adds nothing to the box.
    return L"";
}

} // namespace

// Binds each service to the real platform function. A test builds its own struct instead, and the
// dialog checks every member before calling it, so an empty one is simply skipped.
ZevlinFinderDlgServices ZevlinFinderDlgServices::System() {
    ZevlinFinderDlgServices s;
    s.getDefaultBrowserPath = [](CString* path) { return GetDefaultBrowserPath(path); };
    s.runProgram = [](const wchar_t* file, const wchar_t* params, int wait) { return RunProgram(file, params, wait); };
    s.getMyIPAddress = [](CString* ip, int* dhcp, int* link, CString* host, CString* extra) {
        return GetMyIPAddressAndLinkState(ip, dhcp, link, host, extra);
    };
    s.judgeIniFile = [](CString path) { return JudgeStm32IniFile(path); };
    return s;
}

// With the test switch, the manager starts on the STM32 method in test mode; otherwise it starts
// on all methods in normal mode.
CZevlinFinderDlg::CZevlinFinderDlg(CWnd* parent)
    : CZevlinFinderDlg(CreateZevlinFinderManager(kTestSwitch ? kMethodStm32 : kMethodAll, kTestSwitch ? 1 : 0), ZevlinFinderDlgServices::System(),
                       parent) {}

// The dialog takes sole ownership of the manager; the services are moved in and kept for the
// dialog's life.
CZevlinFinderDlg::CZevlinFinderDlg(std::unique_ptr<IZevlinFinderManager> manager, ZevlinFinderDlgServices services, CWnd* parent)
    : CDialog(MainDialogTemplate(), parent), m_FinderManager(std::move(manager)), m_services(std::move(services)) {}

CZevlinFinderDlg::~CZevlinFinderDlg() {
    // The settings window and this one go first (they refer to the font and the manager), then the
    // manager stops using its workers.
    m_pStm32SettingsDlg.reset();
    DestroyWindow();
    m_pListFont.reset();
    m_FinderManager.reset();
}

// Attaches each member control wrapper to the widget that carries its ID in the template; every
// control used by the handlers is attached here.
void CZevlinFinderDlg::DoDataExchange() {
    m_lstDevices.Attach(GetDlgItem(IDC_LIST_DEVICES).GetWidget());
    m_stTitle.Attach(GetDlgItem(IDC_STATIC_TITLE).GetWidget());
    m_stFoundCount.Attach(GetDlgItem(IDC_STATIC_FOUND_COUNT).GetWidget());
    m_stMyIP.Attach(GetDlgItem(IDC_STATIC_MYIP).GetWidget());
    m_stIniLabel.Attach(GetDlgItem(IDC_STATIC_INI_LABEL).GetWidget());
    m_stSelected.Attach(GetDlgItem(IDC_STATIC_SELECTED).GetWidget());
    m_btnFind.Attach(GetDlgItem(IDC_BUTTON_FIND).GetWidget());
    m_btnSendNewIP.Attach(GetDlgItem(IDC_BUTTON_SEND_NEWIP).GetWidget());
    m_btnSendIni.Attach(GetDlgItem(IDC_BUTTON_SEND_INI).GetWidget());
    m_chkShowPorts.Attach(GetDlgItem(IDC_CHECK_SHOW_PORTS).GetWidget());
    m_btnHelper1.Attach(GetDlgItem(IDC_BUTTON_HELPER1).GetWidget());
    m_rdFindAll.Attach(GetDlgItem(IDC_RADIO_FIND_ALL).GetWidget());
    m_rdFindNBurn.Attach(GetDlgItem(IDC_RADIO_FIND_NBURN).GetWidget());
    m_rdFindStm32.Attach(GetDlgItem(IDC_RADIO_FIND_STM32).GetWidget());
    m_ipNewIP.Attach(GetDlgItem(IDC_IPADDRESS_NEWIP).GetWidget());
    m_edIniFile.Attach(GetDlgItem(IDC_EDIT_INI_FILE).GetWidget());
}

// The base bindings come first. All three radio buttons share an empty handler, because the method
// is read from the radios only when Find is clicked.
void CZevlinFinderDlg::BindNotifications() {
    CDialog::BindNotifications();
    OnNotify(IDC_BUTTON_FIND, Notify::Clicked, [this] { OnButtonFind(); });
    OnNotify(IDC_BUTTON_SEND_NEWIP, Notify::Clicked, [this] { OnButtonSendNewIP(); });
    OnNotify(IDC_BUTTON_SEND_INI, Notify::Clicked, [this] { OnButtonSendIniConfig(); });
    OnNotify(IDC_BUTTON_HELPER1, Notify::Clicked, [this] { OnButtonHelper1(); });
    OnNotify(IDC_RADIO_FIND_ALL, Notify::Clicked, [this] { OnRadioFindMethod(); });
    OnNotify(IDC_RADIO_FIND_NBURN, Notify::Clicked, [this] { OnRadioFindMethod(); });
    OnNotify(IDC_RADIO_FIND_STM32, Notify::Clicked, [this] { OnRadioFindMethod(); });
    OnNotify(IDC_LIST_DEVICES, Notify::SelChange, [this] { OnSelchangeDeviceList(); });
    OnNotify(IDC_LIST_DEVICES, Notify::DblClk, [this] { OnDblclkDeviceList(); });
}

BOOL CZevlinFinderDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The window menu's About item: here in the context menu, and on F1.
    const CString about = LoadResourceString(IDS_ABOUTBOX);
    // An empty resource string means no About item and no F1 shortcut are added.
    if (!about.IsEmpty()) AppendSystemMenuItem(IDM_ABOUTBOX, about, QKeySequence(Qt::Key_F1));

    GetDialog()->setWindowIcon(ZevlinAppIcon());
    m_stTitle.SetWindowText(L"Kelmora ethernet converter finder");

    CString title;
    // The title is the program name, "v." and the built-in version, with " (debug)" appended under
    // the test switch.
    title.Format(L"%s v.%s", kProgramName, kProgramVersion);
    if (kTestSwitch) title += L" (debug)";
    SetWindowText(title);

    // The list lines are columns of fixed width; a metric-compatible face stands in where the
    // classic one is not installed.
    m_pListFont = std::make_unique<QFont>();
    m_pListFont->setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                              QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    m_pListFont->setStyleHint(QFont::TypeWriter);
    m_pListFont->setFixedPitch(true);
    m_pListFont->setPointSize(10);
    m_lstDevices.SetFont(*m_pListFont);

    ShowMyIP();

    // The window starts with no unit selected, so every unit action stays disabled until a line is
    // picked; the ini field is preset to the default file name.
    m_chkShowPorts.SetCheck(BST_UNCHECKED);
    m_btnSendNewIP.EnableWindow(FALSE);
    m_btnSendIni.EnableWindow(FALSE);
    m_edIniFile.EnableWindow(FALSE);
    m_stIniLabel.EnableWindow(FALSE);
    m_edIniFile.SetWindowText(kDefaultIniFile);

    SetIpControlFromText(kDefaultNewIP, &m_ipNewIP);
    m_ipNewIP.EnableWindow(FALSE);

    // The radios and the button label follow the manager's starting method; a method that matches
    // none of the three leaves all radios unchecked.
    const int method = m_FinderManager->GetFindMethod();
    m_rdFindAll.SetCheck(method == kMethodAll ? BST_CHECKED : BST_UNCHECKED);
    m_rdFindNBurn.SetCheck(method == kMethodNBurn ? BST_CHECKED : BST_UNCHECKED);
    m_rdFindStm32.SetCheck(method == kMethodStm32 ? BST_CHECKED : BST_UNCHECKED);
    m_btnSendNewIP.SetWindowText(method == kMethodStm32 ? L"Send new IP" : L"Send default config and new IP");

    // The helper button is shown only under the test switch.
    if (kTestSwitch) m_btnHelper1.ShowWindow(SW_SHOW);
    // Created here, so GetSettingsDlg returns null before initialisation and OpenSettingsFor does
    // nothing then.
    m_pStm32SettingsDlg = std::make_unique<CStm32SettingsDlg>(this);  // its window comes on first use
    return FALSE;
}

void CZevlinFinderDlg::OnEnterKey() {
    // Enter in the New IP or ini-file field must not end the program and lose the list; the dialog
    // ends by Escape or its close box.
}

void CZevlinFinderDlg::OnSysCommand(unsigned command, long long lParam) {
    // The low four bits of the system command are masked off before the comparison, so
    // IDM_ABOUTBOX must have those bits clear.
    if ((command & 0xFFF0u) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    } else {
        CDialog::OnSysCommand(command, lParam);
    }
}

// The local address is shown only when the service reports an Ethernet link. Without the service,
// onEthernet stays 0 and the field reads "Disconnected!".
void CZevlinFinderDlg::ShowMyIP() {
    CString address;
    int onEthernet = 0;
    if (m_services.getMyIPAddress) m_services.getMyIPAddress(&address, nullptr, &onEthernet, nullptr, nullptr);
    m_stMyIP.SetWindowText(onEthernet ? address : CString(L"Disconnected!"));
}

// The index from GetCurSel is passed on unchanged, so with no selection the manager answers with
// an empty IP. The record is cleared first, so any part the manager leaves unset is in its cleared
// state when it reaches pCopy.
CString CZevlinFinderDlg::GetSelectedRecord(CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) {
    const int index = m_lstDevices.GetCurSel();
    CString mac;
    int isStm32 = 0;
    ZevlinInfo record;
    ClearZevlinInfo(&record);
    const CString ip = m_FinderManager->GetRecord(m_bPortsOfList, index, &mac, &isStm32, &record);
    // The Selected field is written only once it is attached.
    if (m_stSelected.IsValid()) {
        CString text;
        text.Format(L"IP: %s, MAC: %s", ip, mac);
        m_stSelected.SetWindowText(text);
    }
    if (pszMAC) *pszMAC = mac;
    if (pbIsStm32) *pbIsStm32 = isStm32;
    if (pCopy) *pCopy = record;
    return ip;
}

// Calls GetSelectedRecord, then replaces its "IP: ..., MAC: ..." text with the shorter "ip, mac";
// with nothing selected the field shows ", ".
CString CZevlinFinderDlg::GetSelectedIPAndMAC(CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) {
    CString mac;
    const CString ip = GetSelectedRecord(&mac, pbIsStm32, pCopy);
    m_stSelected.SetWindowText(ip + L", " + mac);
    if (pszMAC) *pszMAC = mac;
    return ip;
}

// bAny governs the new-IP button and field, bStm32 the ini button, field and label; callers pass
// bStm32 true only together with bAny.
void CZevlinFinderDlg::EnableUnitActions(BOOL bAny, BOOL bStm32) {
    m_btnSendNewIP.EnableWindow(bAny);
    m_ipNewIP.EnableWindow(bAny);
    m_btnSendIni.EnableWindow(bStm32);
    m_edIniFile.EnableWindow(bStm32);
    m_stIniLabel.EnableWindow(bStm32);
}

void CZevlinFinderDlg::OnButtonFind() {
    // Read before the search and stored as m_bPortsOfList only after it, so lookups always match
    // the lines now in the list.
    const int bPorts = m_chkShowPorts.GetCheck() == BST_CHECKED ? 1 : 0;
    ShowMyIP();
    m_stSelected.SetWindowText(L"");

    // Falls back to kMethodAll when no radio is checked.
    int method = kMethodAll;
    if (m_rdFindAll.GetCheck() == BST_CHECKED) method = kMethodAll;
    else if (m_rdFindNBurn.GetCheck() == BST_CHECKED) method = kMethodNBurn;
    else if (m_rdFindStm32.GetCheck() == BST_CHECKED) method = kMethodStm32;

    int ok = 0;
    {
        // The wait cursor lasts only while the blocking search runs; its scope ends before the
        // list state is updated.
        WaitCursorScope wait;
        ok = m_FinderManager->FindAndFillList(method, bPorts, 1, &m_lstDevices, &m_stFoundCount);
    }
    // The list now holds the lines of this search and nothing is selected: no unit action applies
    // until the user picks a line.
    m_bPortsOfList = bPorts;
    EnableUnitActions(FALSE, FALSE);
    // A search that did not end in time is only logged; the user sees no box.
    if (!ok) WriteLnErrToLog(L"CZevlinFinderDlg::OnButtonFind() - od hledaciho vlakna neprisel event o ukonceni");
}

void CZevlinFinderDlg::OnSelchangeDeviceList() {
    int isStm32 = 0;
    CString mac;
    const CString ip = GetSelectedRecord(&mac, &isStm32, nullptr);
    // The label follows the platform of the selection; an empty selection reads as non-STM32.
    m_btnSendNewIP.SetWindowText(isStm32 ? L"Send new IP" : L"Send default config and new IP");
    // For example, a NetBurner line enables only the new-IP pair, a blank line enables nothing,
    // and an STM32 line enables both groups.
    EnableUnitActions(!ip.IsEmpty(), !ip.IsEmpty() && isStm32);
}

void CZevlinFinderDlg::OnButtonSendNewIP() {
    CString mac;
    int isStm32 = 0;
    const CString ip = GetSelectedRecord(&mac, &isStm32, nullptr);
    if (ip.IsEmpty()) {  // no unit selected: nothing to address
        EnableUnitActions(FALSE, FALSE);
        return;
    }
    // A unit given an address it cannot have is lost to the network: refuse such an address before
    // asking anything, and send nothing.
    std::array<int, 4> typed{};
    // Blank fields come back as -1, which is what WhyNotAUnitAddress expects.
    m_ipNewIP.GetTypedFields(typed);
    const CString refusal = WhyNotAUnitAddress(typed, m_ipNewIP.GetWindowText());
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONWARNING);
        return;
    }
    // The address text is taken only after the typed fields have passed the check.
    const CString newIP = GetIpControlText(&m_ipNewIP, nullptr);

    CString question;
    question.Format(L"Are you sure to set new IP %s instead of IP %s (MAC %s)?", newIP, ip, mac);
    // Cancel returns before anything is sent.
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;

    int ok = 0;
    {
        WaitCursorScope wait;
        // isStm32 selects between sending a new IP only and sending a default configuration with
        // the new IP.
        ok = m_FinderManager->SendNewIPOrDefaults(isStm32, ip, mac, newIP);
    }
    CString report;
    if (ok) {
        // Success here rests on the went-out result alone; LastWriteConfirmed is consulted only
        // for ini sends.
        AfxMessageBox(L"Sending OK!\n\nUse the Find button for a new search.", MB_OK | MB_ICONINFORMATION);
    } else {
        report.Format(isStm32 ? L"Can't send new IP or new configuration to IP %s, MAC %s!" : L"Can't send basic configuration to IP %s, MAC %s!",
                      ip, mac);
        AfxMessageBox(report, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CZevlinFinderDlg::OnButtonSendIniConfig() {
    CString mac;
    int isStm32 = 0;
    const CString ip = GetSelectedRecord(&mac, &isStm32, nullptr);
    // Does nothing without a selection or for a non-STM32 record; in both cases the button is
    // disabled.
    if (!isStm32 || ip.IsEmpty()) return;

    CString file = m_edIniFile.GetWindowText();
    // An empty field falls back to the default file name, and that name is also what the question
    // shows.
    if (file.IsEmpty()) file = kDefaultIniFile;

    CString question;
    question.Format(L"Are you sure to send new config to IP %s from file \"%s\"?", ip, file);
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;

    int ok = 0;
    {
        WaitCursorScope wait;
        ok = m_FinderManager->SendConfigFromIniFile(ip, mac, file);
    }
    if (ok) {
        // If the file gives the unit another address, silence is expected and the success box is
        // shown; otherwise a missing confirmation produces the warning.
        ReportWriteSent(ip, m_FinderManager->LastWriteConfirmed(), IniFileMovesUnit(file, ip));
    } else {
        CString report;
        report.Format(L"Can't send configuration to IP %s!", ip);
        // Appends the reason the file was refused. Sendable adds nothing, so a failure with
        // another cause shows only the base sentence.
        if (m_services.judgeIniFile) report += WhyIniFileNotSent(m_services.judgeIniFile(file));
        AfxMessageBox(report, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CZevlinFinderDlg::OnDblclkDeviceList() {
    ZevlinInfo record;
    ClearZevlinInfo(&record);
    CString mac;
    int isStm32 = 0;
    const CString ip = GetSelectedRecord(&mac, &isStm32, &record);
    if (ip.IsEmpty()) return;  // a double click beside the lines, or on an empty list

    if (isStm32) {
        // STM32 units open the settings window instead of a web page.
        OpenSettingsFor(record);
        return;
    }
    // "firefox" is used when the default-browser service is missing or finds nothing.
    CString browser = L"firefox";
    CString path;
    if (m_services.getDefaultBrowserPath && m_services.getDefaultBrowserPath(&path)) browser = path;
    const CString url = CString(L"http://") + ip;
    if (m_services.runProgram) m_services.runProgram(browser, url, -1);
}

void CZevlinFinderDlg::OnButtonHelper1() {
    ZevlinInfo record;
    ClearZevlinInfo(&record);
    CString mac;
    int isStm32 = 0;
    const CString ip = GetSelectedRecord(&mac, &isStm32, &record);
    // With no selection, a fixed sample IP and MAC are filled in, so the settings window can open
    // without any found unit.
    if (ip.IsEmpty()) {
        ClearZevlinInfo(&record);
        record.szIP = L"192.168.1.100";
        record.szMAC = L"AA-BB-CC-DD-EE-FF";
    }
    OpenSettingsFor(record);
}

void CZevlinFinderDlg::OpenSettingsFor(const ZevlinInfo& record) {
    // The pointer is null only before OnInitDialog has run.
    if (!m_pStm32SettingsDlg) return;
    CStm32SettingsDlg& settings = *m_pStm32SettingsDlg;
    // The settings window is created on first use and reused after that.
    if (!settings.HasWindow()) settings.Create(this);
    QDialog* window = settings.GetDialog();
    if (!window->isVisible()) window->show();
    // Up towards the top of the screen: half its distance from it, but not above the screen's free area
    // (under a panel at the top).
    const QRect frame = ExpectedFrameGeometry(window);
    // For example, a frame expected at top 300 is moved to top 150, with its left edge unchanged.
    PlaceFrame(window, QPoint(frame.left(), frame.top() - frame.top() / 2));
    // Loads the record only after the window has been shown and placed.
    settings.ShowForDevice(&record);
}
