#include "core/SystemHelpers.h"
#include "platform/posix/Process.h"
#include "platform/posix/SystemPower.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/winapi/SystemError.h"

#include "support/ProcessProbe.h"
#include "support/RecordingUiHooks.h"
#include "support/ScopedEnv.h"
#include "support/ScopedWorkingDir.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"
#include "support/WithoutRoot.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using zf::test::Eventually;
using zf::test::IsDead;
using zf::test::RecordingUiHooks;
using zf::test::StderrCapture;
using zf::test::TempDir;
using zf::test::WithoutRoot;
using Clock = std::chrono::steady_clock;

CString Wide(const std::string& s) { return CString(zf::cp::DecodeUtf8(s)); }

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(Cursor, WaitAndArrowAndForcedVisibility) {
    RecordingUiHooks hooks;
    SetStdCursorAndShow(IDC_WAIT);
    SetStdCursorAndShow(IDC_ARROW);
    EXPECT_EQ(hooks.Take(), (Calls{"shape 32514", "shape 32512"}));

    // Hidden twice: the counter is below 0; one forced show makes the cursor visible again.
    ShowCursorForced(0, nullptr, nullptr);
    ShowCursorForced(0, nullptr, nullptr);
    ShowCursorForced(1, nullptr, nullptr);
    EXPECT_EQ(hooks.Take(), (Calls{"hidden", "shape 32512", "shape 0", "shape 32512", "shape 0", "visible"}));

    HideCursorForced();
    ShowCursorForced(-5, LoadCursor(nullptr, IDC_ARROW), IDC_WAIT);  // a negative show counts as 1
    EXPECT_EQ(hooks.Take(), (Calls{"shape 32512", "hidden", "shape 32512", "shape 0", "shape 0", "shape 32514", "visible"}));
}

TEST(Sounds, ClickModesRememberTheirSettings) {
    RecordingUiHooks hooks;
    PlayClickSound(-1, L"", 0, 0, 0);  // before any other call: the remembered mode is a WAV file, silent
    EXPECT_TRUE(hooks.Take().empty());

    PlayClickSound(7, L"", -1, -1, -1);
    PlayClickSound(-1, L"ignored.wav", 48, 2000, 5);  // repeats the remembered beep, whatever it is given
    EXPECT_EQ(hooks.Take(), (Calls{"beep 1000 100", "beep 1000 100"}));

    PlayClickSound(7, L"", -1, 440, 30);
    EXPECT_EQ(hooks.Take(), (Calls{"beep 440 30"}));

    PlayClickSound(9, L"", 48, -1, -1);
    PlayClickSound(8, L"", -3, -1, -1);
    PlayClickSound(-1, L"", 16, 0, 0);
    EXPECT_EQ(hooks.Take(), (Calls{"msgbeep 48", "msgbeep 0", "msgbeep 0"}));

    PlayClickSound(3, L"x.wav", 0, 0, 0);  // WAV files play nothing; mode 3 is remembered
    PlayClickSound(-1, L"", 0, 0, 0);
    PlayClickSound(25, L"", 48, 500, 50);  // no sound, but its settings replace the remembered ones
    PlayClickSound(-1, L"", 0, 0, 0);
    PlayClickSound(0, L"", 0, 0, 0);
    EXPECT_TRUE(hooks.Take().empty());

    MessageBeepOrDefault(-1);
    BeepOrDefault(-1, 250);
    EXPECT_EQ(hooks.Take(), (Calls{"msgbeep 0", "beep 1000 250"}));
}

