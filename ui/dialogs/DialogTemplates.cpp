/*
 * Holds the program's dialog layouts as data: each function builds one DlgTemplate on its first
 * call and returns that same object afterwards. A template gives the dialog id, title, two
 * geometry numbers, font name and size, and dialog flags, then one entry per control with its id,
 * kind, text, four geometry numbers and style flags. The main and About templates name control ids
 * through constants. The settings window and its five pages come after the file-scope style and
 * kind aliases and mostly use bare numbers. LoadResourceString is the one function here that is
 * not a layout.
 */
#include "ui/dialogs/DialogTemplates.h"

#include "core/ResourceStrings.h"
#include "ui/controls/DialogDefs.h"
#include "ui/app/ProgramVersion.h"
#include "ui/dialogs/Resource.h"

// A negative id returns the empty string without a lookup, because the cast to unsigned would turn
// -1 into a huge id; an id the table lacks also gives the empty string, so callers never receive
// null.
const wchar_t* LoadResourceString(int id) {
    const wchar_t* text = id < 0 ? nullptr : FindResourceString(static_cast<unsigned>(id));
    return text ? text : L"";
}

// Of the templates here, only this one passes kDlgMinimizeBox; the About box and the settings
// window pass 0, and every page passes kDlgChild. Of its three radio buttons, only the first,
// IDC_RADIO_FIND_ALL, carries kCtlGroup.
const DlgTemplate& MainDialogTemplate() {
    // A function-local static is built once, on the first call (thread-safely since C++11), and
    // lives until exit, so the returned reference stays valid and every caller shares one object.
    static const DlgTemplate t{
        IDD_ZEVLINFINDER_DIALOG, L"Zevlin Finder", 434, 202, L"MS Shell Dlg", 10, kDlgMinimizeBox,
        {
            {IDC_LIST_DEVICES, CtlKind::ListBox, L"", 4, 17, 425, 114, kCtlBorder | kCtlTabStop},
            {IDC_BUTTON_FIND, CtlKind::PushButton, L"Find", 4, 135, 50, 14, kCtlTabStop},
            {IDC_STATIC_TITLE, CtlKind::Static, L"Static", 5, 5, 174, 8, 0},
            {IDC_STATIC_FOUND_LABEL, CtlKind::Static, L"Found:", 371, 5, 23, 8, 0},
            {IDC_STATIC_FOUND_COUNT, CtlKind::Static, L"", 409, 4, 20, 10, kCtlRight},
            {IDC_STATIC_MYIP_LABEL, CtlKind::Static, L"My IP:", 326, 189, 23, 8, 0},
            {IDC_STATIC_MYIP, CtlKind::Static, L"Statick\u00FD", 360, 189, 69, 10, 0},
            {IDC_CHECK_SHOW_PORTS, CtlKind::CheckBox, L"Show also Ports supported", 140, 137, 101, 11, kCtlMultiLine | kCtlTabStop},
            {IDC_BUTTON_SEND_NEWIP, CtlKind::PushButton, L"Send default settings", 4, 181, 88, 18, kCtlMultiLine | kCtlTabStop},
            {IDC_STATIC_NEWIP_LABEL, CtlKind::Static, L"New IP:", 98, 184, 26, 10, 0},
            {IDC_IPADDRESS_NEWIP, CtlKind::IPAddress, L"", 128, 183, 86, 11, kCtlTabStop},
            {IDC_BUTTON_SEND_INI, CtlKind::PushButton, L"Send config to Zevlin (from ini-file)", 343, 135, 86, 19, kCtlMultiLine | kCtlTabStop},
            {IDC_STATIC_INI_LABEL, CtlKind::Static, L"Ini file name for send", 345, 158, 84, 8, 0},
            {IDC_EDIT_INI_FILE, CtlKind::Edit, L"", 343, 168, 86, 12, kCtlBorder | kCtlTabStop},
            {IDC_BUTTON_HELPER1, CtlKind::PushButton, L"Helper1", 285, 189, 31, 10, kCtlHidden | kCtlTabStop},
            {IDC_RADIO_FIND_ALL, CtlKind::RadioButton, L"Find All", 62, 137, 40, 10, kCtlGroup},
            {IDC_RADIO_FIND_NBURN, CtlKind::RadioButton, L"Find only NetBurn", 62, 149, 73, 10, 0},
            {IDC_RADIO_FIND_STM32, CtlKind::RadioButton, L"Find only Stm32", 62, 161, 69, 10, 0},
            {IDC_STATIC_SELECTED_LABEL, CtlKind::Static, L"Selected:", 140, 154, 32, 8, 0},
            {IDC_STATIC_SELECTED, CtlKind::Static, L"", 141, 164, 186, 10, kCtlBorder | kCtlNoWrap},
        }};
    return t;
}

