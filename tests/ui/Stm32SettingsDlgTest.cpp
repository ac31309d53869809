// The STM32 settings window through the main dialog, headless: a double click opens it for a unit whose
// last answer is known; the pages show it, and Read, Write and the presets reach the scripted manager.
#include "SettingsWindowFixture.h"

#include "support/ExpectSameZevlinInfo.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {

using namespace settings_window;

// Opens the window for a one-head unit whose answer comes from KnownAnswer and checks every place
// it shows that answer. This covers the title, the five tab texts, the header line, the nine info
// labels and each page's fields. Items the answer leaves invalid, or with values no list has, show
// "?" or "?.?.?.?". The test also checks which controls are enabled.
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
    // The nine info labels have ids 3201, 3203, … 3217, two apart: 3201 + 2 * i for i from 0 to 8,
    // in the order of `info`.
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
    // The stream suffix names the control id on failure, since one table drives many checks.
    for (const auto& s : shown) EXPECT_EQ(Text(*s.page, s.id), s.text) << s.id;
    EXPECT_EQ(S().m_pageService.Check(5025).GetCheck(), BST_CHECKED);
    EXPECT_EQ(S().m_pageExtended1.Check(4000).GetCheck(), BST_CHECKED);

    // Every box clear; the one-head unit's head-2 controls are disabled, the Service page is not.
    for (CStm32SettingsPage* page : Pages()) {
        // findChildren walks the whole page, so every check box in it is seen, including boxes
        // nested in group widgets.
        for (QCheckBox* box : page->GetDialog()->findChildren<QCheckBox*>()) {
            const int id = CWnd(box).GetDlgCtrlID();
            // These ids are boxes that show a value of the answer (4000 and 5025 are checked
            // above). Each other box marks an item as changed for Write, and it starts clear
            // because nothing has been edited yet.
            const bool valueBox = id == 4000 || id == 4001 || id == 4026 || id == 4041 || id == 4029 || id == 4050 ||
                                  (id >= 4034 && id <= 4039) || id == 5015 || id == 5003 || id == 5025;
            if (!valueBox) {
                EXPECT_FALSE(box->isChecked()) << id;
            }
        }
    }
    // UnitWith was called with twoHeads 0, so the head-2 controls on the first four pages are
    // disabled. The checks on 3003, 3004 and 3007, and on the Service page, confirm that disabling
    // stops there.
    for (int id : {3021, 3022, 3025, 3031}) EXPECT_FALSE(Enabled(S().m_pageBasic, id)) << id;
    for (int id : {4001, 3021, 4012, 3008, 4052}) EXPECT_FALSE(Enabled(S().m_pageExtended1, id)) << id;
    for (int id : {3103, 4021, 3017}) EXPECT_FALSE(Enabled(S().m_pageExtended2, id)) << id;
    for (int id : {4073, 4078, 4079}) EXPECT_FALSE(Enabled(S().m_pageSerial, id)) << id;
    for (int id : {3003, 3004, 3007}) EXPECT_TRUE(Enabled(S().m_pageBasic, id)) << id;
    for (int id : {5011, 5005, 5027}) EXPECT_TRUE(Enabled(S().m_pageService, id)) << id;
}

// A unit's name with control characters shows them in the header as the device list does, on one line.
TEST_F(SettingsWindowTest, TheHeaderShowsAUnitsControlCharactersOnOneLine) {
    ZevlinInfo named = UnitWith(KnownAnswer());
    // The name carries an escape sequence and a newline, which would clear a terminal or break the
    // header's line if shown raw.
    named.szDeviceName = L"Hall\x1B[2J\nFloor 2";
    Open({named});
    auto* header = Control<QLabel>(S(), IDC_STATIC_DESCRIBE);
    // Each control character is shown as a \x escape with two hex digits. ESC becomes \x1B and the
    // newline becomes \x0A, so the label text itself has no line break.
    EXPECT_EQ(header->text().toStdWString(), L"10.0.0.20       00-80-E1-0A-0B-0C  [Stm32] Quorvel   [Hall\\x1B[2J\\x0AFloor 2]");
    // Laying the text out in a very large rectangle gives one line's height only if nothing in it
    // wraps or breaks, which proves the header stays on one line.
    const QFontMetrics metrics(header->font());
    EXPECT_EQ(metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, header->text()).height(),
              metrics.height());
}