TEST(System, RestartAndShutDownAskFirstAndPassTheRightRequest) {
    static std::vector<UINT> requests;
    requests.clear();
    const auto previous = zf::power::SetHandler([](UINT flags) -> BOOL {
        requests.push_back(flags);
        return TRUE;
    });
    RecordingUiHooks hooks;
    hooks.answer = zf::msgbox::kIdNo;
    RestartWindows(1, 0);
    ShutDownWindows(0, L"");
    EXPECT_TRUE(requests.empty());
    const Calls asked = hooks.Take();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "box 36 There Windows system is desktop Windows. Are you sure to restart? If not, it is necessary program close a run again.");
    EXPECT_EQ(asked[1], "box 36 There Windows system is desktop Windows. Are you sure to turn off? If not, it is necessary program close a run again.");

    hooks.answer = zf::msgbox::kIdYes;
    RestartWindows(1, 0);
    RestartWindows(2, 0);  // forced only for exactly 1
    ShutDownWindows(0, L"Vypnout?");
    ShutDownWindows(1, L"");
    EXPECT_EQ(hooks.Take(), (Calls{"box 36 There Windows system is desktop Windows. Are you sure to restart? If not, it is necessary program close a run again.",
                                   "box 36 There Windows system is desktop Windows. Are you sure to restart? If not, it is necessary program close a run again.",
                                   "box 36 Vypnout?"}));
    hooks.tablet = 1;  // a Tablet PC is not asked and always forced
    int flag = -1;
    EXPECT_EQ(GetTabletPCFlag(&flag), 1);
    EXPECT_EQ(flag, 1);
    RestartWindows(0, 0);
    EXPECT_TRUE(hooks.Take().empty());
    EXPECT_EQ(requests, (std::vector<UINT>{EWX_REBOOT | EWX_FORCE, EWX_REBOOT, EWX_SHUTDOWN, EWX_SHUTDOWN, EWX_REBOOT | EWX_FORCE}));
    zf::power::SetHandler(previous);

    EXPECT_EQ(SetMonitorPower(0), 1);
    EXPECT_EQ(hooks.Take(), (Calls{"monitor off"}));
}

TEST(System, CommandLineArguments) {
    const CString self = GetCommandLineArg(0);
    EXPECT_FALSE(self.IsEmpty());
    EXPECT_NE(self.Find(L"test_core"), -1);
    EXPECT_EQ(GetCommandLineArg(-1), L"");
    EXPECT_EQ(GetCommandLineArg(100000), L"");
    // The test runner passes at least a filter; every argument up to the count is readable.
    int count = 0;
    while (!GetCommandLineArg(count).IsEmpty()) ++count;
    EXPECT_EQ(GetCommandLineArg(count + 1), L"");
}

// Holds whatever nice value the runner starts the test with, and whether or not it may lower nice values:
// a change that lowers the thread's nice value (a higher priority, or going back to one) needs CAP_SYS_NICE
// or room under RLIMIT_NICE, and where the system refuses it the thread keeps its priority.
TEST(System, ThreadPrioritySavedAndRestored) {
    std::thread([] {
        const HANDLE self = GetCurrentThread();
        // The priority the last call asked for, or the one before it when the system refused the change.
        const auto expectSetOrRefused = [self](int wanted, int before) {
            const int now = GetThreadPriority(self);
            if (now == wanted) return;
            EXPECT_EQ(now, before);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        };
        const int start = GetThreadPriority(self);
        SetLastError(ERROR_SUCCESS);
        SetCurrentThreadPriority(THREAD_PRIORITY_BELOW_NORMAL, 0);
        expectSetOrRefused(THREAD_PRIORITY_BELOW_NORMAL, start);
        const int saved = GetThreadPriority(self);
        SetCurrentThreadPriority(THREAD_PRIORITY_IDLE, 0);  // saves BELOW_NORMAL (or the start's, where refused)
        EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_IDLE);  // the lowest priority is never refused
        SetLastError(ERROR_SUCCESS);
        SetCurrentThreadPriority(THREAD_PRIORITY_HIGHEST, 1);  // the priority argument is ignored
        expectSetOrRefused(saved, THREAD_PRIORITY_IDLE);
    }).join();
}

