#include "platform/posix/Process.h"
#include "platform/winapi/SystemError.h"

#include "support/ProcessProbe.h"
#include "support/ScopedEnv.h"
#include "support/ScopedWorkingDir.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using zf::test::Eventually;
using zf::test::IsDead;
using zf::test::ProcessState;
using zf::test::ScopedWorkingDir;
using zf::test::TempDir;

CString Wide(const std::string& s) { return CString(zf::cp::DecodeUtf8(s)); }

HANDLE Start(const std::string& file, const wchar_t* parameters = L"", const std::string& directory = "", bool hidden = true) {
    zf::proc::LaunchRequest r;
    r.file = Wide(file);
    r.parameters = parameters;
    r.directory = Wide(directory);
    r.hidden = hidden;
    return zf::proc::Launch(r);
}

// Puts a directory in front of PATH for one test.
class ScopedPathPrefix {
public:
    explicit ScopedPathPrefix(const std::string& dir) {
        ::setenv("PATH", (dir + ":" + m_path.Old().value_or("/usr/bin:/bin")).c_str(), 1);
    }

private:
    zf::test::ScopedEnv m_path{"PATH"};
};

TEST(SplitCommandLine, FollowsThePlatformQuotingRules) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> args;
    };
    const Case cases[] = {
        {L"", {}},
        {L"   \t ", {}},
        {L"http://10.1.2.3", {L"http://10.1.2.3"}},
        {L"a  b\tc", {L"a", L"b", L"c"}},
        {L"\"with blank\" x", {L"with blank", L"x"}},
        {L"\"\" x", {L"", L"x"}},
        {L"a\"b c\"d", {L"ab cd"}},
        {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
        {L"\\\"q\\\"", {L"\"q\""}},                   // \" is a literal quote
        {L"C:\\dir\\ \"C:\\x y\\\\\"", {L"C:\\dir\\", L"C:\\x y\\"}},  // 2n backslashes before a quote: n
        {L"a\\\\\\\"b", {L"a\\\"b"}},                 // 3 backslashes + quote: 1 backslash and a quote
        {L"\u017dlu\u0165 k\u016f\u0148", {L"\u017dlu\u0165", L"k\u016f\u0148"}},
        {L"\"open", {L"open"}},
    };
    for (const Case& c : cases) EXPECT_EQ(zf::proc::SplitCommandLine(c.text), c.args) << CStringA(CString(c.text)).GetString();
}

TEST(Launch, RunsAProgramWithAnArgumentVectorAndReportsItsExitCode) {
    TempDir dir;
    const std::string script = dir.Script("args.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" +
                                                         dir.File("args.txt") + "'\npwd > '" + dir.File("pwd.txt") + "'\nexit 3");
    HANDLE h = Start(script, L"one \"two words\" $HOME;rm \u017dlu\u0165 '*'", dir.Path());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_NE(GetProcessId(h), 0u);
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(CloseHandle(h));
    // Nothing was interpreted by a shell: no expansion, no second command, no globbing.
    EXPECT_EQ(dir.Read("args.txt"), "[one]\n[two words]\n[$HOME;rm]\n[\xC5\xBDlu\xC5\xA5]\n['*']\n");
    EXPECT_EQ(dir.Read("pwd.txt"), dir.Path() + "\n");
}

TEST(Launch, StandardOutputCanGoIntoAFileCreatedAnew) {
    TempDir dir;
    const std::string script = dir.Script("out.sh", "echo out; echo err >&2");
    dir.Write("report.txt", "an older and longer report\n");
    zf::proc::LaunchRequest r;
    r.file = Wide(script);
    r.hidden = true;  // the errors still go nowhere
    r.outputFile = Wide(dir.File("report.txt"));
    HANDLE h = zf::proc::Launch(r);
    ASSERT_NE(h, nullptr) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_EQ(dir.Read("report.txt"), "out\n");
    // A file that cannot be created fails the start.
    r.outputFile = Wide(dir.File("no-such-dir/report.txt"));
    EXPECT_EQ(zf::proc::Launch(r), nullptr);
}

