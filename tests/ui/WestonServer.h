// A private Wayland compositor (weston without a screen, on its headless back end) for tests that run the
// program where Wayland is there: its socket lies in a runtime directory of its own (mode 0700, as a
// session's is), which a client gets in XDG_RUNTIME_DIR with the socket's name in WAYLAND_DISPLAY.
#pragma once

#include "ChildProcess.h"
#include "support/TempDir.h"

#include <string>

namespace zf::test {

class WestonServer {
public:
    WestonServer() = default;
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    // Starts weston and waits until its socket takes clients; false with Error() otherwise (also when
    // weston is not installed: IsInstalled()).
    bool Start();
    static bool IsInstalled();
    void Stop();
    const std::string& Name() const { return m_name; }  // for WAYLAND_DISPLAY
    const std::string& RuntimeDir() const { return m_dir.Path(); }  // for XDG_RUNTIME_DIR
    const std::string& Error() const { return m_error; }

private:
    TempDir m_dir;
    Child m_server;
    std::string m_name;
    std::string m_error;
};

} // namespace zf::test