TEST(Menu, FindsTheFirstItemWithExactlyThatText) {
    CMenu sub;
    sub.CreatePopupMenu();
    CMenu menu;
    EXPECT_EQ(FindMenuItemByText(&menu, L"Open"), -1);  // not created: not a menu
    EXPECT_EQ(FindMenuItemByText(nullptr, L"Open"), -1);
    menu.CreateMenu();
    menu.AppendMenu(MF_STRING, 10, L"Open");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<std::uintptr_t>(sub.GetSafeHmenu()), L"More");
    menu.AppendMenu(MF_STRING, 11, L"Save");
    menu.AppendMenu(MF_STRING, 12, L"Open");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<std::uintptr_t>(sub.GetSafeHmenu()), nullptr);
    EXPECT_EQ(FindMenuItemByText(&menu, L"Open"), 0);
    EXPECT_EQ(FindMenuItemByText(&menu, L"Save"), 3);
    EXPECT_EQ(FindMenuItemByText(&menu, L"More"), 2);
    EXPECT_EQ(FindMenuItemByText(&menu, L"open"), -1);
    EXPECT_EQ(FindMenuItemByText(&menu, L""), -1);
    EXPECT_EQ(FindMenuItemByText(&menu, L"Save "), -1);
}

class ProgramsTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(ProgramsTest, RunProgramWaitsOnlyWhenAsked) {
    const std::string script = m_dir.Script("slow.sh", "sleep 0.4\necho \"$1\" > '" + m_dir.File("done.txt") + "'");
    auto start = Clock::now();
    EXPECT_EQ(RunProgram(Wide(script), L"\"first run\"", -1), 1);
    EXPECT_LT(MsSince(start), 300);
    EXPECT_FALSE(m_dir.Exists("done.txt"));
    ASSERT_TRUE(Eventually([&] { return m_dir.Read("done.txt") == "first run\n"; }));

    start = Clock::now();
    EXPECT_EQ(RunProgram(Wide(script), L"second", 0), 1);  // 0: until it has ended
    EXPECT_GE(MsSince(start), 350);
    EXPECT_EQ(m_dir.Read("done.txt"), "second\n");

    start = Clock::now();
    EXPECT_EQ(RunProgram(Wide(script), L"third", 100), 1);  // the start result, whatever the wait gave
    EXPECT_LT(MsSince(start), 350);
    ASSERT_TRUE(Eventually([&] { return m_dir.Read("done.txt") == "third\n"; }));  // left running: it finished

    EXPECT_EQ(RunProgram(Wide(m_dir.File("missing")), L"", 0), 0);
}

// A program that cannot be started is named in one error line with the system's reason, by every starter;
// one that starts leaves no line.
TEST_F(ProgramsTest, AProgramThatCannotBeStartedIsLogged) {
    const std::string missing = m_dir.File("missing");
    const std::string badInterpreter = m_dir.Write("bad-interpreter", "#!/no/such/shell\n", true);
    const std::string junk = m_dir.Write("junk", "\x01\x02\x03\x04 not a program", true);
    const std::string fine = m_dir.Script("fine.sh", "exit 0");
    const struct {
        const char* function;
        std::function<int(const CString&)> start;
    } starters[] = {
        {"RunProgram", [](const CString& f) { return RunProgram(f, L"", 0); }},
        {"RunProgramEx", [](const CString& f) {
             HANDLE h = nullptr;
             const int r = RunProgramEx(f, L"", L"", 0, &h);
             if (h) {
                 WaitForSingleObject(h, INFINITE);
                 CloseHandle(h);
             }
             return r;
         }},
        {"RunHiddenAndWait", [](const CString& f) { return RunHiddenAndWait(f, 5000, 0); }},
    };
    const struct {
        std::string file;
        int error;   // 0: it starts
    } files[] = {{missing, 2}, {badInterpreter, 2}, {junk, 11}, {fine, 0}};
    for (const auto& s : starters) {
        for (const auto& f : files) {
            StderrCapture log;
            SetLastError(0);
            const int result = s.start(Wide(f.file));
            const DWORD err = GetLastError();
            const std::string text = log.Finish();
            EXPECT_EQ(result, f.error ? 0 : 1) << s.function << " " << f.file;
            if (f.error) {
                EXPECT_EQ(err, static_cast<DWORD>(f.error)) << s.function << " " << f.file;
                const std::string line = std::string(s.function) + "() - nepodarilo se spustit program \"" + f.file +
                                         "\" (Err.kod: " + std::to_string(f.error) + ")!\n";
                EXPECT_NE(text.find("[Error]"), std::string::npos) << text;
                EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
                EXPECT_EQ(text.find("nepodarilo se spustit"), text.rfind("nepodarilo se spustit")) << text;  // one line
            } else {
                EXPECT_EQ(text, "") << s.function;
            }
        }
    }
}

