/*
 * Gives every settings page its control handles, its notification wiring and the table-driven
 * transfer between its controls and a settings record. DoDataExchange attaches one handle per
 * template control by kind. BindNotifications turns each toolkit notification into a Win32-style
 * command code, and OnCommand passes the change codes to OnControlChanged, which ticks the
 * control's "Want Write" box as found by BoxOf. FillFromDevice reads the window's kept record and
 * shows each PageItem row. CollectIntoRecord writes each row's value and flag byte into the
 * window's record to be written. Both do nothing while m_pSettingsDlg is null.
 */
#include "ui/settings/Stm32SettingsPage.h"

#include "ui/controls/ControlValues.h"
#include "ui/settings/SettingsPageControls.h"
#include "ui/settings/Stm32SettingsDlg.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads two bytes at the offset, low byte first: the bytes 0x34, 0x12 give 0x1234 (4660).
uint16_t ReadU16(const sZevSet& rec, int offset) {
    const uint8_t* b = ZevBytes(rec) + offset;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// The inverse of ReadU16, low byte first: 4660 is stored as 0x34 and then 0x12.
void WriteU16(sZevSet& rec, int offset, uint16_t value) {
    uint8_t* b = ZevBytes(rec) + offset;
    b[0] = static_cast<uint8_t>(value & 0xFF);
    b[1] = static_cast<uint8_t>(value >> 8);
}

// One handle per id, made on first use; a missing id gives an invalid handle that does nothing.
template <class T>
T& HandleOf(std::map<int, T>& handles, int id) {
    return handles[id];
}

} // namespace

CStm32SettingsPage::CStm32SettingsPage(const DlgTemplate& dialogTemplate) : CDialog(dialogTemplate) {}

// The map entry is the same object that DoDataExchange attaches later, so a reference taken before
// attaching works once the widget is attached.
CEdit& CStm32SettingsPage::Edit(int id) { return HandleOf(m_edits, id); }
CComboBox& CStm32SettingsPage::Combo(int id) { return HandleOf(m_combos, id); }
CButton& CStm32SettingsPage::Check(int id) { return HandleOf(m_checks, id); }
CIPAddressCtrl& CStm32SettingsPage::Ip(int id) { return HandleOf(m_ips, id); }
CStatic& CStm32SettingsPage::Static(int id) { return HandleOf(m_statics, id); }

// Only edits, both combo kinds, check boxes, IP controls and statics get a handle here; a push
// button or radio button id returns an unattached handle from the accessors.
void CStm32SettingsPage::DoDataExchange() {
    for (const DlgControl& c : GetTemplate().controls) {
        QWidget* w = GetDlgItem(c.id).GetWidget();
        switch (c.kind) {
        case CtlKind::Edit: m_edits[c.id].Attach(w); break;
        case CtlKind::ComboDropDown:
        case CtlKind::ComboDropList: m_combos[c.id].Attach(w); break;
        case CtlKind::CheckBox: m_checks[c.id].Attach(w); break;
        case CtlKind::IPAddress: m_ips[c.id].Attach(w); break;
        case CtlKind::Static: m_statics[c.id].Attach(w); break;
        default: break;
        }
    }
}

// Maps the toolkit's notifications to the codes OnCommand expects. Edits also report loss of focus
// as EN_KILLFOCUS, and IP address controls report only changes.
void CStm32SettingsPage::BindNotifications() {
    for (const DlgControl& c : GetTemplate().controls) {
        const int id = c.id;
        switch (c.kind) {
        case CtlKind::CheckBox:
        case CtlKind::PushButton:
        case CtlKind::RadioButton: OnNotify(id, Notify::Clicked, [this, id] { OnCommand(id, BN_CLICKED); }); break;
        case CtlKind::ComboDropDown:
        case CtlKind::ComboDropList:
            OnNotify(id, Notify::SelChange, [this, id] { OnCommand(id, CBN_SELCHANGE); });
            OnNotify(id, Notify::EditChange, [this, id] { OnCommand(id, CBN_EDITCHANGE); });
            break;
        case CtlKind::Edit:
            OnNotify(id, Notify::Change, [this, id] { OnCommand(id, EN_CHANGE); });
            OnNotify(id, Notify::KillFocus, [this, id] { OnCommand(id, EN_KILLFOCUS); });
            break;
        case CtlKind::IPAddress: OnNotify(id, Notify::Change, [this, id] { OnCommand(id, EN_CHANGE); }); break;
        default: break;
        }
    }
}

BOOL CStm32SettingsPage::OnInitDialog() {
    CDialog::OnInitDialog();
    InitCombos();
    return TRUE;
}

// EN_KILLFOCUS is the one bound code left out, so leaving an edit reaches OnCommand but ticks
// nothing.
bool CStm32SettingsPage::Handles(int code) const {
    return code == BN_CLICKED || code == CBN_SELCHANGE || code == CBN_EDITCHANGE || code == EN_CHANGE;
}

void CStm32SettingsPage::OnCommand(int id, int code) {
    if (Handles(code)) OnControlChanged(id);
}

// For a control without a box, BoxOf gives 0 and Tick ignores 0, so the change has no effect.
void CStm32SettingsPage::OnControlChanged(int id) { Tick(BoxOf(id)); }

