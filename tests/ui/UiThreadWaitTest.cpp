// Waits of the user-interface thread: the windows paint, user input is dropped, and nothing of the
// program runs before the wait has ended, neither during it nor, for the dropped input, afterwards.
#include "UiTestSupport.h"

#include "platform/winapi/UiHooks.h"
#include "ui/dialogs/Resource.h"
#include "ui/services/UiThreadWait.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A manager whose search waits, through the library's hook, while `duringSearch` runs.
class WaitingFinderManager : public FakeFinderManager {
public:
    int FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pList, IDeviceCountWnd* pCountWnd) override {
        if (duringSearch) BlockingWait(duringSearch);
        return FakeFinderManager::FindAndFillList(nMethod, bPorts, nFlag, pList, pCountWnd);
    }
    std::function<void()> duringSearch;
};

// Notes when a widget paints.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    std::atomic<bool> painted{false};

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

bool WaitFor(const std::atomic<bool>& flag, milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!flag && Clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
    return flag;
}

// An object of the user-interface thread that another thread posts an event to after its others: once
// that event has arrived, the ones posted before it have been delivered too.
class PostedInOrder : public QObject {
public:
    // From any thread: true once everything posted before has been delivered (within `limit`).
    bool Drain(milliseconds limit = milliseconds(5000)) {
        m_arrived = false;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return WaitFor(m_arrived, limit);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        m_arrived = true;
        return true;
    }

private:
    std::atomic<bool> m_arrived{false};
};

// User actions as input events for widgets, built on the user-interface thread and posted later from
// any thread.
class UserActions {
public:
    // A click (press and release), or a double click, at a point of the widget (its middle when none).
    void Click(QWidget* w, std::optional<QPoint> at = std::nullopt, bool doubleClick = false) {
        const QPointF local = at ? QPointF(*at) : QRectF(w->rect()).center();
        const QPointF global = w->mapToGlobal(local);
        std::vector<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
        if (doubleClick) types.insert(types.end(), {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
        Action action;
        for (QEvent::Type type : types) {
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            action.emplace_back(w, std::make_unique<QMouseEvent>(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier));
        }
        m_actions.push_back(std::move(action));
    }
    void Key(QWidget* w, int key) {
        Action action;
        action.emplace_back(w, std::make_unique<QKeyEvent>(QEvent::KeyPress, key, Qt::NoModifier));
        action.emplace_back(w, std::make_unique<QKeyEvent>(QEvent::KeyRelease, key, Qt::NoModifier));
        m_actions.push_back(std::move(action));
    }
    void ContextMenu(QWidget* w) {
        Action action;
        action.emplace_back(w, std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(5, 5)));
        m_actions.push_back(std::move(action));
    }
    size_t Count() const { return m_actions.size(); }
    // Posts the events of action `i` (once).
    void Post(size_t i) {
        for (auto& [receiver, event] : m_actions.at(i)) QCoreApplication::postEvent(receiver, event.release());
    }
    void PostAll() {
        for (size_t i = 0; i < m_actions.size(); ++i) Post(i);
    }

private:
    using Action = std::vector<std::pair<QWidget*, std::unique_ptr<QEvent>>>;
    std::vector<Action> m_actions;
};

class WaitDuringSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto manager = std::make_unique<WaitingFinderManager>();
        fake = manager.get();
        fake->units = {MakeUnit(L"10.0.0.10", L"00-03-F4-01-02-03", false), MakeUnit(L"10.0.0.20", L"00-80-E1-0A-0B-0C", true)};
        ZevlinFinderDlgServices services;
        services.runProgram = [this](const wchar_t*, const wchar_t*, int) {
            ++launches;
            return 1;
        };
        dlg = std::make_unique<CZevlinFinderDlg>(std::move(manager), std::move(services));
        dlg->Create();
        dlg->GetDialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetDialog()));
        QApplication::setActiveWindow(dlg->GetDialog());
    }
    void TearDown() override {
        while (QWidget* w = QApplication::activeModalWidget()) w->close();  // an About box that should not be there
        dlg.reset();
    }
    QWidget* W(int id) const { return dlg->GetDlgItem(id).GetWidget(); }
    QListWidget* List() const { return Control<QListWidget>(*dlg, IDC_LIST_DEVICES); }

    // The send button, a double click on the first line, the context menu, F1 (the About box), Find,
    // and Escape (which ends the dialog).
    std::unique_ptr<UserActions> EveryAction() {
        auto actions = std::make_unique<UserActions>();
        actions->Click(W(IDC_BUTTON_SEND_NEWIP));
        actions->Click(List()->viewport(), List()->visualItemRect(List()->item(0)).center(), true);
        actions->ContextMenu(dlg->GetDialog());
        actions->Key(dlg->GetDialog(), Qt::Key_F1);
        actions->Click(W(IDC_BUTTON_FIND));
        actions->Key(dlg->GetDialog(), Qt::Key_Escape);
        return actions;
    }

    WaitingFinderManager* fake = nullptr;
    std::unique_ptr<CZevlinFinderDlg> dlg;
    int launches = 0;
};