TEST_F(SettingsWindowTest, AUnitWithoutItsRecordShowsPlaceholders) {
    ZevlinInfo bare = UnitWith(KnownAnswer());
    // A raw-data length of -1 stands for a unit with no record: the window fills in placeholders
    // instead of values.
    bare.nRawDataLen = -1;
    Open({bare});
    // Version labels keep their "?.?" shape; every other label shows a single "?".
    const wchar_t* const info[] = {L"?", L"?", L"?", L"?.?", L"?.?", L"?", L"?", L"?", L"?"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(S().GetDlgItem(3201 + 2 * i).GetWindowText().str(), info[i]);
    // The name field shows a fixed placeholder text in place of a device name.
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Nena\u010Dten\u00E1 jednotka!");
    // Without a record, the editable settings on the Basic, Advanced 1 and Serial pages are
    // disabled, while the Service page's system command stays usable.
    for (int id : {3003, 3007, 3013, 3021}) EXPECT_FALSE(Enabled(S().m_pageBasic, id)) << id;
    for (int id : {4000, 3003}) EXPECT_FALSE(Enabled(S().m_pageExtended1, id)) << id;
    EXPECT_FALSE(Enabled(S().m_pageSerial, 4072));
    EXPECT_TRUE(Enabled(S().m_pageService, 5011));
}

// A second double click on an open window refills it for the other unit. The Basic page becomes
// visible again, but the tab bar's current index stays where the user put it.
TEST_F(SettingsWindowTest, ShowForDeviceShowsTheBasicPageAndKeepsTheTab) {
    Open({UnitWith(KnownAnswer()), UnitWith(KnownAnswer("Halvoria"), L"10.0.0.21", 1)});
    auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
    // The click lands at the centre of tab 3 (Serial), as a user would press it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_TRUE(S().m_pageSerial.GetDialog()->isVisible());
    EXPECT_FALSE(S().m_pageBasic.GetDialog()->isVisible());
    DoubleClick(1);  // the two-head unit
    EXPECT_TRUE(S().m_pageBasic.GetDialog()->isVisible());
    EXPECT_FALSE(S().m_pageSerial.GetDialog()->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 3);
    // The second unit has two heads, so its head-2 controls are enabled after the refill.
    for (int id : {3021, 3025}) EXPECT_TRUE(Enabled(S().m_pageBasic, id)) << id;
    EXPECT_TRUE(Enabled(S().m_pageSerial, 4073));
    // Pages lie inside the tabs' frame.
    EXPECT_TRUE(tabs->rect().contains(S().m_pageBasic.GetDialog()->geometry()));
    // The page starts below the bottom of the tab row, so no page covers the tab labels.
    EXPECT_GT(S().m_pageBasic.GetDialog()->geometry().top(), tabs->tabRect(0).bottom());
}

// Write sends only the items whose change box is ticked, though it sends every value. A changed
// unit address adds a warning to the question and a hint to the report. A cancelled question or a
// failed send leaves the window untouched.
TEST_F(SettingsWindowTest, WriteSendsTheTickedItemsAndAnnouncesANewAddress) {
    Open({UnitWith(KnownAnswer())});
    // No change: the device name is always collected.
    sZevSet sent = Write();
    // With nothing edited, the device name is the only flag set in the record.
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
    // Only the last field is replaced: "20" becomes "77", so the new address reads 10.0.0.77.
    ip->Field(3)->selectAll();
    QTest::keyClicks(ip->Field(3), "77");
    // Typing into any field of the address control ticks the address's change box, 1355.
    EXPECT_TRUE(Ticked(S().m_pageBasic, 1355));
    sent = Write();
    EXPECT_EQ(FlagsSet(sent), (std::set<std::string>{"deviceName", "ipDeviceAddress"}));
    EXPECT_EQ(sent.ipDeviceAddress[3], 77);
    ASSERT_EQ(lastBoxes.size(), 2u);
    // When the sent address differs from the unit's current one, the question adds both addresses,
    // and the success report tells the user to search again.
    EXPECT_EQ(Ws(lastBoxes[0].text),
              L"Are you sure to send new config to IP 10.0.0.20?\n\nBe careful, the IP address will change from 10.0.0.20 to 10.0.0.77!");
    EXPECT_EQ(Ws(lastBoxes[1].text), L"Sending OK!\n\nClose the Settings dialog and use the Find button for a new search.");

    // Cancel sends nothing and changes nothing: not a name too long to send, nor its box the user cleared;
    // a failed write says so.
    {
        // This 25-letter name is longer than a record's name holds. A completed Write trims it
        // (see BasicPageNameModeAndMirroredHeadFields), but after a cancel it must still stand as
        // typed.
        Type(S().m_pageBasic, 1303, "ABCDEFGHIJKLMNOPQRSTUVWXY");
        S().m_pageBasic.Check(1304).SetCheck(BST_UNCHECKED);
        // The test takes a snapshot of every page and a copy of the unit's info, so it can prove
        // that the cancelled Write changed neither.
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
    // A send result of 0 makes the fake's write fail. The fixture's Write still counts the call,
    // because the failure happens after the record reached the manager.
    fake->sendResult = 0;
    Write();
    ASSERT_EQ(lastBoxes.size(), 2u);
    EXPECT_EQ(Ws(lastBoxes[1].text), L"Can't send configuration to IP 10.0.0.20!");
    EXPECT_EQ(Ws(lastBoxes[1].caption), L"ZevlinFinder");
    EXPECT_EQ(lastBoxes[1].type, MB_OK | MB_ICONWARNING);
}

// ShowForDevice is given records that the main list would never open. Write then refuses each one
// with an error box before any question, and the manager gets no call.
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
        // Only the non-STM32 record is checked here: for it the Halvina preset leaves the name as
        // it was.
        if (!unit.bRecordIsStm32Type) {
            EXPECT_EQ(Text(S().m_pageBasic, 1303), name);
        }
    }
}