TEST_F(ProgramsTest, RunHiddenAndWaitReportsTheEndWithinTheWaitAndEndsOverrunningScripts) {
    EXPECT_EQ(RunHiddenAndWait(Wide(m_dir.Script("ok.sh", "exit 0")), 5000, 0), 1);
    EXPECT_EQ(RunHiddenAndWait(Wide(m_dir.Script("fails.sh", "exit 1")), 5000, 0), 1);  // it ended: that is all
    EXPECT_EQ(RunHiddenAndWait(Wide(m_dir.Script("forever.sh", "exit 0")), -1, 0), 1);  // -1: as long as it runs
    // Root needs no elevation; without root the start goes through pkexec (the table below).
    if (::geteuid() == 0) {
        EXPECT_EQ(RunHiddenAndWait(Wide(m_dir.Script("as-root.sh", "exit 0")), 5000, 1), 1);
    }

    auto start = Clock::now();
    EXPECT_EQ(RunHiddenAndWait(Wide(m_dir.File("no-such.cmd")), 5000, 0), 0);
    EXPECT_LT(MsSince(start), 1000);  // no wait for what never started

    const std::string hang = m_dir.Script("hang.sh", "echo $$ > '" + m_dir.File("pids.txt") + "'\nsleep 60 &\necho $! >> '" +
                                                         m_dir.File("pids.txt") + "'\nwait");
    start = Clock::now();
    EXPECT_EQ(RunHiddenAndWait(Wide(hang), 300, 0), 0);
    EXPECT_GE(MsSince(start), 290);
    EXPECT_LT(MsSince(start), 3000);
    std::istringstream pids(m_dir.Read("pids.txt"));
    pid_t script = 0, child = 0;
    pids >> script >> child;
    ASSERT_GT(script, 0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(Eventually([&] { return IsDead(script) && IsDead(child); }));
}

TEST(ElevatedStart, PkexecIsHandedTheFilesCheckedHereWhereverItRunsThem) {
    // Without root an elevated start goes through pkexec, which runs its child in the administrator's
    // home. The stand-in, found along a relative PATH entry, notes what it was handed, changes to "home",
    // where a decoy lies under every relative name that is ours, and runs what it was handed there.
    WithoutRoot([] {
        TempDir out, work;
        const std::string w = work.Path();
        for (const char* sub : {"relbin", "nobin", "home", "home/relbin"}) ASSERT_EQ(::mkdir(work.File(sub).c_str(), 0755), 0);
        work.Script("relbin/pkexec", "printf '%s\\n' \"$0\" \"$@\" > '" + out.File("handed.txt") + "'\ncd '" + work.File("home") +
                                         "' && exec \"$@\"");
        for (const std::string copy : {"ours", "decoy"}) {
            const std::string at = copy == "ours" ? "" : "home/";
            work.Script(at + "tool", "echo \"" + copy + " in $(pwd -P)\" >> '" + out.File("ran.txt") + "'");
            work.Script(at + "relbin/xdg-open",
                        "echo \"" + copy + " opener: $(cat \"$1\") in $(pwd -P)\" >> '" + out.File("ran.txt") + "'");
            work.Write(at + "notes.txt", copy);
        }
        struct Case {
            std::string file, path;
            std::string handed;  // pkexec's own path, then its arguments, a line each
            std::string ran;
            DWORD error;  // 0: it runs
        };
        const Case cases[] = {
            // A script of the library's own, by its path in our working directory.
            {"./tool", "relbin:/usr/bin:/bin", w + "/relbin/pkexec\n" + w + "/./tool\n", "ours in " + w + "/home\n", 0},
            // A document, and the opener found along the same relative entry.
            {"./notes.txt", "relbin:/usr/bin:/bin",
             w + "/relbin/pkexec\n" + w + "/relbin/xdg-open\n" + w + "/./notes.txt\n", "ours opener: ours in " + w + "/home\n", 0},
            // No pkexec anywhere along PATH: nothing runs, and the user is told that rights are missing.
            {"./tool", "nobin", "", "", ERROR_ACCESS_DENIED},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file + " with PATH " + c.path);
            std::remove(out.File("handed.txt").c_str());
            std::remove(out.File("ran.txt").c_str());
            zf::test::ScopedEnv path("PATH", c.path);
            const zf::test::ScopedWorkingDir cwd(w);
            SetLastError(0);
            const int result = RunHiddenAndWait(Wide(c.file), 5000, 1);
            const DWORD error = GetLastError();
            EXPECT_EQ(result, c.error ? 0 : 1);
            if (c.error) {
                EXPECT_EQ(error, c.error);
            }
            EXPECT_EQ(out.Read("handed.txt"), c.handed);
            EXPECT_EQ(out.Read("ran.txt"), c.ran);
        }
    });
}

