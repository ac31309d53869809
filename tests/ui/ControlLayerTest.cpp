// The control layer's notification rules and the controls' behaviour, on a small dialog.
#include "UiTestSupport.h"

#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DeviceListBox.h"
#include "ui/controls/Edit.h"
#include "ui/controls/IPAddressCtrl.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/QtText.h"
#include "ui/controls/TabCtrl.h"
#include "support/StderrCapture.h"
#include "support/TextCount.h"
#include "tools/testsupport/FailingAllocation.h"
#include "tools/testsupport/PaintCounter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

#include <stdexcept>

namespace {

enum : int { kEdit = 10, kCheck, kRadio1, kRadio2, kRadio3, kList, kCombo, kDropList, kIp, kTabs, kButton };

const DlgTemplate& TestTemplate() {
    static const DlgTemplate t{
        900, L"Controls", 300, 200, L"MS Shell Dlg", 10, 0,
        {
            {kEdit, CtlKind::Edit, L"", 5, 5, 100, 12, kCtlBorder | kCtlTabStop},
            {kCheck, CtlKind::CheckBox, L"Check", 5, 20, 100, 10, kCtlTabStop},
            {kRadio1, CtlKind::RadioButton, L"One", 5, 32, 60, 10, kCtlGroup},
            {kRadio2, CtlKind::RadioButton, L"Two", 5, 44, 60, 10, 0},
            {kRadio3, CtlKind::RadioButton, L"Three", 5, 56, 60, 10, 0},
            {kList, CtlKind::ListBox, L"", 110, 5, 150, 80, kCtlBorder | kCtlTabStop},
            {kCombo, CtlKind::ComboDropDown, L"", 5, 70, 100, 80, kCtlTabStop},
            {kDropList, CtlKind::ComboDropList, L"", 5, 90, 100, 80, kCtlTabStop},
            {kIp, CtlKind::IPAddress, L"", 5, 110, 90, 12, kCtlTabStop},
            {kTabs, CtlKind::Tab, L"", 110, 100, 150, 14, kCtlTabStop},
            {kButton, CtlKind::PushButton, L"Push", 5, 130, 50, 14, kCtlTabStop},
        }};
    return t;
}

class Notified : public CDialog {
public:
    Notified() : CDialog(TestTemplate()) {}
    std::vector<std::pair<int, Notify>> events;
    std::function<void()> duringHandler;  // runs in the button's handler, the window command's and the keys'
    void OnSysCommand(unsigned command, long long) override {
        if (duringHandler) duringHandler();
        events.push_back({static_cast<int>(command), Notify::Clicked});
    }
    // Enter and Escape (and the close box) end the dialog as the base's do, after the test's step.
    void OnEnterKey() override {
        if (duringHandler) duringHandler();
        events.push_back({IDOK, Notify::Clicked});
        CDialog::OnEnterKey();
    }
    void OnCancel() override {
        if (duringHandler) duringHandler();
        events.push_back({IDCANCEL, Notify::Clicked});
        CDialog::OnCancel();
    }

protected:
    void BindNotifications() override {
        CDialog::BindNotifications();
        for (int id : {kCheck, kRadio1, kRadio2, kRadio3}) OnNotify(id, Notify::Clicked, [this, id] { events.push_back({id, Notify::Clicked}); });
        OnNotify(kButton, Notify::Clicked, [this] {
            if (duringHandler) duringHandler();
            events.push_back({kButton, Notify::Clicked});
        });
        for (int id : {kList, kCombo, kDropList, kTabs}) OnNotify(id, Notify::SelChange, [this, id] { events.push_back({id, Notify::SelChange}); });
        OnNotify(kList, Notify::DblClk, [this] { events.push_back({kList, Notify::DblClk}); });
        for (int id : {kEdit, kIp}) OnNotify(id, Notify::Change, [this, id] { events.push_back({id, Notify::Change}); });
        OnNotify(kCombo, Notify::EditChange, [this] { events.push_back({kCombo, Notify::EditChange}); });
    }
};

class ControlLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlg.Create();
        dlg.GetDialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetDialog()));
        QApplication::setActiveWindow(dlg.GetDialog());
    }
    QWidget* W(int id) { return dlg.GetDlgItem(id).GetWidget(); }
    // A check box or radio button takes clicks on its mark and text only.
    void ClickMark(int id) { QTest::mouseClick(W(id), Qt::LeftButton, {}, QPoint(6, W(id)->height() / 2)); }
    int Count(int id, Notify n) {
        int c = 0;
        for (const auto& e : dlg.events) c += e.first == id && e.second == n;
        return c;
    }
    Notified dlg;
};

