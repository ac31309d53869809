// The whole program path in private networks: the real dialog with the real finder manager searches,
// lists simulated units of both kinds and gives the STM32 unit a new address.
#include "UiTestSupport.h"

#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"
#include "ui/dialogs/Resource.h"
#include "ui/settings/Stm32SettingsDlg.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

namespace {

TEST(EndToEnd, FindListsBothKindsAndSendsTheStm32UnitANewIP) {
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10", "10.77.1.20"});
    ASSERT_FALSE(host.empty()) << net.Error();
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall", "--nb",
                                        "ip=10.77.1.20,mac=00-03-F4-01-02-03"});
    ASSERT_GE(sim, 0) << net.Error();

    CZevlinFinderDlg dlg;  // the program's own dialog and manager, started inside the namespace
    QListWidget* list = ShowProgramDialogAndFind(dlg);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    const std::vector<std::string> expected = {
        "10.77.1.10      00-1A-2B-3C-4D-5E  [Stm32] Quorvel   [Hall] [FW v.2.15]",
        "10.77.1.20      00-03-F4-01-02-03  [SIMMOD70] Unknown  ",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(dlg.GetDlgItem(IDC_STATIC_FOUND_COUNT).GetWindowText().str(), L"2");
    EXPECT_EQ(dlg.GetDlgItem(IDC_STATIC_MYIP).GetWindowText().str(), L"10.77.1.1");

    // The STM32 unit's line, then a new address for it.
    int stm32Line = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().contains(QStringLiteral("[Stm32]"))) stm32Line = i;
    }
    ASSERT_GE(stm32Line, 0);
    ClickLine(list, stm32Line);
    EXPECT_EQ(dlg.GetDlgItem(IDC_BUTTON_SEND_NEWIP).GetWindowText().str(), L"Send new IP");
    CIPAddressCtrl newIP(dlg.GetDlgItem(IDC_IPADDRESS_NEWIP).GetWidget());
    newIP.SetAddress(10, 77, 1, 11);

    MessageBoxRecorder boxes;
    QTest::mouseClick(dlg.GetDlgItem(IDC_BUTTON_SEND_NEWIP).GetWidget(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ws(boxes.boxes[0].text), L"Are you sure to set new IP 10.77.1.11 instead of IP 10.77.1.10 (MAC 00-1A-2B-3C-4D-5E)?");
    EXPECT_EQ(Ws(boxes.boxes[1].text), L"Sending OK!\n\nUse the Find button for a new search.");

    // The unit took the write.
    std::vector<zf::test::SimLogEntry> log;
    EXPECT_TRUE(zf::test::WaitForSimLog(
        net.SimLogPath(sim),
        [](const zf::test::SimLogEntry& e) {
            return e.kind == "EV" && e.event == "stm32-write" && e.Field("result") == "taken";
        },
        3000, &log));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The settings window with a simulated unit: Read refills the pages from the unit, Write reaches it with
// exactly the ticked items, and a unit that no longer answers gives the Read message and, for a Write that
// goes out unheard, the warning that it was not confirmed.
TEST(EndToEnd, SettingsWindowReadsAndWritesAUnit) {
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(host.empty()) << net.Error();
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall,port0=10001"});
    ASSERT_GE(sim, 0) << net.Error();

    CZevlinFinderDlg dlg;
    QListWidget* list = ShowProgramDialogAndFind(dlg);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    ClickLine(list, 0, true);
    CStm32SettingsDlg& settings = *dlg.GetSettingsDlg();
    ASSERT_TRUE(settings.HasWindow());
    CStm32SettingsPage& basic = settings.m_pageBasic;
    EXPECT_EQ(basic.GetDlgItem(1303).GetWindowText().str(), L"Hall");

    // Read: the edits give way to the unit's values, the boxes clear.
    basic.Edit(1303).SetWindowText(L"Not sent");
    ASSERT_EQ(basic.Check(1304).GetCheck(), BST_CHECKED);
    MessageBoxRecorder boxes;
    QTest::mouseClick(settings.GetDlgItem(IDC_BUTTON_READ).GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(basic.GetDlgItem(1303).GetWindowText().str(), L"Hall");
    EXPECT_EQ(basic.Check(1304).GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(settings.m_pageExtended1.GetDlgItem(3003).GetWindowText().str(), L"10001");

    // Write a new port: the unit takes the device name (always sent) and the port, nothing else.
    auto* port = qobject_cast<QLineEdit*>(basic.GetDlgItem(3003).GetWidget());
    port->selectAll();
    QTest::keyClicks(port, "10005");
    QTest::mouseClick(settings.GetDlgItem(IDC_BUTTON_WRITE).GetWidget(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ws(boxes.boxes[1].text), L"Sending OK!");
    std::vector<zf::test::SimLogEntry> log;
    ASSERT_TRUE(zf::test::WaitForSimLog(
        net.SimLogPath(sim), [](const zf::test::SimLogEntry& e) { return e.kind == "EV" && e.event == "stm32-write"; }, 3000, &log));
    std::string items;
    for (const auto& e : log) {
        if (e.kind == "EV" && e.event == "stm32-write") items = e.Field("items") + " " + e.Field("result");
    }
    EXPECT_EQ(items, "deviceName/listenPort0 taken");
    QTest::mouseClick(settings.GetDlgItem(IDC_BUTTON_READ).GetWidget(), Qt::LeftButton);
    EXPECT_EQ(settings.m_pageExtended1.GetDlgItem(3003).GetWindowText().str(), L"10005");

    // The unit is gone: Read says so and the pages stay.
    net.Stop(sim);
    boxes.boxes.clear();
    QTest::mouseClick(settings.GetDlgItem(IDC_BUTTON_READ).GetWidget(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Ws(boxes.boxes[0].text), L"Can't send configuration query to IP 10.77.1.10 or receive answer!");
    EXPECT_EQ(basic.GetDlgItem(1303).GetWindowText().str(), L"Hall");

    // A Write still goes out, but nothing confirms it: the user hears exactly that.
    boxes.boxes.clear();
    QTest::mouseClick(settings.GetDlgItem(IDC_BUTTON_WRITE).GetWidget(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ws(boxes.boxes[1].text), UnconfirmedWriteReport(L"10.77.1.10"));
    EXPECT_EQ(boxes.boxes[1].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