TEST_F(ProgramsTest, RunProgramExHandsTheProcessToTheCaller) {
    const std::string script = m_dir.Script("pwd.sh", "pwd > '" + m_dir.File("cwd.txt") + "'\nexit 4");
    HANDLE process = nullptr;
    ASSERT_EQ(RunProgramEx(Wide(script), L"", Wide(m_dir.Path()), 1, &process), 1);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 4u);
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_EQ(m_dir.Read("cwd.txt"), m_dir.Path() + "\n");
    EXPECT_EQ(RunProgramEx(Wide(script), L"", L"", 0, nullptr), 1);
    process = reinterpret_cast<HANDLE>(0x1);
    EXPECT_EQ(RunProgramEx(L"/nonexistent/x", L"", L"", 0, &process), 0);
    EXPECT_EQ(process, nullptr);
}

// A worker loop whose message handler can be made to hang, and which reports its own deletion.
class TestWorker : public CWorkerThread {
public:
    explicit TestWorker(std::atomic<bool>* deleted) : m_deleted(deleted) {}
    ~TestWorker() override {
        StopThread();
        if (m_deleted) *m_deleted = true;
    }
    std::atomic<bool> hang{false};
    std::atomic<bool> inHandler{false};

protected:
    BOOL OnThreadMessage(UINT, WPARAM, CThreadParam&) override {
        inHandler = true;
        while (hang) std::this_thread::sleep_for(5ms);
        return TRUE;
    }

private:
    std::atomic<bool>* m_deleted;
};

std::string StopAndCapture(TestWorker** pp, int waitMs, int keep) {
    StderrCapture capture;
    StopWorkerThread(pp, L"Owner::Stop()", L"m_pWorker", waitMs, keep);
    return capture.Finish();
}

std::string Hex(DWORD id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", id);
    return buf;
}

TEST(StopWorkerThread, AThreadThatEndsIsLoggedAndItsObjectDeleted) {
    std::atomic<bool> deleted{false};
    TestWorker* worker = new TestWorker(&deleted);
    ASSERT_TRUE(worker->CreateThread());
    const DWORD id = worker->m_nThreadID;
    const auto start = Clock::now();
    const std::string out = StopAndCapture(&worker, -1, 0);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_NE(out.find("] Owner::Stop() - vlakno m_pWorker (id: " + Hex(id) + ") skoncilo dobrovolne.\n"), std::string::npos) << out;
    EXPECT_EQ(worker, nullptr);
    EXPECT_TRUE(deleted);

    StopWorkerThread(static_cast<TestWorker**>(nullptr), L"a", L"b", 0, 0);  // nothing happens
    TestWorker* none = nullptr;
    StopWorkerThread(&none, L"a", L"b", 0, 0);
    EXPECT_EQ(none, nullptr);
}