TEST_F(WaitDuringSearchTest, TheWindowPaintsAndNoClickOrKeyActsThenOrLater) {
    QTest::mouseClick(W(IDC_BUTTON_FIND), Qt::LeftButton);
    ClickLine(List(), 0);  // a NetBurner line: "Send ..." is enabled, "Selected:" shows it
    ASSERT_TRUE(W(IDC_BUTTON_SEND_NEWIP)->isEnabled());
    ASSERT_FALSE(Control<QLabel>(*dlg, IDC_STATIC_SELECTED)->text().isEmpty());

    // "Find" empties "Selected:" before the search; the label paints while the search still waits.
    PaintWatch selected(W(IDC_STATIC_SELECTED));
    std::atomic<bool> paintedWithin{false};
    const std::unique_ptr<UserActions> during = EveryAction();
    PostedInOrder order;
    std::atomic<bool> deliveredWithin{false};
    fake->duringSearch = [&] {
        paintedWithin = WaitFor(selected.painted, milliseconds(5000));
        during->PostAll();
        deliveredWithin = order.Drain();  // delivered, and dropped, within the wait
    };
    MessageBoxRecorder boxes;
    boxes.answers = {IDCANCEL};
    int modalsSeen = 0;
    QTimer watch;  // closes an About box or a menu that opened, once timers run again
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        if (w && w != dlg->GetDialog()) {
            ++modalsSeen;
            w->close();
        }
    });
    watch.start(10);

    QTest::mouseClick(W(IDC_BUTTON_FIND), Qt::LeftButton);
    fake->duringSearch = nullptr;
    QTest::qWait(300);
    EXPECT_TRUE(paintedWithin);
    EXPECT_TRUE(deliveredWithin);
    EXPECT_EQ(fake->findCalls.size(), 2u);
    EXPECT_TRUE(fake->sendCalls.empty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(modalsSeen, 0);
    EXPECT_TRUE(dlg->GetDialog()->isVisible());

    // The same actions outside a wait do act, one after the other.
    ClickLine(List(), 0);
    const std::unique_ptr<UserActions> after = EveryAction();
    for (size_t i = 0; i < after->Count(); ++i) {
        QApplication::setActiveWindow(dlg->GetDialog());  // a closed menu leaves no active window here
        after->Post(i);
        QTest::qWait(100);
    }
    EXPECT_EQ(boxes.boxes.size(), 1u);  // the send's question, answered Cancel
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(modalsSeen, 2);  // the menu and the About box
    EXPECT_EQ(fake->findCalls.size(), 3u);
    EXPECT_FALSE(dlg->GetDialog()->isVisible());
}

