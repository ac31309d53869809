/*
 * Starts and supervises the processes the UI tests need, all through posix_spawnp. StartChild
 * merges the requested environment changes into a copy of this process's environment and redirects
 * the child's standard streams. RunOwnTests runs this same test binary through /proc/self/exe with
 * a gtest filter, waits for it with WaitForChild, stops it with StopChild if it overruns, and
 * reads its captured output with ReadWholeFile. When StartChild creates the temporary error file,
 * the caller must delete it, as RunOwnTests does after reading it.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, copied into the child's environment by StartChild.
extern char** environ;

namespace zf::test {

namespace {

// The leak check of a sanitizer build's children (the program, or this test program, on a window system):
// what the window systems' client libraries keep until the process ends is not counted.
constexpr char kChildLeakCheck[] = "print_suppressions=0:suppressions=" ZF_THIRD_PARTY_LEAKS;

} // namespace

// The LSAN default is added only when no change names LSAN_OPTIONS at all, so a change that names
// it with nullptr removes the variable instead of getting the default.
Child StartChild(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, const char*>>& changes,
                 int errFd, bool outputToo, const std::string& workDir) {
    std::vector<std::pair<std::string, const char*>> env = changes;
    if (std::none_of(env.begin(), env.end(), [](const auto& change) { return change.first == "LSAN_OPTIONS"; })) {
        env.push_back({"LSAN_OPTIONS", kChildLeakCheck});
    }
    std::vector<std::string> envStore;
    // An inherited entry is dropped when it begins with a changed name followed by '=', so a
    // change to PATH does not drop PATHX. Changes with a non-null value are appended afterwards.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : env) replaced |= entry.rfind(name + "=", 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env) {
        if (value) envStore.push_back(name + "=" + value);
    }
    // envp and args point into envStore and argStore, so both stores must stay alive until
    // posix_spawnp returns.
    std::vector<char*> envp, args;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = argv;
    for (auto& a : argStore) args.push_back(a.data());
    args.push_back(nullptr);

    Child child;
    int fileFd = -1;
    if (errFd < 0) {
        char name[] = "/tmp/zf_ui_child_XXXXXX";
        // mkstemp fills in the XXXXXX in name in place, so errFile records the real path.
        fileFd = mkstemp(name);
        child.errFile = name;
        errFd = fileFd;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (outputToo) {
        posix_spawn_file_actions_adddup2(&actions, errFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // On a spawn failure pid is -1, which RunOwnTests checks before waiting.
    if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The child holds its own duplicate as descriptor 2, so the parent closes only its copy.
    if (fileFd >= 0) close(fileFd);
    return child;
}

OwnTestsRun RunOwnTests(const std::string& filter, const std::vector<std::pair<std::string, const char*>>& env) {
    OwnTestsRun run;
    Child child = StartChild({"/proc/self/exe", "--gtest_filter=" + filter}, env, -1, true);
    if (child.pid <= 0) return run;
    // status stays -1 on a timeout; the child is then stopped so it is reaped, and whatever it
    // wrote so far is still read.
    run.status = WaitForChild(child.pid, std::chrono::seconds(120));
    if (run.status < 0) StopChild(child.pid);
    run.output = ReadWholeFile(child.errFile);
    std::remove(child.errFile.c_str());
    return run;
}

// Polls with WNOHANG every 20 ms, and checks at least once even when the limit is zero. A child
// killed by SIGKILL (9) gives 128 + 9 = 137.
int WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

void StopChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitForChild(pid, std::chrono::seconds(5)) < 0) {
        kill(pid, SIGKILL);
        // After SIGKILL this waitpid blocks until the child is reaped, so no zombie is left
        // behind.
        waitpid(pid, nullptr, 0);
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

} // namespace zf::test
