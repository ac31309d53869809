// Looks at other processes through /proc: whether one still runs, whether it is gone entirely, and its sizes.
#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>

namespace zf::test {

// The state letter of /proc/<pid>/stat ('R', 'S', 'Z', ...), or 0 when there is no such process.
inline char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 0;
}

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM", ...), 0 when there is none.
inline long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}

// Not running any more: gone, or a zombie waiting for a parent that is not us.
inline bool IsDead(pid_t pid) {
    const char s = ProcessState(pid);
    return s == 0 || s == 'Z' || s == 'X';
}

// Polls until pred() holds or the time is up; returns pred()'s last value.
template <class Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace zf::test