// The name line joins the wide literal with ZF_PROGRAM_VERSION at compile time, which works only
// while that macro expands to a string literal; IDC_STATIC_ABOUT_ICON has empty text because
// CAboutDlg::OnInitDialog puts a pixmap into it.
const DlgTemplate& AboutDialogTemplate() {
    static const DlgTemplate t{
        IDD_ABOUTBOX, L"About ZevlinFinder", 170, 62, L"MS Shell Dlg", 10, 0,
        {
            {IDC_STATIC_ABOUT_ICON, CtlKind::Static, L"", 14, 14, 21, 20, 0},
            {IDC_STATIC_ABOUT_NAME, CtlKind::Static, L"ZevlinFinder, Version " ZF_PROGRAM_VERSION, 42, 14, 114, 8, kCtlNoWrap},
            {IDC_STATIC_ABOUT_TEXT, CtlKind::Static, L"Finds and configures Zevlin units", 42, 26, 114, 8, kCtlNoWrap},
            {IDOK, CtlKind::PushButton, L"OK", 113, 41, 50, 14, kCtlTabStop},
        }};
    return t;
}

namespace {

// Control styles of the settings window and its pages.
constexpr unsigned kEd = kCtlBorder | kCtlTabStop;                  // edit, scrolling horizontally
// kInfo is kEd plus kCtlReadOnly; the Stm32 window uses it for every edit in its information rows.
constexpr unsigned kInfo = kCtlBorder | kCtlTabStop | kCtlReadOnly;  // read-only information field
constexpr unsigned kTab = kCtlTabStop;                             // combo box, check box, IP address control
// Single-letter aliases for CtlKind keep each entry of the long templates below on one line: S
// Static, E Edit, B PushButton, C CheckBox, G GroupBox, D ComboDropDown and I IPAddress. Being in
// an unnamed namespace, they and the style constants stay private to this file, and the templates
// above spell the kinds out because they come earlier.
constexpr CtlKind S = CtlKind::Static, E = CtlKind::Edit, B = CtlKind::PushButton, C = CtlKind::CheckBox,
                  G = CtlKind::GroupBox, D = CtlKind::ComboDropDown, I = CtlKind::IPAddress;

} // namespace

