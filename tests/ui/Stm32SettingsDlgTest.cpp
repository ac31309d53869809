// The STM32 settings window through the main dialog, headless: a double click opens it for a unit whose
// last answer is known; the pages show it, and Read, Write and the presets reach the scripted manager.
#include "UiTestSupport.h"

#include "discovery/stm32/Stm32Record.h"
#include "support/ExpectSameZevlinInfo.h"
#include "ui/dialogs/Resource.h"
#include "ui/settings/Stm32SettingsDlg.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const wchar_t* const kIP = L"10.0.0.20";
const wchar_t* const kMAC = L"00-80-E1-0A-0B-0C";

// A unit's answer with known values; some items not valid, some values no list has.
sZevSet KnownAnswer(const char* unitName = "SeriConv") {
    sZevSet r = ZeroZevSet();
    SetZevTextBytes(r.keyValue, kZevKeyFromUnit);
    r.action = 'A';
    SetZevTextBytes(r.manufacturer, "Zevlin");
    SetZevTextBytes(r.unitName, unitName);
    r.headsNum = 1;
    r.versionFW[0] = 2, r.versionFW[1] = 15;
    r.versionHW[0] = 1, r.versionHW[1] = 0;
    r.serialNum.Set(1234);
    for (int i = 0; i < 12; ++i) r.stm32CpuUid[i] = static_cast<uint8_t>(0xA0 + i);
    r.uptime.Set(3600);
    r.passwdNeeded = 1;
    SetZevTextBytes(r.deviceName, "Hall"), r.deviceNameFlag = 1;
    const uint8_t ip[4] = {10, 0, 0, 20}, mask[4] = {255, 255, 255, 0}, gate[4] = {10, 0, 0, 1}, target[4] = {192, 168, 1, 5};
    std::memcpy(r.ipDeviceAddress, ip, 4), r.ipDeviceAddressFlag = 1;
    std::memcpy(r.ipDeviceMask, mask, 4), r.ipDeviceMaskFlag = 1;
    std::memcpy(r.ipDeviceGate, gate, 4), r.ipDeviceGateFlag = 1;
    r.ipDeviceDns[0] = 8;  // not valid
    r.ipMode = 0, r.ipModeFlag = 1;
    r.etherLink = 1, r.etherLinkFlag = 1;
    r.listenCheck0 = 1, r.listenCheck0Flag = 1;
    r.listenPort0.Set(10001), r.listenPort0Flag = 1;
    r.listenPort1.Set(10002), r.listenPort1Flag = 1;
    r.listenTimeout0.Set(30), r.listenTimeout0Flag = 1;
    r.newTimeout0.Set(7);  // not valid
    r.tcpAccumChars0.Set(512), r.tcpAccumChars0Flag = 1;
    r.tcpTriggerCharCheck0 = 1, r.tcpTriggerCharCheck0Flag = 1;
    r.tcpTriggerChar0 = 13, r.tcpTriggerChar0Flag = 1;
    r.connMode0 = 2, r.connMode0Flag = 1;
    r.connMode1 = 3, r.connMode1Flag = 1;
    r.connectPort0.Set(502), r.connectPort0Flag = 1;
    std::memcpy(r.ipConnectName0, target, 4), r.ipConnectName0Flag = 1;
    r.serialPortMode0 = 2, r.serialPortMode0Flag = 1;
    r.dataBaudRate0.Set(14400), r.dataBaudRate0Flag = 1;
    r.dataBaudRate1.Set(0), r.dataBaudRate1Flag = 1;
    r.dataBits0 = 9, r.dataBits0Flag = 1;
    r.dataBits1 = 7, r.dataBits1Flag = 1;
    r.dataParity0 = 5, r.dataParity0Flag = 1;
    r.stopBits0 = 0, r.stopBits0Flag = 1;
    r.flowControl0 = 1, r.flowControl0Flag = 1;
    r.systemCommand = 0, r.systemCommandFlag = 1;
    r.exceptionAction = 1, r.exceptionActionFlag = 1;
    r.answerAttempts = 3;
    r.reserved1[0] = 1, r.reserved1[1] = 2, r.reserved1Flag = 1;
    return r;
}

ZevlinInfo UnitWith(const sZevSet& answer, const wchar_t* ip = kIP, int twoHeads = 0) {
    ZevlinInfo unit = MakeZevlinInfoFromAnswer(answer, ip);
    unit.szMAC = kMAC;
    unit.bnIsHalvoria = twoHeads;
    return unit;
}

