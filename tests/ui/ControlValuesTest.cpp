// Moving values between controls and their stored form, and the settings pages' show/tick helpers.
#include "UiTestSupport.h"

#include "ui/controls/ControlValues.h"
#include "ui/controls/Edit.h"
#include "ui/settings/SettingsPageControls.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// Tests for the helpers that move values between controls and their stored form, run on a dialog
// built from a template. The fixture creates a Page, fills both combo boxes with the same four
// items, each carrying its own item data, and wraps every control it needs. Page ticks the "Want
// Write" box on each edit change, set by code or typed. The Show... helpers are checked to leave
// that box unticked after filling a control, and the Set...WantWrite helpers to leave it ticked.
// The tests also cover selections out of range shown as "?", strict and lenient parsing of
// addresses and byte lists, clamping readers, and null controls.
enum : int { kEdit = 10, kCombo, kDropList, kList, kIp, kCheck, kWant };

// Built once as a function-local static and returned by reference, so every Page shares one
// template; each control's first field is its enum id, which GetDlgItem looks it up by.
const DlgTemplate& HelperTemplate() {
    static const DlgTemplate t{901, L"Helpers", 300, 160, L"MS Shell Dlg", 10, 0,
                               {
                                   {kEdit, CtlKind::Edit, L"", 5, 5, 100, 12, kCtlBorder | kCtlTabStop},
                                   {kCombo, CtlKind::ComboDropDown, L"", 5, 20, 100, 80, kCtlTabStop},
                                   {kDropList, CtlKind::ComboDropList, L"", 5, 40, 100, 80, kCtlTabStop},
                                   {kList, CtlKind::ListBox, L"", 110, 5, 150, 60, kCtlBorder | kCtlTabStop},
                                   {kIp, CtlKind::IPAddress, L"", 5, 60, 90, 12, kCtlTabStop},
                                   {kCheck, CtlKind::CheckBox, L"Value", 5, 80, 60, 10, kCtlTabStop},
                                   {kWant, CtlKind::CheckBox, L"Want Write", 70, 80, 60, 10, kCtlTabStop},
                               }};
    return t;
}

// A page whose edit change ticks the "Want Write" box, as the settings pages do.
class Page : public CDialog {
public:
    // Create() must run before GetDlgItem, since the controls only exist once the template has
    // been made into a window.
    Page() : CDialog(HelperTemplate()) {}

protected:
    // Binds only the edit's Change notification; a fresh CButton wraps the box's widget on each
    // change, so the handler holds no control between calls.
    void BindNotifications() override {
        OnNotify(kEdit, Notify::Change, [this] { CButton(GetDlgItem(kWant).GetWidget()).SetCheck(BST_CHECKED); });
    }
};

class ControlValuesTest : public ::testing::Test {
protected:
    // The page is created first because every wrapper below takes its widget from GetDlgItem.
    void SetUp() override {
        page.Create();
        combo = CComboBox(page.GetDlgItem(kCombo).GetWidget());
        dropList = CComboBox(page.GetDlgItem(kDropList).GetWidget());
        // Both combos get items 0..3; 0xFE and 0x1FF share nothing but byte patterns the byte-data
        // tests need: -2 has 0xFE as its low byte, and 0x1FF has 0xFF.
        for (auto* c : {&combo, &dropList}) {
            const struct {
                const wchar_t* text;
                DWORD_PTR data;
            } items[] = {{L"9600", 9600}, {L"19200", 19200}, {L"neg", 0xFE}, {L"big", 0x1FF}};
            // AddString returns the new item's index, so each item's data is stored at that item's
            // own index.
            for (const auto& i : items) c->SetItemData(c->AddString(i.text), i.data);
        }
        edit = CEdit(page.GetDlgItem(kEdit).GetWidget());
        want = CButton(page.GetDlgItem(kWant).GetWidget());
        check = CButton(page.GetDlgItem(kCheck).GetWidget());
        ip = CIPAddressCtrl(page.GetDlgItem(kIp).GetWidget());
    }
    Page page;
    CComboBox combo, dropList;
    CEdit edit;
    CButton want, check;
    CIPAddressCtrl ip;
};

