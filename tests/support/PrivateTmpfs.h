// Runs a piece of a test in a child process with a private mount namespace and a tmpfs of a chosen size,
// so file-system limits (free space) can be tested on a real file system without touching the machine's
// own mounts. Needs root (or CAP_SYS_ADMIN); without it the caller skips (ZF_SKIP_WITHOUT_PRIVATE_MOUNT), or
// fails where namespaces are required (ZF_REQUIRE_NETNS=1, as in CI).
#pragma once

#include "support/TempDir.h"
#include "tools/testsupport/NetNsFixture.h"

#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zf::test {

// Mounts a tmpfs of `size` (a mount option value such as "500m") on a fresh directory in a child process
// of its own mount namespace and runs body there with the directory's path. body returns "" when all
// its checks held, otherwise a description of what failed. The result is body's text, or nothing when the
// namespace or the mount could not be made.
inline std::optional<std::string> RunOnPrivateTmpfs(const std::string& size,
                                                     const std::function<std::string(const std::string&)>& body) {
    TempDir dir;
    int fds[2];
    if (dir.Path().empty() || ::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string options = "size=" + size;
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(2);
        const std::string failure = body(dir.Path());
        const ssize_t written = ::write(fds[1], failure.data(), failure.size());
        ::_exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) == 2) return std::nullopt;
    if (WEXITSTATUS(status) != 0) return "the child could not report: exit " + std::to_string(WEXITSTATUS(status));
    return text;
}

} // namespace zf::test

// For the result of RunOnPrivateTmpfs: when the namespace or the mount could not be made, skips the test,
// or fails it where namespaces are required.
#define ZF_SKIP_WITHOUT_PRIVATE_MOUNT(result)                                                              \
    do {                                                                                                   \
        if (!(result)) {                                                                                   \
            if (::zf::test::NetNsRequired()) FAIL() << "private mount namespace required but unavailable"; \
            GTEST_SKIP() << "needs root for a private mount namespace";                                    \
        }                                                                                                  \
    } while (0)
