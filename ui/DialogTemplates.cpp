/*
 * Gives the dialog code a lookup of resource texts by id and the program's two dialog templates,
 * each built once as a function-local static and returned by reference, so every call sees the
 * same object for the rest of the run. A template holds the dialog id, caption, two size values,
 * font name and size, and style flags, then its controls; each control has an id, kind, initial
 * text, four position and size values and flags.
 */
#include "ui/DialogTemplates.h"

#include "core/ResourceStrings.h"
#include "ui/DialogDefs.h"
#include "ui/ProgramVersion.h"
#include "ui/Resource.h"

const wchar_t* LoadResourceString(int id) {
    // A negative id never reaches FindResourceString, where the unsigned cast would make it a huge
    // number, and a missing text becomes L"", so callers always get a usable pointer:
    // LoadResourceString(-1) returns L"".
    const wchar_t* text = id < 0 ? nullptr : FindResourceString(static_cast<unsigned>(id));
    return text ? text : L"";
}

const DlgTemplate& MainDialogTemplate() {
    // The static is initialised on the first call only, with the thread-safe initialisation of
    // C++11 local statics.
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

const DlgTemplate& AboutDialogTemplate() {
    // The About box has four controls; only the OK button, with the standard IDOK id, takes the
    // tab stop.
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