TEST(Launch, MissingFilesFailAndBareNamesAreProgramsAlongPathOnly) {
    TempDir dir;
    SetLastError(0);
    EXPECT_EQ(Start(dir.File("nothing-here")), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Start("no-such-program-zf"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Start(""), nullptr);

    // A program and a document of those names in the working directory, the program on PATH too, and an
    // opener that would tell if the document were opened.
    TempDir bin, work, onPath;
    bin.Script("xdg-open", "echo opened >> '" + dir.File("found.txt") + "'");
    onPath.Script("zf-marker", "echo path >> '" + dir.File("found.txt") + "'");
    work.Script("zf-marker", "echo cwd >> '" + dir.File("found.txt") + "'");
    work.Write("zf-notes", "text");
    const ScopedWorkingDir cwd(work.Path());
    struct Case {
        std::string file, path;
        bool started;
    };
    const Case cases[] = {
        {"zf-marker", onPath.Path() + ":" + bin.Path(), true},  // PATH's, not the working directory's
        {"zf-marker", bin.Path(), false},                       // nowhere on PATH: not found
        {"zf-notes", bin.Path(), false},                        // a bare name is no document either
        {"./zf-marker", bin.Path(), true},                      // by its path: as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " with PATH " + c.path);
        zf::test::ScopedEnv path("PATH", c.path);
        SetLastError(0);
        HANDLE h = Start(c.file);
        EXPECT_EQ(h != nullptr, c.started);
        if (h) {
            EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
            CloseHandle(h);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        }
    }
    EXPECT_EQ(dir.Read("found.txt"), "path\ncwd\n");
}

TEST(Launch, TheFileStartedIsTheOneCheckedInOurDirectoryWhateverDirectoryTheChildIsGiven) {
    // A program by its path, a bare name found along a relative PATH entry, and a document with the
    // opener found the same way: each planted in our working directory, in the child's directory
    // "other", or in both, each telling which copy it is and where it ran. The opener has a decoy in
    // "other" too. In the last row our working directory is "gone", a directory inside that one removed
    // while we are in it: the same files, reached from there through "..", are still there, but their
    // absolute paths can't be told.
    enum Where { Ours, Both, OtherOnly };
    struct Kind {
        std::string file, planted;
    };
    const Kind kinds[] = {{"./zf-tool", "zf-tool"}, {"zf-tool", "relbin/zf-tool"}, {"./zf-notes.txt", "zf-notes.txt"}};
    struct Case {
        std::string directory;
        Where where;
        DWORD error;        // 0: it starts
        std::string ranIn;  // relative to our working directory
        bool ourDirectoryRemoved = false;
    };
    const Case cases[] = {
        {"", Ours, 0, "."},
        {"", Both, 0, "."},
        {"", OtherOnly, ERROR_FILE_NOT_FOUND, ""},
        {"other", Ours, 0, "other"},
        {"other", Both, 0, "other"},
        {"other", OtherOnly, ERROR_FILE_NOT_FOUND, ""},
        {"other", Ours, ERROR_DIRECTORY, "", true},
    };
    TempDir out;
    const std::string ran = out.File("ran.txt");
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(kind.file + " given directory \"" + c.directory + "\", planted " +
                         (c.where == Ours ? "in ours" : c.where == Both ? "in both" : "in the other only") +
                         (c.ourDirectoryRemoved ? ", our directory removed" : ""));
            TempDir work;
            for (const char* sub : {"relbin", "other", "other/relbin"}) ASSERT_EQ(::mkdir(work.File(sub).c_str(), 0755), 0);
            work.Script("relbin/xdg-open", "echo \"$(cat \"$1\") $(pwd -P)\" >> '" + ran + "'");
            work.Script("other/relbin/xdg-open", "echo \"decoy opener $(pwd -P)\" >> '" + ran + "'");
            for (const std::string copy : {"ours", "other"}) {
                if ((copy == "ours" && c.where == OtherOnly) || (copy == "other" && c.where == Ours)) continue;
                const std::string name = (copy == "ours" ? "" : "other/") + kind.planted;
                if (kind.file == "./zf-notes.txt") work.Write(name, copy);
                else work.Script(name, "echo \"" + copy + " $(pwd -P)\" >> '" + ran + "'");
            }
            std::remove(ran.c_str());
            // From the removed directory, every relative text goes one level up to the same place.
            const std::string up = c.ourDirectoryRemoved ? "../" : "";
            const bool bareName = kind.file.find('/') == std::string::npos;
            zf::test::ScopedEnv path("PATH", up + "relbin:/usr/bin:/bin");
            if (c.ourDirectoryRemoved) {
                ASSERT_EQ(::mkdir(work.File("gone").c_str(), 0755), 0);
            }
            const ScopedWorkingDir cwd(c.ourDirectoryRemoved ? work.File("gone") : work.Path());
            if (c.ourDirectoryRemoved) {
                ASSERT_EQ(::rmdir(work.File("gone").c_str()), 0);
            }
            SetLastError(0);
            HANDLE h = Start((bareName ? "" : up) + kind.file, L"", up + c.directory);
            const DWORD error = GetLastError();
            EXPECT_EQ(h != nullptr, c.error == 0) << error;
            if (h) {
                EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
                CloseHandle(h);
                const std::string ranIn = c.ranIn == "." ? work.Path() : work.File(c.ranIn);
                EXPECT_EQ(out.Read("ran.txt"), "ours " + ranIn + "\n");
            } else {
                EXPECT_EQ(error, c.error);
                EXPECT_FALSE(out.Exists("ran.txt"));
            }
        }
    }
}