// Each information row pairs a Static label with the read-only field whose id is one higher, for
// example 3200 Manufacturer with edit 3201 and 3216 Passw. needed with 3217; only the first label,
// 1201, next to IDC_STATIC_DESCRIBE, does not follow that rule.
const DlgTemplate& Stm32SettingsTemplate() {
    // Like the pages it uses the 8-point font, but it passes no kDlgChild; IDOK is labelled Close
    // and carries kCtlDefault, and IDC_BUTTON_EXPERIMENTAL is its one control with kCtlHidden.
    static const DlgTemplate t{
        IDD_STM32_SETTINGS, L"Stm32 Settings", 405, 440, L"MS Shell Dlg", 8, 0,
        {
            {1201, S, L"Describe", 5, 6, 44, 8, 0},
            {IDC_STATIC_DESCRIBE, S, L"", 55, 3, 342, 14, kCtlNoWrap},
            {3200, S, L"Manufacturer", 5, 26, 45, 8, 0},
            {3201, E, L"", 55, 23, 50, 14, kInfo},
            {3202, S, L"Unit name", 5, 43, 45, 8, 0},
            {3203, E, L"", 55, 40, 50, 14, kInfo},
            {3204, S, L"Heads num.", 5, 60, 45, 8, 0},
            {3205, E, L"", 55, 57, 25, 14, kInfo},
            {3206, S, L"FW version", 117, 26, 45, 8, 0},
            {3207, E, L"", 167, 23, 50, 14, kInfo},
            {3208, S, L"HW version", 117, 43, 45, 8, 0},
            {3209, E, L"", 167, 40, 50, 14, kInfo},
            {3212, S, L"CPU UId", 234, 46, 45, 8, 0},
            {3213, E, L"", 234, 57, 163, 14, kInfo},
            {3210, S, L"Serial number", 117, 60, 45, 8, 0},
            {3211, E, L"", 167, 57, 50, 14, kInfo},
            {3214, S, L"Uptime", 234, 26, 27, 8, 0},
            {3215, E, L"", 265, 23, 46, 14, kInfo},
            {3216, S, L"Passw. needed", 318, 26, 50, 8, 0},
            {3217, E, L"", 372, 23, 25, 14, kInfo},
            {IDC_TAB_SETTINGS, CtlKind::Tab, L"", 5, 79, 394, 330, kCtlTabStop},
            {IDOK, B, L"Close", 353, 422, 50, 14, kCtlTabStop | kCtlDefault},
            {IDC_BUTTON_READ, B, L"Read", 5, 422, 50, 14, kCtlTabStop},
            {IDC_BUTTON_WRITE, B, L"Write", 59, 422, 50, 14, kCtlTabStop},
            {IDC_BUTTON_EXPERIMENTAL, B, L"Experim. values", 113, 413, 50, 14, kCtlTabStop | kCtlHidden},
            {IDC_BUTTON_DEFAULTS_HALVINA, B, L"Def. values Halvina1/2", 167, 413, 50, 24, kCtlTabStop | kCtlMultiLine},
            {IDC_BUTTON_DEFAULTS_QUORVEL, B, L"Def. values Quorvel", 221, 413, 50, 24, kCtlTabStop | kCtlMultiLine},
            {IDC_BUTTON_DEFAULTS_MODBUS, B, L"Def. values Modbus Halvina", 275, 413, 60, 24, kCtlTabStop | kCtlMultiLine},
        }};
    return t;
}

