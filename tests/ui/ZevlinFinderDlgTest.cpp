/*
 * Drives the main finder dialog through its widgets as a user would, with a FakeFinderManager in
 * place of the finder and lambdas in place of the browser, program, own-address and ini-file
 * services. Most tests call Build, then act by clicks, keys or direct handler calls, and check
 * control texts and states, list lines, the boxes a MessageBoxRecorder collected and the calls the
 * fake logged. The service lambdas read the fixture's fields when they are called, so a test may
 * change myIP, myLink, browserPath or iniVerdict after Build and the next action sees the new
 * value. Modal flows (DoModal, the About box) are driven from inside their nested event loop by a
 * zero-time single shot or by WhenUp's polling timer, registered before the blocking call.
 */
#include "UiTestSupport.h"
#include "support/StderrCapture.h"

#include "ui/dialogs/Resource.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <array>
#include <new>
#include <functional>
#include <memory>

namespace {

// The addresses of the two units Build lists: this pair for the unit made with false (the tests
// call it the NetBurner unit), the next pair for the STM32 unit made with true; sends are checked
// against them.
const wchar_t* const kNbIP = L"10.0.0.10";
const wchar_t* const kNbMAC = L"00-03-F4-01-02-03";
const wchar_t* const kStIP = L"10.0.0.20";
const wchar_t* const kStMAC = L"00-80-E1-0A-0B-0C";

// One call of the runProgram service as the dialog made it: the program, its parameters and the
// wait argument, kept so tests can check what would have been launched.
struct LaunchCall {
    CString file, params;
    int wait;
};

class MainDialogTest : public ::testing::Test {
protected:
    // `method` goes to the fake manager and presets the search radio: 1 NetBurner, 2 STM32, the
    // default 3 leaves "Find All" checked.
    void Build(int method = 3) {
        auto manager = std::make_unique<FakeFinderManager>(method);
        // The dialog takes ownership of the manager below; `fake` is a raw pointer into it and
        // stays valid only while `dlg` holds the dialog.
        fake = manager.get();
        fake->units = {MakeUnit(kNbIP, kNbMAC, false), MakeUnit(kStIP, kStMAC, true)};
        // The port view lists the STM32 unit first: a selection read from the wrong list hits another unit.
        fake->portLines = {MakeUnit(kStIP, kStMAC, true), MakeUnit(kNbIP, kNbMAC, false)};
        // Each service captures `this` and reads the fixture's fields at call time, not at Build.
        ZevlinFinderDlgServices services;
        services.getDefaultBrowserPath = [this](CString* path) {
            // No browser path reports failure; the double-click test then expects the dialog to
            // launch "firefox" instead.
            if (browserPath.IsEmpty()) return 0;
            *path = browserPath;
            return 1;
        };
        // Records every launch and reports success, so no real program is started.
        services.runProgram = [this](const wchar_t* file, const wchar_t* params, int wait) {
            launches.push_back({CString(file), CString(params), wait});
            return 1;
        };
        // Only the address and link out-parameters are filled; the other pointers are left
        // untouched. Returning myLink makes link 0 read as failure, which the dialog shows as
        // "Disconnected!".
        services.getMyIPAddress = [this](CString* ip, int*, int* link, CString*, CString*) {
            *ip = myIP;
            *link = myLink;
            return myLink;
        };
        // Every file name gets the same verdict, so a test sets iniVerdict before each send whose
        // report it checks.
        services.judgeIniFile = [this](CString) { return iniVerdict; };
        // Both the manager and the services are moved in; from here the manager is reached only
        // through `fake`.
        dlg = std::make_unique<CZevlinFinderDlg>(std::move(manager), std::move(services));
        // Create builds the widgets; showing and waiting until the window is exposed makes
        // geometry, visibility, focus and grabs work on a laid-out window.
        dlg->Create();
        dlg->GetDialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetDialog()));
    }
    // Runs after every test, also those that never call Build and only make modal dialogs of their
    // own: `fake` is null then and only the cursor check applies.
    void TearDown() override {
        // Every blocking manager call ran under the wait cursor, and the arrow is back afterwards.
        if (fake) {
            // The fake counts each blocking call made while no wait cursor was set.
            EXPECT_EQ(fake->callsWithoutWaitCursor, 0);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Reset after the checks, which still read `fake`; the fake dies with the dialog.
        dlg.reset();
    }

    // Looks up a control by its resource id through the dialog's item wrapper;
    // StartsWithItsTextsAndStates asserts the result is not null before using it.
    QWidget* W(int id) const { return dlg->GetDlgItem(id).GetWidget(); }
    CString Text(int id) const { return dlg->GetDlgItem(id).GetWindowText(); }
    bool Enabled(int id) const { return W(id)->isEnabled(); }
    QListWidget* List() const { return Control<QListWidget>(*dlg, IDC_LIST_DEVICES); }
    // A real mouse click, so the search goes through the button's own signal path and not a direct
    // handler call.
    void Find() { QTest::mouseClick(W(IDC_BUTTON_FIND), Qt::LeftButton); }

    FakeFinderManager* fake = nullptr;
    std::unique_ptr<CZevlinFinderDlg> dlg;
    CString myIP = L"10.0.0.1";
    // 1 is a connected link; 0 makes the dialog show "Disconnected!".
    int myLink = 1;
    // Empty by default: no default browser is known.
    CString browserPath;
    Stm32IniVerdict iniVerdict = Stm32IniVerdict::Sendable;
    std::vector<LaunchCall> launches;
};

