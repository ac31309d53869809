// The presets of the settings window: complete sets of values for a kind of unit, each value with its
// "Want Write" box ticked, so that the next "Write" sends them. Nothing is sent here.
#include "ui/settings/SettingsPageControls.h"
#include "ui/settings/Stm32SettingsDlg.h"

namespace {

// Setting one control of a page and ticking its box (the one the page's tables give the control).
struct PresetWriter {
    // The writer holds the page by reference, so copies are cheap and every copy writes to the
    // same page.
    CStm32SettingsPage& page;

    // For a control without a box, BoxOf returns 0 and the helper receives the page's handle for
    // id 0.
    CButton* Box(int id) { return &page.Check(page.BoxOf(id)); }
    void Text(int id, const wchar_t* text) { SetTextWantWrite(&page.Edit(id), text, Box(id)); }
    void Ip(int id, const wchar_t* text) { SetIpControlWantWrite(&page.Ip(id), text, Box(id)); }
    // Position selects by list index and Data by the entry's item data. On the Serial page,
    // Position(4089, 2) picks "Even" from the parity list, while Data(4084, 8) picks the data-bits
    // entry whose data is 8.
    void Position(int id, int index) { SetComboSelWantWrite(&page.Combo(id), index, Box(id)); }
    void Data(int id, int value, BOOL bShowNumber = FALSE) { SetComboDataWantWrite(&page.Combo(id), value, Box(id), bShowNumber); }
    void Checked(int id, int value) { SetCheckWantWrite(&page.Check(id), value, Box(id)); }
};

// The head fields the Basic page shows are the Advanced 1 page's: both get the value, the Basic page's first.
struct HeadFieldWriter {
    // Both writers are copies that still refer to their pages.
    PresetWriter basic, adv1;

    void Text(int id, const wchar_t* text) {
        basic.Text(id, text);
        adv1.Text(id, text);
    }
};

// The UDP mode's switches of both heads (Advanced 2 page).
constexpr int kUdpSwitches[] = {4034, 4035, 4036, 4037, 4038, 4039};

// The heads' TCP values of the Quorvel and the Modbus presets: listening ports 502 and 503, up to 512
// characters collected for 100 ms, no flush character.
void SetModbusHeads(PresetWriter basic, PresetWriter adv1) {
    // Both callers run this after SetDefaultsHalvina, so these values replace its ports 23/24, its
    // 0 values at 4046/4047, its ticked 4029/4050 switches and its 23s at 3013/3031. The boxes
    // stay ticked.
    HeadFieldWriter heads{basic, adv1};
    heads.Text(3003, L"502");
    heads.Text(3021, L"503");
    heads.Text(3007, L"512");
    heads.Text(3025, L"512");
    adv1.Text(4046, L"100");
    adv1.Text(4047, L"100");
    adv1.Checked(4029, 0);
    adv1.Checked(4050, 0);
    heads.Text(3013, L"255");
    heads.Text(3031, L"255");
}

} // namespace

// Fills all five pages and ticks every box it writes through. bTwoHeads picks the unit name and
// the 4001 and 4041 switches. Head-2 fields get values either way, each one apart from head 1's
// (23/24, 1000/1001).
void CStm32SettingsDlg::SetDefaultsHalvina(BOOL bTwoHeads) {
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1}, adv2{m_pageExtended2}, serial{m_pageSerial}, service{m_pageService};
    HeadFieldWriter heads{basic, adv1};
    basic.Text(1303, bTwoHeads ? L"Halvoria" : L"Halvina");
    basic.Ip(1311, L"192.168.1.241");
    basic.Position(1309, 0);
    basic.Ip(1313, L"255.255.255.0");
    basic.Ip(1315, L"192.168.1.1");
    basic.Ip(1317, L"8.8.8.8");
    basic.Position(1319, 0);
    adv1.Checked(4000, 1);
    adv1.Checked(4001, bTwoHeads ? 1 : 0);
    heads.Text(3003, L"23");
    heads.Text(3021, L"24");
    adv1.Text(4002, L"30");
    adv1.Text(4012, L"30");
    adv1.Text(4003, L"1");
    adv1.Text(4004, L"1");
    adv2.Position(3102, 0);
    adv2.Position(3103, 0);
    adv2.Text(3010, L"1000");
    adv2.Text(3024, L"1001");
    adv2.Text(4016, L"0.0.0.0");
    adv2.Text(4021, L"0.0.0.0");
    adv2.Text(4019, L"60");
    adv2.Text(4023, L"60");
    adv2.Text(4028, L"60");
    adv2.Text(4031, L"60");
    // The same off state goes to all six UDP switches of both heads.
    for (int udp : kUdpSwitches) adv2.Checked(udp, 0);
    adv1.Checked(4026, 1);
    adv1.Checked(4041, bTwoHeads ? 1 : 0);
    heads.Text(3007, L"512");
    heads.Text(3025, L"512");
    adv1.Text(4046, L"0");
    adv1.Text(4047, L"0");
    adv1.Checked(4029, 1);
    adv1.Checked(4050, 1);
    heads.Text(3013, L"23");
    heads.Text(3031, L"23");
    serial.Position(4072, 0);
    serial.Position(4073, 0);
    serial.Data(4077, 19200, TRUE);
    serial.Data(4078, 19200, TRUE);
    serial.Data(4084, 8);
    serial.Data(4085, 8);
    serial.Position(4089, 2);
    serial.Position(4090, 2);
    serial.Data(4094, 1);
    serial.Data(4095, 1);
    serial.Position(4099, 0);
    serial.Position(4100, 0);
    service.Data(5011, 0);
    service.Position(5008, 0);
    service.Checked(5015, 0);
    service.Checked(5003, 0);
    service.Text(5005, L"00-00-00-00-00-00");
    service.Text(5016, L"1,2,3,4,5,6,7,8,9,10");
    service.Checked(5025, 0);
    // These login edits are set directly, not through PresetWriter. Clearing 5033 still ticks its
    // box 5035 through the page's change handling, because setting an edit's text from the program
    // counts as a change. That is why 5035 is unticked on the next line, after the clears.
    for (int id : {5027, 5029, 5031, 5033}) m_pageService.Edit(id).SetWindowText(L"");
    m_pageService.Check(5035).SetCheck(BST_UNCHECKED);
    // Enabling comes after all values are set, with head 2 following bTwoHeads.
    EnableAllPages(TRUE, bTwoHeads);
}