TEST_F(ControlLayerTest, ControlsAreFoundByTemplateId) {
    EXPECT_EQ(W(kEdit)->objectName(), QStringLiteral("id10"));
    EXPECT_NE(qobject_cast<QLineEdit*>(W(kEdit)), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(kEdit).GetDlgCtrlID(), kEdit);
    EXPECT_FALSE(dlg.GetDlgItem(4242).IsValid());
    CWnd missing = dlg.GetDlgItem(4242);
    missing.SetWindowText(L"x");  // a missing window takes calls quietly
    EXPECT_EQ(missing.GetWindowText().str(), L"");
    EXPECT_FALSE(missing.IsWindowEnabled());
    // A dialog unit scales with the font: the template's width maps onto the window's.
    EXPECT_EQ(dlg.GetDialog()->width(), dlg.MapDialogRect(0, 0, 300, 200).width());
}

TEST_F(ControlLayerTest, EditNotifiesEverySetAndEveryKey) {
    CEdit edit(W(kEdit));
    edit.SetWindowText(L"abc");
    edit.SetWindowText(L"abc");  // unchanged, still a notification
    EXPECT_EQ(Count(kEdit, Notify::Change), 2);
    W(kEdit)->setFocus();
    QTest::keyClicks(W(kEdit), "de");
    EXPECT_EQ(Count(kEdit, Notify::Change), 4);
    EXPECT_EQ(edit.GetWindowText().str(), L"abcde");
}

TEST_F(ControlLayerTest, ChecksAndRadiosSetByCodeDoNotNotify) {
    CButton check(W(kCheck));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(check.GetCheck(), BST_INDETERMINATE);
    check.SetCheck(BST_UNCHECKED);
    EXPECT_EQ(Count(kCheck, Notify::Clicked), 0);
    ClickMark(kCheck);
    EXPECT_EQ(Count(kCheck, Notify::Clicked), 1);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);

    CButton one(W(kRadio1)), two(W(kRadio2)), three(W(kRadio3));
    one.SetCheck(BST_CHECKED);
    two.SetCheck(BST_CHECKED);  // the group keeps one checked
    EXPECT_EQ(one.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(two.GetCheck(), BST_CHECKED);
    two.SetCheck(BST_UNCHECKED);  // code can leave the group with none
    EXPECT_EQ(one.GetCheck() + two.GetCheck() + three.GetCheck(), 0);
    ClickMark(kRadio3);
    EXPECT_EQ(three.GetCheck(), BST_CHECKED);
    ClickMark(kRadio1);
    EXPECT_EQ(one.GetCheck(), BST_CHECKED);
    EXPECT_EQ(three.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Count(kRadio1, Notify::Clicked) + Count(kRadio3, Notify::Clicked), 2);
    EXPECT_EQ(Count(kRadio2, Notify::Clicked), 0);
}

