// Test-side helpers for whole searches through the finders.
#pragma once

#include "discovery/netburner/ZevlinNBurnFinder.h"
#include "discovery/stm32/ZevlinStm32Finder.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <fstream>
#include <sys/syscall.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace zf::test {

// One STM32 search, then one NetBurner search, each started and finished; *pLog receives what both wrote
// to the log. Call it under ASSERT_NO_FATAL_FAILURE.
inline void SearchBothProtocols(CZevlinStm32Finder& stm, CZevlinNBurnFinder& nb, std::string* pLog) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(stm.StartZevlinSearching(), 1);
    EXPECT_EQ(stm.FinishZevlinSearching(5000), 1);
    ASSERT_EQ(nb.StartZevlinSearching(0, 0, 0), 1);
    EXPECT_EQ(nb.FinishZevlinSearching(5000), 1);
    *pLog = testing::internal::GetCapturedStderr();
}

// The addresses of list 1 in list order.
inline std::vector<std::string> List1IPs(CZevlinFinderBase& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.GetList1Count(); ++i) out.push_back(CStringA(f.GetRecordAtList(0, i, nullptr, nullptr, nullptr)).GetString());
    return out;
}

inline bool Contains(const std::string& log, const std::string& what) { return log.find(what) != std::string::npos; }

// Waits until the thread tid (of this process) is blocked on a lock, that is waiting in the futex system
// call, at most limitMs; whether it was.
inline bool WaitUntilBlockedOnALock(long tid, int limitMs = 5000) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    return WaitUntil(
        [&] {
            std::ifstream in(path);
            long number = -1;
            return (in >> number) && number == SYS_futex;
        },
        std::chrono::milliseconds(limitMs));
}

} // namespace zf::test
