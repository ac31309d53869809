// The STM32 settings window through the main dialog, headless, for the tests of the window: a unit's
// answer with known values, and a fixture that opens the window for units listed by a scripted manager.
#pragma once

#include "UiTestSupport.h"

#include "discovery/stm32/Stm32Record.h"
#include "ui/dialogs/Resource.h"
#include "ui/dialogs/ZevlinFinderDlg.h"
#include "ui/settings/Stm32SettingsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace settings_window {

inline const wchar_t* const kIP = L"10.0.0.20";
inline const wchar_t* const kMAC = L"00-80-E1-0A-0B-0C";

// The window's pages in the order of their tabs.
enum PageIndex { kBasic, kAdv1, kAdv2, kSerial, kService };
inline const char* const kPageNames[] = {"Basic", "Advanced 1", "Advanced 2", "Serial", "Service"};

// A unit's answer with known values; some items not valid, some values no list has.
inline sZevSet KnownAnswer(const char* unitName = "SeriConv") {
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

inline ZevlinInfo UnitWith(const sZevSet& answer, const wchar_t* ip = kIP, int twoHeads = 0) {
    ZevlinInfo unit = MakeZevlinInfoFromAnswer(answer, ip);
    unit.szMAC = kMAC;
    unit.bnIsHalvoria = twoHeads;
    return unit;
}

// The keys of the items whose flag byte is set.
inline std::set<std::string> FlagsSet(const sZevSet& rec) {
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
    CStm32SettingsPage& Page(PageIndex page) { return *Pages()[static_cast<size_t>(page)]; }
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
    // Types the four fields of a page's address control anew.
    void TypeAddress(CStm32SettingsPage& page, int id, const std::array<const char*, 4>& fields) {
        auto* ip = dynamic_cast<IPAddressWidget*>(page.GetDlgItem(id).GetWidget());
        ASSERT_NE(ip, nullptr);
        for (int i = 0; i < 4; ++i) {
            QLineEdit* field = ip->Field(i);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, fields[static_cast<size_t>(i)]);
        }
    }
    // Clicks a page's check box on its mark, as the user does.
    void ClickCheck(CStm32SettingsPage& page, int id) {
        QWidget* box = page.GetDlgItem(id).GetWidget();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->layoutDirection() == Qt::RightToLeft ? box->width() - 6 : 6, box->height() / 2));
    }
    void Click(int id) { QTest::mouseClick(S().GetDlgItem(id).GetWidget(), Qt::LeftButton); }
    // The scroller of the window's controls.
    QScrollArea* Scroller() { return ScrollerOf(Window()); }
    // Clicks a tab of the window, as the user does.
    void ShowTab(int index) {
        auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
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

} // namespace settings_window