TEST_F(ControlLayerTest, ListBoxSelectionAndDoubleClick) {
    CListBox list(W(kList));
    EXPECT_EQ(list.AddString(L"first"), 0);
    EXPECT_EQ(list.AddString(L"second"), 1);
    EXPECT_EQ(list.InsertString(0, L"zero"), 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCurSel(), CListBox::LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.GetText(2).str(), L"second");
    EXPECT_EQ(list.GetText(3).str(), L"");
    EXPECT_EQ(list.GetTextLen(7), CListBox::LB_ERR);
    EXPECT_EQ(list.SetCurSel(9), CListBox::LB_ERR);
    list.SetCurSel(-1);
    EXPECT_EQ(list.GetCurSel(), CListBox::LB_ERR);
    EXPECT_EQ(Count(kList, Notify::SelChange), 0);

    auto* widget = qobject_cast<QListWidget*>(W(kList));
    ClickLine(widget, 1);
    EXPECT_EQ(Count(kList, Notify::SelChange), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    ClickLine(widget, 1, true);
    EXPECT_EQ(Count(kList, Notify::DblClk), 1);
    // Beside the lines: still a double click, with the selection as it was.
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, QPoint(10, widget->viewport()->height() - 3));
    EXPECT_EQ(Count(kList, Notify::DblClk), 2);

    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurSel(), CListBox::LB_ERR);
    EXPECT_EQ(Count(kList, Notify::SelChange), 1);  // emptying by code is quiet too
}

