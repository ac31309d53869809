// CStm32SettingsPage: what the five pages of the STM32 settings window share.
//
// A page is a child dialog inside the window's tab control. It shows the items of the unit's kept record
// (the window's m_sZNInfo), each with a "Want Write" check box beside it, and collects its items and
// their flag bytes (1 = box ticked) into the record the window writes. The user's changes to a control
// tick its box; so does setting an edit's text from the program, while setting a combo box, a check box
// or a tab does not (the control layer's notification rules).
//
// Most items are described by a row of PageItem: the control, its box, the value's and the flag's
// offsets in the record, how the value is shown and taken, and the head it belongs to.
#pragma once

#include "discovery/ZevlinInfo.h"
#include "discovery/stm32/ZevSet.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/Edit.h"
#include "ui/controls/IPAddressCtrl.h"
#include "ui/controls/Static.h"

#include <cstddef>
#include <map>
#include <vector>

class CStm32SettingsDlg;

// How a record item is shown in its control and taken back from it.
enum class PageItemKind {
    Check,      // check box, one byte 1 or 0; shown whatever its flag says
    U16,        // edit, 16-bit number ("?" when not valid), clamped to 0..65535
    U8,         // edit, one byte ("?" when not valid), clamped to 0..255
    IpText,     // edit, four bytes as "a.b.c.d" ("?.?.?.?" when not valid), 0.0.0.0 when unreadable
    ComboPos,   // combo box, the list position ("?" when not valid or no position); no selection gives 0
    Own,        // shown and taken by the page itself
};

// The value's and the flag byte's offsets of a record item, for a PageItem row.
#define ZEV_ITEM(member) static_cast<int>(offsetof(sZevSet, member)), static_cast<int>(offsetof(sZevSet, member##Flag))

struct PageItem {
    int control;
    int box;         // its "Want Write" check box
    int offset;      // the value's offset in the record
    int flagOffset;  // its flag byte's offset
    PageItemKind kind;
    int head;        // 1 or 2; 0 for a unit-wide item
};

class CStm32SettingsPage : public CDialog {
public:
    explicit CStm32SettingsPage(const DlgTemplate& dialogTemplate);

    CStm32SettingsDlg* m_pSettingsDlg = nullptr;

    // Shows the kept record's items, or placeholders, and unticks every box it touches (here: the rows
    // of the item table; nothing without a kept record).
    virtual void FillFromDevice();
    // Enables the head-1 and head-2 controls and their boxes (a head needs a kept record; head 2 also a
    // two-head unit).
    virtual void EnableHeadControls(BOOL bHead1, BOOL bHead2);
    // Writes the page's items and flag bytes into the record to be written (here: the rows of the item
    // table, each value whether its box is ticked or not).
    virtual void CollectIntoRecord();
    // Once the user has confirmed the write: shows in the page what goes to the unit where it differs
    // from what the page holds (here: nothing). Collecting changes nothing visible, so a write the user
    // cancels leaves the page as it was.
    virtual void ShowWhatIsSent() {}
    // Why the page cannot be sent as it stands, as a sentence for the user naming the field and what it
    // holds; empty when it can (here: always).
    virtual CString WhyNotSendable() { return CString(); }

    // The "Want Write" box of a control, from the item table or the boxes of controls outside it; 0 for
    // a control without one.
    int BoxOf(int control) const;

    // The page's controls by template id (an invalid handle for an id the page does not have).
    CEdit& Edit(int id);
    CComboBox& Combo(int id);
    CButton& Check(int id);
    CIPAddressCtrl& Ip(int id);
    CStatic& Static(int id);

protected:
    void DoDataExchange() override;
    void BindNotifications() override;
    BOOL OnInitDialog() override;
    virtual void InitCombos() {}

    // A control's notification: the codes in Handles() reach OnControlChanged.
    virtual void OnCommand(int id, int code);
    virtual bool Handles(int code) const;
    // Ticks the box that belongs to the control.
    virtual void OnControlChanged(int id);

    // The kept record as an sZevSet; false (and a zero record) when none is kept.
    bool ReadKeptRecord(sZevSet& rec) const;
    bool HasKeptRecord() const;
    const ZevlinInfo* KeptInfo() const;
    // The record to be written; null when the window has none.
    sZevSet* RecordToWrite() const;

    void Tick(int box, int check = BST_CHECKED);
    void EnableControls(const std::vector<int>& ids, BOOL bEnable);

    // The page's table of items, in the order the page shows them.
    void SetItems(std::vector<PageItem> items) { m_items = std::move(items); }
    const std::vector<PageItem>& Items() const { return m_items; }
    void ShowItem(const PageItem& item, const sZevSet& rec);
    void TakeItem(const PageItem& item, sZevSet& rec);
    // Boxes of controls that are not in the item table.
    void SetExtraBoxes(std::map<int, int> boxes) { m_extraBoxes = std::move(boxes); }

private:
    std::vector<PageItem> m_items;
    std::map<int, int> m_extraBoxes;
    std::map<int, CEdit> m_edits;
    std::map<int, CComboBox> m_combos;
    std::map<int, CButton> m_checks;
    std::map<int, CIPAddressCtrl> m_ips;
    std::map<int, CStatic> m_statics;
};
