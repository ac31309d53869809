// A stand-in X display for the monitors' power switch: no X server that Debian packages for headless
// use (Xvfb, Xvnc, Xephyr, the dummy driver) offers display power management, so this one speaks just
// enough of the X protocol for a client to connect, find the DPMS extension, read and set the power
// level and synchronise. It serves display :N on the abstract socket of the calling thread's network
// namespace (tests use a private one) and keeps the state a real server would.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace zf::test {

class FakeDpmsDisplay {
public:
    FakeDpmsDisplay() = default;
    ~FakeDpmsDisplay();
    FakeDpmsDisplay(const FakeDpmsDisplay&) = delete;
    FakeDpmsDisplay& operator=(const FakeDpmsDisplay&) = delete;

    bool Start(int number, bool capable);
    std::string Name() const { return ":" + std::to_string(m_number); }

    struct State {
        bool enabled = false;   // power management switched on
        int level = 0;          // 0 on, 1 standby, 2 suspend, 3 off
        int forced = 0;         // level requests taken
        int refused = 0;        // requests answered with an error
    };
    State Get() const;
    void Set(const State& state);

private:
    void Serve();
    void ServeClient(int fd);

    int m_number = 0;
    bool m_capable = true;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_lock;
    State m_state;
};

} // namespace zf::test