// A fill of the device list box shows, when it ends, exactly the lines added, in their order, and paints
// them; lines added outside a fill go in at once.
TEST_F(ControlLayerTest, DeviceListBoxShowsAWholeFillWhenItEnds) {
    CDeviceListBox list(W(kList));
    auto* widget = qobject_cast<QListWidget*>(W(kList));
    zf::test::PaintCounter painted(widget->viewport());
    list.AddString(CString(L"before"));
    struct Case {
        bool reset;
        std::vector<std::wstring> added;
        std::vector<std::wstring> shown;
    };
    const Case cases[] = {
        {true, {L"one", L"two", L"three"}, {L"one", L"two", L"three"}},
        {true, {}, {}},
        {true, {L"only"}, {L"only"}},
        {false, {L"more", L"last"}, {L"only", L"more", L"last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.size());
        const long paintsBefore = painted.paints;
        list.BeginFill();
        if (c.reset) list.ResetContent();
        const int first = c.reset ? 0 : list.GetCount();
        for (size_t i = 0; i < c.added.size(); ++i) EXPECT_EQ(list.AddString(CString(c.added[i])), first + static_cast<int>(i));
        list.EndFill();
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.shown.size()));
        for (size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(list.GetText(static_cast<int>(i)).str(), c.shown[i]);
        EXPECT_EQ(list.GetCurSel(), CListBox::LB_ERR);
        EXPECT_TRUE(zf::test::RunUntilPainted(painted, paintsBefore, 2000));
    }
    EXPECT_EQ(list.AddString(CString(L"at once")), 3);
    EXPECT_EQ(list.GetText(3).str(), L"at once");
    EXPECT_EQ(Count(kList, Notify::SelChange), 0);
}

// Wide texts become the UTF-16 texts Qt's own conversion makes, also beyond the basic plane and for code
// points that are no characters.
TEST(QtText, WideTextsBecomeWhatQtsConversionMakes) {
    const std::wstring texts[] = {
        L"", L"10.0.0.9        00-1A-2B-3C-4D-5E  [Stm32] Quorvel", L"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd \uffff",
        std::wstring(L"a") + wchar_t(0x1F600) + L"b", std::wstring(1, wchar_t(0xD800)) + L"x", std::wstring(1, wchar_t(0x110000)),
        std::wstring(1, wchar_t(0xDFFF)) + wchar_t(0xE000),
    };
    for (const std::wstring& t : texts) {
        SCOPED_TRACE(testing::PrintToString(t));
        EXPECT_EQ(ToQString(CString(t)), QString::fromWCharArray(t.data(), static_cast<qsizetype>(t.size())));
        EXPECT_EQ(ToQString(t.c_str()), QString::fromWCharArray(t.c_str()));
    }
    EXPECT_TRUE(ToQString(static_cast<const wchar_t*>(nullptr)).isNull());
}

TEST_F(ControlLayerTest, ComboSelectionByCodeIsQuietByTheUserIsNot) {
    for (int id : {kCombo, kDropList}) {
        SCOPED_TRACE(id);
        CComboBox combo(W(id));
        combo.AddString(L"a");
        combo.AddString(L"b");
        combo.SetItemData(1, 77);
        EXPECT_EQ(combo.GetCurSel(), -1);  // adding items selects nothing
        EXPECT_EQ(combo.SetCurSel(1), 1);
        EXPECT_EQ(combo.GetItemData(1), 77u);
        EXPECT_EQ(combo.GetItemData(5), 0u);
        EXPECT_EQ(combo.GetWindowText().str(), L"b");
        EXPECT_EQ(combo.SetCurSel(2), CComboBox::CB_ERR);
        EXPECT_EQ(combo.GetCurSel(), -1);
        combo.SetWindowText(L"?");
        EXPECT_EQ(combo.GetWindowText().str(), L"?");
        EXPECT_EQ(Count(id, Notify::SelChange), 0);

        W(id)->setFocus();
        QTest::keyClick(W(id), Qt::Key_Down);
        EXPECT_EQ(Count(id, Notify::SelChange), 1);
        EXPECT_EQ(combo.GetCurSel(), 0);
    }
    W(kCombo)->setFocus();
    QTest::keyClicks(W(kCombo), "x");
    EXPECT_EQ(Count(kCombo, Notify::EditChange), 1);
}

TEST_F(ControlLayerTest, IpAddressControlFields) {
    CIPAddressCtrl ip(W(kIp));
    EXPECT_TRUE(ip.IsBlank());
    ip.SetAddress(0x0A000105u);
    EXPECT_EQ(ip.GetWindowText().str(), L"10.0.1.5");
    DWORD value = 0;
    EXPECT_EQ(ip.GetAddress(value), 4);
    EXPECT_EQ(value, 0x0A000105u);
    EXPECT_EQ(Count(kIp, Notify::Change), 1);

    ip.ClearAddress();
    auto* widget = dynamic_cast<IPAddressWidget*>(W(kIp));
    widget->Field(0)->setFocus();
    for (char c : std::string("192.16.300")) QTest::keyClick(QApplication::focusWidget(), c);
    BYTE f[4];
    EXPECT_EQ(ip.GetAddress(f[0], f[1], f[2], f[3]), 3);  // the last field is still blank
    EXPECT_EQ(f[0], 192);
    EXPECT_EQ(f[1], 16);
    EXPECT_EQ(f[2], 255);  // a number above 255 reads as 255 ...
    EXPECT_EQ(f[3], 0);
    EXPECT_EQ(ip.GetWindowText().str(), L"192.16.300.");  // ... but stays as typed, for the reader to refuse
    std::array<int, 4> typed{};
    ip.GetTypedFields(typed);
    EXPECT_EQ(typed, (std::array<int, 4>{192, 16, 300, -1}));
    EXPECT_EQ(QApplication::focusWidget(), widget->Field(3));  // three digits move on
}

TEST_F(ControlLayerTest, TabsSelectedByCodeAreQuiet) {
    CTabCtrl tabs(W(kTabs));
    EXPECT_EQ(tabs.InsertItem(0, L"Basic"), 0);
    EXPECT_EQ(tabs.InsertItem(1, L"Serial"), 1);
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(Count(kTabs, Notify::SelChange), 0);
    auto* bar = qobject_cast<QTabBar*>(W(kTabs));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(Count(kTabs, Notify::SelChange), 1);
}

// A tab control is as tall as its pages' area: the selected tab must not reach down into the page.
TEST(TabBarWidget, TheSelectedTabStaysInItsRow) {
    TabBarWidget bar;
    bar.resize(400, 300);
    bar.addTab(QStringLiteral("Network Basic"));
    bar.addTab(QStringLiteral("Serial"));
    const QImage image = bar.grab().toImage();
    const int y = bar.tabRect(0).bottom() + 12;  // inside the pane, below the row of tabs
    const QColor paneColour = image.pixelColor(image.width() - 20, y);
    EXPECT_EQ(image.pixelColor(bar.tabRect(0).center().x(), y), paneColour);  // under the selected tab
    EXPECT_EQ(image.pixelColor(bar.tabRect(1).center().x(), y), paneColour);
}

// The wheel changes a control's value only while the control has the keyboard focus, as on the platform
// the dialogs come from; over a control without it, and over one that takes no wheel at all, it scrolls
// the window where the screen is too small for it, exactly as over the window's empty ground.
TEST_F(ControlLayerTest, TheWheelChangesOnlyTheFocusedControlsValueAndElseScrollsTheWindow) {
    for (int id : {kCombo, kDropList}) {
        CComboBox combo(W(id));
        for (const wchar_t* item : {L"a", L"b", L"c", L"d"}) combo.AddString(item);
        combo.SetCurSel(1);
    }
    CTabCtrl tabs(W(kTabs));
    tabs.InsertItem(0, L"Basic");
    tabs.InsertItem(1, L"Serial");
    CEdit(W(kEdit)).SetWindowText(L"text");
    CIPAddressCtrl(W(kIp)).SetAddress(0x0A000105u);
    dlg.events.clear();
    QScrollArea* scroller = LowerWindowThatScrolls(dlg, 80);
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();
    // What the controls hold, each as text.
    const auto values = [this] {
        std::vector<std::wstring> v;
        for (int id : {kEdit, kCombo, kDropList, kIp}) v.push_back(dlg.GetDlgItem(id).GetWindowText().str());
        for (int id : {kCheck, kRadio1, kRadio2, kRadio3}) v.push_back(std::to_wstring(CButton(W(id)).GetCheck()));
        v.push_back(std::to_wstring(CTabCtrl(W(kTabs)).GetCurSel()));
        return v;
    };

    const struct {
        int id;
        const char* kind;
        bool takesTheWheelWithTheFocus;
    } controls[] = {
        {kCombo, "editable combo box", true}, {kDropList, "drop-down list", true}, {kEdit, "edit", false},
        {kIp, "address control", false},     {kCheck, "check box", false},         {kRadio1, "radio button", false},
        {kTabs, "tab control", false},        {kButton, "push button", false},
    };
    for (const auto& c : controls) {
        for (bool focused : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (focused ? " with the focus" : " without the focus"));
            QWidget* focus = !focused ? W(kList) : c.id == kIp ? dynamic_cast<IPAddressWidget*>(W(kIp))->Field(0) : W(c.id);
            focus->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), focus);
            scroller->ensureWidgetVisible(W(c.id));
            const auto before = values();
            const int top = bar->value();
            const bool down = top < bar->maximum();
            dlg.events.clear();
            TurnWheelOver(W(c.id), down ? -1 : 1);
            const bool taken = focused && c.takesTheWheelWithTheFocus;
            EXPECT_EQ(values() != before, taken);
            EXPECT_EQ(Count(c.id, Notify::SelChange), taken ? 1 : 0);
            EXPECT_EQ(dlg.events.size(), taken ? 1u : 0u);
            if (taken) {
                EXPECT_EQ(bar->value(), top);
            } else {
                EXPECT_TRUE(down ? bar->value() > top : bar->value() < top) << "the window did not scroll";
            }
        }
    }
}