// Several ids here also appear in NetwExtended1PageTemplate: the Head group boxes 3001 and 3018,
// the edits 3003, 3007, 3013, 3021, 3025 and 3031, and their check boxes. Id 1336 is on every
// page. Because CWnd::GetDlgItem searches its whole subtree, such an id is unambiguous only when
// looked up from the page that holds it.
const DlgTemplate& NetwBasicPageTemplate() {
    // Here 1337 is the GW label, but on the service page it is a second Want Write: label, so code
    // using 1337 must know which page it has. The check boxes 1354 to 1359 at x 226 stand in the
    // column under label 1336, one per row from Addressing Mode (y 84) to Ethernet Link (y 173).
    static const DlgTemplate t{
        IDD_PAGE_NETW_BASIC, L"", 380, 310, L"MS Shell Dlg", 8, kDlgChild,
        {
            {1300, G, L"Network", 4, 7, 369, 301, 0},
            {1302, S, L"Device name", 12, 22, 42, 8, 0},
            {1303, E, L"", 74, 19, 139, 14, kEd},
            {1310, S, L"IP Address", 17, 103, 42, 8, 0},
            {1311, I, L"", 79, 100, 100, 15, kTab},
            {1312, S, L"Subnet Mask", 17, 121, 42, 8, 0},
            {1313, I, L"", 79, 118, 100, 15, kTab},
            {1314, S, L"Gateway", 17, 139, 42, 8, 0},
            {1315, I, L"", 79, 136, 100, 15, kTab},
            {1316, S, L"DNS", 17, 158, 42, 8, 0},
            {1317, I, L"", 79, 155, 100, 15, kTab},
            {1308, S, L"Addressing Mode", 17, 86, 56, 8, 0},
            {1309, D, L"", 79, 84, 48, 35, kTab},
            {1318, S, L"Ethernet Link", 17, 174, 43, 8, 0},
            {1319, D, L"", 79, 173, 48, 40, kTab},
            {1331, S, L"Static Settings:", 17, 70, 50, 8, kCtlHidden},
            {1332, S, L"Current Values:", 266, 70, 50, 8, 0},
            {1333, S, L"Mode", 266, 86, 90, 15, 0},
            {1334, S, L"IP address", 266, 103, 90, 15, 0},
            {1335, S, L"Mask", 266, 121, 90, 15, 0},
            {1337, S, L"GW", 266, 139, 90, 15, 0},
            {1338, S, L"DNS", 266, 158, 90, 15, 0},
            {1339, S, L"Eth.link", 266, 175, 90, 15, 0},
            {1336, S, L"Want Write:", 213, 70, 40, 8, 0},
            {1304, C, L"Want Write", 221, 22, 50, 10, kTab | kCtlLeftText},
            {1354, C, L"", 226, 86, 10, 10, kTab},
            {1355, C, L"", 226, 103, 10, 10, kTab},
            {1356, C, L"", 226, 121, 10, 10, kTab},
            {1357, C, L"", 226, 139, 10, 10, kTab},
            {1358, C, L"", 226, 158, 10, 10, kTab},
            {1359, C, L"", 226, 175, 10, 10, kTab},
            {3001, G, L"Head 1", 16, 199, 164, 91, 0},
            {3002, S, L"Listening port", 24, 214, 57, 8, 0},
            {3003, E, L"", 107, 212, 40, 14, kEd},
            {3004, C, L"", 159, 214, 10, 10, kTab},
            {3005, S, L"Number of characters to accumulate before sending (max. 512)", 24, 231, 78, 27, 0},
            {3007, E, L"", 107, 238, 40, 14, kEd},
            {3009, C, L"", 159, 240, 10, 10, kTab},
            {3011, S, L"Flush TCP/UDP frame when this character is received (ascii decadic)", 23, 261, 78, 26, 0},
            {3013, E, L"", 107, 265, 40, 14, kEd},
            {3015, C, L"", 159, 266, 10, 10, kTab},
            {3018, G, L"Head 2", 193, 199, 164, 91, 0},
            {3019, S, L"Listening port", 201, 214, 57, 8, 0},
            {3021, E, L"", 285, 212, 40, 14, kEd},
            {3022, C, L"", 337, 214, 10, 10, kTab},
            {3023, S, L"Number of characters to accumulate before sending (max. 512)", 201, 231, 78, 27, 0},
            {3025, E, L"", 285, 238, 40, 14, kEd},
            {3027, C, L"", 337, 240, 10, 10, kTab},
            {3029, S, L"Flush TCP/UDP frame when this character is received (ascii decadic)", 201, 261, 78, 25, 0},
            {3031, E, L"", 285, 263, 40, 14, kEd},
            {3033, C, L"", 337, 266, 10, 10, kTab},
            {4054, S, L"IP SETTINGS ", 8, 52, 160, 13, kCtlCenter},
        }};
    return t;
}

