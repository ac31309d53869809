// The program itself: it starts, shows its dialog and stays up; without a display it says so and ends.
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
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    std::string errFile;
};

// Starts `argv` with the environment changed as given (a value of nullptr removes the variable).
Child Start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, const char*>>& env) {
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : env) replaced |= entry.rfind(name + "=", 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env) {
        if (value) envStore.push_back(name + "=" + value);
    }
    std::vector<char*> envp, args;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = argv;
    for (auto& a : argStore) args.push_back(a.data());
    args.push_back(nullptr);

    Child child;
    char name[] = "/tmp/zf_ui_start_XXXXXX";
    const int fd = mkstemp(name);
    child.errFile = name;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    return child;
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The exit status once the child ended within `limit`, or -1 when it still runs.
int WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::seconds(5)) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// The program started with DISPLAY set to pszDisplay (null: unset) and no other display ends with status 1
// and the one line that says there is no display.
void ExpectEndsWithOneNoDisplayLine(const char* pszDisplay) {
    Child c = Start({ZF_PROGRAM_PATH}, {{"DISPLAY", pszDisplay}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}});
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitFor(c.pid, std::chrono::seconds(20)), 1);
    const std::string err = ReadFile(c.errFile);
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
    Child c = Start({ZF_PROGRAM_PATH}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitFor(c.pid, std::chrono::seconds(2)), -1) << ReadFile(c.errFile);  // the dialog keeps it running
    Stop(c.pid);
    std::remove(c.errFile.c_str());
}

TEST(ProgramStart, RunsOnAnXServer) {
    ZF_REQUIRE_PRIVATE_NETNS();
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    const std::string display = ":" + std::to_string(200 + getpid() % 700);  // its lock file is machine-wide
    Child x = Start({"/usr/bin/Xvfb", display, "-screen", "0", "1024x600x24", "-nolisten", "tcp"}, {});
    ASSERT_GT(x.pid, 0);
    const std::string socketPath = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 200 && access(socketPath.c_str(), F_OK) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(access(socketPath.c_str(), F_OK), 0) << "Xvfb did not start: " << ReadFile(x.errFile);
    Child c = Start({ZF_PROGRAM_PATH}, {{"DISPLAY", display.c_str()}, {"QT_QPA_PLATFORM", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitFor(c.pid, std::chrono::seconds(3)), -1) << ReadFile(c.errFile);
    Stop(c.pid);
    Stop(x.pid);
    std::remove(c.errFile.c_str());
    std::remove(x.errFile.c_str());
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