TEST_F(ControlLayerTest, EnterConfirmsUnlessOnAPushButton) {
    // Enter on a push button clicks it and leaves the dialog open.
    W(kButton)->setFocus();
    QTest::keyClick(W(kButton), Qt::Key_Return);
    EXPECT_EQ(Count(kButton, Notify::Clicked), 1);
    EXPECT_TRUE(dlg.GetDialog()->isVisible());
    // Elsewhere it ends the dialog with IDOK.
    W(kEdit)->setFocus();
    QTest::keyClick(W(kEdit), Qt::Key_Return);
    EXPECT_FALSE(dlg.GetDialog()->isVisible());
    EXPECT_EQ(dlg.GetDialog()->result(), IDOK);
}

// A window's handler cancelled by what it lets out: besides the log line, the user gets a warning box that
// the operation failed, and why; the next click acts again. The real boxes, answered as the user would.
TEST_F(ControlLayerTest, AHandlerCancelledByAnExceptionTellsTheUserWhy) {
    constexpr unsigned kCommand = 0x120;
    dlg.AppendSystemMenuItem(kCommand, L"Command", QKeySequence(Qt::Key_F2));
    struct Shown {
        QString text, title;
        QMessageBox::Icon icon;
    };
    std::vector<Shown> shown;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.push_back({box->text(), box->windowTitle(), box->icon()});
            box->button(QMessageBox::Ok)->click();
        }
    });
    user.start(20);
    const struct {
        const char* what;
        std::function<void()> act;
        int id;
        const char* where;
    } sources[] = {
        {"a button's notification", [this] { QTest::mouseClick(W(kButton), Qt::LeftButton); }, kButton, "CDialog::OnNotify()"},
        {"a window command",
         [this] {
             QApplication::setActiveWindow(dlg.GetDialog());  // again, after a box
             QTest::keyClick(dlg.GetDialog(), Qt::Key_F2);
         },
         static_cast<int>(kCommand), "CDialog::OnSysCommand()"},
    };
    const struct {
        const char* what;
        std::function<void()> fail;
        const wchar_t* text;
        const char* logged;
    } failures[] = {
        {"memory that ran out",
         [] {
             zf::test::FailNthAllocationHere(1);
             std::vector<char> block(4096);
             block[0] = 1;
         },
         L"Can't finish the operation: not enough memory!", "std::bad_alloc"},
        {"an error", [] { throw std::runtime_error("disk full"); }, L"Can't finish the operation: unexpected error (disk full)!", "disk full"},
        {"anything else", [] { throw 42; }, L"Can't finish the operation: unexpected error (unknown exception)!", "unknown exception"},
    };
    for (const auto& source : sources) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(source.what) + ", " + failure.what);
            shown.clear();
            dlg.events.clear();
            dlg.duringHandler = failure.fail;
            zf::test::StderrCapture capture;
            source.act();
            zf::test::DisarmAllocationFailure();
            const std::string log = capture.Finish();
            EXPECT_EQ(Count(source.id, Notify::Clicked), 0);  // cancelled
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.toStdWString(), failure.text);
            EXPECT_EQ(shown[0].title, QStringLiteral("ZevlinFinder"));
            EXPECT_EQ(shown[0].icon, QMessageBox::Warning);
            EXPECT_NE(log.find(std::string(source.where) + " - vyjimka (" + failure.logged + "), akce zrusena"), std::string::npos) << log;
            EXPECT_EQ(log.find("[Error]"), log.rfind("[Error]")) << log;  // that line alone

            dlg.duringHandler = nullptr;
            source.act();
            EXPECT_EQ(Count(source.id, Notify::Clicked), 1);
            EXPECT_EQ(shown.size(), 1u);
        }
    }
}

