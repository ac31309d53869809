// The program's windows on a Wayland compositor, which sizes a maximised or full-screen window itself (Qt
// draws a maximise button on every window there): each window takes the size it is given, shows its
// controls as laid out, and the program runs on. A window that kept a size of its own was a protocol
// error, and the compositor's connection, and with it the program, ended with exit status 1.
//
// The windows are shown by a child of this test program on a private headless weston (one process has
// one window system, and this one's is offscreen).
#include "ChildProcess.h"
#include "SettingsWindowFixture.h"
#include "WestonServer.h"

#include "tools/testsupport/NetNsFixture.h"
#include "ui/controls/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace zf::test;
using namespace settings_window;

constexpr char kChildVariable[] = "ZF_COMPOSITOR_WINDOWS_CHILD";

// What the compositor's maximise button, or a request for full screen, does with the window: it takes
// the size given, larger than its own in both directions on this compositor's large output, shows
// `laidOut` holds there, and the program runs on while it is drawn at that size. Restored, it has its
// own size again.
void ExpectTakesTheSizeGiven(QWidget* window, Qt::WindowState state, const std::function<void()>& laidOut) {
    SCOPED_TRACE(window->windowTitle().toStdString() + (state == Qt::WindowMaximized ? " maximised" : " full screen"));
    const QSize own = window->size();
    window->setWindowState(state);
    ASSERT_TRUE(RunUntil([&] { return (window->windowState() & state) && window->size() != own; }))
        << own.width() << "x" << own.height();
    QTest::qWait(500);  // frames drawn at that size and handed to the compositor
    EXPECT_GT(window->width(), own.width());
    EXPECT_GT(window->height(), own.height());
    laidOut();
    window->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(RunUntil([&] { return window->windowState() == Qt::WindowNoState && window->size() == own; }))
        << window->width() << "x" << window->height();
    QTest::qWait(200);
}

// A dialog's controls keep the template's places: their surface lies at the window's top left corner
// with the template's size.
std::function<void()> TemplateLaidOut(const CDialog& dialog, int cx, int cy) {
    return [&dialog, cx, cy] {
        QWidget* surface = dialog.GetClientArea();
        EXPECT_EQ(QRect(surface->mapTo(dialog.GetDialog(), QPoint(0, 0)), surface->size()),
                  QRect(QPoint(0, 0), dialog.MapDialogRect(0, 0, cx, cy).size()));
    };
}

// A message box spreads its text and buttons over the window, and keeps the size given when it lays
// itself out anew (as after a change of the desktop's font).
void BoxLaidOut(QWidget* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* buttons = box->findChild<QDialogButtonBox*>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(box->rect().contains(label->geometry()));
    EXPECT_TRUE(box->rect().contains(buttons->geometry()));
    EXPECT_GT(buttons->geometry().bottom(), box->height() / 2);  // down at the bottom, not in the box's old size
    const QSize given = box->size();
    const QFont font = box->font();
    QFont larger = font;
    larger.setPointSize(font.pointSize() + 4);
    box->setFont(larger);
    QTest::qWait(300);
    EXPECT_EQ(box->size(), given);
    box->setFont(font);
    QTest::qWait(100);
}

// A modal window that `open` brings up is maximised and made full screen, then closed with `close`.
void ExpectModalTakesTheSizeGiven(const std::function<void()>& open, const std::function<void(QWidget*)>& laidOut,
                                  const std::function<void(QWidget*)>& close) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) return;
        seen = true;
        if (QTest::qWaitForWindowExposed(window)) {
            for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
                ExpectTakesTheSizeGiven(window, state, [&] { laidOut(window); });
            }
        } else {
            ADD_FAILURE() << "not shown";
        }
        close(window);
    });
    open();
    EXPECT_TRUE(seen);
}

class CompositorWindowsChild : public SettingsWindowTest {};

// Runs only as the child of CompositorWindows.MaximisedAndFullScreenWindowsKeepTheProgramRunning.
TEST_F(CompositorWindowsChild, EveryWindowTakesTheSizeGiven) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only as the child of the compositor test";
    ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) << QGuiApplication::platformName().toStdString();
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));

    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        ExpectTakesTheSizeGiven(main->GetDialog(), state, TemplateLaidOut(*main, 434, 202));
        ExpectTakesTheSizeGiven(Window(), state, [this, state] {
            TemplateLaidOut(S(), 405, 440)();
            // The unit's line double-clicked again meanwhile: the main dialog places the window anew, which
            // keeps the state and size it has.
            const QSize given = Window()->size();
            DoubleClick(0);
            QTest::qWait(300);
            EXPECT_TRUE(Window()->windowState() & state);
            EXPECT_EQ(Window()->size(), given);
        });
    }

    // A message box as the program shows it, and the About box.
    ExpectModalTakesTheSizeGiven([] { AfxMessageBox(L"Sending OK!\n\nUse the Find button for a new search.", MB_OK | MB_ICONINFORMATION); },
                                 BoxLaidOut, [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click(); });
    ExpectModalTakesTheSizeGiven([this] { main->OnSysCommand(IDM_ABOUTBOX, 0); },
                                 [](QWidget* about) { EXPECT_TRUE(about->rect().contains(about->findChild<QPushButton*>()->geometry())); },
                                 [](QWidget* about) { about->close(); });
}

TEST(CompositorWindows, MaximisedAndFullScreenWindowsKeepTheProgramRunning) {
    if (!WestonServer::IsInstalled()) {
        if (NetNsRequired()) FAIL() << "weston or qt6-wayland is not installed";
        GTEST_SKIP() << "weston or qt6-wayland is not installed";
    }
    WestonServer weston;
    ASSERT_TRUE(weston.Start(1600, 1000)) << weston.Error();
    auto env = weston.ClientEnvironment();
    env.push_back({kChildVariable, "1"});
    const OwnTestsRun run = RunOwnTests("CompositorWindowsChild.*", env);
    EXPECT_TRUE(run.Passed()) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(run.output.find("Protocol error"), std::string::npos) << run.output;
}

} // namespace