TEST(UiThreadWait, TimersOtherThreadsCallsAndCloseRequestsWaitForItsEnd) {
    QWidget window;
    window.resize(100, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int timerFiredInWait = -1;  // -1 not fired, else whether a wait ran then
    QTimer::singleShot(10, [&] { timerFiredInWait = zf::ui::IsUiThreadWaiting(); });
    int queuedRanInWait = -1;
    int waitedRanInWait = -1;
    Clock::time_point otherThreadReturned{};
    std::thread other;
    std::atomic<bool> stepCallRan{false};
    bool stepCallRanAtOnce = false;
    QWindow* const handle = window.windowHandle();

    PostedInOrder order;
    std::atomic<bool> otherPosted{false};
    bool deliveredWithin = false;
    Clock::time_point waitEnded{};
    zf::ui::RunWaitKeepingPainted([&] {
        other = std::thread([&] {
            zf::ui::RunOnUiThread([&] { queuedRanInWait = zf::ui::IsUiThreadWaiting(); });
            otherPosted = true;
            zf::ui::RunOnUiThreadAndWait([&] { waitedRanInWait = zf::ui::IsUiThreadWaiting(); });
            otherThreadReturned = Clock::now();
        });
        // The step's own call runs on the user-interface thread before it returns.
        zf::ui::RunOnUiThread([&] { stepCallRan = QThread::currentThread() == qApp->thread(); });
        stepCallRanAtOnce = stepCallRan;
        QCoreApplication::postEvent(handle, new QCloseEvent);  // the window manager's close box
        std::this_thread::sleep_for(milliseconds(50));         // the timer falls due
        deliveredWithin = WaitFor(otherPosted, milliseconds(5000)) && order.Drain();
    });
    waitEnded = Clock::now();
    EXPECT_TRUE(deliveredWithin);
    EXPECT_TRUE(stepCallRanAtOnce);
    EXPECT_EQ(timerFiredInWait, -1);
    EXPECT_EQ(queuedRanInWait, -1);
    EXPECT_TRUE(window.isVisible());

    QTest::qWait(200);
    other.join();
    EXPECT_EQ(timerFiredInWait, 0);  // after the wait, not lost
    EXPECT_EQ(queuedRanInWait, 0);
    EXPECT_EQ(waitedRanInWait, 0);
    EXPECT_GE(otherThreadReturned, waitEnded);
    EXPECT_FALSE(window.isVisible());  // the close request, held until the end
}

// A close request held in a wait is carried out once the handler that waited has returned: not in an event
// loop that the handler enters after the wait (the box it shows), also when it waits several times and the
// request comes in each wait, or in an earlier wait only (a later one, with nothing to do, ends as soon as
// it has seen the events waiting); whether the handler runs from an event loop, as in the program, or is
// called directly, as tests do. The window gets the request once.
TEST(UiThreadWait, AHeldCloseWaitsUntilTheHandlerThatWaitedHasReturned) {
    class Window : public QWidget {
    public:
        int closes = 0;

    protected:
        void closeEvent(QCloseEvent* e) override {
            ++closes;
            QWidget::closeEvent(e);
        }
    };
    const struct {
        const char* what;
        std::vector<bool> closeAsked;  // per wait of the handler
    } cases[] = {
        {"one wait", {true}},
        {"three waits, the close asked in each", {true, true, true}},
        {"two waits, the close asked in the first", {true, false}},
    };
    for (const bool fromEventLoop : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(fromEventLoop ? "from an event loop, " : "called directly, ") + c.what);
            Window window;
            window.resize(100, 50);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QWindow* const handle = window.windowHandle();
            PostedInOrder order;
            QObject receiver;  // of a call queued for a wait
            bool shownAfterWaits = false, shownAfterBox = false;
            const auto handler = [&] {
                for (const bool closeAsked : c.closeAsked) {
                    if (closeAsked) {
                        zf::ui::RunWaitKeepingPainted([&] {
                            QCoreApplication::postEvent(handle, new QCloseEvent);  // the window manager's close box
                            order.Drain();                                         // taken, and held, in the wait
                        });
                        continue;
                    }
                    // A wait with nothing to do: its step returns at once. The wait's first pass over the
                    // events waiting (with what the earlier wait left to be done) is kept going until then, so
                    // that this pass is the wait's last.
                    std::atomic<bool> stepReturned{false};
                    QMetaObject::invokeMethod(&receiver, [&stepReturned] {
                        WaitFor(stepReturned, milliseconds(5000));
                        std::this_thread::sleep_for(milliseconds(50));  // for the step's thread to mark the step ended
                    }, Qt::QueuedConnection);
                    zf::ui::RunWaitKeepingPainted([&stepReturned] { stepReturned = true; });
                }
                shownAfterWaits = window.isVisible();
                QEventLoop box;  // the box the handler shows next, answered a moment later
                QTimer::singleShot(100, &box, &QEventLoop::quit);
                box.exec();
                shownAfterBox = window.isVisible();
            };
            if (fromEventLoop) {
                QEventLoop loop;
                QTimer::singleShot(0, [&] {
                    handler();
                    QTimer::singleShot(100, &loop, &QEventLoop::quit);
                });
                loop.exec();
            } else {
                handler();
                QTest::qWait(100);
            }
            EXPECT_TRUE(shownAfterWaits);
            EXPECT_TRUE(shownAfterBox);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(window.closes, 1);
        }
    }
}

TEST(UiThreadWait, AMessageBoxOfTheWaitingStepTakesTheUsersAnswer) {
    QTimer answer;  // the user, clicking OK in the box
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::Ok)->click();
    });
    answer.start(20);
    int result = 0;
    zf::ui::RunWaitKeepingPainted([&] { result = MessageBoxWithCaption(L"Go on?", L"ZevlinFinder", MB_OKCANCEL); });
    EXPECT_EQ(result, IDOK);
}

TEST(UiThreadWait, OnTheUserInterfaceThreadTheStepRunsElsewhereAndElsewhereInPlace) {
    const std::thread::id ui = std::this_thread::get_id();
    EXPECT_NE(BlockingWait([] { return std::this_thread::get_id(); }), ui);
    std::thread::id caller, ranOn;
    std::thread worker([&] {
        caller = std::this_thread::get_id();
        ranOn = BlockingWait([] { return std::this_thread::get_id(); });
    });
    worker.join();
    EXPECT_EQ(ranOn, caller);
    EXPECT_THROW(BlockingWait([] { throw std::runtime_error("in the wait"); }), std::runtime_error);
    EXPECT_FALSE(zf::ui::IsUiThreadWaiting());
}

} // namespace
