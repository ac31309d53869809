// The program itself: it starts, shows its dialog and stays up; without a display it says so and ends. During
// a search its window keeps painting while nothing the user does acts.
#include "ChildProcess.h"
#include "support/SanitizerBuild.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "WestonServer.h"
#include "XvfbServer.h"

#include "platform/PrivateNetns.h"
#include "tools/testsupport/NetNsFixture.h"

#include "ui/app/ZevlinFinderApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace zf::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kMainTitle = "ZevlinFinder v.3.0.0.19";
using Env = std::vector<std::pair<std::string, const char*>>;

// The program started with DISPLAY set to pszDisplay (null: unset) and no other display ends with status 1
// and the one line that says there is no display and why.
void ExpectEndsWithOneNoDisplayLine(const char* pszDisplay, const std::string& why) {
    Child c = StartChild({ZF_PROGRAM_PATH}, {{"DISPLAY", pszDisplay}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}});
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitForChild(c.pid, seconds(20)), 1);
    const std::string err = ReadWholeFile(c.errFile);
    std::remove(c.errFile.c_str());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("(" + why + ")"), std::string::npos) << err;
}

TEST(ProgramStart, WithoutADisplayItSaysSoAndEnds) { ExpectEndsWithOneNoDisplayLine(nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"); }

TEST(ProgramStart, AnUnreachableDisplayIsOneClearLineToo) {
    ZF_REQUIRE_PRIVATE_NETNS();  // nothing is listening on display 93 in a fresh namespace
    ExpectEndsWithOneNoDisplayLine(":93", "cannot connect to the X display \":93\", WAYLAND_DISPLAY is not set");
}

TEST(ProgramStart, RunsItsDialogOffscreen) {
    ZF_REQUIRE_PRIVATE_NETNS();
    Child c = StartChild({ZF_PROGRAM_PATH}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitForChild(c.pid, seconds(2)), -1) << ReadWholeFile(c.errFile);  // the dialog keeps it running
    StopChild(c.pid);
    std::remove(c.errFile.c_str());
}

// The program in a private network, on a private X server.
class ProgramOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ZF_REQUIRE_PRIVATE_NETNS();  // its manager starts the workers
        StartX();
    }
    // Starts the X server, in the namespace entered; in SetUp only.
    void StartX(int width = 1024, int height = 600) {
        if (!XvfbServer::IsInstalled()) {
            if (NetNsRequired()) FAIL() << "Xvfb is not installed";
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(x.Start(width, height)) << x.Error();
    }
    void TearDown() override {
        CloseLog();
        StopChild(program.pid);
        if (!program.errFile.empty()) std::remove(program.errFile.c_str());
    }
    // Starts the program with these arguments and the environment changed as given (over a session with
    // this X display only); its standard error to errFd, or to a file. Its main window on X, or 0.
    unsigned long Launch(const std::vector<std::string>& args = {}, int errFd = -1, const Env& env = {}) {
        std::vector<std::string> argv = {programPath};
        argv.insert(argv.end(), args.begin(), args.end());
        Env all = {{"DISPLAY", x.Name().c_str()},
                   {"QT_QPA_PLATFORM", nullptr},
                   {"WAYLAND_DISPLAY", nullptr}};
        all.insert(all.end(), env.begin(), env.end());
        program = StartChild(argv, all, errFd);
        const auto end = std::chrono::steady_clock::now() + seconds(30);
        while (program.pid > 0 && std::chrono::steady_clock::now() < end) {
            if (const unsigned long window = x.WaitForWindow(kMainTitle, milliseconds(200))) return window;
            if (WaitForChild(program.pid, milliseconds(0)) >= 0) program.pid = -1;  // ended without a window
        }
        return 0;
    }
    // Launch with the program's standard error into a pipe whose reading end is logFd.
    unsigned long LaunchLoggingToPipe() {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return 0;
        logFd = pipeFds[0];
        const unsigned long window = Launch({}, pipeFds[1]);
        close(pipeFds[1]);
        return window;
    }
    void CloseLog() {
        if (logFd >= 0) close(logFd);
        logFd = -1;
    }
    std::string Errors() const { return program.errFile.empty() ? std::string() : ReadWholeFile(program.errFile); }

    XvfbServer x;
    std::string programPath = ZF_PROGRAM_PATH;
    Child program;
    int logFd = -1;
};

TEST_F(ProgramOnX, ShowsItsDialogAndEndsWithStatus0WhenItIsClosed) {
    const unsigned long window = Launch();
    ASSERT_NE(window, 0u) << Errors();
    ASSERT_TRUE(x.CloseWindow(window));  // the close box: both workers stop and the process ends
    EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0) << Errors();
    program.pid = -1;
    EXPECT_EQ(Errors(), "");
}