TEST(Launch, DocumentsAndUrlsGoToXdgOpen) {
    TempDir dir;
    TempDir bin;
    bin.Script("xdg-open", "printf '%s|' \"$@\" >> '" + dir.File("opened.txt") + "'");
    const std::string doc = dir.Write("notes.txt", "text");
    ScopedPathPrefix path(bin.Path());
    for (const std::string& what : {doc, std::string("http://192.0.2.7/index.html"), dir.Path()}) {
        HANDLE h = Start(what, L"ignored for documents");
        ASSERT_NE(h, nullptr) << what;
        EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
        CloseHandle(h);
    }
    EXPECT_EQ(dir.Read("opened.txt"), doc + "|http://192.0.2.7/index.html|" + dir.Path() + "|");

    ::setenv("PATH", dir.Path().c_str(), 1);  // no xdg-open anywhere (restored by the scoped prefix)
    SetLastError(0);
    EXPECT_EQ(Start(doc), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

TEST(Launch, ChildGetsNoneOfOurDescriptorsAndDefaultSignals) {
    TempDir dir;
    const int fd = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, 57), 57);
    ::close(fd);
    const std::string script = dir.Script(
        "fds.sh", "ls /proc/$$/fd > '" + dir.File("fds.txt") +
                    // exec, not a forked grep: while the shell forks, its own mask is briefly all-blocked
                    "'\nexec grep -E '^Sig(Blk|Ign)' /proc/self/status > '" + dir.File("sig.txt") + "'");
    HANDLE h = Start(script);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    CloseHandle(h);
    ::close(57);
    const std::string fds = dir.Read("fds.txt");
    EXPECT_EQ(fds.find("57"), std::string::npos) << fds;
    EXPECT_NE(dir.Read("sig.txt").find("SigBlk:\t0000000000000000"), std::string::npos) << dir.Read("sig.txt");
}