TEST_F(ControlValuesTest, ComboSelectionOrUnknown) {
    for (CComboBox* c : {&combo, &dropList}) {
        // Index 4 is one past the last item; like -1 it leaves no selection and shows "?".
        SetComboSelOrUnknown(c, 1);
        EXPECT_EQ(c->GetCurSel(), 1);
        EXPECT_EQ(GetComboSelText(c).str(), L"19200");
        for (int bad : {-1, 4}) {
            SetComboSelOrUnknown(c, bad);
            EXPECT_EQ(c->GetCurSel(), -1);
            EXPECT_EQ(c->GetWindowText().str(), L"?");
        }
        // Data 9600 is item 0, so it is selected and true is returned; an unknown value returns
        // false and shows "?" with FALSE, or the number itself with TRUE.
        EXPECT_TRUE(SelectComboByDataOrShow(c, 9600, TRUE));
        EXPECT_EQ(c->GetCurSel(), 0);
        EXPECT_FALSE(SelectComboByDataOrShow(c, 250000, FALSE));
        EXPECT_EQ(c->GetCurSel(), -1);
        EXPECT_EQ(c->GetWindowText().str(), L"?");
        EXPECT_FALSE(SelectComboByDataOrShow(c, 250000, TRUE));
        EXPECT_EQ(c->GetWindowText().str(), L"250000");
        // Data -1 is shown as 4294967295, so the value is printed as an unsigned 32-bit number.
        EXPECT_FALSE(SelectComboByDataOrShow(c, -1, TRUE));
        EXPECT_EQ(c->GetWindowText().str(), L"4294967295");
    }
    // Typed text without a selection is not a selection.
    combo.SetCurSel(-1);
    combo.SetWindowText(L"38400");
    EXPECT_EQ(GetComboSelText(&combo).str(), L"?");
    EXPECT_EQ(GetComboSelText(nullptr).str(), L"?");
}

TEST_F(ControlValuesTest, ComboByByteDataAndItemData) {
    // The return value is the index selected; -2 also finds item 2, because the match is on the
    // low byte only.
    EXPECT_EQ(SelectComboByByteData(&combo, 0xFE, FALSE), 2);
    EXPECT_EQ(SelectComboByByteData(&combo, -2, TRUE), 2);
    EXPECT_EQ(SelectComboByByteData(&combo, 0xFF, FALSE), 3);  // the low byte of 0x1FF
    combo.SetCurSel(1);
    EXPECT_EQ(SelectComboByByteData(&combo, 7, FALSE), -1);
    EXPECT_EQ(combo.GetCurSel(), 1);  // no match leaves the selection
    EXPECT_EQ(combo.GetWindowText().str(), L"?");
    EXPECT_EQ(SelectComboByByteData(nullptr, 7, FALSE), -1);

    dropList.SetCurSel(1);
    EXPECT_EQ(GetComboSelItemData(&dropList), 19200u);
    // The out-flag reports whether a selection existed: 1 with one, 0 without, while the value
    // falls back to 0.
    int valid = -1;
    EXPECT_EQ(GetComboSelDataChecked(&dropList, &valid), 19200u);
    EXPECT_EQ(valid, 1);
    dropList.SetCurSel(-1);
    EXPECT_EQ(GetComboItemData(&dropList, &valid), 0u);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(GetComboSelU8(&dropList), 0);
    // With no selection the raw item-data read gives CB_ERR widened to DWORD_PTR, which reads as
    // -1 once cast back to int; a null combo gives 0 instead.
    EXPECT_EQ(GetComboSelItemData(&dropList), static_cast<DWORD_PTR>(CComboBox::CB_ERR));  // no selection
    EXPECT_EQ(static_cast<int>(GetComboSelItemData(&dropList)), -1);
    EXPECT_EQ(GetComboSelItemData(nullptr), 0u);

    FitComboDropWidth(&dropList);
    EXPECT_GT(dropList.GetDroppedWidth(), 8);
}

TEST_F(ControlValuesTest, IpControlText) {
    // GetIpControlText returns the dotted text and also fills the four bytes when given an array.
    SetIpControlFromText(L"192.168.1.10", &ip);
    BYTE bytes[4] = {};
    EXPECT_EQ(GetIpControlText(&ip, bytes).str(), L"192.168.1.10");
    EXPECT_EQ(bytes[0], 192);
    EXPECT_EQ(bytes[3], 10);
    SetIpControlFromText(L"", &ip);  // nothing changes
    EXPECT_EQ(GetIpControlText(&ip, nullptr).str(), L"192.168.1.10");
    SetIpControlFromText(L"300.1.1.1", &ip);  // read leniently, each octet modulo 256
    EXPECT_EQ(GetIpControlText(&ip, nullptr).str(), L"44.1.1.1");
}