// Each setting is a row: a label near x 12, then Head 1's field at x 184 with its check box near x
// 249, then Head 2's field at x 288 with its check box near x 353. These positions fit inside the
// Head 1 group (x 176, width 90) and the Head 2 group (x 279, width 90). Ids follow no single
// rule, so go by position: in Listening allowed, 4000 and 3006 are Head 1's, and 4001 and 3008 are
// Head 2's.
const DlgTemplate& NetwExtended1PageTemplate() {
    // Section headings such as 4013 and 4040 are centred statics 160 wide and 13 high at x 8, the
    // same form as heading 4054 on the basic page and the headings on the other pages.
    static const DlgTemplate t{
        IDD_PAGE_NETW_EXTENDED1, L"", 380, 310, L"MS Shell Dlg", 8, kDlgChild,
        {
            {3300, G, L"Network", 4, 7, 369, 301, 0},
            {4013, S, L"INCOMING TCP SETTINGS ", 8, 20, 160, 13, kCtlCenter},
            {3001, G, L"Head 1", 176, 23, 90, 226, 0},
            {3018, G, L"Head 2", 279, 23, 90, 225, 0},
            {1336, S, L"Want Write:", 224, 20, 40, 8, 0},
            {4009, S, L"Listening port", 12, 53, 160, 8, 0},
            {3021, E, L"", 288, 53, 40, 14, kEd},
            {3003, E, L"", 184, 53, 40, 14, kEd},
            {3022, C, L"", 353, 55, 10, 10, kTab},
            {3004, C, L"", 249, 55, 10, 10, kTab},
            {4010, S, L"Timeout and disconnect after this many seconds of inactivity", 12, 66, 160, 17, 0},
            {4002, E, L"", 184, 70, 40, 14, kEd},
            {4012, E, L"", 288, 70, 40, 14, kEd},
            {4007, C, L"", 249, 72, 10, 10, kTab},
            {4008, C, L"", 353, 72, 10, 10, kTab},
            {4011, S, L"Allow new connection if the existing connection has been idle for this many seconds", 11, 87, 160, 16, 0},
            {4003, E, L"", 184, 92, 40, 14, kEd},
            {4004, E, L"", 288, 92, 40, 14, kEd},
            {4005, C, L"", 249, 94, 10, 10, kTab},
            {4006, C, L"", 353, 94, 10, 10, kTab},
            {3035, S, L"Listening allowed", 12, 40, 160, 8, 0},
            {4000, C, L"", 184, 39, 10, 10, kTab},
            {4001, C, L"", 288, 39, 10, 10, kTab},
            {3006, C, L"", 249, 39, 10, 10, kTab},
            {3008, C, L"", 353, 39, 10, 10, kTab},
            {4045, S, L"Number msec to wait for accumulated characters or 0 waits forever", 12, 180, 160, 16, 0},
            {4046, E, L"", 184, 181, 40, 14, kEd},
            {4047, E, L"", 288, 181, 40, 14, kEd},
            {4049, C, L"", 250, 184, 10, 10, kTab},
            {4048, C, L"", 354, 184, 10, 10, kTab},
            {4040, S, L"CUSTOM PACKETIZATION ", 8, 124, 160, 13, kCtlCenter},
            {4042, S, L"Enable custom packetization logic", 12, 144, 160, 8, 0},
            {4026, C, L"", 184, 143, 10, 10, kTab},
            {4041, C, L"", 288, 143, 10, 10, kTab},
            {4043, C, L"", 250, 143, 10, 10, kTab},
            {4044, C, L"", 354, 143, 10, 10, kTab},
            {4051, S, L"Enable flush TCP/UDP frame when a character is received", 12, 201, 160, 16, 0},
            {4029, C, L"", 184, 205, 10, 10, kTab},
            {4050, C, L"", 288, 205, 10, 10, kTab},
            {4053, C, L"", 250, 205, 10, 10, kTab},
            {4052, C, L"", 354, 205, 10, 10, kTab},
            {3014, S, L"Number of characters to accumulate before sending (max. 512)", 12, 158, 159, 17, 0},
            {3007, E, L"", 184, 160, 40, 14, kEd},
            {3025, E, L"", 288, 160, 40, 14, kEd},
            {3009, C, L"", 250, 162, 10, 10, kTab},
            {3027, C, L"", 354, 161, 10, 10, kTab},
            {3041, S, L"Flush TCP/UDP frame when this character is received (ascii decadic)", 12, 223, 160, 19, 0},
            {3013, E, L"", 184, 225, 40, 14, kEd},
            {3031, E, L"", 288, 225, 40, 14, kEd},
            {3015, C, L"", 249, 226, 10, 10, kTab},
            {3033, C, L"", 353, 226, 10, 10, kTab},
        }};
    return t;
}

