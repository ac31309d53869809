// The presets of the settings window: complete sets of values for a kind of unit, each value with its
// "Want Write" box ticked, so that the next "Write" sends them. Nothing is sent here.
#include "ui/SettingsPageControls.h"
#include "ui/Stm32SettingsDlg.h"

namespace {

// Setting one control of a page and ticking its box.
struct PresetWriter {
    // A reference only: the writer must not outlive the page it fills.
    CStm32SettingsPage& page;

    // Each method sets one control and ticks the given box in the same call; ids are passed on
    // unchecked, so a wrong pairing marks the wrong value for writing.
    void Text(int id, const wchar_t* text, int box) { SetTextWantWrite(&page.Edit(id), text, &page.Check(box)); }
    void Ip(int id, const wchar_t* text, int box) { SetIpControlWantWrite(&page.Ip(id), text, &page.Check(box)); }
    void Position(int id, int index, int box) { SetComboSelWantWrite(&page.Combo(id), index, &page.Check(box)); }
    // bShowNumber is passed on as given; in these presets only the two calls with 19200-style
    // rates pass TRUE.
    void Data(int id, int value, int box, BOOL bShowNumber = FALSE) {
        SetComboDataWantWrite(&page.Combo(id), value, &page.Check(box), bShowNumber);
    }
    void Checked(int id, int value, int box) { SetCheckWantWrite(&page.Check(id), value, &page.Check(box)); }
};

// The head fields the Basic page shows are the Advanced 1 page's: both get the value, the Basic page's first.
struct HeadFieldWriter {
    // Both members are copies holding references, so writing through them fills the same two pages
    // as the callers' own writers.
    PresetWriter basic, adv1;

    // The same id and box are used on both pages, so a head field must have the same control ids
    // on the Basic and Advanced 1 pages.
    void Text(int id, const wchar_t* text, int box) {
        basic.Text(id, text, box);
        adv1.Text(id, text, box);
    }
};

} // namespace