TEST(StopWorkerThread, KeepObjectLeavesObjectAndPointerAndAutoDeleteObjectsAreNotDeleted) {
    std::atomic<bool> deleted{false};
    TestWorker* worker = new TestWorker(&deleted);
    ASSERT_TRUE(worker->CreateThread());
    TestWorker* const original = worker;
    StopAndCapture(&worker, 1000, 1);
    EXPECT_EQ(worker, original);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(worker->IsThreadRunning());

    worker->m_bAutoDelete = TRUE;
    StopAndCapture(&worker, 1000, 0);
    EXPECT_EQ(worker, nullptr);
    EXPECT_FALSE(deleted);  // the framework's self-deleting objects are the thread's to delete
    delete original;
    EXPECT_TRUE(deleted);
}

TEST(StopWorkerThread, ARunningObjectThatDeletesItselfIsLeftToItsThread) {
    std::atomic<bool> deleted{false};
    TestWorker* worker = new TestWorker(&deleted);
    worker->m_bAutoDelete = TRUE;
    ASSERT_TRUE(worker->CreateThread());
    const DWORD id = worker->m_nThreadID;
    const std::string out = StopAndCapture(&worker, 2000, 0);
    EXPECT_NE(out.find("Owner::Stop() - vlakno m_pWorker (id: " + Hex(id) + ") skoncilo dobrovolne.\n"), std::string::npos) << out;
    EXPECT_EQ(worker, nullptr);
    EXPECT_TRUE(deleted);   // by its own thread, once (a second delete would be caught by the sanitizers)
}

TEST(StopWorkerThread, AThreadThatNeverRanEndedByItself) {
    std::atomic<bool> deleted{false};
    TestWorker* worker = new TestWorker(&deleted);
    const std::string out = StopAndCapture(&worker, 200, 0);
    EXPECT_NE(out.find("Owner::Stop() - vlakno m_pWorker (id: 0) skoncilo samo.\n"), std::string::npos) << out;
    EXPECT_EQ(worker, nullptr);
    EXPECT_TRUE(deleted);
}

TEST(StopWorkerThread, AThreadThatDoesNotEndIsLeftRunningAndItsObjectIsNeverDeleted) {
    std::atomic<bool> deleted{false};
    TestWorker* worker = new TestWorker(&deleted);
    ASSERT_TRUE(worker->CreateThread());
    worker->hang = true;
    worker->PostThreadMessage(WM_USER + 1, 0);
    ASSERT_TRUE(Eventually([&] { return worker->inHandler.load(); }));
    TestWorker* const original = worker;
    const DWORD id = worker->m_nThreadID;

    const auto start = Clock::now();
    std::string out = StopAndCapture(&worker, 200, 1);  // kept: pointer unchanged
    EXPECT_GE(MsSince(start), 190);
    EXPECT_EQ(worker, original);
    EXPECT_NE(out.find("Owner::Stop() - vlakno m_pWorker (id: " + Hex(id) + ") neodstreleno.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Warning]"), std::string::npos);

    out = StopAndCapture(&worker, 200, 0);
    EXPECT_EQ(worker, nullptr);  // the caller lets go of it ...
    EXPECT_FALSE(deleted);      // ... but the running thread's object is not deleted under it
    EXPECT_TRUE(original->IsThreadRunning());

    // Once the handler returns, the quit message asked for earlier ends the loop.
    original->hang = false;
    EXPECT_TRUE(original->WaitForThreadEnd(5000));
    delete original;
    EXPECT_TRUE(deleted);
}

} // namespace