// Laid out like the first extended page, with Head 1's fields at x 184 and check boxes near x 251,
// and Head 2's at x 288 with check boxes near x 354; the Make outgoing connections row uses two
// drop-downs, 3102 and 3103, in place of edits.
const DlgTemplate& NetwExtended2PageTemplate() {
    // In the UDP rows, the value check boxes sit at x 186 and 291 and the want-write ones at 252
    // and 355; for Use UDP instead of TCP, that is 4034 and 3020 for Head 1, and 4035 and 3028 for
    // Head 2.
    static const DlgTemplate t{
        IDD_PAGE_NETW_EXTENDED2, L"", 380, 310, L"MS Shell Dlg", 8, kDlgChild,
        {
            {3300, G, L"Network", 4, 7, 369, 301, 0},
            {1336, S, L"Want Write:", 224, 20, 40, 8, 0},
            {3001, G, L"Head 1", 176, 23, 90, 191, 0},
            {3018, G, L"Head 2", 279, 23, 90, 190, 0},
            {4014, S, L"Connect on network port", 12, 55, 160, 8, 0},
            {3010, E, L"", 184, 53, 40, 14, kEd},
            {3024, E, L"", 288, 53, 40, 14, kEd},
            {3012, C, L"", 251, 55, 10, 10, kTab},
            {3026, C, L"", 354, 55, 10, 10, kTab},
            {4015, S, L"Connect/Send to this address", 12, 71, 160, 11, 0},
            {4016, E, L"", 184, 70, 63, 14, kEd},
            {4021, E, L"", 288, 70, 62, 14, kEd},
            {4017, C, L"", 251, 72, 9, 10, kTab},
            {4022, C, L"", 354, 72, 10, 10, kTab},
            {4018, S, L"Timeout and disconnect after this many seconds of inactivity", 12, 87, 160, 16, 0},
            {4019, E, L"", 184, 91, 40, 14, kEd},
            {4020, C, L"", 251, 94, 10, 10, kTab},
            {4023, E, L"", 288, 91, 40, 14, kEd},
            {4024, C, L"", 354, 94, 10, 10, kTab},
            {4025, S, L"OUTGOING TCP SETTINGS ", 8, 20, 160, 13, kCtlCenter},
            {3036, S, L"Make outgoing connections", 12, 40, 160, 8, 0},
            {3102, D, L"", 184, 37, 40, 47, kTab},
            {3016, C, L"", 251, 39, 10, 10, kTab},
            {3017, C, L"", 354, 39, 10, 10, kTab},
            {3103, D, L"", 288, 37, 40, 49, kTab},
            {4027, S, L"Retry failed outgoing connections after this many seconds", 12, 110, 160, 16, 0},
            {4028, E, L"", 184, 112, 40, 14, kEd},
            {4030, C, L"", 251, 115, 10, 10, kTab},
            {4031, E, L"", 288, 112, 40, 14, kEd},
            {4032, C, L"", 354, 115, 10, 10, kTab},
            {4033, S, L"UDP MODE SETTINGS", 8, 147, 160, 13, kCtlCenter},
            {3037, S, L"Use UDP instead of TCP", 12, 167, 160, 8, 0},
            {4034, C, L"", 186, 166, 10, 10, kTab},
            {4035, C, L"", 291, 166, 10, 10, kTab},
            {3020, C, L"", 252, 166, 10, 10, kTab},
            {3028, C, L"", 355, 166, 10, 10, kTab},
            {3038, S, L"Learn UDP reply address", 12, 181, 160, 8, 0},
            {4036, C, L"", 186, 180, 10, 10, kTab},
            {4037, C, L"", 291, 180, 10, 10, kTab},
            {3030, C, L"", 252, 180, 10, 10, kTab},
            {3032, C, L"", 355, 180, 10, 10, kTab},
            {3039, S, L"Learn UDP reply port", 12, 196, 160, 8, 0},
            {4038, C, L"", 186, 194, 10, 10, kTab},
            {4039, C, L"", 291, 194, 10, 10, kTab},
            {3034, C, L"", 252, 194, 10, 10, kTab},
            {3040, C, L"", 355, 194, 10, 10, kTab},
        }};
    return t;
}

