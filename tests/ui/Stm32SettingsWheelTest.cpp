// The wheel on the settings window where the screen is too small for it and its controls scroll (as at
// 200 % on 1920x1200). Turned over a control that holds a unit's setting without the keyboard focus, it
// scrolls the window as it does anywhere else and leaves the setting alone: nothing changes, no box
// ticks, and a Write sends what it sent before. The control with the keyboard focus takes it, as on the
// platform the dialogs come from.
#include "SettingsWindowFixture.h"

#include <QScrollBar>

#include <cstring>

namespace {

using namespace settings_window;

class SettingsWheelTest : public SettingsWindowTest {
protected:
    QScrollBar* Bar() { return Scroller()->verticalScrollBar(); }

    // Brings the control into view and turns the wheel one notch over it, down where the window can
    // scroll down, else up. Whether the window scrolled that way.
    bool WheelScrolledTheWindow(QWidget* control) {
        Scroller()->ensureWidgetVisible(control);
        const int before = Bar()->value();
        const bool down = before < Bar()->maximum();
        TurnWheelOver(control, down ? -1 : 1);
        return down ? Bar()->value() > before : Bar()->value() < before;
    }
};

bool SameRecord(const sZevSet& a, const sZevSet& b) { return std::memcmp(ZevBytes(a), ZevBytes(b), kZevSetSize) == 0; }

TEST_F(SettingsWheelTest, TheWheelOverASettingWithoutTheFocusScrollsTheWindowAndOnlyTheFocusedOneTakesIt) {
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    ASSERT_NE(LowerWindowThatScrolls(S(), 300), nullptr);
    const sZevSet unchanged = Write();
    const std::vector<std::string> shown = Shown();
    const std::set<int> ticked = TickedBoxes(Page(kBasic));
    int choices = 0;  // the combo boxes' choices, which the pages take as the user's
    for (CStm32SettingsPage* page : Pages()) {
        for (QComboBox* combo : page->GetDialog()->findChildren<QComboBox*>()) QObject::connect(combo, &QComboBox::activated, [&choices] { ++choices; });
    }

    // Every kind of control the pages hold a setting in; twice each, as the technician turned it.
    const struct {
        PageIndex page;
        int control;
        const char* what;
    } controls[] = {
        {kBasic, 1309, "Addressing Mode, an editable combo box"},
        {kBasic, 1319, "Ethernet Link"},
        {kBasic, 1311, "the address, an address control"},
        {kBasic, 1303, "the device name, an edit"},
        {kBasic, 1304, "its Want Write box"},
        {kAdv1, 4000, "a check box of a setting"},
        {kAdv2, 3102, "the connection mode"},
        {kSerial, 4077, "the baud rate"},
        {kService, 5011, "the system command"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(std::string(kPageNames[c.page]) + ": " + c.what);
        ShowTab(c.page);
        QWidget* control = Page(c.page).GetDlgItem(c.control).GetWidget();
        ASSERT_NE(control, nullptr);
        ASSERT_FALSE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(WheelScrolledTheWindow(control));
        EXPECT_TRUE(WheelScrolledTheWindow(control));
    }
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(Shown(), shown);  // every value and every Want Write box as it was
    EXPECT_TRUE(SameRecord(Write(), unchanged));

    // With the keyboard focus the combo box takes the wheel: the next item, its box ticked.
    ShowTab(kBasic);
    CStm32SettingsPage& basic = Page(kBasic);
    QWidget* mode = basic.GetDlgItem(1309).GetWidget();
    QApplication::setActiveWindow(Window());
    mode->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(mode->hasFocus());
    Scroller()->ensureWidgetVisible(mode);
    const int top = Bar()->value();
    TurnWheelOver(mode, -1);
    EXPECT_EQ(Bar()->value(), top);
    EXPECT_EQ(Text(basic, 1309), L"DHCP");
    EXPECT_EQ(choices, 1);
    std::set<int> tickedNow = ticked;
    tickedNow.insert(1354);
    EXPECT_EQ(TickedBoxes(basic), tickedNow);
    const sZevSet sent = Write();
    EXPECT_EQ(sent.ipMode, 1);
    EXPECT_EQ(sent.ipModeFlag, 1);
    sZevSet expected = unchanged;
    expected.ipMode = 1, expected.ipModeFlag = 1;
    EXPECT_TRUE(SameRecord(sent, expected));
}

} // namespace