// The starting state: every control's text, enabled state and visibility, the preset new address,
// the hidden helper button, the check states and the empty list.
TEST_F(MainDialogTest, StartsWithItsTextsAndStates) {
    Build();
    EXPECT_EQ(dlg->GetDialog()->windowTitle(), QStringLiteral("ZevlinFinder v.3.0.0.19"));
    const struct {
        int id;
        const wchar_t* text;
        bool enabled;
    } expected[] = {
        {IDC_BUTTON_FIND, L"Find", true},
        {IDC_STATIC_TITLE, L"Kelmora ethernet converter finder", true},
        {IDC_STATIC_FOUND_LABEL, L"Found:", true},
        {IDC_STATIC_FOUND_COUNT, L"", true},
        {IDC_STATIC_MYIP_LABEL, L"My IP:", true},
        {IDC_STATIC_MYIP, L"10.0.0.1", true},
        {IDC_CHECK_SHOW_PORTS, L"Show also Ports supported", true},
        {IDC_BUTTON_SEND_NEWIP, L"Send default config and new IP", false},
        {IDC_STATIC_NEWIP_LABEL, L"New IP:", true},
        {IDC_BUTTON_SEND_INI, L"Send config to Zevlin (from ini-file)", false},
        {IDC_STATIC_INI_LABEL, L"Ini file name for send", false},
        {IDC_EDIT_INI_FILE, L"Data_forWrite.ini", false},
        {IDC_RADIO_FIND_ALL, L"Find All", true},
        {IDC_RADIO_FIND_NBURN, L"Find only NetBurn", true},
        {IDC_RADIO_FIND_STM32, L"Find only Stm32", true},
        {IDC_STATIC_SELECTED_LABEL, L"Selected:", true},
        {IDC_STATIC_SELECTED, L"", true},
    };
    // SCOPED_TRACE tags each failure with the control id, and ASSERT_NE stops the test before a
    // null widget is used.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(W(e.id), nullptr);
        EXPECT_EQ(Text(e.id).str(), std::wstring(e.text));
        EXPECT_EQ(Enabled(e.id), e.enabled);
        EXPECT_TRUE(W(e.id)->isVisible());
    }
    CIPAddressCtrl ip(W(IDC_IPADDRESS_NEWIP));
    DWORD address = 0;
    // GetAddress returns how many of the four fields hold a number: 4 when all are filled.
    EXPECT_EQ(ip.GetAddress(address), 4);
    EXPECT_EQ(address, 0xC0A801F1u);  // 192.168.1.241
    EXPECT_FALSE(ip.IsWindowEnabled());
    // The helper button exists but is not shown.
    EXPECT_FALSE(W(IDC_BUTTON_HELPER1)->isVisible());
    EXPECT_EQ(CButton(W(IDC_CHECK_SHOW_PORTS)).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(CButton(W(IDC_RADIO_FIND_ALL)).GetCheck(), BST_CHECKED);
    EXPECT_EQ(CButton(W(IDC_RADIO_FIND_NBURN)).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(CButton(W(IDC_RADIO_FIND_STM32)).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(List()->count(), 0);

    // The list lines are columns: the list's font has a fixed pitch.
    const QFontInfo listFont(List()->font());
    // QFontInfo reports the font actually resolved, not the one asked for; the family is printed
    // on failure so a substituted proportional font can be recognised.
    EXPECT_TRUE(listFont.fixedPitch()) << listFont.family().toStdString();
    EXPECT_EQ(List()->font().pointSize(), 10);
}

// The own address is read when the dialog is created and again on each Find: link 0 at Build shows
// "Disconnected!", and the new address appears after the next search.
TEST_F(MainDialogTest, OwnAddressOrDisconnected) {
    myLink = 0;
    Build();
    EXPECT_EQ(Text(IDC_STATIC_MYIP).str(), L"Disconnected!");
    myLink = 1;
    myIP = L"10.9.8.7";
    Find();
    EXPECT_EQ(Text(IDC_STATIC_MYIP).str(), L"10.9.8.7");
}

// Walks the focus chain once around from the device list, keeping each widget that takes Tab focus
// and is visible in the dialog, and compares the object names with the template order.
TEST_F(MainDialogTest, TabOrderFollowsTheTemplate) {
    Build();
    std::vector<std::string> chain;
    QWidget* start = W(IDC_LIST_DEVICES);
    QWidget* w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dlg->GetDialog()) && w != dlg->GetDialog()) {
            // Sub-widgets whose names start with "field" (the IP control's four fields) count as
            // their parent, and equal neighbours collapse below, so the IP control appears once in
            // the chain.
            QWidget* owner = w->objectName().startsWith(QLatin1String("field")) ? w->parentWidget() : w;
            const std::string name = owner->objectName().toStdString();
            if (chain.empty() || chain.back() != name) chain.push_back(name);
        }
        // The focus chain is circular, so the walk ends when it comes back to the list.
        w = w->nextInFocusChain();
    } while (w != start);
    const std::vector<std::string> expected = {"id1001", "id1002", "id1009", "id1100", "id1104", "id1106", "id1108"};
    EXPECT_EQ(chain, expected);
}

// Each radio, clicked and followed by Find, sets the method the fake records: NetBurner 1, STM32
// 2, all 3; the flag is 1 in each case.
TEST_F(MainDialogTest, RadioButtonsChooseTheSearchMethod) {
    Build();
    const struct {
        int radio;
        int method;
    } cases[] = {{IDC_RADIO_FIND_NBURN, 1}, {IDC_RADIO_FIND_STM32, 2}, {IDC_RADIO_FIND_ALL, 3}};
    for (const auto& c : cases) {
        QTest::mouseClick(W(c.radio), Qt::LeftButton);
        Find();
        ASSERT_FALSE(fake->findCalls.empty());
        EXPECT_EQ(fake->findCalls.back().method, c.method);
        EXPECT_EQ(fake->findCalls.back().flag, 1);
    }
    // None checked: "Find All".
    for (int id : {IDC_RADIO_FIND_ALL, IDC_RADIO_FIND_NBURN, IDC_RADIO_FIND_STM32}) CButton(W(id)).SetCheck(BST_UNCHECKED);
    // The click and uncheck leave no radio checked after the dialog has seen a radio click; method
    // 3 then shows that Find reads the check states when pressed, not the radio clicked last.
    QTest::mouseClick(W(IDC_RADIO_FIND_NBURN), Qt::LeftButton);
    CButton(W(IDC_RADIO_FIND_NBURN)).SetCheck(BST_UNCHECKED);
    Find();
    EXPECT_EQ(fake->findCalls.back().method, 3);
}

