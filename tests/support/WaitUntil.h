// Waiting in a test for what another thread or process brings about.
#pragma once

#include <chrono>
#include <thread>

namespace zf::test {

// Between looks that cost (a file read, a round trip to a server, a picture of a window): a waiting test
// leaves the processor to what it waits for.
inline constexpr std::chrono::milliseconds kCostlyLookPause{10};

// Waits until `done` holds, at most `limit`, looking again after each `pause`; whether it held.
template <class Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5),
               std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace zf::test