// A failed Read keeps the user's edits and their ticks. A successful Read replaces the values and
// clears the change boxes.
TEST_F(SettingsWindowTest, ReadRefillsOrSaysItGotNoAnswer) {
    Open({UnitWith(KnownAnswer())});
    Type(S().m_pageBasic, 1303, "Edited");
    {
        MessageBoxRecorder boxes;
        // readAnswers is empty, so the fake gives no answer. The call is still recorded, which is
        // why two read calls are counted below.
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
    // Boxes ticked by editing start clear again once the fresh answer fills the page.
    EXPECT_FALSE(Ticked(S().m_pageBasic, 1304));
    EXPECT_EQ(Text(S().m_pageExtended1, 3003), L"4000");
    EXPECT_FALSE(Ticked(S().m_pageExtended1, 3004));
}

// The unit has two heads, so port 3021 can be edited on the Basic page. Its value and change box
// are mirrored on the Advanced 1 page, and Write takes them from there.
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
    // The name holds at most 19 bytes, and a character is not split. 25 Latin letters keep 19 of
    // them. Ten two-byte letters keep nine, 18 bytes, because a tenth would need bytes 19 and 20.
    for (const auto& n : names) {
        // SetWindowText fills the field without typing, so the trimming happens in Write, which
        // then shows the trimmed name back in the field.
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
    // Mode 2 has no list position, so both mirrored mode combos show "?".
    odd.ipMode = 2;
    fake->readAnswers.push_back(UnitWith(odd, kIP, 1));
    Click(IDC_BUTTON_READ);
    EXPECT_EQ(Text(basic, 1309), L"?");
    EXPECT_EQ(Text(basic, 1333), L"?");
    // Ticking the mode's box by hand doesn't make "?" sendable: Write sends 0 and leaves the flag
    // clear.
    basic.Check(1354).SetCheck(BST_CHECKED);
    const sZevSet sent = Write();
    EXPECT_EQ(sent.ipMode, 0);
    EXPECT_EQ(sent.ipModeFlag, 0);
}

TEST_F(SettingsWindowTest, AddressFieldsKeepWhatWasTypedAndWriteRefusesWhatIsNoAddress) {
    const ZevlinInfo unit = UnitWith(KnownAnswer());
    Open({unit});
    CStm32SettingsPage& basic = S().m_pageBasic;
    const struct {
        int control;
        std::array<const char*, 4> fields;
        const wchar_t* refusal;
    } refused[] = {
        {1311, {"10", "71", "0", "300"}, L"The new IP address 10.71.0.300 is not valid: each of its four numbers must be from 0 to 255."},
        {1311, {"10", "71", "0", "256"}, L"The new IP address 10.71.0.256 is not valid: each of its four numbers must be from 0 to 255."},
        {1311, {"10", "71", "", "5"}, L"The new IP address 10.71..5 is not complete: fill in all four fields."},
        {1311, {"0", "71", "0", "5"}, L"The new IP address 0.71.0.5 can't be given to a unit: addresses 0.x.x.x are not unit addresses."},
        {1311, {"127", "0", "0", "9"},
         L"The new IP address 127.0.0.9 can't be given to a unit: addresses 127.x.x.x are the computer's own loopback."},
        {1311, {"224", "0", "0", "1"},
         L"The new IP address 224.0.0.1 can't be given to a unit: addresses from 224.0.0.0 up are multicast or reserved."},
        {1313, {"255", "255", "300", "0"}, L"The subnet mask 255.255.300.0 is not valid: each of its four numbers must be from 0 to 255."},
        {1315, {"10", "0", "", "1"}, L"The gateway 10.0..1 is not complete: fill in all four fields."},
        {1317, {"", "", "", ""}, L"The DNS server ... is not complete: fill in all four fields."},
        {1317, {"999", "8", "8", "8"}, L"The DNS server 999.8.8.8 is not valid: each of its four numbers must be from 0 to 255."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(Ws(r.refusal).size());
        // The window is refilled from the unit for each case, so only the one address typed in
        // this round differs from the answer.
        S().ShowForDevice(&unit);
        TypeAddress(basic, r.control, r.fields);
        const std::wstring typed = Text(basic, r.control);
        const std::vector<std::string> shown = Shown();
        MessageBoxRecorder boxes;
        Click(IDC_BUTTON_WRITE);
        ASSERT_EQ(boxes.boxes.size(), 1u);  // no question: the refusal alone
        EXPECT_EQ(Ws(boxes.boxes[0].text), r.refusal);
        EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
        EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(fake->writeCalls.empty());
        EXPECT_EQ(Shown(), shown);
        EXPECT_EQ(Text(basic, r.control), typed);  // the field still shows what was typed
    }

    // The other addresses only need to be addresses; each goes as typed, with its flag.
    S().ShowForDevice(&unit);
    TypeAddress(basic, 1313, {"255", "255", "255", "255"});
    TypeAddress(basic, 1315, {"224", "0", "0", "1"});
    TypeAddress(basic, 1317, {"0", "0", "0", "0"});
    sZevSet sent = Write();
    EXPECT_EQ(std::vector<int>(sent.ipDeviceMask, sent.ipDeviceMask + 4), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<int>(sent.ipDeviceGate, sent.ipDeviceGate + 4), (std::vector<int>{224, 0, 0, 1}));
    EXPECT_EQ(std::vector<int>(sent.ipDeviceDns, sent.ipDeviceDns + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(FlagsSet(sent), (std::set<std::string>{"deviceName", "ipDeviceMask", "ipDeviceGate", "ipDeviceDns"}));

    // Unticked addresses are neither checked nor sent: an empty field reads as 0, a number above 255
    // makes no address at all.
    S().ShowForDevice(&unit);
    TypeAddress(basic, 1311, {"10", "71", "0", "300"});
    TypeAddress(basic, 1315, {"10", "0", "", "7"});
    basic.Check(1355).SetCheck(BST_UNCHECKED);
    basic.Check(1357).SetCheck(BST_UNCHECKED);
    sent = Write();
    EXPECT_EQ(Ws(lastBoxes[0].text), L"Are you sure to send new config to IP 10.0.0.20?");
    EXPECT_EQ(FlagsSet(sent), (std::set<std::string>{"deviceName"}));
    // Because 300 makes no address at all, the whole address reads 0.0.0.0. In the gateway only
    // the empty field reads 0, giving 10.0.0.7.
    EXPECT_EQ(std::vector<int>(sent.ipDeviceAddress, sent.ipDeviceAddress + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(sent.ipDeviceGate, sent.ipDeviceGate + 4), (std::vector<int>{10, 0, 0, 7}));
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
        // The change box is cleared first, so the check below proves that the clamp on leaving the
        // field ticks it again.
        adv1.Check(p.id == 3003 ? 3004 : 3022).SetCheck(BST_UNCHECKED);
        // A synthetic focus-out event stands in for the user tabbing away, which is what makes the
        // field clamp its text.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(adv1.GetDlgItem(p.id).GetWidget(), &leave);
        EXPECT_EQ(Text(adv1, p.id), p.afterLeaving) << p.typed;
        // "abc" is not a number, so no clamp happens and the box's state isn't checked.
        if (std::wstring(p.afterLeaving) != L"abc") {
            EXPECT_TRUE(Ticked(adv1, p.id == 3003 ? 3004 : 3022)) << p.typed;
        }
    }
    Type(adv1, 3007, "600");
    // 300 doesn't fit the trigger character's byte, so it is sent as 255 (checked below).
    Type(adv1, 3013, "300");
    Choose(adv2, 3102, 1);
    Type(adv2, 4016, "10.0.0.256");
    for (const auto& [mode, box] : {std::pair{3102, 3016}, std::pair{3103, 3017}}) {
        adv2.Check(box).SetCheck(BST_UNCHECKED);
        // Typing into the editable text of a mode combo ticks the mode's change box, even though
        // the value sent still comes from the list position.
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
    // 3103 showed "?" for mode 3. The typed "x" doesn't pick a list entry, so the mode goes as 0
    // with its flag.
    EXPECT_EQ(sent.connMode1, 0);  // from the list, not from the text
    EXPECT_EQ(std::vector<int>(sent.ipConnectName0, sent.ipConnectName0 + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(sent.ipConnectName0Flag, 1);
    // No completer: what is typed stays as typed.
    EXPECT_EQ(qobject_cast<QComboBox*>(adv2.GetDlgItem(3102).GetWidget())->completer(), nullptr);
}

// The Serial page replaces values shown as "?" with a default when it writes. It sends a
// free-typed baud rate when it is within range, and a custom baud list is sent by its list
// position's rate.
TEST_F(SettingsWindowTest, SerialPageValues) {
    Open({UnitWith(KnownAnswer())});
    CStm32SettingsPage& serial = S().m_pageSerial;
    // This first Write follows no edit, so it shows what the page sends back from the answer as
    // loaded.
    sZevSet sent = Write();
    EXPECT_EQ(sent.dataBaudRate0.Get(), 14400u);  // shown as text, sent back
    EXPECT_EQ(sent.dataBaudRate1.Get(), 19200u);  // "Custom"
    EXPECT_EQ(sent.dataBits0, 8);                 // 9 showed "?"
    EXPECT_EQ(sent.dataBits1, 7);
    EXPECT_EQ(sent.stopBits0, 1);                 // 0 showed "?"
    EXPECT_EQ(sent.dataParity0, 0);               // 5 showed "?", no selection
    EXPECT_EQ(sent.serialPortMode0, 2);
    EXPECT_EQ(sent.flowControl0, 1);
    // The baud rate went back unchanged, so its flag stays clear.
    EXPECT_EQ(sent.dataBaudRate0Flag, 0);
    auto* baud = qobject_cast<QComboBox*>(serial.GetDlgItem(4077).GetWidget())->lineEdit();
    baud->selectAll();
    // "20000000" is typed into the baud combo's text and ticks its box 4080. It is sent as 19200
    // below, while 250000 later goes as typed.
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

// The Service page turns the chosen command into its byte and parses the reserved list. Only the
// new password's text ticks a box. Login texts are cut to nine characters, and clicking the
// protection box switches passwdNeeded between 0 and 2.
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
    // Each round compares all ticked boxes before and after typing, so it catches any box ticked
    // by accident. Box 5035 is cleared afterwards so the next round starts from the same state.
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
    // The MAC typed with colons goes out as six 0xFF bytes, and the MAC flag is still clear at the
    // last Write.
    EXPECT_EQ(std::vector<int>(sent.macOweride, sent.macOweride + 6), std::vector<int>(6, 0xFF));
    // "1,2" fills the first two of the ten reserved bytes, and the rest are 0.
    EXPECT_EQ(std::vector<int>(sent.reserved1, sent.reserved1 + 10), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(sent.userName), "operator");
    Type(service, 5016, "300");
    Type(service, 5021, "5");
    service.Check(5022).SetCheck(BST_UNCHECKED);
    // Protection was on in the answer (passwdNeeded 1), so this click turns it off and ticks its
    // change box 5034.
    QTest::mouseClick(service.GetDlgItem(5025).GetWidget(), Qt::LeftButton);  // protection off: was on
    EXPECT_TRUE(Ticked(service, 5034));
    sent = Write();
    // The value 300 doesn't fit a byte, and it goes as 44, which is 300 − 256.
    EXPECT_EQ(sent.reserved1[0], 44);
    EXPECT_EQ(sent.answerAttempts, 0);
    EXPECT_EQ(sent.passwdNeeded, 0);
    QTest::mouseClick(service.GetDlgItem(5025).GetWidget(), Qt::LeftButton);
    // Clicking the box again turns protection back on, but it is sent as 2, not the answer's 1.
    EXPECT_EQ(Write().passwdNeeded, 2);
    // No login text runs past its field.
    Type(service, 5033, "verylongpassword");
    // The field keeps nine characters, and the record's newPasswd stores those nine followed by a
    // NUL.
    EXPECT_EQ(Text(service, 5033), L"verylongp");
    EXPECT_TRUE(Ticked(service, 5035));
    sent = Write();
    EXPECT_EQ(std::string(sent.newPasswd, 9), "verylongp");
    EXPECT_EQ(sent.newPasswd[9], '\0');
    EXPECT_EQ(sent.macAddressFlag, 0);
}

// The Halvina preset ticks every item of the record except macAddress and reserved2, which leaves
// 59 keys. It clears the login text. Applying it twice gives a record identical byte for byte. The
// modbus and Quorvel presets take their names from the unit type, and Quorvel disables the head-2
// controls.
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
    // Pins the item count, so an item added to or removed from the record table shows up here.
    EXPECT_EQ(all.size(), 59u);
    EXPECT_EQ(once.listenCheck1, 0);
    EXPECT_EQ(once.cuspPktCheck1, 0);
    EXPECT_EQ(ZevTextAnsi(once.deviceName).str(), L"Halvina");
    EXPECT_FALSE(Enabled(S().m_pageBasic, 3021));
    EXPECT_EQ(Text(S().m_pageService, 5027), L"");
    EXPECT_FALSE(Ticked(S().m_pageService, 5035));
    Click(IDC_BUTTON_DEFAULTS_HALVINA);  // twice is once
    // Clicking a preset sends nothing by itself, so the last write recorded is still `once`.
    EXPECT_EQ(std::memcmp(&once, &fake->writeCalls.back().record, sizeof once), 0);
    sZevSet twice = Write();
    EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);

    Click(IDC_BUTTON_DEFAULTS_MODBUS);
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Halvina-modbus");
    EXPECT_EQ(Write().listenPort0.Get(), 502);

    // The second unit is a two-head Halvoria, so the modbus preset names it "Halvoria-modbus" and
    // keeps head 2 enabled. Quorvel then disables head 2 even on this unit.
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

// Enter in a page's edit fields or in the baud combo neither closes the window nor writes. OK,
// Escape and the close box each end the window and leave the main dialog open. A reopened window
// shows the answer again, without the unsent edit.
TEST_F(SettingsWindowTest, EnterInAPageKeepsTheWindowCloseEscapeAndTheCloseBoxEndIt) {
    Open({UnitWith(KnownAnswer())});
    // The window is made active so that setFocus and the key clicks below reach the field.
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
        // The closed window's objects are deleted by deferred delete. Running those events here
        // ends them before the next round opens a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(main->GetDialog()->isVisible());
    }
    DoubleClick(0);
    // The edit "Unsent" is gone because the reopened window is filled from the unit's answer.
    EXPECT_EQ(Text(S().m_pageBasic, 1303), L"Hall");
}

} // namespace