// The keys of the items whose flag byte is set.
std::set<std::string> FlagsSet(const sZevSet& rec) {
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    std::set<std::string> keys;
    for (int i = 0; i < count; ++i) {
        if (ZevBytes(rec)[items[i].flagOffset()]) keys.insert(items[i].key);
    }
    return keys;
}

class SettingsWindowTest : public ::testing::Test {
protected:
    // The main dialog lists `units`; line `line` is double-clicked.
    void Open(const std::vector<ZevlinInfo>& units, int line = 0) {
        auto manager = std::make_unique<FakeFinderManager>();
        fake = manager.get();
        for (const ZevlinInfo& u : units) fake->units.push_back(u);
        main = std::make_unique<CZevlinFinderDlg>(std::move(manager), ZevlinFinderDlgServices{});
        main->Create();
        main->GetDialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main->GetDialog()));
        QTest::mouseClick(main->GetDlgItem(IDC_BUTTON_FIND).GetWidget(), Qt::LeftButton);
        DoubleClick(line);
    }
    void DoubleClick(int line) {
        ClickLine(Control<QListWidget>(*main, IDC_LIST_DEVICES), line, true);
        ASSERT_NE(Window(), nullptr);
    }
    void TearDown() override {
        if (fake) {
            EXPECT_EQ(fake->callsWithoutWaitCursor, 0);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        main.reset();
    }

    CStm32SettingsDlg& S() { return *main->GetSettingsDlg(); }
    std::array<CStm32SettingsPage*, 5> Pages() {
        return {&S().m_pageBasic, &S().m_pageExtended1, &S().m_pageExtended2, &S().m_pageSerial, &S().m_pageService};
    }
    // What the pages show: every text, list position and check box, page by page.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (CStm32SettingsPage* page : Pages()) {
            for (QLineEdit* edit : page->GetDialog()->findChildren<QLineEdit*>())
                shown.push_back(std::to_string(CWnd(edit).GetDlgCtrlID()) + " text " + edit->text().toStdString());
            for (QComboBox* combo : page->GetDialog()->findChildren<QComboBox*>())
                shown.push_back(std::to_string(CWnd(combo).GetDlgCtrlID()) + " at " + std::to_string(combo->currentIndex()));
            for (QCheckBox* box : page->GetDialog()->findChildren<QCheckBox*>())
                shown.push_back(std::to_string(CWnd(box).GetDlgCtrlID()) + (box->isChecked() ? " ticked" : " clear"));
        }
        return shown;
    }
    // The page's check boxes that are ticked.
    std::set<int> TickedBoxes(CStm32SettingsPage& page) {
        std::set<int> ticked;
        for (QCheckBox* box : page.GetDialog()->findChildren<QCheckBox*>()) {
            if (box->isChecked()) ticked.insert(CWnd(box).GetDlgCtrlID());
        }
        return ticked;
    }
    QDialog* Window() { return main->GetSettingsDlg() ? main->GetSettingsDlg()->GetDialog() : nullptr; }
    std::wstring Text(CStm32SettingsPage& page, int id) { return page.GetDlgItem(id).GetWindowText().str(); }
    bool Ticked(CStm32SettingsPage& page, int box) { return page.Check(box).GetCheck() == BST_CHECKED; }
    bool Enabled(CStm32SettingsPage& page, int id) { return page.GetDlgItem(id).IsWindowEnabled(); }
    // Types into a page's edit as the user does: the old text goes, the new one is typed.
    void Type(CStm32SettingsPage& page, int id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(id).GetWidget());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void Choose(CStm32SettingsPage& page, int id, int index) {
        auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id).GetWidget());
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(index);
        emit combo->activated(index);  // as a choice from the open list
    }
    void Click(int id) { QTest::mouseClick(S().GetDlgItem(id).GetWidget(), Qt::LeftButton); }
    // Write, answered OK; the record the manager got.
    sZevSet Write() {
        MessageBoxRecorder boxes;
        const size_t before = fake->writeCalls.size();
        Click(IDC_BUTTON_WRITE);
        EXPECT_EQ(fake->writeCalls.size(), before + 1);
        lastBoxes = boxes.boxes;
        return fake->writeCalls.empty() ? ZeroZevSet() : fake->writeCalls.back().record;
    }

    FakeFinderManager* fake = nullptr;
    std::unique_ptr<CZevlinFinderDlg> main;
    std::vector<MessageBoxRecorder::Box> lastBoxes;
};