// The manager's method presets both the radio and the send button's text: 2 gives the STM32 radio
// and "Send new IP", 1 the NetBurner radio and the longer text.
TEST_F(MainDialogTest, ManagersMethodPresetsTheRadioAndSendText) {
    Build(2);
    EXPECT_EQ(CButton(W(IDC_RADIO_FIND_STM32)).GetCheck(), BST_CHECKED);
    EXPECT_EQ(CButton(W(IDC_RADIO_FIND_ALL)).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Text(IDC_BUTTON_SEND_NEWIP).str(), L"Send new IP");
    // Destroys the first dialog before the second is built; Build's assignment alone would create
    // the new dialog first and destroy the old one only afterwards.
    dlg.reset();
    Build(1);
    EXPECT_EQ(CButton(W(IDC_RADIO_FIND_NBURN)).GetCheck(), BST_CHECKED);
    EXPECT_EQ(Text(IDC_BUTTON_SEND_NEWIP).str(), L"Send default config and new IP");
}

// A search lists each unit as one line with the found count, no row current and the wait cursor
// gone.
TEST_F(MainDialogTest, FindFillsTheListAndTheCount) {
    Build();
    Find();
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("10.0.0.10       00-03-F4-01-02-03  [MOD5270] Quorvel  "));
    EXPECT_EQ(List()->item(1)->text(), QStringLiteral("10.0.0.20       00-80-E1-0A-0B-0C  [Stm32] Quorvel   [Hall]"));
    // In the list's fixed-pitch font the MAC column starts at the same place on every line.
    const QFontMetrics metrics(List()->font());
    // The shortest padded IP against the longest form (15 characters plus one space): both are 16
    // characters, and their widths match only in a fixed-pitch font.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("10.0.0.10       ")), metrics.horizontalAdvance(QStringLiteral("192.168.100.200 ")));
    EXPECT_EQ(Text(IDC_STATIC_FOUND_COUNT).str(), L"2");
    // No row is current after a search, read both through the Qt property and through the CListBox
    // wrapper.
    EXPECT_EQ(dlg->GetDlgItem(IDC_LIST_DEVICES).GetWidget()->property("currentRow").toInt(), -1);
    EXPECT_EQ(CListBox(W(IDC_LIST_DEVICES)).GetCurSel(), -1);
    EXPECT_FALSE(QApplication::overrideCursor());  // the wait cursor is gone again
    // The list repaints again once the search has filled it.
    EXPECT_TRUE(List()->updatesEnabled());
}

// A unit whose name or module's name holds control characters takes one row of the real list box, with one
// line of text that shows them as the log does, and the row is selected and read like any other.
TEST_F(MainDialogTest, AUnitWithControlCharactersInItsTextsTakesOneRow) {
    Build();
    ZevlinInfo named = MakeUnit(L"10.0.0.30", L"00-80-E1-0A-0B-0D", true);
    named.szDeviceName = L"Hall\nFloor 2\x1B[2J\r\u2028x";
    ZevlinInfo module = MakeUnit(L"10.0.0.40", L"00-03-F4-01-02-04", false);
    module.szPlatformName = L"MOD\n5270\x85";
    // The two new units go between the two of Build, so they are rows 1 and 2.
    fake->units = {fake->units[0], named, module, fake->units[1]};
    Find();
    ASSERT_EQ(List()->count(), 4);
    EXPECT_EQ(Text(IDC_STATIC_FOUND_COUNT).str(), L"4");
    EXPECT_EQ(List()->item(1)->text().toStdWString(),
              L"10.0.0.30       00-80-E1-0A-0B-0D  [Stm32] Quorvel   [Hall\\x0AFloor 2\\x1B[2J\\x0D\\u2028x]");
    EXPECT_EQ(List()->item(2)->text().toStdWString(), L"10.0.0.40       00-03-F4-01-02-04  [MOD\\x0A5270\\x85] Quorvel  ");

    // The height the list's own delegate gives each row, and the lines its text takes in the list's font.
    QStyleOptionViewItem option;
    // A view option made like the list's own, so the delegate's size hint measures with the list's
    // font.
    option.initFrom(List());
    option.font = List()->font();
    option.fontMetrics = QFontMetrics(option.font);
    const auto rowHeight = [&](int row) {
        return List()->itemDelegate()->sizeHint(option, List()->model()->index(row, 0)).height();
    };
    for (int row = 0; row < List()->count(); ++row) {
        const QString text = List()->item(row)->text();
        SCOPED_TRACE(text.toStdString());
        // No C0 control, DEL, C1 control, line separator or paragraph separator remains in any
        // shown line.
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
        }));
        // Every row is as high as row 0: none grew to two lines.
        EXPECT_EQ(rowHeight(row), rowHeight(0));
        // Measured without word wrap in a very large rectangle, the text is one line high only if
        // it holds no line break.
        EXPECT_EQ(option.fontMetrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).height(),
                  option.fontMetrics.height());
    }
    // The escaped row is still selectable and maps back to its unit's IP and MAC.
    ClickLine(List(), 1);
    EXPECT_EQ(Text(IDC_STATIC_SELECTED).str(), L"IP: 10.0.0.30, MAC: 00-80-E1-0A-0B-0D");
}

