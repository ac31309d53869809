// What the user hears after a write to a simulated STM32 unit in private networks, through the real
// dialogs and finder manager. A write counts as done once it went out, but "Sending OK!" says that the unit
// took it: it is said when the unit confirmed the write, or when the write moves the unit to another
// address (from which it may confirm, unheard). Otherwise a warning says that the write went out
// unconfirmed.
#include "UiTestSupport.h"

#include "support/TempDir.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"
#include "ui/dialogs/Resource.h"
#include "ui/dialogs/ZevlinFinderDlg.h"
#include "ui/settings/Stm32SettingsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <memory>
#include <string>

namespace {

constexpr unsigned kOkBox = MB_OK | MB_ICONINFORMATION;
constexpr unsigned kWarningBox = MB_OK | MB_ICONWARNING;
const std::wstring kUnconfirmed = UnconfirmedWriteReport(L"10.77.1.11");

// Two units found by the program's own dialog: 10.77.1.10 (list line 0) confirms every write, 10.77.1.11
// (line 1) takes every write and never confirms one. Neither moves to a new address it is given.
class WriteConfirmationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(net);
        const std::string host = net.AddHost(1, {"10.77.1.10", "10.77.1.11"});
        ASSERT_FALSE(host.empty()) << net.Error();
        sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall,takeip=0", "--stm32",
                                  "ip=10.77.1.11,mac=00-1A-2B-3C-4D-5F,name=Deaf,noconfirm,takeip=0"});
        ASSERT_GE(sim, 0) << net.Error();
        // The program's own dialog and manager, started inside the namespace: their workers open their
        // sockets there.
        dlg = std::make_unique<CZevlinFinderDlg>();
        list = ShowProgramDialogAndFind(*dlg);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        ASSERT_TRUE(list->item(0)->text().startsWith(QStringLiteral("10.77.1.10 ")));
    }

    // The report after the click (the box after the question), and that the unit of the line took one more
    // write, reported or not.
    void ExpectReport(QWidget* button, int line, const std::wstring& report, unsigned type) {
        MessageBoxRecorder boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(Ws(boxes.boxes[1].text), report);
        EXPECT_EQ(Ws(boxes.boxes[1].caption), L"ZevlinFinder");
        EXPECT_EQ(boxes.boxes[1].type, type);
        const auto taken = zf::test::SimLogEntries(net.SimLogPath(sim), "EV", "stm32-write");
        ASSERT_EQ(taken.size(), ++writes);
        EXPECT_EQ(taken.back().Field("unit"), line == 0 ? "10.77.1.10" : "10.77.1.11");
        EXPECT_EQ(taken.back().Field("result"), "taken");
    }

    zf::test::NetNsFixture net;
    int sim = -1;
    std::unique_ptr<CZevlinFinderDlg> dlg;  // destroyed before the namespaces
    QListWidget* list = nullptr;
    size_t writes = 0;
};

TEST_F(WriteConfirmationEndToEnd, SettingsWindowWrite) {
    const std::wstring kMovedOk = L"Sending OK!\n\nClose the Settings dialog and use the Find button for a new search.";
    const struct {
        int line;
        const char* lastOctet;  // typed into the unit's address, which ticks its box; null: not touched
        std::wstring report;
        unsigned type;
    } cases[] = {
        {0, nullptr, L"Sending OK!", kOkBox},
        {0, "12", kMovedOk, kOkBox},
        {1, nullptr, kUnconfirmed, kWarningBox},
        {1, "11", kUnconfirmed, kWarningBox},  // its own address again: it stays, and could have confirmed
        {1, "12", kMovedOk, kOkBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + (c.lastOctet ? c.lastOctet : "-"));
        ClickLine(list, c.line, true);  // the pages anew, every box clear; the device name is always sent
        CStm32SettingsDlg& settings = *dlg->GetSettingsDlg();
        if (c.lastOctet) {
            auto* ip = dynamic_cast<IPAddressWidget*>(settings.m_pageBasic.GetDlgItem(1311).GetWidget());
            ASSERT_NE(ip, nullptr);
            ip->Field(3)->selectAll();
            QTest::keyClicks(ip->Field(3), c.lastOctet);
        }
        ExpectReport(settings.GetDlgItem(IDC_BUTTON_WRITE).GetWidget(), c.line, c.report, c.type);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WriteConfirmationEndToEnd, IniFileSend) {
    const struct {
        int line;
        const char* content;
        std::wstring report;
        unsigned type;
    } cases[] = {
        {0, "deviceName = Kitchen\n", L"Sending OK!", kOkBox},
        {1, "deviceName = Kitchen\n", kUnconfirmed, kWarningBox},
        {1, "ipDeviceAddress = 10.77.1.11\n", kUnconfirmed, kWarningBox},  // its own address: it stays
        {1, "ipDeviceAddress = 10.77.1.12\n", L"Sending OK!", kOkBox},
    };
    zf::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ClickLine(list, c.line);
        dlg->GetDlgItem(IDC_EDIT_INI_FILE).SetWindowText(CString(zf::cp::DecodeUtf8(dir.Write("unit.ini", c.content))));
        ExpectReport(dlg->GetDlgItem(IDC_BUTTON_SEND_INI).GetWidget(), c.line, c.report, c.type);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