// bTwoHeads picks the unit name, the second-head boxes 4001 and 4041 and, through EnableAllPages,
// which head-2 controls stay enabled; every other value is the same for one or two heads.
void CStm32SettingsDlg::SetDefaultsHalvina(BOOL bTwoHeads) {
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1}, adv2{m_pageExtended2}, serial{m_pageSerial}, service{m_pageService};
    HeadFieldWriter heads{basic, adv1};
    basic.Text(1303, bTwoHeads ? L"Halvoria" : L"Halvina", 1304);
    basic.Ip(1311, L"192.168.1.241", 1355);
    basic.Position(1309, 0, 1354);
    basic.Ip(1313, L"255.255.255.0", 1356);
    basic.Ip(1315, L"192.168.1.1", 1357);
    basic.Ip(1317, L"8.8.8.8", 1358);
    basic.Position(1319, 0, 1359);
    adv1.Checked(4000, 1, 3006);
    adv1.Checked(4001, bTwoHeads ? 1 : 0, 3008);
    heads.Text(3003, L"23", 3004);
    heads.Text(3021, L"24", 3022);
    adv1.Text(4002, L"30", 4007);
    adv1.Text(4012, L"30", 4008);
    adv1.Text(4003, L"1", 4005);
    adv1.Text(4004, L"1", 4006);
    adv2.Position(3102, 0, 3016);
    adv2.Position(3103, 0, 3017);
    adv2.Text(3010, L"1000", 3012);
    adv2.Text(3024, L"1001", 3026);
    adv2.Text(4016, L"0.0.0.0", 4017);
    adv2.Text(4021, L"0.0.0.0", 4022);
    adv2.Text(4019, L"60", 4020);
    adv2.Text(4023, L"60", 4024);
    adv2.Text(4028, L"60", 4030);
    adv2.Text(4031, L"60", 4032);
    // Each pair is a UDP box and its Want Write box: the UDP boxes are cleared, but all six are
    // still marked for writing.
    const int udpBoxes[][2] = {{4034, 3020}, {4035, 3028}, {4036, 3030}, {4037, 3032}, {4038, 3034}, {4039, 3040}};
    for (const auto& udp : udpBoxes) adv2.Checked(udp[0], 0, udp[1]);
    adv1.Checked(4026, 1, 4043);
    adv1.Checked(4041, bTwoHeads ? 1 : 0, 4044);
    heads.Text(3007, L"512", 3009);
    heads.Text(3025, L"512", 3027);
    adv1.Text(4046, L"0", 4049);
    adv1.Text(4047, L"0", 4048);
    adv1.Checked(4029, 1, 4053);
    adv1.Checked(4050, 1, 4052);
    heads.Text(3013, L"23", 3015);
    heads.Text(3031, L"23", 3033);
    serial.Position(4072, 0, 4075);
    serial.Position(4073, 0, 4074);
    serial.Data(4077, 19200, 4080, TRUE);
    serial.Data(4078, 19200, 4079, TRUE);
    serial.Data(4084, 8, 4082);
    serial.Data(4085, 8, 4083);
    serial.Position(4089, 2, 4087);
    serial.Position(4090, 2, 4088);
    serial.Data(4094, 1, 4092);
    serial.Data(4095, 1, 4093);
    serial.Position(4099, 0, 4097);
    serial.Position(4100, 0, 4098);
    service.Data(5011, 0, 5012);
    service.Position(5008, 0, 5009);
    service.Checked(5015, 0, 5014);
    service.Checked(5003, 0, 5002);
    service.Text(5005, L"00-00-00-00-00-00", 5006);
    service.Text(5016, L"1,2,3,4,5,6,7,8,9,10", 5017);
    service.Checked(5025, 0, 5034);
    // These four service fields and box 5035 are reset directly, without ticking any Want Write
    // box, so they are cleared on screen but not marked to be sent.
    for (int id : {5027, 5029, 5031, 5033}) m_pageService.Edit(id).SetWindowText(L"");
    m_pageService.Check(5035).SetCheck(BST_UNCHECKED);
    // Runs last, after every value is in place, so the enable state fits the chosen head count.
    EnableAllPages(TRUE, bTwoHeads);
}

void CStm32SettingsDlg::SetDefaultsQuorvel() {
    // Everything not set below keeps its Halvina value, including the whole Service page; the
    // later calls only replace values and tick the same boxes again.
    SetDefaultsHalvina(FALSE);  // one head: the head-2 controls end disabled
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1}, adv2{m_pageExtended2}, serial{m_pageSerial};
    HeadFieldWriter heads{basic, adv1};
    basic.Text(1303, L"Quorvel", 1304);
    heads.Text(3003, L"502", 3004);
    heads.Text(3021, L"503", 3022);
    basic.Ip(1315, L"0.0.0.0", 1357);
    basic.Ip(1317, L"0.0.0.0", 1358);
    adv1.Text(4002, L"60", 4007);
    adv1.Text(4012, L"60", 4008);
    adv1.Text(4003, L"30", 4005);
    adv1.Text(4004, L"30", 4006);
    adv2.Text(4028, L"10", 4030);
    adv2.Text(4031, L"10", 4032);
    heads.Text(3007, L"512", 3009);
    heads.Text(3025, L"512", 3027);
    adv1.Text(4046, L"100", 4049);
    adv1.Text(4047, L"100", 4048);
    adv1.Checked(4029, 0, 4053);
    adv1.Checked(4050, 0, 4052);
    heads.Text(3013, L"255", 3015);
    heads.Text(3031, L"255", 3033);
    serial.Position(4072, 2, 4075);
    serial.Position(4073, 2, 4074);
}