// A Wayland compositor beside the X server, as a Wayland session with XWayland has; the test is skipped
// without weston (failed where every test must run). In a test body: ASSERT_NO_FATAL_FAILURE, then return
// when skipped.
void StartWayland(WestonServer& wayland) {
    if (!WestonServer::IsInstalled()) {
        if (NetNsRequired()) FAIL() << "weston is not installed";
        GTEST_SKIP() << "weston is not installed";
    }
    ASSERT_TRUE(wayland.Start()) << wayland.Error();
}

// What libwayland traces on standard error (WAYLAND_DEBUG=client) when the main window is made on Wayland.
const std::string kMainWindowOnWayland = std::string("set_title(\"") + kMainTitle + "\")";

// The file's text once it holds `part`, or as it was when `limit` ran out.
std::string WaitForText(const std::string& path, const std::string& part, milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string text = ReadWholeFile(path);
    while (text.find(part) == std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(milliseconds(50));
        text = ReadWholeFile(path);
    }
    return text;
}

// The beginning of a long text, for a failure's message.
std::string Beginning(const std::string& text) { return text.substr(0, 2000); }

TEST_F(ProgramOnX, WhereWaylandIsThereTooItTakesXUnlessTheUserChoosesAPlatform) {
    WestonServer wayland;
    ASSERT_NO_FATAL_FAILURE(StartWayland(wayland));
    if (IsSkipped()) return;
    const Env session = {{"WAYLAND_DISPLAY", wayland.Name().c_str()},
                         {"XDG_RUNTIME_DIR", wayland.RuntimeDir().c_str()},
                         {"XDG_SESSION_TYPE", "wayland"},
                         {"WAYLAND_DEBUG", "client"}};
    // As a desktop starts it: the main window on X, and not one message to the compositor, which
    // libwayland would have traced. An empty QT_QPA_PLATFORM chooses nothing either.
    for (const char* noChoice : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(noChoice ? "QT_QPA_PLATFORM empty" : "QT_QPA_PLATFORM not set");
        Env started = session;
        started.emplace_back("QT_QPA_PLATFORM", noChoice);
        const unsigned long window = Launch({}, -1, started);
        ASSERT_NE(window, 0u) << Beginning(Errors());
        ASSERT_TRUE(x.CloseWindow(window));
        EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0) << Beginning(Errors());
        program.pid = -1;
        EXPECT_EQ(Errors(), "");
        std::remove(program.errFile.c_str());
    }

    // The user's own choice holds: Wayland, and nothing on X.
    Env chosen = session;
    chosen.insert(chosen.end(), {{"DISPLAY", x.Name().c_str()}, {"QT_QPA_PLATFORM", "wayland"}});
    program = StartChild({programPath}, chosen);
    ASSERT_GT(program.pid, 0);
    const std::string trace = WaitForText(program.errFile, kMainWindowOnWayland, seconds(30));
    EXPECT_NE(trace.find(kMainWindowOnWayland), std::string::npos) << Beginning(trace);
    EXPECT_FALSE(x.HasWindow(kMainTitle));
}

TEST(ProgramStart, WhenXCannotBeOpenedItRunsOnWayland) {
    ZF_REQUIRE_PRIVATE_NETNS();  // nothing is listening on display 93 in a fresh namespace
    WestonServer wayland;
    ASSERT_NO_FATAL_FAILURE(StartWayland(wayland));
    if (IsSkipped()) return;
    Child c = StartChild({ZF_PROGRAM_PATH}, {{"DISPLAY", ":93"},
                                             {"QT_QPA_PLATFORM", nullptr},
                                             {"WAYLAND_DISPLAY", wayland.Name().c_str()},
                                             {"XDG_RUNTIME_DIR", wayland.RuntimeDir().c_str()},
                                             {"WAYLAND_DEBUG", "client"}});
    ASSERT_GT(c.pid, 0);
    const std::string trace = WaitForText(c.errFile, kMainWindowOnWayland, seconds(30));
    EXPECT_NE(trace.find(kMainWindowOnWayland), std::string::npos) << Beginning(trace);
    EXPECT_EQ(WaitForChild(c.pid, seconds(1)), -1);  // the dialog keeps it running
    StopChild(c.pid);
    std::remove(c.errFile.c_str());
}