// What the user starts with a key or the close box, and the device list's fill that a search ends with, are
// guarded as a click is: memory that runs out there cancels that operation with one error line and the
// warning box, and the next one works.
TEST_F(ControlLayerTest, KeysTheCloseBoxAndTheListsFillCancelledByMemoryTellTheUser) {
    CDeviceListBox list(W(kList));
    auto* listWidget = qobject_cast<QListWidget*>(W(kList));
    const auto runOutOfMemory = [] {
        zf::test::FailNthAllocationHere(1);
        std::vector<char> block(4096);
        block[0] = 1;
    };
    // Shows the dialog again (an operation that worked ended it) and makes it the one keys go to.
    const auto showDialog = [this] {
        dlg.GetDialog()->show();
        QApplication::setActiveWindow(dlg.GetDialog());
        W(kEdit)->setFocus();
    };
    const auto key = [&](Qt::Key k) {
        return [&, k](bool fail) {
            showDialog();
            dlg.duringHandler = fail ? std::function<void()>(runOutOfMemory) : nullptr;
            QTest::keyClick(W(kEdit), k);
        };
    };
    const struct {
        const char* what;
        std::function<void(bool fail)> act;
        const char* where;
        std::function<bool()> done;  // the operation's effect
    } sources[] = {
        {"Enter", key(Qt::Key_Return), "CDialog::OnEnterKey()", [this] { return Count(IDOK, Notify::Clicked) == 1 && !dlg.GetDialog()->isVisible(); }},
        {"Escape", key(Qt::Key_Escape), "CDialog::OnCancel()", [this] { return Count(IDCANCEL, Notify::Clicked) == 1 && !dlg.GetDialog()->isVisible(); }},
        {"the close box",
         [&](bool fail) {
             showDialog();
             dlg.duringHandler = fail ? std::function<void()>(runOutOfMemory) : nullptr;
             dlg.GetDialog()->close();
         },
         "CDialog::OnCancel()", [this] { return Count(IDCANCEL, Notify::Clicked) == 1 && !dlg.GetDialog()->isVisible(); }},
        {"the list's fill",
         [&](bool fail) {
             list.BeginFill();
             list.ResetContent();
             list.AddString(CString(L"one"));
             list.AddString(CString(L"two"));
             if (fail) zf::test::FailNthAllocationHere(1);  // the first allocation of the lines' way into the widget
             list.EndFill();
         },
         "CDeviceListBox::EndFill()", [&] { return list.GetCount() == 2 && list.GetText(1).str() == L"two"; }},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.what);
        dlg.events.clear();
        MessageBoxRecorder boxes;
        zf::test::StderrCapture capture;
        source.act(true);
        EXPECT_TRUE(zf::test::DisarmAllocationFailure());
        const std::string log = capture.Finish();
        EXPECT_FALSE(source.done());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(Ws(boxes.boxes[0].text), L"Can't finish the operation: not enough memory!");
        EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
        EXPECT_EQ(boxes.boxes[0].type, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(zf::test::CountOf(log, std::string(source.where) + " - vyjimka (std::bad_alloc), akce zrusena"), 1u) << log;
        EXPECT_EQ(zf::test::CountOf(log, "[Error]"), 1u) << log;
        EXPECT_TRUE(listWidget->updatesEnabled());

        source.act(false);
        EXPECT_TRUE(source.done());
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    // The list box the failed fill left behind still tells of the user's choice.
    showDialog();
    ClickLine(listWidget, 1);
    EXPECT_EQ(Count(kList, Notify::SelChange), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
}

// A fill that ends while an exception passes out of the handler that fills (a line could not be made) leaves
// the telling to that handler's guard, also when the fill's own end fails: one box, for what cancelled it.
TEST_F(ControlLayerTest, AFillEndedByAPassingExceptionLeavesTheBoxToTheHandlersGuard) {
    CDeviceListBox list(W(kList));
    dlg.duringHandler = [&list] {
        struct EndsFill {
            CDeviceListBox& list;
            ~EndsFill() {
                zf::test::FailNthAllocationHere(1);
                list.EndFill();
            }
        } fill{list};
        list.BeginFill();
        list.AddString(CString(L"one"));
        throw std::runtime_error("line not made");
    };
    MessageBoxRecorder boxes;
    zf::test::StderrCapture capture;
    QTest::mouseClick(W(kButton), Qt::LeftButton);
    EXPECT_TRUE(zf::test::DisarmAllocationFailure());
    const std::string log = capture.Finish();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Ws(boxes.boxes[0].text), L"Can't finish the operation: unexpected error (line not made)!");
    EXPECT_EQ(zf::test::CountOf(log, "CDeviceListBox::EndFill() - vyjimka (std::bad_alloc), akce zrusena"), 1u) << log;
    EXPECT_EQ(zf::test::CountOf(log, "CDialog::OnNotify() - vyjimka (line not made), akce zrusena"), 1u) << log;
    EXPECT_TRUE(W(kList)->updatesEnabled());
}

TEST_F(ControlLayerTest, EnableAndShowReportThePreviousState) {
    CWnd edit = dlg.GetDlgItem(kEdit);
    EXPECT_FALSE(edit.EnableWindow(FALSE));
    EXPECT_TRUE(edit.EnableWindow(TRUE));
    EXPECT_TRUE(edit.ShowWindow(SW_HIDE));
    EXPECT_FALSE(edit.IsWindowVisible());
    EXPECT_FALSE(edit.ShowWindow(SW_SHOW));
    EXPECT_TRUE(edit.IsWindowVisible());
}

} // namespace
