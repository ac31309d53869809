// Programs started by the tests: the program itself and the X server it shows its windows on.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace zf::test {

struct Child {
    pid_t pid = -1;
    std::string errFile;  // its standard error, when it went to a file
};

// Starts `argv` with the environment changed as given (a value of nullptr removes the variable), in the
// folder `workDir` (empty: this process's). Its standard output goes to /dev/null, or with its standard
// error when `outputToo`; its standard error to `errFd` when that is 0 or more, else to a new temporary
// file (Child::errFile). Descriptors without close-on-exec are inherited. Unless the changes name
// LSAN_OPTIONS, a sanitizer build's child checks for leaks with the suppressions of ThirdPartyLeaks.supp.
Child StartChild(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, const char*>>& env,
                 int errFd = -1, bool outputToo = false, const std::string& workDir = {});

// What a child run of this test program's own tests gave: its exit status (-1 when it had to be stopped
// after two minutes) and all it printed.
struct OwnTestsRun {
    int status = -1;
    std::string output;
    // Whether the child passed its one test (it ran, rather than skipping itself).
    bool Passed() const { return status == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos; }
};

// Runs tests of this test program (`filter` as for --gtest_filter) in a child with the environment changed
// as given, and waits for it. For a part of a test that needs a process of its own: a window system other
// than the tests' offscreen one, say (one process has one).
OwnTestsRun RunOwnTests(const std::string& filter, const std::vector<std::pair<std::string, const char*>>& env);

// The exit status once the child ended within `limit` (128 + the signal when a signal ended it), or -1
// when it still runs.
int WaitForChild(pid_t pid, std::chrono::milliseconds limit);
// Ends the child (SIGTERM, then SIGKILL) and reaps it.
void StopChild(pid_t pid);

std::string ReadWholeFile(const std::string& path);

} // namespace zf::test