// In the first two rows the check box ids run opposite to the field ids: in Data Baud Rate, 4077
// at x 184 goes with check 4080 at x 251 inside Head 1 (x 176 to 266), and 4078 at x 288 with 4079
// at x 355 inside Head 2 (x 279 to 369). From Data Bits down they run the same way, for example
// 4084 with 4082 and 4085 with 4083.
const DlgTemplate& SerialPageTemplate() {
    // The Head group boxes end at y 147 and 148 (23 plus heights 124 and 125), inside the Serial
    // group 4055, which ends at y 157 (7 plus 150); a row below Flow Control at y 127 needs all
    // three heights raised.
    static const DlgTemplate t{
        IDD_PAGE_SERIAL, L"", 380, 310, L"MS Shell Dlg", 8, kDlgChild,
        {
            {4055, G, L"Serial", 4, 7, 369, 150, 0},
            {1336, S, L"Want Write:", 224, 20, 40, 8, 0},
            {3001, G, L"Head 1", 176, 23, 90, 124, 0},
            {3018, G, L"Head 2", 279, 23, 90, 125, 0},
            {4076, S, L"Data Baud Rate", 12, 58, 160, 8, 0},
            {4077, D, L"", 184, 55, 53, 85, kTab},
            {4078, D, L"", 288, 55, 53, 85, kTab},
            {4080, C, L"", 251, 56, 10, 10, kTab},
            {4079, C, L"", 355, 56, 10, 10, kTab},
            {4070, S, L"SERIAL PORT SETTINGS ", 8, 20, 160, 13, kCtlCenter},
            {4071, S, L"Serial Port Mode", 12, 40, 160, 8, 0},
            {4072, D, L"", 184, 37, 62, 50, kTab},
            {4073, D, L"", 288, 37, 62, 50, kTab},
            {4075, C, L"", 251, 38, 10, 10, kTab},
            {4074, C, L"", 355, 38, 10, 10, kTab},
            {4081, S, L"Data Bits", 12, 76, 160, 8, 0},
            {4084, D, L"", 184, 73, 40, 50, kTab},
            {4085, D, L"", 288, 73, 40, 50, kTab},
            {4082, C, L"", 251, 75, 10, 10, kTab},
            {4083, C, L"", 355, 75, 10, 10, kTab},
            {4086, S, L"Data Parity", 12, 94, 160, 8, 0},
            {4089, D, L"", 184, 91, 40, 50, kTab},
            {4090, D, L"", 288, 91, 40, 50, kTab},
            {4087, C, L"", 251, 92, 10, 10, kTab},
            {4088, C, L"", 355, 92, 10, 10, kTab},
            {4091, S, L"Stop Bits", 12, 112, 160, 8, 0},
            {4094, D, L"", 184, 109, 40, 50, kTab},
            {4095, D, L"", 288, 109, 40, 50, kTab},
            {4092, C, L"", 251, 110, 10, 10, kTab},
            {4093, C, L"", 355, 110, 10, 10, kTab},
            {4096, S, L"Flow Control", 12, 130, 160, 8, 0},
            {4099, D, L"", 184, 127, 45, 50, kTab},
            {4100, D, L"", 288, 127, 45, 50, kTab},
            {4097, C, L"", 251, 128, 10, 10, kTab},
            {4098, C, L"", 355, 128, 10, 10, kTab},
        }};
    return t;
}

