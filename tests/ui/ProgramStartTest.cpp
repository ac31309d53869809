// The program itself: it starts, shows its dialog and stays up; without a display it says so and ends.
#include "ChildProcess.h"
#include "XvfbServer.h"

#include "platform/PrivateNetns.h"

#include "ui/ZevlinFinderApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zf::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kMainTitle = "ZevlinFinder v.3.0.0.19";

// The program started with DISPLAY set to pszDisplay (null: unset) and no other display ends with status 1
// and the one line that says there is no display.
void ExpectEndsWithOneNoDisplayLine(const char* pszDisplay) {
    Child c = StartChild({ZF_PROGRAM_PATH}, {{"DISPLAY", pszDisplay}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}});
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitForChild(c.pid, seconds(20)), 1);
    const std::string err = ReadWholeFile(c.errFile);
    std::remove(c.errFile.c_str());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
}

TEST(ProgramStart, WithoutADisplayItSaysSoAndEnds) { ExpectEndsWithOneNoDisplayLine(nullptr); }

TEST(ProgramStart, AnUnreachableDisplayIsOneClearLineToo) {
    ZF_REQUIRE_PRIVATE_NETNS();  // nothing is listening on display 93 in a fresh namespace
    ExpectEndsWithOneNoDisplayLine(":93");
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
        if (!XvfbServer::IsInstalled()) {
            if (NetNsRequired()) FAIL() << "Xvfb is not installed";
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_TRUE(x.Start()) << x.Error();
    }
    void TearDown() override {
        StopChild(program.pid);
        if (!program.errFile.empty()) std::remove(program.errFile.c_str());
    }
    // Starts the program with these arguments; its standard error to errFd, or to a file.
    unsigned long Launch(const std::vector<std::string>& args = {}, int errFd = -1) {
        std::vector<std::string> argv = {ZF_PROGRAM_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        program = StartChild(argv,
                             {{"DISPLAY", x.Name().c_str()},
                              {"QT_QPA_PLATFORM", nullptr},
                              {"WAYLAND_DISPLAY", nullptr},
                              {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" ZF_THIRD_PARTY_LEAKS}},
                             errFd);
        const auto end = std::chrono::steady_clock::now() + seconds(30);
        while (program.pid > 0 && std::chrono::steady_clock::now() < end) {
            if (const unsigned long window = x.WaitForWindow(kMainTitle, milliseconds(200))) return window;
            if (WaitForChild(program.pid, milliseconds(0)) >= 0) program.pid = -1;  // ended without a window
        }
        return 0;
    }
    std::string Errors() const { return program.errFile.empty() ? std::string() : ReadWholeFile(program.errFile); }

    XvfbServer x;
    Child program;
};

TEST_F(ProgramOnX, ShowsItsDialogAndEndsWithStatus0WhenItIsClosed) {
    const unsigned long window = Launch();
    ASSERT_NE(window, 0u) << Errors();
    ASSERT_TRUE(x.CloseWindow(window));  // the close box: both workers stop and the process ends
    EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0) << Errors();
    program.pid = -1;
    EXPECT_EQ(Errors(), "");
}

TEST_F(ProgramOnX, QtOptionsOnItsCommandLineAreNotRead) {
    // Read, these would send the dialog to another display or to no platform at all.
    const unsigned long window = Launch({"-display", ":93", "-platform", "nosuchplatform", "-reverse", "-style", "windows"});
    ASSERT_NE(window, 0u) << Errors();
    ASSERT_TRUE(x.CloseWindow(window));
    EXPECT_EQ(WaitForChild(program.pid, seconds(20)), 0) << Errors();
    program.pid = -1;
}

// The next line of `fd` (without its end), empty when none came within `limit`.
std::string ReadLine(int fd, milliseconds limit) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        char c = 0;
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1 || read(fd, &c, 1) != 1) return std::string();
        if (c == '\n') return line;
        line += c;
    }
}

TEST_F(ProgramOnX, LogLinesIntoAClosedPipeDoNotEndIt) {
    // As with "ZevlinFinder 2>&1 | less" when the pager is quit: nobody reads the log any more.
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const unsigned long window = Launch({}, pipeFds[1]);
    close(pipeFds[1]);
    ASSERT_NE(window, 0u);
    // "Find" (the middle of the button at 4, 135, 50 x 14 of the template's 434 x 202).
    ASSERT_TRUE(x.SendClick(window, 29.0 / 434, 142.0 / 202));
    std::string line;
    do {
        line = ReadLine(pipeFds[0], seconds(30));
    } while (!line.empty() && line.find("CZevlin") == std::string::npos);
    ASSERT_NE(line, "") << "the search logged nothing";
    close(pipeFds[0]);
    // The search goes on logging into the closed pipe; the close request waits for its end.
    ASSERT_TRUE(x.CloseWindow(window));
    EXPECT_EQ(WaitForChild(program.pid, seconds(40)), 0);
    program.pid = -1;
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