// Every search replaces the list with exactly its lines, in order, whether it has more or fewer than the
// last one, and the list box shows them.
TEST_F(MainDialogTest, EachSearchShowsExactlyItsLines) {
    // The cases grow the list, shrink it, empty it with and without ports, and reorder it, each
    // checked against the previous search's content.
    Build();
    const ZevlinInfo third = MakeUnit(L"10.0.0.30", L"00-80-E1-0A-0B-0D", true);
    struct Case {
        bool ports;
        ZevlinList units;
    };
    const Case cases[] = {
        {false, {fake->units[0], fake->units[1], third}},
        {false, {third}},
        {true, {}},
        {false, {}},
        {false, {third, fake->units[1]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units.size());
        CButton(W(IDC_CHECK_SHOW_PORTS)).SetCheck(c.ports ? BST_CHECKED : BST_UNCHECKED);
        (c.ports ? fake->portLines : fake->units) = c.units;
        Find();
        std::vector<std::wstring> shown, expected;
        for (int i = 0; i < List()->count(); ++i) shown.push_back(List()->item(i)->text().toStdWString());
        // The expected lines come from the same formatter the dialog uses, with the case's ports
        // flag.
        for (const ZevlinInfo& u : c.units) expected.push_back(FormatDeviceListLine(u, c.ports).str());
        EXPECT_EQ(shown, expected);
        // The count follows the fake's units, not the lines shown: in the ports case with no port
        // lines, units still holds the one unit of the case before, so "1" is expected over an
        // empty list.
        EXPECT_EQ(Text(IDC_STATIC_FOUND_COUNT).str(), std::to_wstring(fake->units.size()));
        EXPECT_TRUE(List()->updatesEnabled());
    }
}

// A search that runs out of memory costs that search only: one error line, a box that tells the user (an
// empty list would read as "nothing found"), the wait cursor gone, and the next "Find" lists the units.
TEST_F(MainDialogTest, ASearchThatRunsOutOfMemoryCostsThatSearchOnly) {
    Build();
    // Runs inside the fake's search; it clears itself before throwing, so only the first search
    // fails and the second lists normally.
    fake->duringFind = [this] {
        fake->duringFind = nullptr;
        throw std::bad_alloc();
    };
    // Collects the boxes the dialog asks for instead of showing them, for as long as it lives.
    MessageBoxRecorder boxes;
    zf::test::StderrCapture capture;
    Find();
    const std::string log = capture.Finish();
    // The log line of the dialog's exception handler, with the exception's type name in it; the
    // whole log is printed on failure.
    EXPECT_NE(log.find("CDialog::OnNotify() - vyjimka (std::bad_alloc), akce zrusena"), std::string::npos) << log;
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Ws(boxes.boxes[0].text), L"Can't finish the operation: not enough memory!");
    EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
    // The recorded type is unsigned, so the combined flags are cast to compare.
    EXPECT_EQ(boxes.boxes[0].type, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(List()->count(), 0);
    Find();
    EXPECT_EQ(List()->count(), 2);
    EXPECT_EQ(Text(IDC_STATIC_FOUND_COUNT).str(), L"2");
    // The successful search adds no box.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// The STM32 line enables the new-IP and ini-file controls and names the shorter send; the
// NetBurner line enables the new-IP controls only.
TEST_F(MainDialogTest, SelectingALineEnablesWhatFitsTheUnit) {
    Build();
    Find();
    ClickLine(List(), 1);  // STM32
    EXPECT_EQ(Text(IDC_BUTTON_SEND_NEWIP).str(), L"Send new IP");
    for (int id : {IDC_BUTTON_SEND_NEWIP, IDC_IPADDRESS_NEWIP, IDC_BUTTON_SEND_INI, IDC_EDIT_INI_FILE, IDC_STATIC_INI_LABEL}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_EQ(Text(IDC_STATIC_SELECTED).str(), L"IP: 10.0.0.20, MAC: 00-80-E1-0A-0B-0C");

    ClickLine(List(), 0);  // NetBurner
    EXPECT_EQ(Text(IDC_BUTTON_SEND_NEWIP).str(), L"Send default config and new IP");
    EXPECT_TRUE(Enabled(IDC_BUTTON_SEND_NEWIP));
    EXPECT_TRUE(Enabled(IDC_IPADDRESS_NEWIP));
    for (int id : {IDC_BUTTON_SEND_INI, IDC_EDIT_INI_FILE, IDC_STATIC_INI_LABEL}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Text(IDC_STATIC_SELECTED).str(), L"IP: 10.0.0.10, MAC: 00-03-F4-01-02-03");
}

TEST_F(MainDialogTest, NewSearchDisablesTheUnitActions) {
    Build();
    Find();
    ClickLine(List(), 1);
    ASSERT_TRUE(Enabled(IDC_BUTTON_SEND_NEWIP));
    // A new search clears the selection, so the unit's actions go disabled until a line is picked
    // again.
    Find();
    for (int id : {IDC_BUTTON_SEND_NEWIP, IDC_IPADDRESS_NEWIP, IDC_BUTTON_SEND_INI, IDC_EDIT_INI_FILE, IDC_STATIC_INI_LABEL}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_EQ(Text(IDC_STATIC_SELECTED).str(), L"");

    // Even when asked directly, nothing goes out for an empty selection.
    MessageBoxRecorder boxes;
    // Calling the handlers directly gets past the disabled buttons; with nothing selected they
    // neither ask nor send.
    dlg->OnButtonSendNewIP();
    dlg->OnButtonSendIniConfig();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(fake->sendCalls.empty());
    EXPECT_TRUE(fake->iniCalls.empty());
}

TEST_F(MainDialogTest, SelectionUsesThePortsValueOfTheSearchThatFilledTheList) {
    Build();
    Find();  // without ports: line 0 is the NetBurner unit
    QTest::mouseClick(W(IDC_CHECK_SHOW_PORTS), Qt::LeftButton);
    ASSERT_EQ(CButton(W(IDC_CHECK_SHOW_PORTS)).GetCheck(), BST_CHECKED);
    ClickLine(List(), 0);
    EXPECT_EQ(Text(IDC_STATIC_SELECTED).str(), L"IP: 10.0.0.10, MAC: 00-03-F4-01-02-03");
    // The fake's record lookup was asked with ports 0, the value of the search that filled the
    // list.
    EXPECT_EQ(fake->recordCalls.back().bPorts, 0);

    MessageBoxRecorder boxes;
    QTest::mouseClick(W(IDC_BUTTON_SEND_NEWIP), Qt::LeftButton);
    ASSERT_EQ(fake->sendCalls.size(), 1u);
    EXPECT_EQ(Ws(fake->sendCalls[0].ip), kNbIP);
    EXPECT_EQ(fake->sendCalls[0].bStm32, 0);

    // Now with the box checked, the port lines put the STM32 unit first.
    Find();  // now with ports: line 0 is the STM32 unit
    EXPECT_EQ(fake->findCalls.back().bPorts, 1);
    ClickLine(List(), 0);
    EXPECT_EQ(Text(IDC_STATIC_SELECTED).str(), L"IP: 10.0.0.20, MAC: 00-80-E1-0A-0B-0C");
}

TEST_F(MainDialogTest, SendNewIPAsksSendsAndReports) {
    Build();
    Find();
    ClickLine(List(), 1);  // STM32
    // The user types a new address into the four fields.
    CIPAddressCtrl(W(IDC_IPADDRESS_NEWIP)).ClearAddress();
    auto* ipWidget = dynamic_cast<IPAddressWidget*>(W(IDC_IPADDRESS_NEWIP));
    // The dialog must be the active window for setFocus and the key clicks to reach the field.
    QApplication::setActiveWindow(dlg->GetDialog());
    ipWidget->Field(0)->setFocus();
    // Each character goes to whichever field has the focus, since "." moves the focus to the next
    // field.
    for (char c : std::string("10.0.0.77")) QTest::keyClick(QApplication::focusWidget(), c);  // "." moves on
    ASSERT_EQ(dlg->GetDlgItem(IDC_IPADDRESS_NEWIP).GetWindowText().str(), L"10.0.0.77");

    {
        MessageBoxRecorder boxes;
        // The question is answered Cancel, so nothing is sent.
        boxes.answers = {IDCANCEL};
        QTest::mouseClick(W(IDC_BUTTON_SEND_NEWIP), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(Ws(boxes.boxes[0].text), L"Are you sure to set new IP 10.0.0.77 instead of IP 10.0.0.20 (MAC 00-80-E1-0A-0B-0C)?");
        EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
        EXPECT_EQ(boxes.boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_TRUE(fake->sendCalls.empty());
    }
    // Unconfirmed, and still OK: the unit may confirm from its new address, where nobody listens.
    fake->writeConfirmed = 0;
    {
        MessageBoxRecorder boxes;
        // No answer is queued this time; the send still happens, and the question and the report
        // make two boxes.
        QTest::mouseClick(W(IDC_BUTTON_SEND_NEWIP), Qt::LeftButton);
        ASSERT_EQ(fake->sendCalls.size(), 1u);
        EXPECT_EQ(fake->sendCalls[0].bStm32, 1);
        EXPECT_EQ(Ws(fake->sendCalls[0].ip), kStIP);
        EXPECT_EQ(Ws(fake->sendCalls[0].mac), kStMAC);
        EXPECT_EQ(Ws(fake->sendCalls[0].newIP), L"10.0.0.77");
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(Ws(boxes.boxes[1].text), L"Sending OK!\n\nUse the Find button for a new search.");
        EXPECT_EQ(boxes.boxes[1].type, MB_OK | MB_ICONINFORMATION);
    }
    const struct {
        int line;
        const wchar_t* report;
    } failures[] = {
        {1, L"Can't send new IP or new configuration to IP 10.0.0.20, MAC 00-80-E1-0A-0B-0C!"},
        {0, L"Can't send basic configuration to IP 10.0.0.10, MAC 00-03-F4-01-02-03!"},
    };
    fake->sendResult = 0;
    for (const auto& f : failures) {
        MessageBoxRecorder boxes;
        ClickLine(List(), f.line);
        QTest::mouseClick(W(IDC_BUTTON_SEND_NEWIP), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(Ws(boxes.boxes[1].text), f.report);
        EXPECT_EQ(Ws(boxes.boxes[1].caption), L"ZevlinFinder");
        EXPECT_EQ(boxes.boxes[1].type, MB_OK | MB_ICONEXCLAMATION);
    }
}

// The four fields of New IP typed as the user would, one by one ("" leaves a field blank).
void TypeNewIP(CZevlinFinderDlg& dlg, const std::array<const char*, 4>& fields) {
    auto* ip = dynamic_cast<IPAddressWidget*>(dlg.GetDlgItem(IDC_IPADDRESS_NEWIP).GetWidget());
    // ClearAddress empties all four fields, so a "" entry leaves its field blank.
    ip->ClearAddress();
    // The characters go to each field directly, not through the focus, so no "." is needed between
    // them.
    for (int i = 0; i < 4; ++i) QTest::keyClicks(ip->Field(i), fields[static_cast<size_t>(i)]);
}

TEST_F(MainDialogTest, NewIPThatNoUnitCanHaveIsRefusedBeforeAnything) {
    Build();
    Find();
    const struct {
        std::array<const char*, 4> fields;
        const wchar_t* refusal;
    } refused[] = {
        {{"", "", "", ""}, L"The new IP address ... is not complete: fill in all four fields."},
        {{"10", "71", "", "5"}, L"The new IP address 10.71..5 is not complete: fill in all four fields."},
        {{"10", "71", "0", "300"}, L"The new IP address 10.71.0.300 is not valid: each of its four numbers must be from 0 to 255."},
        {{"10", "71", "0", "256"}, L"The new IP address 10.71.0.256 is not valid: each of its four numbers must be from 0 to 255."},
        {{"999", "1", "1", "1"}, L"The new IP address 999.1.1.1 is not valid: each of its four numbers must be from 0 to 255."},
        {{"0", "0", "0", "0"}, L"The new IP address 0.0.0.0 can't be given to a unit: addresses 0.x.x.x are not unit addresses."},
        {{"0", "10", "20", "30"}, L"The new IP address 0.10.20.30 can't be given to a unit: addresses 0.x.x.x are not unit addresses."},
        {{"127", "0", "0", "1"},
         L"The new IP address 127.0.0.1 can't be given to a unit: addresses 127.x.x.x are the computer's own loopback."},
        {{"127", "255", "255", "254"},
         L"The new IP address 127.255.255.254 can't be given to a unit: addresses 127.x.x.x are the computer's own loopback."},
        {{"224", "0", "0", "0"},
         L"The new IP address 224.0.0.0 can't be given to a unit: addresses from 224.0.0.0 up are multicast or reserved."},
        {{"239", "1", "2", "3"},
         L"The new IP address 239.1.2.3 can't be given to a unit: addresses from 224.0.0.0 up are multicast or reserved."},
        {{"255", "255", "255", "255"},
         L"The new IP address 255.255.255.255 can't be given to a unit: addresses from 224.0.0.0 up are multicast or reserved."},
    };
    for (int line : {1, 0}) {  // an STM32 unit's new IP, a NetBurner unit's default configuration
        ClickLine(List(), line);
        for (const auto& r : refused) {
            // The refusal's length, with the line, tells the cases apart in a failure message.
            SCOPED_TRACE(::testing::Message() << "line " << line << ": " << Ws(r.refusal).size());
            TypeNewIP(*dlg, r.fields);
            MessageBoxRecorder boxes;
            QTest::mouseClick(W(IDC_BUTTON_SEND_NEWIP), Qt::LeftButton);
            // A refusal is the only box: the question is never asked.
            ASSERT_EQ(boxes.boxes.size(), 1u);  // no question: the refusal alone
            EXPECT_EQ(Ws(boxes.boxes[0].text), r.refusal);
            EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
            EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONWARNING);
            // The fake's send list stays empty through every refused case.
            EXPECT_TRUE(fake->sendCalls.empty());
        }
    }
    // Every unicast address goes out as typed, after the question, to either kind of unit.
    const struct {
        std::array<const char*, 4> fields;
        const wchar_t* sent;
    } accepted[] = {
        {{"1", "0", "0", "1"}, L"1.0.0.1"},          {{"10", "71", "0", "255"}, L"10.71.0.255"},
        {{"126", "255", "255", "254"}, L"126.255.255.254"}, {{"128", "0", "0", "0"}, L"128.0.0.0"},
        {{"223", "255", "255", "255"}, L"223.255.255.255"}, {{"192", "168", "001", "7"}, L"192.168.1.7"},
    };
    for (int line : {1, 0}) {
        ClickLine(List(), line);
        for (const auto& a : accepted) {
            SCOPED_TRACE(Ws(a.sent).size());
            TypeNewIP(*dlg, a.fields);
            MessageBoxRecorder boxes;
            // The fake's send list grows across cases, so each case checks for exactly one more
            // call.
            const size_t before = fake->sendCalls.size();
            QTest::mouseClick(W(IDC_BUTTON_SEND_NEWIP), Qt::LeftButton);
            ASSERT_EQ(fake->sendCalls.size(), before + 1);
            EXPECT_EQ(Ws(fake->sendCalls.back().newIP), a.sent);
            EXPECT_EQ(fake->sendCalls.back().bStm32, line == 1 ? 1 : 0);
            ASSERT_EQ(boxes.boxes.size(), 2u);
            EXPECT_EQ(boxes.boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
            EXPECT_NE(Ws(boxes.boxes[0].text).find(std::wstring(L"set new IP ") + a.sent + L" instead"), std::wstring::npos);
            EXPECT_EQ(Ws(boxes.boxes[1].text), L"Sending OK!\n\nUse the Find button for a new search.");
        }
    }
}

// Return and Enter in the first and last IP fields and in the ini-file edit press no default
// button: no box, no send, no search, and the dialog stays open.
TEST_F(MainDialogTest, EnterInAFieldKeepsTheDialogAndItsList) {
    Build();
    Find();
    ClickLine(List(), 1);  // STM32: New IP and the ini-file name are enabled
    QApplication::setActiveWindow(dlg->GetDialog());
    auto* ip = dynamic_cast<IPAddressWidget*>(W(IDC_IPADDRESS_NEWIP));
    MessageBoxRecorder boxes;
    // The first and last of the four fields, and the ini-file edit.
    for (QWidget* field : {static_cast<QWidget*>(ip->Field(0)), static_cast<QWidget*>(ip->Field(3)), W(IDC_EDIT_INI_FILE)}) {
        field->setFocus();
        for (auto key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(field, key);
        EXPECT_TRUE(dlg->GetDialog()->isVisible());
    }
    EXPECT_EQ(List()->count(), 2);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(fake->sendCalls.empty());
    EXPECT_TRUE(fake->iniCalls.empty());
    // Enter on a push button still presses it.
    W(IDC_BUTTON_FIND)->setFocus();
    QTest::keyClick(W(IDC_BUTTON_FIND), Qt::Key_Return);
    // Two searches: the Find before the selection and this Return on the focused button.
    EXPECT_EQ(fake->findCalls.size(), 2u);
    EXPECT_TRUE(dlg->GetDialog()->isVisible());
}

TEST_F(MainDialogTest, SendIniConfigAsksSendsAndReports) {
    Build();
    Find();
    ClickLine(List(), 1);  // STM32
    // An empty name falls back to "Data_forWrite.ini", both in the question and in the call.
    CEdit(W(IDC_EDIT_INI_FILE)).SetWindowText(L"");
    {
        MessageBoxRecorder boxes;
        QTest::mouseClick(W(IDC_BUTTON_SEND_INI), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(Ws(boxes.boxes[0].text), L"Are you sure to send new config to IP 10.0.0.20 from file \"Data_forWrite.ini\"?");
        EXPECT_EQ(boxes.boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
        ASSERT_EQ(fake->iniCalls.size(), 1u);
        EXPECT_EQ(Ws(fake->iniCalls[0].file), L"Data_forWrite.ini");
        EXPECT_EQ(Ws(fake->iniCalls[0].mac), kStMAC);
        EXPECT_EQ(Ws(boxes.boxes[1].text), L"Sending OK!");
        EXPECT_EQ(boxes.boxes[1].type, MB_OK | MB_ICONINFORMATION);
    }
    CEdit(W(IDC_EDIT_INI_FILE)).SetWindowText(L"unit.ini");
    // Ini sends now fail too; the report's second sentence comes from the verdict the judge
    // service gives.
    fake->sendResult = 0;
    // A file that would go out failed on the way; a missing one gets the question; one that is there but
    // refused gets the reason.
    const struct {
        Stm32IniVerdict verdict;
        const wchar_t* report;
    } failures[] = {
        {Stm32IniVerdict::Sendable, L"Can't send configuration to IP 10.0.0.20!"},
        {Stm32IniVerdict::Missing, L"Can't send configuration to IP 10.0.0.20! Is ini-file exist?"},
        {Stm32IniVerdict::NotRegular, L"Can't send configuration to IP 10.0.0.20! It is not a regular file."},
        {Stm32IniVerdict::TooLarge, L"Can't send configuration to IP 10.0.0.20! The file is larger than 1 MB."},
        {Stm32IniVerdict::Unreadable, L"Can't send configuration to IP 10.0.0.20! The file cannot be read."},
        {Stm32IniVerdict::NoSetting, L"Can't send configuration to IP 10.0.0.20! The file holds no unit setting."},
    };
    for (const auto& f : failures) {
        iniVerdict = f.verdict;
        MessageBoxRecorder boxes;
        QTest::mouseClick(W(IDC_BUTTON_SEND_INI), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        // The last ini call names the typed file.
        EXPECT_EQ(Ws(fake->iniCalls.back().file), L"unit.ini");
        EXPECT_EQ(Ws(boxes.boxes[1].text), f.report);
        EXPECT_EQ(boxes.boxes[1].type, MB_OK | MB_ICONEXCLAMATION);
    }
    {
        MessageBoxRecorder boxes;
        // Cancel at the question: no ini call is made and the question is the only box.
        boxes.answers = {IDCANCEL};
        const size_t before = fake->iniCalls.size();
        QTest::mouseClick(W(IDC_BUTTON_SEND_INI), Qt::LeftButton);
        EXPECT_EQ(fake->iniCalls.size(), before);
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
}

TEST_F(MainDialogTest, DoubleClickOpensANetBurnerUnitsPage) {
    Build();
    Find();
    ClickLine(List(), 0, true);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(Ws(launches[0].file), L"firefox");
    EXPECT_EQ(Ws(launches[0].params), L"http://10.0.0.10");
    EXPECT_LT(launches[0].wait, 0);  // the dialog does not wait for the browser

    browserPath = L"/usr/bin/chromium";
    ClickLine(List(), 0, true);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(Ws(launches[1].file), L"/usr/bin/chromium");
    EXPECT_EQ(Ws(launches[1].params), L"http://10.0.0.10");

    // An STM32 unit has no web page to open.
    ClickLine(List(), 1, true);
    EXPECT_EQ(launches.size(), 2u);
}

TEST_F(MainDialogTest, DoubleClickWithoutSelectionDoesNothing) {
    Build();
    Find();
    // Selecting -1 clears the selection before the clicks.
    CListBox(W(IDC_LIST_DEVICES)).SetCurSel(-1);
    // Below the last line.
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, QPoint(20, List()->viewport()->height() - 5));
    EXPECT_EQ(CListBox(W(IDC_LIST_DEVICES)).GetCurSel(), -1);
    EXPECT_TRUE(launches.empty());
    // On an empty list.
    fake->units.clear();
    Find();
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(launches.empty());
}

// Runs `act` once a widget that `found` picks is up (polled from the event loop, for at most 5 s).
void WhenUp(std::function<QWidget*()> found, std::function<void(QWidget*)> act) {
    // A parentless timer polling every 10 ms from whatever event loop runs, a modal dialog's
    // included; it stops and deletes itself later once the widget is found or the deadline has
    // passed.
    auto* timer = new QTimer;
    // Shared so every copy of the lambda reads one deadline.
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, found, act] {
        QWidget* w = found();
        if (!w && !deadline->hasExpired()) return;
        timer->stop();
        timer->deleteLater();
        // On timeout `act` never runs; the caller's later expectations show that.
        if (w) act(w);
    });
    timer->start(10);
}

// The active modal widget only when its title matches exactly; otherwise null, so WhenUp keeps
// polling.
QWidget* ModalTitled(const char* title) {
    QWidget* w = QApplication::activeModalWidget();
    return w && w->windowTitle() == QLatin1String(title) ? w : nullptr;
}

// Opens the About box of the running main dialog `main` as the user would, reads it and closes it.
struct AboutVisit {
    // The About box's title and the text of its name label, read while it is up.
    QString title, name;
    // Whether the main dialog was again the active modal widget and visible once the box was gone.
    bool mainStillUp = false;
};

void OpenAboutAndClose(QWidget* main, const std::function<void(QWidget*)>& open, const std::function<void(QWidget*)>& close,
                       AboutVisit& seen) {
    // The main dialog must be active for F1 to reach it.
    QApplication::setActiveWindow(main);
    // Registered before `open`, which blocks in the About box's loop; `seen` is captured by
    // reference and outlives the box, since `open` returns only after `close` has run.
    WhenUp([] { return ModalTitled("About ZevlinFinder"); }, [&seen, close](QWidget* box) {
        seen.title = box->windowTitle();
        if (auto* name = box->findChild<QLabel*>(QStringLiteral("id1501"))) seen.name = name->text();
        close(box);
    });
    open(main);  // returns once the About box is closed
    // Read after `open` returns: closing the box must hand the modal state back to the main
    // dialog.
    seen.mainStillUp = QApplication::activeModalWidget() == main && main->isVisible();
}

// Each way of opening (F1, the context menu's item) is combined with each way of closing (Escape,
// the OK button, the close box), on a modal main dialog that must stay up.
TEST_F(MainDialogTest, AboutBoxFromTheContextMenuOrF1) {
    const std::function<void(QWidget*)> opens[] = {
        [](QWidget* main) { QTest::keyClick(main, Qt::Key_F1); },
        [](QWidget* main) {
            // A right click opens the menu; its one item is the About item.
            WhenUp([] { return QApplication::activePopupWidget(); }, [](QWidget* popup) {
                auto* menu = qobject_cast<QMenu*>(popup);
                ASSERT_NE(menu, nullptr);
                ASSERT_EQ(menu->actions().size(), 1);
                EXPECT_EQ(menu->actions()[0]->text().toStdString(), "&About Zevlin Finder...");
                EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));
                // Down makes the one item active and Return triggers it, as from the keyboard.
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
            // A mouse-reason context menu event at (20, 20) of the dialog, with its screen
            // position, as a right click delivers it.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), main->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(main, &event);
        },
    };
    const std::function<void(QWidget*)> closes[] = {
        [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); },
        [](QWidget* box) { QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton); },
        [](QWidget* box) { box->close(); },  // the close box
    };
    for (const auto& open : opens) {
        for (const auto& close : closes) {
            // A fresh modal dialog for each combination, with no services set.
            CZevlinFinderDlg modal(std::make_unique<FakeFinderManager>(), ZevlinFinderDlgServices{});
            AboutVisit seen;
            bool endedByUs = false;
            // Waits until DoModal's loop shows the main dialog, runs the visit, then ends the
            // dialog with Escape; `endedByUs` shows the dialog ended through this path.
            WhenUp([] { return ModalTitled("ZevlinFinder v.3.0.0.19"); }, [&](QWidget* main) {
                OpenAboutAndClose(main, open, close, seen);
                endedByUs = true;
                QTest::keyClick(main, Qt::Key_Escape);
            });
            // Escape ends DoModal with IDCANCEL.
            EXPECT_EQ(modal.DoModal(), IDCANCEL);
            EXPECT_TRUE(endedByUs);
            EXPECT_EQ(seen.title.toStdString(), "About ZevlinFinder");
            EXPECT_EQ(seen.name.toStdString(), "ZevlinFinder, Version 3.0.0.19");
            EXPECT_TRUE(seen.mainStillUp);
        }
    }
}

TEST_F(MainDialogTest, AboutItemOpensTheAboutBox) {
    Build();
    QString seenTitle;
    QString seenName;
    // Fires once OnSysCommand runs the About box's loop, reads the box and presses its OK button.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        seenTitle = box->windowTitle();
        if (auto* name = box->findChild<QLabel*>(QStringLiteral("id1501"))) seenName = name->text();
        if (auto* ok = box->findChild<QPushButton*>(QStringLiteral("id1"))) QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The About command handler called directly; it returns once the box is closed.
    dlg->OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_EQ(seenTitle, QStringLiteral("About ZevlinFinder"));
    EXPECT_EQ(seenName, QStringLiteral("ZevlinFinder, Version 3.0.0.19"));
    // No modal widget is left afterwards.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainDialogTest, EscapeOrTheCloseBoxEndsTheDialog) {
    const std::function<void(QWidget*)> ways[] = {
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },  // the close box
    };
    for (const auto& close : ways) {
        CZevlinFinderDlg modal(std::make_unique<FakeFinderManager>(), ZevlinFinderDlgServices{});
        // Fires once DoModal's loop runs; `close` refers to the loop variable, which lives until
        // DoModal returns.
        QTimer::singleShot(0, [&close] {
            if (QWidget* w = QApplication::activeModalWidget()) close(w);
        });
        EXPECT_EQ(modal.DoModal(), IDCANCEL);
        // After DoModal the dialog's window is gone.
        EXPECT_FALSE(modal.HasWindow());
    }
}

// A frame of fixed size with a close box and no maximise box.
void ExpectFixedFrame(QWidget* w, bool minimizeBox) {
    ASSERT_NE(w, nullptr);
    // Equal minimum and maximum sizes fix the size; the title names the window on failure.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << w->windowTitle().toStdString();
    EXPECT_EQ(w->size(), w->minimumSize());
    const Qt::WindowFlags f = w->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    // CustomizeWindowHint makes the frame show only the hints set, so no other button appears.
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);  // only the hints asked for
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), minimizeBox);
}

TEST_F(MainDialogTest, DialogsAndMessageBoxesHaveFixedFrames) {
    Build();
    ExpectFixedFrame(dlg->GetDialog(), true);
    // The size is the template's 434 x 202 dialog units mapped to pixels.
    EXPECT_EQ(dlg->GetDialog()->size(), dlg->MapDialogRect(0, 0, 434, 202).size());
    // A resize to another size leaves it unchanged, since minimum and maximum are both that size.
    dlg->GetDialog()->resize(300, 150);
    EXPECT_EQ(dlg->GetDialog()->size(), dlg->MapDialogRect(0, 0, 434, 202).size());

    bool checked = false;
    auto inspectAndClose = [&checked] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        ExpectFixedFrame(box, false);
        checked = true;
        // Clicks the first push button found, which ends the About box and an OK-only message box.
        if (auto* button = box->findChild<QPushButton*>()) QTest::mouseClick(button, Qt::LeftButton);
    };
    QTimer::singleShot(0, inspectAndClose);
    dlg->OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_TRUE(checked);
    checked = false;
    QTimer::singleShot(0, inspectAndClose);
    // A real box for the frame check, ended by the single shot from inside its loop.
    AfxMessageBox(L"Sending OK!", MB_OK | MB_ICONINFORMATION);  // a real box: no recorder
    EXPECT_TRUE(checked);
}

TEST_F(MainDialogTest, ControlsLieInsideTheWindowAndTheirTextInsideItsBox) {
    Build();
    // The controls' surface fills the window's client area.
    QWidget* surface = dlg->GetClientArea();
    const QRect client = dlg->GetDialog()->rect();
    // The controls' surface, placed in dialog coordinates, covers exactly the dialog's rectangle.
    EXPECT_EQ(QRect(surface->mapTo(dlg->GetDialog(), QPoint(0, 0)), surface->size()), client);
    // Direct children of the surface only; hidden ones are skipped.
    for (QWidget* w : surface->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isHidden()) continue;
        EXPECT_TRUE(client.contains(w->geometry())) << w->objectName().toStdString();
        // Nothing ends on the window's last row, where it would show as a line along the frame.
        EXPECT_LT(w->geometry().bottom(), client.bottom()) << w->objectName().toStdString();
    }
    // The selected unit's box shows its text whole: descenders end above the bottom border.
    auto* selected = Control<QLabel>(*dlg, IDC_STATIC_SELECTED);
    // Grabs the label with the text and without it and returns the lowest row where they differ,
    // or -1 when the text changes no pixel; the label is left empty.
    auto inkBottom = [selected](const QString& text) {
        selected->setText(text);
        const QImage withText = selected->grab().toImage();
        selected->setText(QString());
        const QImage empty = selected->grab().toImage();
        int bottom = -1;
        for (int y = 0; y < withText.height(); ++y) {
            for (int x = 0; x < withText.width(); ++x) {
                if (withText.pixel(x, y) != empty.pixel(x, y)) bottom = y;
            }
        }
        return bottom;
    };
    // g, j, p, q and y have descenders, the lowest ink the text can have.
    const int bottom = inkBottom(QStringLiteral("IP: gjpqy, MAC: 00-1A-2B-3C-4D-5E"));
    ASSERT_GE(bottom, 0);
    // The rows from height - frameWidth down are the border: with height 20 and frame 1 the ink
    // must end at row 17 or above, leaving row 18 clear above border row 19.
    EXPECT_LT(bottom, selected->height() - selected->frameWidth() - 1) << "box height " << selected->height();
    // Digits and capitals reach no lower than the baseline, so ink below them shows the descenders
    // are drawn, not cut off.
    EXPECT_GT(bottom, inkBottom(QStringLiteral("IP: 10.0.0.20, MAC: 00-1A-2B-3C-4D-5E")));  // the descenders show
}

} // namespace