// Later writes replace the Halvina values at the same controls while their boxes stay ticked. For
// example, 4028 goes from 60 to 10, and the serial mode goes from position 0 (RS-232) to 2 (RS-485
// Half-Duplex).
void CStm32SettingsDlg::SetDefaultsQuorvel() {
    SetDefaultsHalvina(FALSE);  // one head: the head-2 controls end disabled
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1}, adv2{m_pageExtended2}, serial{m_pageSerial};
    basic.Text(1303, L"Quorvel");
    SetModbusHeads(basic, adv1);
    basic.Ip(1315, L"0.0.0.0");
    basic.Ip(1317, L"0.0.0.0");
    adv1.Text(4002, L"60");
    adv1.Text(4012, L"60");
    adv1.Text(4003, L"30");
    adv1.Text(4004, L"30");
    adv2.Text(4028, L"10");
    adv2.Text(4031, L"10");
    serial.Position(4072, 2);
    serial.Position(4073, 2);
}

void CStm32SettingsDlg::SetDefaultsModbusHalvina(BOOL bTwoHeads) {
    SetDefaultsHalvina(bTwoHeads);
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1};
    basic.Text(1303, bTwoHeads ? L"Halvoria-modbus" : L"Halvina-modbus");
    basic.Ip(1317, L"0.0.0.0");
    SetModbusHeads(basic, adv1);
}

// Unlike the other presets, this writes no Service page values and does not call EnableAllPages,
// so the Service page and the enabling state stay as they were. Head-1 fields get values built on
// 4 and head-2 fields values built on 5 (4/5, 40/50, 41/51).
void CStm32SettingsDlg::SetExperimentalValues() {
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1}, adv2{m_pageExtended2}, serial{m_pageSerial};
    HeadFieldWriter heads{basic, adv1};
    basic.Text(1303, L"Halvoria experim. hodnoty");
    basic.Position(1309, 0);
    basic.Ip(1313, L"255.255.255.0");
    basic.Ip(1315, L"0.0.0.0");
    basic.Ip(1317, L"4.0.0.0");
    basic.Position(1319, 0);
    adv1.Checked(4000, 1);
    adv1.Checked(4001, 1);
    heads.Text(3003, L"4");
    heads.Text(3021, L"5");
    adv1.Text(4002, L"4");
    adv1.Text(4012, L"5");
    adv1.Text(4003, L"4");
    adv1.Text(4004, L"5");
    adv2.Position(3102, 0);
    adv2.Position(3103, 0);
    adv2.Text(3010, L"4");
    adv2.Text(3024, L"5");
    adv2.Text(4016, L"0.0.0.4");
    adv2.Text(4021, L"0.0.0.5");
    adv2.Text(4019, L"40");
    adv2.Text(4023, L"50");
    adv2.Text(4028, L"41");
    adv2.Text(4031, L"51");
    for (int udp : kUdpSwitches) adv2.Checked(udp, 1);
    adv1.Checked(4026, 1);
    adv1.Checked(4041, 1);
    heads.Text(3007, L"4");
    heads.Text(3025, L"5");
    adv1.Text(4046, L"40");
    adv1.Text(4047, L"50");
    adv1.Checked(4029, 1);
    adv1.Checked(4050, 1);
    heads.Text(3013, L"4");
    heads.Text(3031, L"5");
    serial.Position(4072, 3);
    serial.Position(4073, 2);
    serial.Data(4077, 200004, TRUE);
    serial.Data(4078, 2000005, TRUE);
    serial.Data(4084, 5);
    serial.Data(4085, 7);
    serial.Position(4089, 0);
    serial.Position(4090, 1);
    serial.Data(4094, 2);
    serial.Data(4095, 0);
    serial.Position(4099, 2);
    serial.Position(4100, 1);
}