TEST_F(ProgramOnX, QtOptionsOnItsCommandLineAreNotRead) {
    // Read, these would send the dialog to another display or to no platform at all.
    const unsigned long window = Launch({"-display", ":93", "-platform", "nosuchplatform", "-reverse", "-style", "windows"});
    ASSERT_NE(window, 0u) << Errors();
    ASSERT_TRUE(x.CloseWindow(window));
    EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0) << Errors();
    program.pid = -1;
}

TEST_F(ProgramOnX, ALogIniThatIsNoFileOrTheLargestKeepCountDoesNotHoldTheStart) {
    // Before, a FIFO held the start for good, a link to /dev/zero took all memory and ended the program,
    // and the renaming took 4 s for log number 1000000 and minutes for 100000000.
    const std::string keepAll = "DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=2147483647\n";
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setUp;
        const char* logged;  // the one line the program writes, or nothing
        const char* moved;   // an old log it moves up, or null
    };
    const Case cases[] = {
        {"log.ini is a FIFO", [](const TempDir& d) { ASSERT_EQ(mkfifo(d.File("log.ini").c_str(), 0644), 0); },
         "log.ini\" se ignoruje, logger zustava u vychozich nastaveni: neni to obycejny soubor", nullptr},
        {"log.ini is a link to /dev/zero", [](const TempDir& d) { std::filesystem::create_symlink("/dev/zero", d.File("log.ini")); },
         "log.ini\" se ignoruje, logger zustava u vychozich nastaveni: neni to obycejny soubor", nullptr},
        {"log number 1000000",
         [&](const TempDir& d) {
             d.Write("log.ini", keepAll);
             d.Write("ZevlinFinder_1000000.log", "old");
         },
         nullptr, "ZevlinFinder_1000001.log"},
        {"log number 100000000",
         [&](const TempDir& d) {
             d.Write("log.ini", keepAll);
             d.Write("ZevlinFinder_100000000.log", "old");
         },
         nullptr, "ZevlinFinder_100000001.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the program in a folder of its own: log.ini and the logs lie beside the program file.
        TempDir dir;
        programPath = dir.File("ZevlinFinder");
        std::filesystem::copy_file(ZF_PROGRAM_PATH, programPath);
        ASSERT_NO_FATAL_FAILURE(c.setUp(dir));
        const auto t0 = std::chrono::steady_clock::now();
        const unsigned long window = Launch();
        const double startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_NE(window, 0u) << Errors();
        EXPECT_LT(startSeconds, BoundForThisBuild(3.0));  // 0.05 to 0.15 s here; log number 1000000 alone took 4 s before
        if (c.moved) {
            EXPECT_EQ(dir.Read(c.moved), "old");
        }
        ASSERT_TRUE(x.CloseWindow(window));
        EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0);
        program.pid = -1;
        const std::string errors = Errors();
        std::remove(program.errFile.c_str());
        program.errFile.clear();
        if (c.logged) {
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
            EXPECT_NE(errors.find("[Warning]"), std::string::npos) << errors;
            EXPECT_NE(errors.find(std::string("CSysOut::CSysOut() - soubor \"") + dir.Path() + "/" + c.logged), std::string::npos) << errors;
        } else {
            EXPECT_EQ(errors, "");
        }
    }
}

// The next line of `fd` (without its end), empty when none began within `limit`. A line once begun is read to
// its end: the program writes each line whole, and a reader held up in the middle of one must not cut it in two.
std::string ReadLine(int fd, milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = line.empty() ? std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now()).count() : 10000;
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1 || read(fd, &c, 1) != 1) return std::string();
        if (c == '\n') return line;
        line += c;
    }
}

// The middle of "Find" (the button at 4, 135, 50 x 14 of the template's 434 x 202).
constexpr double kFindX = 29.0 / 434, kFindY = 142.0 / 202;