// Item-table rows are searched first, and the first row naming the control wins; only then are the
// extra boxes consulted. Example: on the Service page, 5021 is in no row, so the extra map gives
// 5022.
int CStm32SettingsPage::BoxOf(int control) const {
    for (const PageItem& item : m_items) {
        if (item.control == control) return item.box;
    }
    const auto it = m_extraBoxes.find(control);
    return it != m_extraBoxes.end() ? it->second : 0;
}

const ZevlinInfo* CStm32SettingsPage::KeptInfo() const { return m_pSettingsDlg ? &m_pSettingsDlg->m_sZNInfo : nullptr; }

// A kept record counts only when its raw data is non-empty.
bool CStm32SettingsPage::HasKeptRecord() const { return KeptInfo() && KeptInfo()->nRawDataLen > 0; }

// The record is zeroed first, so a false return still leaves rec defined and a short raw record
// leaves the tail zero. For example, 10 raw bytes fill the first 10 bytes and the rest stay 0.
// Longer raw data is cut at kZevSetSize.
bool CStm32SettingsPage::ReadKeptRecord(sZevSet& rec) const {
    rec = ZeroZevSet();
    if (!HasKeptRecord()) return false;
    const size_t n = static_cast<size_t>(std::min(KeptInfo()->nRawDataLen, kZevSetSize));
    KeptInfo()->byaRawData.CopyTo(ZevBytes(rec), n);
    return true;
}

sZevSet* CStm32SettingsPage::RecordToWrite() const { return m_pSettingsDlg ? m_pSettingsDlg->m_psZevSet.get() : nullptr; }

void CStm32SettingsPage::Tick(int box, int check) {
    if (box > 0) Check(box).SetCheck(check);
}

void CStm32SettingsPage::EnableControls(const std::vector<int>& ids, BOOL bEnable) {
    for (int id : ids) GetDlgItem(id).EnableWindow(bEnable);
}

// Head 1 needs a kept record, and head 2 also needs the kept info to mark the unit bnIsHalvoria.
// Rows with head 0 keep their state. Example: bHead2 TRUE on a unit without bnIsHalvoria disables
// every head-2 control together with its box.
void CStm32SettingsPage::EnableHeadControls(BOOL bHead1, BOOL bHead2) {
    const BOOL e1 = bHead1 && HasKeptRecord();
    const BOOL e2 = bHead2 && HasKeptRecord() && KeptInfo()->bnIsHalvoria;
    for (const PageItem& item : m_items) {
        if (item.head == 0) continue;
        const BOOL enable = item.head == 1 ? e1 : e2;
        EnableControls({item.control, item.box}, enable);
    }
}

// Validity is the item's flag byte in the shown record. It is passed with the box to the Show
// helper, which picks between the value and the placeholder. Own rows are left for the page to
// show.
void CStm32SettingsPage::ShowItem(const PageItem& item, const sZevSet& rec) {
    const uint8_t* bytes = ZevBytes(rec);
    const BYTE valid = bytes[item.flagOffset];
    CButton* box = &Check(item.box);
    switch (item.kind) {
    case PageItemKind::Check: ShowCheckValue(&Check(item.control), bytes[item.offset], box, valid); break;
    case PageItemKind::U16: ShowValueOrUnknown(&Edit(item.control), ReadU16(rec, item.offset), box, valid); break;
    case PageItemKind::U8: ShowByteOrUnknown(&Edit(item.control), bytes[item.offset], box, valid); break;
    case PageItemKind::IpText: ShowIpOrUnknown(&Edit(item.control), bytes + item.offset, box, valid); break;
    case PageItemKind::ComboPos: ShowComboSelOrUnknown(&Combo(item.control), bytes[item.offset], box, valid); break;
    case PageItemKind::Own: break;
    }
}

// The value is written first, then the flag byte from the box. Own rows return before the flag
// write, so the page that owns them writes both itself.
void CStm32SettingsPage::TakeItem(const PageItem& item, sZevSet& rec) {
    uint8_t* bytes = ZevBytes(rec);
    switch (item.kind) {
    case PageItemKind::Check: bytes[item.offset] = IsChecked(&Check(item.control)) ? 1 : 0; break;
    case PageItemKind::U16: WriteU16(rec, item.offset, GetEditU16(&Edit(item.control))); break;
    case PageItemKind::U8: bytes[item.offset] = GetEditU8(&Edit(item.control)); break;
    case PageItemKind::IpText: GetEditIpBytes(&Edit(item.control), bytes + item.offset); break;
    case PageItemKind::ComboPos: bytes[item.offset] = GetComboSelU8(&Combo(item.control)); break;
    case PageItemKind::Own: return;
    }
    bytes[item.flagOffset] = IsChecked(&Check(item.box)) ? 1 : 0;
}

// Without a kept record, the controls keep whatever they already show.
void CStm32SettingsPage::FillFromDevice() {
    sZevSet rec;
    if (!ReadKeptRecord(rec)) return;
    for (const PageItem& item : m_items) ShowItem(item, rec);
}

// Rows are written in table order into the window's record, changing only the bytes at these rows'
// offsets, so other pages' items in the same record are left alone.
void CStm32SettingsPage::CollectIntoRecord() {
    sZevSet* out = RecordToWrite();
    if (!out) return;
    for (const PageItem& item : m_items) TakeItem(item, *out);
}
