// Constants of the dialog layer: window-show commands, check states, notification codes, message-box
// types and answers, with the values the dialogs' callers are written against.
#pragma once

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOW = 5,
};

enum : int {
    BST_UNCHECKED = 0,
    BST_CHECKED = 1,
    BST_INDETERMINATE = 2,
};

// Notifications a control sends to its dialog.
enum class Notify {
    Clicked,       // a button was clicked by the user
    SelChange,     // list box, combo box or tab bar: the user changed the selection
    DblClk,        // list box: double click anywhere in it
    Change,        // edit or IP address control: its text changed (also when set by code)
    EditChange,    // editable combo box: the user typed into it
    KillFocus,     // edit: it lost the keyboard focus
};

// The notification codes a dialog's command handler receives with a control's id.
enum : int {
    BN_CLICKED = 0,
    CBN_SELCHANGE = 1,
    CBN_EDITCHANGE = 5,
    EN_KILLFOCUS = 0x200,
    EN_CHANGE = 0x300,
};

enum : unsigned {
    MB_OK = 0x00000000u,
    MB_OKCANCEL = 0x00000001u,
    MB_YESNOCANCEL = 0x00000003u,
    MB_YESNO = 0x00000004u,
    MB_ICONERROR = 0x00000010u,
    MB_ICONHAND = 0x00000010u,
    MB_ICONQUESTION = 0x00000020u,
    MB_ICONEXCLAMATION = 0x00000030u,
    MB_ICONWARNING = 0x00000030u,
    MB_ICONINFORMATION = 0x00000040u,
    MB_TYPEMASK = 0x0000000Fu,
    MB_ICONMASK = 0x000000F0u,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Window-menu commands; the application's own items use small ids with the low four bits clear.
enum : unsigned {
    IDM_ABOUTBOX = 0x0010u,
};
