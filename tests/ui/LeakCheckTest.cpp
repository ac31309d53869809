// The leak check of the window tests' children in the sanitizer build: it still finds a leak of our own, and
// it does not count what a library held in its globals when it was unloaded (a graphics driver that the
// window system's client library unloads at the end: which one, and whether it holds anything, depends on
// the machine, so a probe library of ours plays its part here).
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

namespace {

using namespace zf::test;

constexpr char kChildVariable[] = "ZF_LEAK_CHECK_CHILD";

// The probe library loaded, holding an allocation in its global, and unloaded again; on a thread of its
// own, whose stack is gone when the check runs.
void LoadHoldAndUnloadTheProbe() {
    std::thread([] {
        void* library = dlopen(ZF_UNLOAD_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto hold = reinterpret_cast<void (*)()>(dlsym(library, "ZfUnloadProbeHold"));
        ASSERT_NE(hold, nullptr) << dlerror();
        hold();
        EXPECT_EQ(dlclose(library), 0);
    }).join();
}

// An allocation of ours that nothing points to any more.
void LoseAnAllocation() {
    std::thread([] {
        static std::atomic<char*> lost;
        lost = new char[64];
        lost = nullptr;
    }).join();
}

// Runs only as the child of LeakCheck.FindsOurLeaksButNotWhatAnUnloadedLibraryHeld.
TEST(LeakCheckChild, DoesWhatTheParentAsks) {
    const char* what = std::getenv(kChildVariable);
    if (!what) GTEST_SKIP() << "runs only as the child of the leak check's test";
    if (std::string(what) == "unloaded library") {
        LoadHoldAndUnloadTheProbe();
    } else {
        LoseAnAllocation();
    }
}

TEST(LeakCheck, FindsOurLeaksButNotWhatAnUnloadedLibraryHeld) {
    struct Case {
        const char* what;
        bool reported;
    };
    for (const Case& c : {Case{"unloaded library", false}, Case{"own leak", true}}) {
        SCOPED_TRACE(c.what);
        // The child's environment is the one every child of the window tests gets.
        const OwnTestsRun run = RunOwnTests("LeakCheckChild.*", {{kChildVariable, c.what}});
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;  // it ran, not skipped
        EXPECT_EQ(run.output.find("ERROR: LeakSanitizer: detected memory leaks") != std::string::npos, c.reported) << run.output;
        EXPECT_EQ(run.status != 0, c.reported) << "status " << run.status << "\n" << run.output;
    }
}

} // namespace
#endif