TEST_F(ProgramOnX, LogLinesIntoAClosedPipeDoNotEndIt) {
    // As with "ZevlinFinder 2>&1 | less" when the pager is quit: nobody reads the log any more.
    const unsigned long window = LaunchLoggingToPipe();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(x.SendClick(window, kFindX, kFindY));
    std::string line;
    do {
        line = ReadLine(logFd, seconds(30));
    } while (!line.empty() && line.find("CZevlin") == std::string::npos);
    ASSERT_NE(line, "") << "the search logged nothing";
    CloseLog();
    // The search goes on logging into the closed pipe; the close request waits for its end.
    ASSERT_TRUE(x.CloseWindow(window));
    EXPECT_EQ(WaitForChild(program.pid, seconds(40)), 0);
    program.pid = -1;
}

// Reads lines of `fd` until one holds `part` (true) or none came within `limit`; keeps every line read.
bool ReadUntilLine(int fd, const std::string& part, milliseconds limit, std::string& seen) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const std::string line = ReadLine(fd, left);
        if (line.empty()) return false;
        seen += line + "\n";
        if (line.find(part) != std::string::npos) return true;
    }
}

// The window's picture once it has painted itself anew after another window lay over the whole of it for a
// moment (no red left: the program's one repaint replaces every pixel), or empty when that did not come
// within 60 s.
std::vector<unsigned long> RepaintedAfterCover(XvfbServer& x, unsigned long window) {
    constexpr unsigned long kRed = 0xFF0000;
    if (!x.CoverFor(window, kRed, milliseconds(300))) return {};
    std::vector<unsigned long> now;
    const auto repainted = [&] {
        now = x.Capture(window);
        return !now.empty() && std::count(now.begin(), now.end(), kRed) == 0;
    };
    if (!WaitUntil(repainted, seconds(60), milliseconds(100))) return {};
    return now;
}

TEST_F(ProgramOnX, DuringASearchTheWindowRepaintsAndNoClickOrKeyActsThenOrLater) {
    unsigned long window = 0;
    std::string log;
    // What follows must be seen to while the search runs; a machine too slow for that starts it again.
    bool duringTheSearch = false;
    for (int attempt = 0; attempt < 3 && !duringTheSearch; ++attempt) {
        StopChild(program.pid);
        CloseLog();
        log.clear();
        window = LaunchLoggingToPipe();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(x.SendClick(window, kFindX, kFindY));
        // Both protocols in turn; with no network but the loopback each waits out its time-out, about 12 s
        // in all.
        ASSERT_TRUE(ReadUntilLine(logFd, "start met. NBurn", seconds(30), log)) << log;

        // "Find" again, the About box's key, the context menu, Escape: each would act if it were kept.
        ASSERT_TRUE(x.SendClick(window, kFindX, kFindY));
        ASSERT_TRUE(x.SendKey(window, XK_F1));
        ASSERT_TRUE(x.SendClick(window, 0.97, 0.6, 3));
        ASSERT_TRUE(x.SendKey(window, XK_Escape));
        // Another window over it and away again, twice: the dialog paints itself anew, not what lay over
        // it, and the same each time. A repaint also shows that the program has taken every event sent
        // before the cover.
        const std::vector<unsigned long> painted = RepaintedAfterCover(x, window);
        ASSERT_FALSE(painted.empty()) << "the dialog did not paint itself anew";
        const bool samePicture = RepaintedAfterCover(x, window) == painted;
        ReadUntilLine(logFd, "StartZevlinSearchingAndWait(", milliseconds(50), log);  // what has come so far
        duringTheSearch = log.find("StartZevlinSearchingAndWait(") == std::string::npos;
        if (duringTheSearch) {
            EXPECT_TRUE(samePicture);  // the list and the count change at the search's end
        }
    }
    ASSERT_TRUE(duringTheSearch) << "in none of three searches did the dialog repaint while the search ran\n" << log;

    ASSERT_TRUE(ReadUntilLine(logFd, "StartZevlinSearchingAndWait(NBurn+Stm32)", seconds(60), log)) << log;
    EXPECT_FALSE(ReadUntilLine(logFd, "start met. NBurn", seconds(3), log)) << log;  // no second search
    EXPECT_EQ(x.CountShownWindows(), 1);  // neither the About box nor the menu
    EXPECT_EQ(WaitForChild(program.pid, milliseconds(0)), -1);

    // Now the same keys act: F1 opens the About box, Escape closes it and then the dialog.
    ASSERT_TRUE(x.SendKey(window, XK_F1));
    const unsigned long about = x.WaitForWindow("About ZevlinFinder", seconds(30));
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(WaitUntil([&] { return x.HasFocus(about); }, seconds(30), kCostlyLookPause));
    ASSERT_TRUE(x.SendKey(about, XK_Escape));
    ASSERT_TRUE(WaitUntil([&] { return !x.HasWindow("About ZevlinFinder"); }, seconds(30), kCostlyLookPause));
    ASSERT_TRUE(x.SendKey(window, XK_Escape));
    EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0);
    program.pid = -1;
}