TEST_F(ControlValuesTest, WindowTextsOfAddressesAndLists) {
    const BYTE ipBytes[4] = {10, 0, 255, 7};
    // Addresses print as decimal octets, MACs as upper-case two-digit hex joined by dashes, and
    // byte lists as decimals joined by commas.
    SetWindowIpText(&edit, ipBytes);
    EXPECT_EQ(edit.GetWindowText().str(), L"10.0.255.7");
    const BYTE mac[6] = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xE5};
    SetWindowMacText(&edit, mac);
    EXPECT_EQ(edit.GetWindowText().str(), L"00-1A-2B-C3-D4-E5");
    const BYTE list[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    SetWindowByteListText(&edit, list, 10);
    EXPECT_EQ(edit.GetWindowText().str(), L"1,2,3,4,5,6,7,8,9,10");
    SetWindowByteListText(&edit, list, 0);  // nothing
    EXPECT_EQ(edit.GetWindowText().str(), L"1,2,3,4,5,6,7,8,9,10");

    const struct {
        const wchar_t* text;
        BYTE expected[4];
    } ips[] = {{L"192.168.1.30", {192, 168, 1, 30}}, {L" 1. 2. 3. 4", {1, 2, 3, 4}},     {L"192.168.1.300", {0, 0, 0, 0}},
               {L"1.2.3", {0, 0, 0, 0}},             {L"1 .2.3.4", {0, 0, 0, 0}},        {L"-1.2.3.4", {0, 0, 0, 0}},
               {L"99999999999.1.1.1", {0, 0, 0, 0}}};
    // GetWindowIpBytes is strict: spaces may lead a field but not precede a dot, and three fields,
    // a sign or any value above 255 zero all four bytes rather than leaving the 9s.
    for (const auto& c : ips) {
        edit.SetWindowText(c.text);
        BYTE out[4] = {9, 9, 9, 9};
        GetWindowIpBytes(&edit, out);
        EXPECT_EQ(std::vector<BYTE>(out, out + 4), std::vector<BYTE>(c.expected, c.expected + 4)) << Ws(CString(c.text)).size();
    }
    edit.SetWindowText(L"12-34");
    BYTE macOut[6] = {};
    // "12-34" has two fields, not six, so every MAC byte comes back 0xFF.
    GetWindowMacBytes(&edit, macOut);
    EXPECT_EQ(std::vector<BYTE>(macOut, macOut + 6), std::vector<BYTE>(6, 0xFF));
    edit.SetWindowText(L"00-1a-2B-3c-4D-5e");
    GetEditMacBytes(&edit, macOut);
    EXPECT_EQ(macOut[1], 0x1A);
    EXPECT_EQ(macOut[5], 0x5E);

    // Empty and non-numeric entries read as 0, and so does the missing fifth entry; the count
    // returned is the count asked for.
    edit.SetWindowText(L"1,,x,4");
    BYTE values[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(GetWindowByteList(&edit, values, 5), 5);
    EXPECT_EQ(std::vector<BYTE>(values, values + 5), (std::vector<BYTE>{1, 0, 0, 4, 0}));
    // 256 and -1 come back as 0 and 255, their low bytes, while "-" and "?" read as 0.
    edit.SetWindowText(L"256,-,?,-1");
    EXPECT_EQ(GetEditByteList(&edit, values, 4), 4);
    EXPECT_EQ(std::vector<BYTE>(values, values + 4), (std::vector<BYTE>{0, 0, 0, 255}));
    // A zero count or a null buffer returns -1.
    EXPECT_EQ(GetWindowByteList(&edit, values, 0), -1);
    EXPECT_EQ(GetWindowByteList(&edit, nullptr, 3), -1);
}

TEST_F(ControlValuesTest, ReadersClamp) {
    const struct {
        const wchar_t* text;
        int u16, u8;
    } cases[] = {{L"70000", 65535, 255}, {L"-5", 0, 0}, {L"abc", 0, 0}, {L"300", 300, 255}, {L" 42x", 42, 42},
                 {L"99999999999", 65535, 255}};
    for (const auto& c : cases) {
        edit.SetWindowText(c.text);
        EXPECT_EQ(GetEditU16(&edit), c.u16);
        EXPECT_EQ(GetEditU8(&edit), c.u8);
    }
    // An indeterminate box does not count as checked.
    check.SetCheck(BST_INDETERMINATE);
    EXPECT_FALSE(IsChecked(&check));
    check.SetCheck(BST_CHECKED);
    EXPECT_TRUE(IsChecked(&check));
}

TEST_F(ControlValuesTest, ShowUnticksSetTicks) {
    // Showing a value sets the edit (whose change handler ticks the box), then unticks.
    ShowValueOrUnknown(&edit, 502, &want, 1);
    EXPECT_EQ(edit.GetWindowText().str(), L"502");
    EXPECT_EQ(want.GetCheck(), BST_UNCHECKED);
    // Flag 0 shows "?", which the edit's handler ticks, and the helper unticks it again.
    ShowByteOrUnknown(&edit, 7, &want, 0);
    EXPECT_EQ(edit.GetWindowText().str(), L"?");
    EXPECT_EQ(want.GetCheck(), BST_UNCHECKED);
    SetTextWantWrite(&edit, L"?", &want);  // same text, still ticked
    EXPECT_EQ(want.GetCheck(), BST_CHECKED);

    ShowCheckValue(&check, 1, &want, 0);  // the stored byte shows whatever its flag
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(want.GetCheck(), BST_UNCHECKED);
    // Setting for writing leaves the box ticked after the check changes.
    SetCheckWantWrite(&check, 0, &want);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(want.GetCheck(), BST_CHECKED);

    // Flag 1 selects the stored index; flag 0 clears the selection and shows "?".
    ShowComboSelOrUnknown(&dropList, 1, &want, 1);
    EXPECT_EQ(dropList.GetCurSel(), 1);
    ShowComboSelOrUnknown(&dropList, 1, &want, 0);
    EXPECT_EQ(dropList.GetCurSel(), -1);
    EXPECT_EQ(dropList.GetWindowText().str(), L"?");
    // True only when the flag is set and the data is found among the items.
    EXPECT_TRUE(ShowComboDataOrUnknown(&dropList, 19200, &want, 1));
    EXPECT_FALSE(ShowComboDataOrUnknown(&dropList, 19200, &want, 0));
    EXPECT_EQ(dropList.GetWindowText().str(), L"?");
    // With TRUE, data matching no item is shown as its number, and the box stays ticked.
    SetComboDataWantWrite(&dropList, 123, &want, TRUE);
    EXPECT_EQ(dropList.GetWindowText().str(), L"123");
    EXPECT_EQ(want.GetCheck(), BST_CHECKED);
    SetComboSelWantWrite(&dropList, 0, &want);
    EXPECT_EQ(dropList.GetCurSel(), 0);

    const BYTE ipBytes[4] = {1, 2, 3, 4}, mac[6] = {1, 2, 3, 4, 5, 6}, list[3] = {5, 6, 7};
    const struct {
        std::function<void(BYTE)> show;
        const wchar_t* shown;
        const wchar_t* placeholder;
    } shows[] = {
        {[&](BYTE v) { ShowIpOrUnknown(&edit, ipBytes, &want, v); }, L"1.2.3.4", L"?.?.?.?"},
        {[&](BYTE v) { ShowMacOrUnknown(&edit, mac, &want, v); }, L"01-02-03-04-05-06", L"?\?-?\?-?\?-?\?-?\?-?\?"},
        {[&](BYTE v) { ShowByteListOrUnknown(&edit, list, 3, &want, v); }, L"5,6,7", L"?,?,?"},
    };
    for (const auto& s : shows) {
        s.show(1);
        EXPECT_EQ(edit.GetWindowText().str(), s.shown);
        EXPECT_EQ(want.GetCheck(), BST_UNCHECKED);
        s.show(0);
        EXPECT_EQ(edit.GetWindowText().str(), s.placeholder);
        EXPECT_EQ(want.GetCheck(), BST_UNCHECKED);
    }
    // Fills the address control from text and, unlike the Show... helpers, leaves the box ticked.
    SetIpControlWantWrite(&ip, L"10.1.1.1", &want);
    EXPECT_EQ(ip.GetWindowText().str(), L"10.1.1.1");
    EXPECT_EQ(want.GetCheck(), BST_CHECKED);
}

TEST(ControlValuesNullTest, MissingControlsAreHarmless) {
    EXPECT_EQ(GetListSelText(nullptr).str(), L"");
    EXPECT_EQ(GetComboSel(nullptr), -1);
    BYTE ip[4] = {1, 1, 1, 1};
    // A null edit still zeroes the output bytes; null setters and Show... calls return without
    // touching anything.
    GetWindowIpBytes(nullptr, ip);
    EXPECT_EQ(ip[0], 0);
    SetWindowIpText(nullptr, ip);
    ShowValueOrUnknown(nullptr, 1, nullptr, 1);
    // ClampToU16(-1) gives 0 and ClampToU8(256) gives 255, the ends of their ranges.
    EXPECT_EQ(ClampToU16(-1), 0);
    EXPECT_EQ(ClampToU8(256), 255);
}

TEST(ListSelTextTest, SelectedLineOrEmpty) {
    Page page;
    // A page of its own, created before its list box is fetched; with no selection the helper
    // returns an empty string.
    page.Create();
    CListBox list(page.GetDlgItem(kList).GetWidget());
    list.AddString(L"a");
    list.AddString(L"b");
    EXPECT_EQ(GetListSelText(&list).str(), L"");
    list.SetCurSel(1);
    EXPECT_EQ(GetListSelText(&list).str(), L"b");
}

} // namespace
