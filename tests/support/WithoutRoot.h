// Runs part of a test as a user without root, as a technician runs the program: here when we are one,
// else (CI runs as root) in a child that drops to nobody (user and group 65534, no supplementary groups)
// and starts in "/", since our own directory may be closed to nobody. The child's failures are printed as
// the test's own and fail it through the child's exit status.
#pragma once

#include <cstdio>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zf::test {

inline void WithoutRoot(const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0 ||
            ::chdir("/") != 0)
            ::_exit(3);
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the part run without root failed (status " << status << ")";
}

} // namespace zf::test