// The program in private networks with one simulated STM32 unit, on a private X server.
class ProgramWithAUnitOnX : public ProgramOnX {
protected:
    void SetUp() override {
        ZF_NETNS_ENTER_OR_SKIP(net);
        const std::string host = net.AddHost(1, {"10.77.1.10"});
        ASSERT_FALSE(host.empty()) << net.Error();
        ASSERT_GE(net.StartSim(host, {"--stm32", "ip=10.77.1.10,name=Hall"}), 0) << net.Error();
        StartX(1280, 1024);  // room for the whole settings window: it opens at its template's size
    }
    // The window's pixels once they differ from `before` and have stopped changing; `before` when they
    // did not change within 5 s.
    std::vector<unsigned long> ChangedFrom(unsigned long window, const std::vector<unsigned long>& before) {
        std::vector<unsigned long> now = x.Capture(window);
        for (int i = 0; i < 50 && now == before; ++i) {
            std::this_thread::sleep_for(milliseconds(100));
            now = x.Capture(window);
        }
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(milliseconds(100));
            std::vector<unsigned long> again = x.Capture(window);
            if (again == now) break;
            now = std::move(again);
        }
        return now;
    }

    zf::test::NetNsFixture net;
};

// The middle of the main dialog's first list line (in the list box at 4, 17, 425 x 114 of the template's
// 434 x 202), and of each tab of the settings window (where the tabs lie with the test machines' fonts), as
// fractions of the windows' sizes.
constexpr double kLine0X = 60.0 / 434, kLine0Y = 21.0 / 202;
constexpr double kTabX[] = {0.085, 0.255, 0.451, 0.588, 0.674}, kTabY = 0.196;

TEST_F(ProgramWithAUnitOnX, TheSettingsWindowOpensAndChangesTabsWithoutAWarning) {
    const unsigned long window = Launch();
    ASSERT_NE(window, 0u) << Errors();
    ASSERT_TRUE(x.SendClick(window, kFindX, kFindY));
    const std::string searched = WaitForText(program.errFile, "StartZevlinSearchingAndWait(NBurn+Stm32)", seconds(30));
    ASSERT_NE(searched.find("StartZevlinSearchingAndWait(NBurn+Stm32)"), std::string::npos) << searched;
    ASSERT_TRUE(x.SendClick(window, kLine0X, kLine0Y));
    ASSERT_TRUE(x.SendClick(window, kLine0X, kLine0Y));
    const unsigned long settings = x.WaitForWindow("Zevlin Stm32 Settings", seconds(10));
    ASSERT_NE(settings, 0u) << Errors();
    // Every tab in turn, the first one last: each click shows another page.
    std::vector<unsigned long> shown = ChangedFrom(settings, {});
    for (int tab : {1, 2, 3, 4, 0}) {
        ASSERT_TRUE(x.SendClick(settings, kTabX[tab], kTabY));
        std::vector<unsigned long> now = ChangedFrom(settings, shown);
        EXPECT_NE(now, shown) << "tab " << tab;
        shown = std::move(now);
    }
    // The log shares standard error with the toolkit's warnings: none of those is there.
    const std::string errors = Errors();
    EXPECT_EQ(errors.find("QWidget::"), std::string::npos) << errors;
}

TEST(ApplicationObject, InitInstanceRunsTheDialogAndReturnsFalse) {
    ZF_REQUIRE_PRIVATE_NETNS();  // the dialog's manager starts its workers
    QString title;
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(title, QStringLiteral("ZevlinFinder v.3.0.0.19"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Local AppWizard-Generated Applications"));
}

} // namespace
