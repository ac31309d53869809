// The library's cursor and message-box calls reach the Qt windows.
#include "UiTestSupport.h"

#include "core/SystemHelpers.h"
#include "FakeDpmsDisplay.h"
#include "XvfbServer.h"

#include "platform/PrivateNetns.h"

#include "tools/testsupport/NetNsFixture.h"
#include "ui/services/MonitorPower.h"
#include "ui/services/QtUiHooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

Qt::CursorShape Shape() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(QtUiHooks, CursorCallsChangeTheApplicationsCursor) {
    SetStdCursorAndShow(IDC_WAIT);
    EXPECT_EQ(Shape(), Qt::WaitCursor);
    SetStdCursorAndShow(IDC_WAIT);
    SetStdCursorAndShow(IDC_ARROW);  // one arrow ends any number of waits
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    HideCursorForced();
    EXPECT_EQ(Shape(), Qt::BlankCursor);
    SetStdCursorAndShow(IDC_ARROW);  // shows it again
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUiHooks, LibraryMessageBoxesGoThroughTheDialogLayer) {
    MessageBoxRecorder boxes;
    boxes.answers = {IDCANCEL};
    EXPECT_EQ(ShowLibraryMessageBox(L"Error writting to file!", zf::msgbox::kOk | zf::msgbox::kIconError), IDCANCEL);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = ShowLibraryMessageBox(L"from a worker", zf::msgbox::kOkCancel); });
    worker.join();
    EXPECT_EQ(fromWorker, IDOK);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ws(boxes.boxes[0].text), L"Error writting to file!");
    EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
    EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Ws(boxes.boxes[1].caption), L"ZevlinFinder");
}

// Sets an environment variable for the lifetime of the object (nullptr: removes it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

TEST(QtUiHooks, MonitorPowerNeedsAnXDisplayWithPowerManagement) {
    if (!zf::test::XvfbServer::IsInstalled()) {
        if (zf::test::NetNsRequired()) FAIL() << "Xvfb is not installed";  // CI has it
        GTEST_SKIP() << "Xvfb is not installed";
    }
    zf::test::XvfbServer x;  // a virtual screen: no power management
    ASSERT_TRUE(x.Start()) << x.Error();
    const std::string running = x.Name();
    std::string gone;
    {
        zf::test::XvfbServer y;
        ASSERT_TRUE(y.Start()) << y.Error();
        gone = y.Name();
    }
    const char* const displays[] = {nullptr, "", gone.c_str(), running.c_str()};
    for (const char* d : displays) {
        ScopedEnv display("DISPLAY", d);
        EXPECT_EQ(SetMonitorPower(0), 0) << (d ? d : "(unset)");
        EXPECT_EQ(SetMonitorPower(1), 0) << (d ? d : "(unset)");
    }
    EXPECT_EQ(SwitchDisplayPower(running, true), 0);
}

TEST(QtUiHooks, MonitorPowerSwitchesThroughTheDisplaysPowerManagement) {
    ZF_REQUIRE_PRIVATE_NETNS();  // the stand-in display's socket stays in the test's own namespace
    zf::test::FakeDpmsDisplay display;
    ASSERT_TRUE(display.Start(7, true));
    ScopedEnv name("DISPLAY", display.Name().c_str());
    // Power management off, as servers often start: switching off enables it first.
    EXPECT_EQ(SetMonitorPower(0), 1);
    zf::test::FakeDpmsDisplay::State state = display.Get();
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.level, 3);  // DPMSModeOff
    EXPECT_EQ(state.refused, 0);
    EXPECT_EQ(SetMonitorPower(1), 1);
    state = display.Get();
    EXPECT_EQ(state.level, 0);
    EXPECT_EQ(state.forced, 2);
    // Without power management switched on the monitors are on: nothing to force.
    display.Set({});
    EXPECT_EQ(SetMonitorPower(1), 1);
    EXPECT_EQ(display.Get().forced, 0);
    EXPECT_FALSE(display.Get().enabled);

    // A display whose screen cannot be switched.
    zf::test::FakeDpmsDisplay incapable;
    ASSERT_TRUE(incapable.Start(8, false));
    ScopedEnv other("DISPLAY", incapable.Name().c_str());
    EXPECT_EQ(SetMonitorPower(0), 0);
    EXPECT_EQ(incapable.Get().forced, 0);
}

} // namespace