// Two sections share this page. The Service rows have their check boxes at x 322 under the Want
// Write: label 1336 at x 304. The Password section starts at y 196 and has its own Want Write:
// label 1337 above check boxes 5034 and 5035, also at x 322.
const DlgTemplate& ServicePageTemplate() {
    // Here 3216 labels the Use Password protection check box 5025, while in the Stm32 template
    // 3216 is the Passw. needed label; 5034 is in that row, and 5035 sits at y 266, between the
    // user name row (y 257) and the password row (y 277).
    static const DlgTemplate t{
        IDD_PAGE_SERVICE, L"", 380, 310, L"MS Shell Dlg", 8, kDlgChild,
        {
            {5019, G, L"Service", 4, 7, 369, 178, 0},
            {1336, S, L"Want Write:", 304, 29, 40, 8, 0},
            {5000, S, L"SERVICE SETTINGS", 8, 20, 160, 13, kCtlCenter},
            {5013, S, L"Enable Debug mode", 12, 67, 160, 8, 0},
            {5015, C, L"", 184, 66, 10, 10, kTab},
            {5014, C, L"", 322, 66, 10, 10, kTab},
            {5010, S, L"System command", 12, 49, 160, 8, 0},
            {5011, D, L"", 184, 46, 57, 50, kTab},
            {5012, C, L"", 322, 47, 10, 10, kTab},
            {5007, S, L"Exception action", 12, 85, 160, 8, 0},
            {5008, D, L"", 184, 82, 57, 50, kTab},
            {5009, C, L"", 322, 83, 10, 10, kTab},
            {5001, S, L"Enable oweride MAC address", 12, 103, 160, 8, 0},
            {5003, C, L"", 184, 102, 10, 10, kTab},
            {5002, C, L"", 322, 102, 10, 10, kTab},
            {5004, S, L"Oweride MAC address", 12, 121, 160, 8, 0},
            {5005, E, L"", 184, 118, 119, 14, kEd},
            {5006, C, L"", 322, 120, 10, 10, kTab},
            {5020, S, L"Answer attempts", 12, 140, 160, 8, 0},
            {5021, E, L"", 184, 137, 29, 14, kEd},
            {5022, C, L"", 322, 139, 10, 10, kTab},
            {5018, S, L"Reserved 1", 12, 159, 160, 8, 0},
            {5016, E, L"", 184, 156, 119, 14, kEd},
            {5017, C, L"", 322, 158, 10, 10, kTab},
            {5023, G, L"Password", 4, 196, 369, 107, 0},
            {5024, S, L"PASSWORD SETTINGS", 8, 210, 160, 13, kCtlCenter},
            {1337, S, L"Want Write:", 304, 218, 40, 8, 0},
            {3216, S, L"Use Password protection", 13, 236, 108, 8, 0},
            {5025, C, L"", 134, 236, 10, 10, kTab},
            {5026, S, L"User name", 12, 257, 51, 8, 0},
            {5027, E, L"", 82, 255, 61, 14, kEd},
            {5028, S, L"Password", 12, 277, 51, 8, 0},
            {5029, E, L"", 82, 275, 61, 14, kEd},
            {5030, S, L"New User name", 177, 257, 62, 8, 0},
            {5031, E, L"", 244, 255, 61, 14, kEd},
            {5032, S, L"New Password", 177, 277, 62, 8, 0},
            {5033, E, L"", 244, 275, 61, 14, kEd},
            {5034, C, L"", 322, 236, 10, 10, kTab},
            {5035, C, L"", 322, 266, 10, 10, kTab},
        }};
    return t;
}
