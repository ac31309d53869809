// The settings window on screens too small for it: at 200 % on a 1920x1200 screen, at 150 % on a 1920x1080
// one or on a 1366x768 screen with a panel it needs more height than the screen's free area has. It opens
// inside that area, moved up by the main dialog as ever, and its content scrolls, so that the technician
// reaches Write with the scroll bar and clicks it; the wheel scrolls it too, over the pages and over a
// setting's control alike, which keeps its value. Where it fits, it keeps the template's size with
// nothing to scroll.
//
// The windows are shown by a child of this test program on a private X server with a window manager, at
// the scale of each case (one process has one window system and one scale, and this one's is offscreen).
#include "ChildProcess.h"
#include "SettingsWindowFixture.h"
#include "XvfbServer.h"

#include "tools/testsupport/NetNsFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace zf::test;
using namespace settings_window;

// Set for the child: how the settings window and the main dialog fit the screen's free area (FitNamed).
constexpr char kChildVariable[] = "ZF_SCREEN_FIT_SETTINGS";
constexpr char kMainVariable[] = "ZF_SCREEN_FIT_MAIN";

std::string RectText(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// Clicks a button (1 left, 5 the wheel down) at `point` of the widget as the user does: at that place of
// the X server's screen, into whatever window shows there.
bool ClickOnScreen(XvfbServer& x, QWidget* widget, const QPoint& point, unsigned button = 1) {
    const QPointF global = widget->mapToGlobal(QPointF(point));
    const qreal ratio = widget->window()->windowHandle()->devicePixelRatio();  // the scale: one screen at 0,0
    return x.ClickAt(static_cast<int>(std::lround(global.x() * ratio)), static_cast<int>(std::lround(global.y() * ratio)), button);
}

// Where a click on the scroll bar moves its handle one page down: between the handle and the lower arrow.
QRect PageDownArea(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, bar);
}

// How a window fits the screen's free area: whole, with the template's size, or scrolling its content
// down or across, in a window less high or wide than the template.
enum class Fit { Whole, ScrollsDown, ScrollsAcross };

Fit FitNamed(const std::string& name) { return name == "scrolls down" ? Fit::ScrollsDown : name == "scrolls across" ? Fit::ScrollsAcross : Fit::Whole; }

// The dialog's window lies inside the screen's free area once the window manager has framed it, and fits
// as expected.
void ExpectFits(const CDialog& dialog, int cx, int cy, Fit fit) {
    QDialog* window = dialog.GetDialog();
    SCOPED_TRACE(window->windowTitle().toStdString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window system's window tells the frame as it is now; the widget's frameGeometry() is a copy
    // from its last move, without the frame when the window manager framed it after that.
    QWindow* handle = window->windowHandle();
    ASSERT_TRUE(RunUntil([handle] { return handle->frameGeometry() != handle->geometry(); }));  // the frame is known
    QTest::qWait(300);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(handle->frameGeometry())) << RectText(handle->frameGeometry()) << " in " << RectText(area);
    QScrollArea* scroller = ScrollerOf(window);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), fit == Fit::ScrollsDown);
    EXPECT_EQ(scroller->horizontalScrollBar()->isVisible(), fit == Fit::ScrollsAcross);
    const QSize templateSize = dialog.MapDialogRect(0, 0, cx, cy).size();
    switch (fit) {
    case Fit::Whole: EXPECT_EQ(window->size(), templateSize); break;
    case Fit::ScrollsDown: EXPECT_LT(window->height(), templateSize.height()); break;
    case Fit::ScrollsAcross: EXPECT_LT(window->width(), templateSize.width()); break;
    }
}

class ScreenFitChild : public SettingsWindowTest {};

