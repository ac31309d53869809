#include "platform/posix/Process.h"

#include "platform/winapi/SystemError.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

class ProcessObject final : public CKernelObject {
public:
    explicit ProcessObject(pid_t pid) : m_pid(pid) {}

    pid_t Pid() const { return m_pid; }

    DWORD Wait(DWORD ms) override {
        std::unique_lock<std::mutex> g(m_lock);
        if (ms == INFINITE) {
            m_cv.wait(g, [this] { return m_reaped; });
            return WAIT_OBJECT_0;
        }
        const bool done = m_cv.wait_until(g, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                                          [this] { return m_reaped; });
        return done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    DWORD ExitCode() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_reaped ? m_exitCode : STILL_ACTIVE;
    }

    // Signals only while the child is not yet reaped, so its id (and group id) cannot belong to another
    // process yet: the reaper marks the child as exited under this lock before it releases the id.
    bool Signal(bool wholeGroup, int sig, std::optional<DWORD> exitCode = std::nullopt) {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_exited) return false;
        if (exitCode) m_terminateCode = exitCode;
        bool sent = false;
        if (wholeGroup) sent = ::kill(-m_pid, sig) == 0;
        // The child may have left its group (setsid); it is ended in any case.
        sent = ::kill(m_pid, sig) == 0 || sent;
        return sent;
    }

    // Body of the reaper thread.
    void Reap() {
        siginfo_t info{};
        int rc;
        do {
            rc = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
        } while (rc < 0 && errno == EINTR);
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_exited = true;
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(m_pid, &status, 0);
            } while (r < 0 && errno == EINTR);
            if (r == m_pid && WIFEXITED(status)) {
                m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            } else if (r == m_pid && WIFSIGNALED(status)) {
                m_exitCode = m_terminateCode ? *m_terminateCode : 128u + static_cast<DWORD>(WTERMSIG(status));
            } else {
                m_exitCode = 0;  // reaped elsewhere: the status is unknown
            }
            m_reaped = true;
        }
        m_cv.notify_all();
    }

private:
    const pid_t m_pid;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_exited = false;
    bool m_reaped = false;
    DWORD m_exitCode = STILL_ACTIVE;
    std::optional<DWORD> m_terminateCode;
};

// The process a handle names; null with ERROR_INVALID_HANDLE set for any other handle.
std::shared_ptr<ProcessObject> FindProcess(HANDLE h) {
    auto p = zf::handles::LookupAs<ProcessObject>(h);
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

std::string Utf8(const CString& s) { return zf::cp::EncodeUtf8(s.view()); }

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// "scheme://..." or "mailto:...": at least two scheme characters, so "C:" never counts.
bool IsUrl(std::string_view s) {
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = s[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(alpha || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) return false;
    }
    const std::string_view rest = s.substr(colon + 1);
    return rest.substr(0, 2) == "//" || s.substr(0, colon) == "mailto";
}

// The path as seen from our working directory, made absolute for a child that resolves it elsewhere.
// Lexical only: "./tool" becomes "<cwd>/./tool", and no link is followed, so the child sees the name
// it was started by. False with errno set when our working directory cannot be told (it was removed
// while we run, say).
bool MakeAbsolute(std::string* path) {
    if (path->empty() || (*path)[0] == '/') return true;
    const std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) return false;
    *path = std::string(cwd.get()) + "/" + *path;
    return true;
}

struct Resolved {
    enum Kind { Program, Document, Url, Missing } kind = Missing;
    std::string target;
};

Resolved Resolve(const std::string& file) {
    if (file.empty()) return {};
    if (IsUrl(file)) return {Resolved::Url, file};
    if (file.find('/') != std::string::npos) {
        if (IsExecutableFile(file)) return {Resolved::Program, file};
        if (Exists(file)) return {Resolved::Document, file};
        return {};
    }
    // A bare name is a program along PATH and nothing else, as execvp and every shell have it: never a
    // file of the working directory, where anyone who can write there could put one of that name, unless
    // PATH itself names it ("." or an empty entry).
    std::string found = zf::proc::FindOnPath(file);
    if (!found.empty()) return {Resolved::Program, std::move(found)};
    return {};
}

struct ChildSetup {
    std::string directory;  // empty: ours
    bool hidden = false;    // standard output and error to /dev/null
    bool detached = false;  // a session of its own instead of only a process group
    std::string outputFile; // standard output into this file (created or emptied); empty: as above
};

