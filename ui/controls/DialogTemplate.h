// Dialog templates: a dialog's caption, size and controls in dialog units, as data.
//
// Dialog units scale with the dialog's font: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height, so a template laid out for one font keeps
// its proportions with another. Controls are created in template order, which is also the tab order of
// the controls that are tab stops.
#pragma once

#include <vector>

enum class CtlKind {
    Static,
    Edit,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ListBox,
    ComboDropDown,  // editable combo box
    ComboDropList,  // drop-down list
    IPAddress,
    Tab,
};

enum CtlStyle : unsigned {
    kCtlHidden = 1u << 0,
    kCtlDisabled = 1u << 1,
    kCtlTabStop = 1u << 2,
    kCtlMultiLine = 1u << 3,
    kCtlBorder = 1u << 4,
    kCtlRight = 1u << 5,
    kCtlCenter = 1u << 6,
    kCtlNoWrap = 1u << 7,
    kCtlGroup = 1u << 8,  // starts a group of radio buttons
    kCtlReadOnly = 1u << 9,
    kCtlPassword = 1u << 10,
    kCtlLeftText = 1u << 11,  // a check box with its text on the left
    kCtlDefault = 1u << 12,   // the dialog's default push button (drawn as such)
};

// Top-level dialogs have a fixed frame of the template's size, with a caption, a window menu and a
// close box; a dialog with a parent is the parent's transient window.
enum DlgStyle : unsigned {
    kDlgMinimizeBox = 1u << 0,  // the frame also offers to minimise the window
    kDlgChild = 1u << 1,        // a page inside another dialog
};

struct DlgControl {
    int id;
    CtlKind kind;
    const wchar_t* text;
    int x, y, cx, cy;
    unsigned style;
};

struct DlgTemplate {
    int id;
    const wchar_t* caption;
    int cx, cy;
    const wchar_t* fontFace;
    int pointSize;
    unsigned style;
    std::vector<DlgControl> controls;
};