TEST_F(SettingsWindowTest, ShowsTheUnitsLastAnswer) {
    Open({UnitWith(KnownAnswer())});
    EXPECT_EQ(Window()->windowTitle().toStdString(), "Zevlin Stm32 Settings");
    EXPECT_TRUE(Window()->isVisible());
    auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
    ASSERT_EQ(tabs->count(), 5);
    const char* const names[] = {"Network Basic", "Network Advanced 1", "Network Advanced 2", "Serial", "Service"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), names[i]);
    EXPECT_EQ(S().GetDlgItem(IDC_STATIC_DESCRIBE).GetWindowText().str(),
              L"10.0.0.20       00-80-E1-0A-0B-0C  [Stm32] Quorvel   [Hall]");
    const wchar_t* const info[] = {L"Zevlin", L"SeriConv", L"1", L"2.15", L"1.0", L"001234", L"A0-A1-A2-A3-A4-A5-A6-A7-A8-A9-AA-AB",
                                   L"3600", L"Y"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(S().GetDlgItem(3201 + 2 * i).GetWindowText().str(), info[i]) << 3201 + 2 * i;

    const struct {
        CStm32SettingsPage* page;
        int id;
        const wchar_t* text;
    } shown[] = {
        {&S().m_pageBasic, 1303, L"Hall"},           {&S().m_pageBasic, 1309, L"static"},
        {&S().m_pageBasic, 1333, L"static"},         {&S().m_pageBasic, 1311, L"10.0.0.20"},
        {&S().m_pageBasic, 1334, L"10.0.0.20"},      {&S().m_pageBasic, 1317, L"0.0.0.0"},
        {&S().m_pageBasic, 1338, L"?.?.?.?"},        {&S().m_pageBasic, 1319, L"100BT"},
        {&S().m_pageBasic, 1339, L"100BT"},          {&S().m_pageBasic, 3003, L"10001"},
        {&S().m_pageBasic, 3013, L"13"},             {&S().m_pageBasic, 3025, L"?"},
        {&S().m_pageExtended1, 4002, L"30"},         {&S().m_pageExtended1, 4003, L"?"},
        {&S().m_pageExtended1, 3007, L"512"},        {&S().m_pageExtended1, 3013, L"13"},
        {&S().m_pageExtended2, 3102, L"On pwr-up"},  {&S().m_pageExtended2, 3103, L"?"},
        {&S().m_pageExtended2, 3010, L"502"},        {&S().m_pageExtended2, 4016, L"192.168.1.5"},
        {&S().m_pageExtended2, 4021, L"?.?.?.?"},    {&S().m_pageSerial, 4072, L"RS-485 Half-Duplex"},
        {&S().m_pageSerial, 4077, L"14400"},         {&S().m_pageSerial, 4078, L"Custom"},
        {&S().m_pageSerial, 4084, L"?"},             {&S().m_pageSerial, 4085, L"7"},
        {&S().m_pageSerial, 4089, L"?"},             {&S().m_pageSerial, 4094, L"?"},
        {&S().m_pageSerial, 4099, L"XOnOff"},        {&S().m_pageService, 5011, L"None"},
        {&S().m_pageService, 5008, L"Halt"},         {&S().m_pageService, 5005, L"?\?-?\?-?\?-?\?-?\?-?\?"},
        {&S().m_pageService, 5021, L"3"},            {&S().m_pageService, 5016, L"1,2,0,0,0,0,0,0,0,0"},
    };
    for (const auto& s : shown) EXPECT_EQ(Text(*s.page, s.id), s.text) << s.id;
    EXPECT_EQ(S().m_pageService.Check(5025).GetCheck(), BST_CHECKED);
    EXPECT_EQ(S().m_pageExtended1.Check(4000).GetCheck(), BST_CHECKED);

    // Every box clear; the one-head unit's head-2 controls are disabled, the Service page is not.
    for (CStm32SettingsPage* page : Pages()) {
        for (QCheckBox* box : page->GetDialog()->findChildren<QCheckBox*>()) {
            const int id = CWnd(box).GetDlgCtrlID();
            const bool valueBox = id == 4000 || id == 4001 || id == 4026 || id == 4041 || id == 4029 || id == 4050 ||
                                  (id >= 4034 && id <= 4039) || id == 5015 || id == 5003 || id == 5025;
            if (!valueBox) {
                EXPECT_FALSE(box->isChecked()) << id;
            }
        }
    }
    for (int id : {3021, 3022, 3025, 3031}) EXPECT_FALSE(Enabled(S().m_pageBasic, id)) << id;
    for (int id : {4001, 3021, 4012, 3008, 4052}) EXPECT_FALSE(Enabled(S().m_pageExtended1, id)) << id;
    for (int id : {3103, 4021, 3017}) EXPECT_FALSE(Enabled(S().m_pageExtended2, id)) << id;
    for (int id : {4073, 4078, 4079}) EXPECT_FALSE(Enabled(S().m_pageSerial, id)) << id;
    for (int id : {3003, 3004, 3007}) EXPECT_TRUE(Enabled(S().m_pageBasic, id)) << id;
    for (int id : {5011, 5005, 5027}) EXPECT_TRUE(Enabled(S().m_pageService, id)) << id;
}