// Runs only as the child of ScreenFit.TheSettingsWindowOpensInsideTheFreeAreaAndWriteCanBeClicked.
TEST_F(ScreenFitChild, SettingsWindowInsideTheFreeAreaAndWriteClicked) {
    const char* settingsFit = std::getenv(kChildVariable);
    const char* mainFit = std::getenv(kMainVariable);
    if (!settingsFit || !mainFit) GTEST_SKIP() << "runs only as the child of the screen-fit test";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    XvfbServer x;
    ASSERT_TRUE(x.Attach(std::getenv("DISPLAY")));
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    ExpectFits(*main, 434, 202, FitNamed(mainFit));
    ExpectFits(S(), 405, 440, FitNamed(settingsFit));
    QDialog* window = Window();
    const QRect area = window->screen()->availableGeometry();
    QScrollArea* scroller = Scroller();
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();

    // The wheel over a page scrolls the window where it scrolls, and never switches the page.
    auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
    ASSERT_NE(tabs, nullptr);
    const int top = bar->value();
    QWidget* page = S().m_pageBasic.GetDialog();
    ASSERT_TRUE(ClickOnScreen(x, page, page->rect().center(), 5));
    QTest::qWait(300);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(page->isVisible());
    if (FitNamed(settingsFit) == Fit::ScrollsDown) {
        EXPECT_GT(bar->value(), top);
    }

    // So does the wheel over a setting's combo box without the keyboard focus, which keeps its value.
    QWidget* mode = S().m_pageBasic.GetDlgItem(1309).GetWidget();
    ASSERT_FALSE(mode->hasFocus());
    scroller->ensureWidgetVisible(mode);
    const int overMode = bar->value();
    ASSERT_TRUE(ClickOnScreen(x, mode, mode->rect().center(), 5));
    if (FitNamed(settingsFit) == Fit::ScrollsDown && overMode < bar->maximum()) {
        EXPECT_TRUE(RunUntil([bar, overMode] { return bar->value() > overMode; })) << "the window did not scroll";
    } else {
        QTest::qWait(300);
    }
    EXPECT_EQ(Text(S().m_pageBasic, 1309), L"static");

    // The technician scrolls down with clicks below the scroll bar's handle until Write shows, and clicks it.
    QWidget* write = S().GetDlgItem(IDC_BUTTON_WRITE).GetWidget();
    QWidget* viewport = scroller->viewport();
    const auto shown = [write, viewport] { return viewport->rect().contains(QRect(write->mapTo(viewport, QPoint(0, 0)), write->size())); };
    for (int i = 0; i < 20 && !shown(); ++i) {
        const int before = bar->value();
        ASSERT_TRUE(ClickOnScreen(x, bar, PageDownArea(bar).center()));
        ASSERT_TRUE(RunUntil([bar, before] { return bar->value() > before; })) << "the scroll bar did not move";
    }
    ASSERT_TRUE(shown());
    const QRect onScreen(write->mapToGlobal(QPoint(0, 0)), write->size());
    EXPECT_TRUE(area.contains(onScreen)) << RectText(onScreen) << " in " << RectText(area);
    MessageBoxRecorder boxes;
    ASSERT_TRUE(ClickOnScreen(x, write, write->rect().center()));
    ASSERT_TRUE(RunUntil([this] { return fake->writeCalls.size() == 1; }));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(Ws(boxes.boxes[0].text).rfind(L"Are you sure to send new config to IP 10.0.0.20?", 0), 0u);
    EXPECT_EQ(fake->writeCalls[0].record.ipModeFlag, 0);  // the addressing mode does not go
}

TEST(ScreenFit, TheSettingsWindowOpensInsideTheFreeAreaAndWriteCanBeClicked) {
    if (!XvfbServer::IsInstalled() || !XvfbServer::IsWindowManagerInstalled()) {
        if (NetNsRequired()) FAIL() << "Xvfb or openbox is not installed";
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    }
    const struct {
        const char* what;
        int width, height;
        const char* scale;
        int panel;  // height of a panel at the top, 0 for none
        const char* main;
        const char* settings;
    } cases[] = {
        {"200 % on 1920x1200", 1920, 1200, "2", 0, "whole", "scrolls down"},
        {"150 % on 1920x1080", 1920, 1080, "1.5", 0, "whole", "scrolls down"},
        {"1366x768 with a panel", 1366, 768, "1", 40, "whole", "scrolls down"},
        {"800x600 with a panel", 800, 600, "1", 40, "scrolls across", "scrolls down"},
        {"100 % on 1920x1200", 1920, 1200, "1", 0, "whole", "whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer x;
        ASSERT_TRUE(x.Start(c.width, c.height)) << x.Error();
        ASSERT_TRUE(x.StartWindowManager()) << x.Error();
        if (c.panel) {
            ASSERT_TRUE(x.AddTopPanel(c.panel));
        }
        const OwnTestsRun run = RunOwnTests("ScreenFitChild.*", {{kChildVariable, c.settings},
                                                                 {kMainVariable, c.main},
                                                                 {"DISPLAY", x.Name().c_str()},
                                                                 {"WAYLAND_DISPLAY", nullptr},
                                                                 {"QT_QPA_PLATFORM", "xcb"},
                                                                 {"QT_SCALE_FACTOR", c.scale},
                                                                 // the pointer through the core protocol: ClickAt's wheel
                                                                 {"QT_XCB_NO_XI2", "1"},
                                                                 {"QT_FONT_DPI", nullptr},
                                                                 {"QT_ENABLE_HIGHDPI_SCALING", nullptr}});
        EXPECT_TRUE(run.Passed()) << "status " << run.status << "\n" << run.output;
    }
}

} // namespace