// The same layering: first the full Halvina preset for the given head count, then only the modbus
// differences, such as ports 502 and 503 on both pages and an empty DNS address.
void CStm32SettingsDlg::SetDefaultsModbusHalvina(BOOL bTwoHeads) {
    SetDefaultsHalvina(bTwoHeads);
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1};
    HeadFieldWriter heads{basic, adv1};
    basic.Text(1303, bTwoHeads ? L"Halvoria-modbus" : L"Halvina-modbus", 1304);
    basic.Ip(1317, L"0.0.0.0", 1358);
    heads.Text(3003, L"502", 3004);
    heads.Text(3021, L"503", 3022);
    heads.Text(3007, L"512", 3009);
    heads.Text(3025, L"512", 3027);
    adv1.Text(4046, L"100", 4049);
    adv1.Text(4047, L"100", 4048);
    adv1.Checked(4029, 0, 4053);
    adv1.Checked(4050, 0, 4052);
    heads.Text(3013, L"255", 3015);
    heads.Text(3031, L"255", 3033);
}

// Unlike the other presets it starts from the values already shown, leaves the Service page alone
// and does not call EnableAllPages, so the pages keep their enable state.
void CStm32SettingsDlg::SetExperimentalValues() {
    PresetWriter basic{m_pageBasic}, adv1{m_pageExtended1}, adv2{m_pageExtended2}, serial{m_pageSerial};
    HeadFieldWriter heads{basic, adv1};
    basic.Text(1303, L"Halvoria experim. hodnoty", 1304);
    basic.Position(1309, 0, 1354);
    basic.Ip(1313, L"255.255.255.0", 1356);
    basic.Ip(1315, L"0.0.0.0", 1357);
    basic.Ip(1317, L"4.0.0.0", 1358);
    basic.Position(1319, 0, 1359);
    adv1.Checked(4000, 1, 3006);
    adv1.Checked(4001, 1, 3008);
    heads.Text(3003, L"4", 3004);
    heads.Text(3021, L"5", 3022);
    adv1.Text(4002, L"4", 4007);
    adv1.Text(4012, L"5", 4008);
    adv1.Text(4003, L"4", 4005);
    adv1.Text(4004, L"5", 4006);
    adv2.Position(3102, 0, 3016);
    adv2.Position(3103, 0, 3017);
    adv2.Text(3010, L"4", 3012);
    adv2.Text(3024, L"5", 3026);
    adv2.Text(4016, L"0.0.0.4", 4017);
    adv2.Text(4021, L"0.0.0.5", 4022);
    adv2.Text(4019, L"40", 4020);
    adv2.Text(4023, L"50", 4024);
    adv2.Text(4028, L"41", 4030);
    adv2.Text(4031, L"51", 4032);
    const int udpBoxes[][2] = {{4034, 3020}, {4035, 3028}, {4036, 3030}, {4037, 3032}, {4038, 3034}, {4039, 3040}};
    // Here all six UDP boxes are set, the reverse of the Halvina preset.
    for (const auto& udp : udpBoxes) adv2.Checked(udp[0], 1, udp[1]);
    adv1.Checked(4026, 1, 4043);
    adv1.Checked(4041, 1, 4044);
    heads.Text(3007, L"4", 3009);
    heads.Text(3025, L"5", 3027);
    adv1.Text(4046, L"40", 4049);
    adv1.Text(4047, L"50", 4048);
    adv1.Checked(4029, 1, 4053);
    adv1.Checked(4050, 1, 4052);
    heads.Text(3013, L"4", 3015);
    heads.Text(3031, L"5", 3033);
    serial.Position(4072, 3, 4075);
    serial.Position(4073, 2, 4074);
    // These values are passed to the combo lookup as they are; unlike the other presets, the two
    // heads get different rates here.
    serial.Data(4077, 200004, 4080, TRUE);
    serial.Data(4078, 2000005, 4079, TRUE);
    serial.Data(4084, 5, 4082);
    serial.Data(4085, 7, 4083);
    serial.Position(4089, 0, 4087);
    serial.Position(4090, 1, 4088);
    serial.Data(4094, 2, 4092);
    serial.Data(4095, 0, 4093);
    serial.Position(4099, 2, 4097);
    serial.Position(4100, 1, 4098);
}