// posix_spawn with our child set-up; returns the pid or -1 with errno.
pid_t Spawn(const std::vector<std::string>& args, const ChildSetup& setup) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    int rc = ::posix_spawn_file_actions_init(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    rc = ::posix_spawnattr_init(&attr);
    if (rc != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        errno = rc;
        return -1;
    }
    auto step = [&rc](int r) {
        if (rc == 0) rc = r;
    };
    step(::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    if (setup.hidden) {
        step(::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
        step(::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO));
    }
    if (!setup.outputFile.empty()) {
        step(::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.outputFile.c_str(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0666));
    }
    if (!setup.directory.empty()) step(::posix_spawn_file_actions_addchdir_np(&actions, setup.directory.c_str()));
    step(::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1));
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    step(::posix_spawnattr_setsigmask(&attr, &none));
    step(::posix_spawnattr_setsigdefault(&attr, &all));
    // A new session makes the child the leader of a new process group as well, so KillProcessGroup
    // reaches a detached child and what it started all the same.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (setup.detached) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        step(::posix_spawnattr_setpgroup(&attr, 0));
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    step(::posix_spawnattr_setflags(&attr, flags));
    pid_t pid = -1;
    if (rc == 0) rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

// Spawns the child and gives it a reaper; returns its handle, or null with the last error set.
HANDLE Start(const std::vector<std::string>& args, const ChildSetup& setup) {
    const pid_t pid = Spawn(args, setup);
    if (pid < 0) {
        SetLastError(zf::sys::ErrorFromErrno(errno));
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>(pid);
    try {
        std::thread([process] { process->Reap(); }).detach();
    } catch (...) {
        // Without a reaper the child would stay a zombie: end it and reap it here.
        process->Signal(true, SIGKILL);
        process->Reap();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE h = zf::handles::Open(process);
    if (!h) process->Signal(true, SIGKILL);  // nobody could ever wait for it or end it
    return h;
}

} // namespace

namespace zf::proc {

std::string FindOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const size_t sep = dirs.find(':');
        const std::string_view dir = dirs.substr(0, sep);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate.push_back('/');
        candidate.append(name);
        if (IsExecutableFile(candidate)) return candidate;
        if (sep == std::string_view::npos) return {};
        dirs.remove_prefix(sep + 1);
    }
}

std::string FindProgram(const std::string& file) {
    if (file.find('/') == std::string::npos) return FindOnPath(file);
    return IsExecutableFile(file) ? file : std::string();
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view text) {
    std::vector<std::wstring> args;
    size_t i = 0;
    const size_t n = text.size();
    for (;;) {
        while (i < n && (text[i] == L' ' || text[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n && (quoted || (text[i] != L' ' && text[i] != L'\t'))) {
            if (text[i] == L'\\') {
                size_t slashes = 0;
                while (i < n && text[i] == L'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && text[i] == L'"') {
                    arg.append(slashes / 2, L'\\');
                    if (slashes % 2 == 1) {
                        arg.push_back(L'"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, L'\\');
                }
            } else if (text[i] == L'"') {
                if (quoted && i + 1 < n && text[i + 1] == L'"') {
                    arg.push_back(L'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(text[i++]);
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

HANDLE Launch(const LaunchRequest& request) {
    try {
        const Resolved what = Resolve(Utf8(request.file));
        if (what.kind == Resolved::Missing) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        // The command line, and how many of its first arguments are files checked here (a program, the
        // opener, the elevation helper, a document): a relative one means a file of our working directory.
        std::vector<std::string> args;
        size_t checkedFiles = 1;
        if (what.kind == Resolved::Program) {
            args.push_back(what.target);
            for (const std::wstring& a : SplitCommandLine(request.parameters.view())) args.push_back(zf::cp::EncodeUtf8(a));
        } else {
            std::string opener = FindOnPath("xdg-open");
            if (opener.empty()) {
                SetLastError(ERROR_NO_ASSOCIATION);
                return nullptr;
            }
            args = {std::move(opener), what.target};
            if (what.kind == Resolved::Document) checkedFiles = 2;
        }
        const bool elevated = request.verb == Verb::RunAs && ::geteuid() != 0;
        if (elevated) {
            // pkexec asks for the administrator's consent, as the platform's elevation prompt does.
            std::string elevator = FindOnPath("pkexec");
            if (elevator.empty()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            args.insert(args.begin(), std::move(elevator));
            ++checkedFiles;
        }
        ChildSetup setup;
        setup.directory = Utf8(request.directory);
        setup.hidden = request.hidden;
        setup.outputFile = Utf8(request.outputFile);
        // A child given a directory of its own, and one that pkexec starts (in the administrator's home),
        // would take a relative path from there: the checked files go to it as absolute paths, so what
        // starts is what was checked.
        if (!setup.directory.empty() || elevated) {
            for (size_t i = 0; i < checkedFiles; ++i) {
                if (!MakeAbsolute(&args[i])) {
                    // The file is there (it was just found); what is missing is the directory it was
                    // found from, so the error names a directory, not the file.
                    SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_DIRECTORY);
                    return nullptr;
                }
            }
        }
        return Start(args, setup);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HANDLE LaunchDetached(const std::string& program, const std::vector<std::string>& args) {
    try {
        std::string path = program.find('/') == std::string::npos ? FindOnPath(program) : program;
        if (path.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        std::vector<std::string> argv;
        argv.reserve(args.size() + 1);
        argv.push_back(std::move(path));
        argv.insert(argv.end(), args.begin(), args.end());
        ChildSetup setup;
        setup.detached = true;
        return Start(argv, setup);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL KillProcessGroup(HANDLE hProcess) {
    const auto p = FindProcess(hProcess);
    if (!p) return FALSE;
    return p->Signal(true, SIGKILL) ? TRUE : FALSE;
}

} // namespace zf::proc

DWORD GetProcessId(HANDLE hProcess) {
    const auto p = FindProcess(hProcess);
    return p ? static_cast<DWORD>(p->Pid()) : 0;
}

BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode) {
    const auto p = FindProcess(hProcess);
    if (!p) return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = p->ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    const auto p = FindProcess(hProcess);
    if (!p) return FALSE;
    if (!p->Signal(false, SIGKILL, uExitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);  // it has ended already, as the platform reports it
        return FALSE;
    }
    return TRUE;
}