TEST_F(SettingsWindowTest, AUnitWithoutItsRecordShowsPlaceholders) {
    ZevlinInfo bare = UnitWith(KnownAnswer());
    bare.nRawDataLen = -1;
    Open({bare});
    const wchar_t* const info[] = {L"?", L"?", L"?", L"?.?", L"?.?", L"?", L"?", L"?", L"?"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(S().GetDlgItem(3201 + 2 * i).GetWindowText().str(), info[i]);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Nena\u010Dten\u00E1 jednotka!");
    for (int id : {3003, 3007, 3013, 3021}) EXPECT_FALSE(Enabled(S().m_pageBasic, id)) << id;
    for (int id : {4000, 3003}) EXPECT_FALSE(Enabled(S().m_pageExtended1, id)) << id;
    EXPECT_FALSE(Enabled(S().m_pageSerial, 4072));
    EXPECT_TRUE(Enabled(S().m_pageService, 5011));
}

TEST_F(SettingsWindowTest, ShowForDeviceShowsTheBasicPageAndKeepsTheTab) {
    Open({UnitWith(KnownAnswer()), UnitWith(KnownAnswer("Halvoria"), L"10.0.0.21", 1)});
    auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_TRUE(S().m_pageSerial.GetDialog()->isVisible());
    EXPECT_FALSE(S().m_pageBasic.GetDialog()->isVisible());
    DoubleClick(1);  // the two-head unit
    EXPECT_TRUE(S().m_pageBasic.GetDialog()->isVisible());
    EXPECT_FALSE(S().m_pageSerial.GetDialog()->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 3);
    for (int id : {3021, 3025}) EXPECT_TRUE(Enabled(S().m_pageBasic, id)) << id;
    EXPECT_TRUE(Enabled(S().m_pageSerial, 4073));
    // Pages lie inside the tabs' frame.
    EXPECT_TRUE(tabs->rect().contains(S().m_pageBasic.GetDialog()->geometry()));
    EXPECT_GT(S().m_pageBasic.GetDialog()->geometry().top(), tabs->tabRect(0).bottom());
}

TEST_F(SettingsWindowTest, WriteSendsTheTickedItemsAndAnnouncesANewAddress) {
    Open({UnitWith(KnownAnswer())});
    // No change: the device name is always collected.
    sZevSet sent = Write();
    EXPECT_EQ(FlagsSet(sent), (std::set<std::string>{"deviceName"}));
    EXPECT_TRUE(Ticked(S().m_pageBasic, 1304));  // showing the name as sent ticks its box
    ASSERT_EQ(lastBoxes.size(), 2u);
    EXPECT_EQ(Ws(lastBoxes[0].text), L"Are you sure to send new config to IP 10.0.0.20?");
    EXPECT_EQ(lastBoxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(Ws(lastBoxes[1].text), L"Sending OK!");
    EXPECT_EQ(lastBoxes[1].type, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(Ws(fake->writeCalls.back().ip), kIP);
    EXPECT_EQ(Ws(fake->writeCalls.back().mac), kMAC);
    EXPECT_EQ(ZevTextAnsi(sent.deviceName).str(), L"Hall");
    EXPECT_EQ(sent.listenPort0.Get(), 10001);  // values go whether ticked or not
    EXPECT_EQ(sent.dataBaudRate0.Get(), 14400u);

    // One field of the address typed anew.
    auto* ip = dynamic_cast<IPAddressWidget*>(S().m_pageBasic.GetDlgItem(1311).GetWidget());
    ip->Field(3)->selectAll();
    QTest::keyClicks(ip->Field(3), "77");
    EXPECT_TRUE(Ticked(S().m_pageBasic, 1355));
    sent = Write();
    EXPECT_EQ(FlagsSet(sent), (std::set<std::string>{"deviceName", "ipDeviceAddress"}));
    EXPECT_EQ(sent.ipDeviceAddress[3], 77);
    ASSERT_EQ(lastBoxes.size(), 2u);
    EXPECT_EQ(Ws(lastBoxes[0].text),
              L"Are you sure to send new config to IP 10.0.0.20?\n\nBe careful, the IP address will change from 10.0.0.20 to 10.0.0.77!");
    EXPECT_EQ(Ws(lastBoxes[1].text), L"Sending OK!\n\nClose the Settings dialog and use the Find button for a new search.");

    // Cancel sends nothing and changes nothing: not a name too long to send, nor its box the user cleared;
    // a failed write says so.
    {
        Type(S().m_pageBasic, 1303, "ABCDEFGHIJKLMNOPQRSTUVWXY");
        S().m_pageBasic.Check(1304).SetCheck(BST_UNCHECKED);
        const std::vector<std::string> shown = Shown();
        const ZevlinInfo kept = S().m_sZNInfo;
        MessageBoxRecorder boxes;
        boxes.answers = {IDCANCEL};
        const size_t before = fake->writeCalls.size();
        Click(IDC_BUTTON_WRITE);
        EXPECT_EQ(fake->writeCalls.size(), before);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(Shown(), shown);
        ExpectSameZevlinInfo(S().m_sZNInfo, kept);
    }
    fake->sendResult = 0;
    Write();
    ASSERT_EQ(lastBoxes.size(), 2u);
    EXPECT_EQ(Ws(lastBoxes[1].text), L"Can't send configuration to IP 10.0.0.20!");
    EXPECT_EQ(Ws(lastBoxes[1].caption), L"ZevlinFinder");
    EXPECT_EQ(lastBoxes[1].type, MB_OK | MB_ICONWARNING);
}

TEST_F(SettingsWindowTest, WriteRefusesARecordThatIsNoStm32RecordHasNoRawDataOrHasABadAddress) {
    ZevlinInfo notStm32 = UnitWith(KnownAnswer());
    notStm32.bRecordIsStm32Type = 0;
    ZevlinInfo noRawData = UnitWith(KnownAnswer());
    noRawData.nRawDataLen = -1;
    ZevlinInfo badAddress = UnitWith(KnownAnswer(), L"10.0.0.300");
    Open({UnitWith(KnownAnswer())});
    for (const ZevlinInfo& unit : {notStm32, noRawData, badAddress}) {
        S().ShowForDevice(&unit);  // a record no double click would bring
        MessageBoxRecorder boxes;
        Click(IDC_BUTTON_WRITE);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(Ws(boxes.boxes[0].text), L"Can't send configuration!");
        EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
        EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONERROR);
        EXPECT_TRUE(fake->writeCalls.empty());
        // The presets do nothing for it.
        const std::wstring name = Text(S().m_pageBasic, 1303);
        Click(IDC_BUTTON_DEFAULTS_HALVINA);
        if (!unit.bRecordIsStm32Type) {
            EXPECT_EQ(Text(S().m_pageBasic, 1303), name);
        }
    }
}

TEST_F(SettingsWindowTest, ReadRefillsOrSaysItGotNoAnswer) {
    Open({UnitWith(KnownAnswer())});
    Type(S().m_pageBasic, 1303, "Edited");
    {
        MessageBoxRecorder boxes;
        Click(IDC_BUTTON_READ);  // no answer scripted
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(Ws(boxes.boxes[0].text), L"Can't send configuration query to IP 10.0.0.20 or receive answer!");
        EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Edited");  // the pages stay
        EXPECT_TRUE(Ticked(S().m_pageBasic, 1304));
    }
    sZevSet fresh = KnownAnswer();
    SetZevTextBytes(fresh.deviceName, "Fresh");
    fresh.listenPort0.Set(4000);
    fake->readAnswers.push_back(UnitWith(fresh));
    MessageBoxRecorder boxes;
    Click(IDC_BUTTON_READ);
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(fake->readCalls.size(), 2u);
    EXPECT_EQ(Ws(fake->readCalls.back().ip), kIP);
    EXPECT_EQ(Ws(fake->readCalls.back().mac), kMAC);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Fresh");
    EXPECT_FALSE(Ticked(S().m_pageBasic, 1304));
    EXPECT_EQ(Text(S().m_pageExtended1, 3003), L"4000");
    EXPECT_FALSE(Ticked(S().m_pageExtended1, 3004));
}

TEST_F(SettingsWindowTest, BasicPageNameModeAndMirroredHeadFields) {
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    CStm32SettingsPage& basic = S().m_pageBasic;
    CStm32SettingsPage& adv1 = S().m_pageExtended1;
    Type(basic, 3021, "3333");
    EXPECT_EQ(Text(adv1, 3021), L"3333");
    EXPECT_TRUE(Ticked(basic, 3022));
    EXPECT_TRUE(Ticked(adv1, 3022));
    const struct {
        const wchar_t* typed;
        const wchar_t* kept;
        int bytes;
    } names[] = {
        {L"ABCDEFGHIJKLMNOPQRSTUVWXY", L"ABCDEFGHIJKLMNOPQRS", 19},
        {L"\u010D\u010D\u010D\u010D\u010D\u010D\u010D\u010D\u010D\u010D", L"\u010D\u010D\u010D\u010D\u010D\u010D\u010D\u010D\u010D", 18},
    };
    for (const auto& n : names) {
        basic.Edit(1303).SetWindowText(n.typed);
        const sZevSet sent = Write();
        EXPECT_EQ(Text(basic, 1303), n.kept);
        EXPECT_EQ(std::strlen(sent.deviceName), static_cast<size_t>(n.bytes));
        EXPECT_EQ(sent.deviceNameFlag, 1);
        EXPECT_EQ(sent.listenPort1.Get(), 3333);  // sent from the Advanced 1 page
        EXPECT_EQ(sent.listenPort1Flag, 1);
    }
    // A mode no list position has: "?", sent as 0 without its flag even with the box ticked.
    sZevSet odd = KnownAnswer("Halvoria");
    odd.ipMode = 2;
    fake->readAnswers.push_back(UnitWith(odd, kIP, 1));
    Click(IDC_BUTTON_READ);
    EXPECT_EQ(Text(basic, 1309), L"?");
    EXPECT_EQ(Text(basic, 1333), L"?");
    basic.Check(1354).SetCheck(BST_CHECKED);
    const sZevSet sent = Write();
    EXPECT_EQ(sent.ipMode, 0);
    EXPECT_EQ(sent.ipModeFlag, 0);
    // A field left empty in an address control is sent as 0.
    auto* gate = dynamic_cast<IPAddressWidget*>(basic.GetDlgItem(1315).GetWidget());
    gate->Field(2)->clear();
    EXPECT_EQ(Write().ipDeviceGate[2], 0);
}

TEST_F(SettingsWindowTest, AdvancedPagesClampAndConvert) {
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    CStm32SettingsPage& adv1 = S().m_pageExtended1;
    CStm32SettingsPage& adv2 = S().m_pageExtended2;
    const struct {
        int id;
        const char* typed;
        const wchar_t* afterLeaving;
    } ports[] = {{3003, "-3", L"0"}, {3021, "70000", L"65535"}, {3003, "abc", L"abc"}};
    for (const auto& p : ports) {
        Type(adv1, p.id, p.typed);
        adv1.Check(p.id == 3003 ? 3004 : 3022).SetCheck(BST_UNCHECKED);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(adv1.GetDlgItem(p.id).GetWidget(), &leave);
        EXPECT_EQ(Text(adv1, p.id), p.afterLeaving) << p.typed;
        if (std::wstring(p.afterLeaving) != L"abc") {
            EXPECT_TRUE(Ticked(adv1, p.id == 3003 ? 3004 : 3022)) << p.typed;
        }
    }
    Type(adv1, 3007, "600");
    Type(adv1, 3013, "300");
    Choose(adv2, 3102, 1);
    Type(adv2, 4016, "10.0.0.256");
    for (const auto& [mode, box] : {std::pair{3102, 3016}, std::pair{3103, 3017}}) {
        adv2.Check(box).SetCheck(BST_UNCHECKED);
        QTest::keyClicks(qobject_cast<QComboBox*>(adv2.GetDlgItem(mode).GetWidget())->lineEdit(), "x");
        EXPECT_TRUE(Ticked(adv2, box)) << mode;  // typed into the text of a mode: its box ticks
    }
    const sZevSet sent = Write();
    EXPECT_EQ(sent.listenPort0.Get(), 0);  // "abc"
    EXPECT_EQ(sent.listenPort1.Get(), 65535);
    EXPECT_EQ(sent.tcpAccumChars0.Get(), 600);
    EXPECT_EQ(sent.tcpTriggerChar0, 255);
    EXPECT_EQ(sent.connMode0, 1);  // "If ser.data rcvd"
    EXPECT_EQ(sent.connMode0Flag, 1);
    EXPECT_EQ(sent.connMode1Flag, 1);
    EXPECT_EQ(sent.connMode1, 0);  // from the list, not from the text
    EXPECT_EQ(std::vector<int>(sent.ipConnectName0, sent.ipConnectName0 + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(sent.ipConnectName0Flag, 1);
    // No completer: what is typed stays as typed.
    EXPECT_EQ(qobject_cast<QComboBox*>(adv2.GetDlgItem(3102).GetWidget())->completer(), nullptr);
}

TEST_F(SettingsWindowTest, SerialPageValues) {
    Open({UnitWith(KnownAnswer())});
    CStm32SettingsPage& serial = S().m_pageSerial;
    sZevSet sent = Write();
    EXPECT_EQ(sent.dataBaudRate0.Get(), 14400u);  // shown as text, sent back
    EXPECT_EQ(sent.dataBaudRate1.Get(), 19200u);  // "Custom"
    EXPECT_EQ(sent.dataBits0, 8);                 // 9 showed "?"
    EXPECT_EQ(sent.dataBits1, 7);
    EXPECT_EQ(sent.stopBits0, 1);                 // 0 showed "?"
    EXPECT_EQ(sent.dataParity0, 0);               // 5 showed "?", no selection
    EXPECT_EQ(sent.serialPortMode0, 2);
    EXPECT_EQ(sent.flowControl0, 1);
    EXPECT_EQ(sent.dataBaudRate0Flag, 0);
    auto* baud = qobject_cast<QComboBox*>(serial.GetDlgItem(4077).GetWidget())->lineEdit();
    baud->selectAll();
    QTest::keyClicks(baud, "20000000");
    EXPECT_TRUE(Ticked(serial, 4080));
    Choose(serial, 4078, 0);
    sent = Write();
    EXPECT_EQ(sent.dataBaudRate0.Get(), 19200u);
    EXPECT_EQ(sent.dataBaudRate0Flag, 1);
    EXPECT_EQ(sent.dataBaudRate1.Get(), 115200u);
    baud->selectAll();
    QTest::keyClicks(baud, "250000");
    EXPECT_EQ(Write().dataBaudRate0.Get(), 250000u);
}

TEST_F(SettingsWindowTest, ServicePageValues) {
    Open({UnitWith(KnownAnswer())});
    CStm32SettingsPage& service = S().m_pageService;
    Choose(service, 5011, 2);  // "Factory reset Hard"
    Type(service, 5005, "00:11:22:33:44:55");
    Type(service, 5016, "1,2");
    // The login texts tick no box but the new password's.
    const struct {
        int id;
        std::set<int> ticks;
    } logins[] = {{5027, {}}, {5029, {}}, {5031, {}}, {5033, {5035}}};
    for (const auto& login : logins) {
        const std::set<int> before = TickedBoxes(service);
        Type(service, login.id, "someone");
        std::set<int> expected = before;
        expected.insert(login.ticks.begin(), login.ticks.end());
        EXPECT_EQ(TickedBoxes(service), expected) << login.id;
        service.Check(5035).SetCheck(BST_UNCHECKED);
    }
    Type(service, 5027, "operator");
    sZevSet sent = Write();
    EXPECT_EQ(sent.systemCommand, 49);
    EXPECT_EQ(sent.systemCommandFlag, 1);
    EXPECT_EQ(std::vector<int>(sent.macOweride, sent.macOweride + 6), std::vector<int>(6, 0xFF));
    EXPECT_EQ(std::vector<int>(sent.reserved1, sent.reserved1 + 10), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(sent.userName), "operator");
    Type(service, 5016, "300");
    Type(service, 5021, "5");
    service.Check(5022).SetCheck(BST_UNCHECKED);
    QTest::mouseClick(service.GetDlgItem(5025).GetWidget(), Qt::LeftButton);  // protection off: was on
    EXPECT_TRUE(Ticked(service, 5034));
    sent = Write();
    EXPECT_EQ(sent.reserved1[0], 44);
    EXPECT_EQ(sent.answerAttempts, 0);
    EXPECT_EQ(sent.passwdNeeded, 0);
    QTest::mouseClick(service.GetDlgItem(5025).GetWidget(), Qt::LeftButton);
    EXPECT_EQ(Write().passwdNeeded, 2);
    // No login text runs past its field.
    Type(service, 5033, "verylongpassword");
    EXPECT_EQ(Text(service, 5033), L"verylongp");
    EXPECT_TRUE(Ticked(service, 5035));
    sent = Write();
    EXPECT_EQ(std::string(sent.newPasswd, 9), "verylongp");
    EXPECT_EQ(sent.newPasswd[9], '\0');
    EXPECT_EQ(sent.macAddressFlag, 0);
}

TEST_F(SettingsWindowTest, Presets) {
    Open({UnitWith(KnownAnswer()), UnitWith(KnownAnswer("Halvoria"), L"10.0.0.21", 1)});
    Click(IDC_BUTTON_DEFAULTS_HALVINA);
    const sZevSet once = Write();
    std::set<std::string> all;
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) all.insert(items[i].key);
    all.erase("macAddress");
    all.erase("reserved2");
    EXPECT_EQ(FlagsSet(once), all);
    EXPECT_EQ(all.size(), 59u);
    EXPECT_EQ(once.listenCheck1, 0);
    EXPECT_EQ(once.cuspPktCheck1, 0);
    EXPECT_EQ(ZevTextAnsi(once.deviceName).str(), L"Halvina");
    EXPECT_FALSE(Enabled(S().m_pageBasic, 3021));
    EXPECT_EQ(Text(S().m_pageService, 5027), L"");
    EXPECT_FALSE(Ticked(S().m_pageService, 5035));
    Click(IDC_BUTTON_DEFAULTS_HALVINA);  // twice is once
    EXPECT_EQ(std::memcmp(&once, &fake->writeCalls.back().record, sizeof once), 0);
    sZevSet twice = Write();
    EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);

    Click(IDC_BUTTON_DEFAULTS_MODBUS);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Halvina-modbus");
    EXPECT_EQ(Write().listenPort0.Get(), 502);

    DoubleClick(1);  // the two-head unit
    Click(IDC_BUTTON_DEFAULTS_MODBUS);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Halvoria-modbus");
    EXPECT_TRUE(Enabled(S().m_pageBasic, 3021));
    Click(IDC_BUTTON_DEFAULTS_QUORVEL);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Quorvel");
    EXPECT_FALSE(Enabled(S().m_pageBasic, 3021));
    EXPECT_FALSE(Enabled(S().m_pageSerial, 4073));
    const sZevSet quorvel = Write();
    EXPECT_EQ(quorvel.serialPortMode0, 2);
    EXPECT_EQ(quorvel.tcpTriggerChar1, 255);
    EXPECT_EQ(quorvel.dataParity0, 2);
}

TEST_F(SettingsWindowTest, EnterInAPageKeepsTheWindowCloseEscapeAndTheCloseBoxEndIt) {
    Open({UnitWith(KnownAnswer())});
    QApplication::setActiveWindow(Window());
    Type(S().m_pageBasic, 1303, "Unsent");
    for (int id : {1303, 3003}) {
        QWidget* field = S().m_pageBasic.GetDlgItem(id).GetWidget();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(S().HasWindow() && Window()->isVisible()) << id;
    }
    auto* combo = S().m_pageSerial.GetDlgItem(4077).GetWidget();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(S().HasWindow());
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Unsent");
    EXPECT_TRUE(fake->writeCalls.empty());

    const std::function<void()> closes[] = {
        [this] { Click(IDOK); },
        [this] { QTest::keyClick(S().m_pageBasic.GetDlgItem(1303).GetWidget(), Qt::Key_Escape); },  // from inside a page
        [this] { Window()->close(); },                                                             // the close box
    };
    for (const auto& close : closes) {
        if (!S().HasWindow()) DoubleClick(0);  // a new window, as after closing
        ASSERT_TRUE(S().HasWindow());
        close();
        EXPECT_FALSE(S().HasWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(main->GetDialog()->isVisible());
    }
    DoubleClick(0);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Hall");
}

} // namespace