TEST(Launch, KillProcessGroupEndsTheChildAndWhatItStarted) {
    TempDir dir;
    const std::string script = dir.Script("tree.sh", "sleep 30 &\necho $! > '" + dir.File("child.pid") + "'\nsleep 30");
    HANDLE h = Start(script);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(Eventually([&] { return dir.Read("child.pid").size() > 1; }));
    const pid_t grandchild = std::stoi(dir.Read("child.pid"));
    const pid_t child = static_cast<pid_t>(GetProcessId(h));
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(zf::proc::KillProcessGroup(h));
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 128u + 9u);
    EXPECT_TRUE(Eventually([&] { return IsDead(grandchild); }));
    EXPECT_TRUE(Eventually([&] { return ProcessState(child) == 0; }));  // reaped, not a zombie
    EXPECT_FALSE(zf::proc::KillProcessGroup(h));  // ended: nothing to signal any more
    CloseHandle(h);
}

TEST(Launch, EveryChildIsReapedWhetherOrNotAnybodyWaits) {
    TempDir dir;
    const std::string script = dir.Script("quick.sh", "exit 0");
    std::vector<pid_t> pids;
    for (int i = 0; i < 5; ++i) {
        HANDLE h = Start(script);
        ASSERT_NE(h, nullptr);
        pids.push_back(static_cast<pid_t>(GetProcessId(h)));
        CloseHandle(h);  // nobody waits
    }
    for (pid_t pid : pids) EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == 0; })) << pid;
}

TEST(Launch, TerminateProcessEndsOnlyTheChildWithTheGivenCode) {
    TempDir dir;
    HANDLE h = Start(dir.Script("wait.sh", "exec sleep 30"));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(TerminateProcess(h, 42));
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(TerminateProcess(h, 1));
    CloseHandle(h);
    EXPECT_EQ(GetProcessId(h), 0u);
}

TEST(FindOnPath, GivesTheFirstExecutableFileAlongPath) {
    TempDir first;
    TempDir second;
    first.Write("zf-tool", "not executable");
    const std::string tool = second.Script("zf-tool", "exit 0");
    ASSERT_EQ(::mkdir(first.File("zf-dir").c_str(), 0755), 0);
    second.Script("zf-dir", "exit 0");
    ScopedPathPrefix path(first.Path() + ":" + second.Path());
    EXPECT_EQ(zf::proc::FindOnPath("zf-tool"), tool);
    EXPECT_EQ(zf::proc::FindOnPath("zf-dir"), second.File("zf-dir"));  // a directory is no program
    EXPECT_EQ(zf::proc::FindOnPath("no-such-program-zf"), "");
    EXPECT_EQ(zf::proc::FindOnPath(""), "");
    EXPECT_EQ(zf::proc::FindOnPath(second.Path() + "/zf-tool"), "");  // paths are not looked up
}

TEST(LaunchDetached, PassesArgumentsVerbatimInASessionOfItsOwnAndIsReaped) {
    TempDir dir;
    TempDir bin;
    bin.Script("zf-browser", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + dir.File("args.tmp") + "'\n/bin/mv '" +
                                 dir.File("args.tmp") + "' '" + dir.File("args.txt") + "'\nexec sleep 30");
    ScopedPathPrefix path(bin.Path());
    HANDLE h = zf::proc::LaunchDetached("zf-browser", {"http://192.0.2.7/a b?\"q\"", "$HOME", ""});
    ASSERT_NE(h, nullptr) << GetLastError();
    const pid_t pid = static_cast<pid_t>(GetProcessId(h));
    ASSERT_TRUE(Eventually([&] { return !dir.Read("args.txt").empty(); }));
    EXPECT_EQ(dir.Read("args.txt"), "[http://192.0.2.7/a b?\"q\"]\n[$HOME]\n[]\n");
    EXPECT_EQ(::getsid(pid), pid);  // it leads its own session, away from our terminal
    EXPECT_EQ(::getpgid(pid), pid);
    EXPECT_TRUE(zf::proc::KillProcessGroup(h));
    CloseHandle(h);  // nobody waits: the reaper still collects it
    EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == 0; })) << pid;

    SetLastError(0);
    EXPECT_EQ(zf::proc::LaunchDetached("no-such-program-zf", {"x"}), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(zf::proc::LaunchDetached(dir.File("missing"), {}), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(zf::proc::LaunchDetached("", {}), nullptr);
}

} // namespace
