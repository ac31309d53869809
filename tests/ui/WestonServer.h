// A private Wayland compositor for tests that show windows on Wayland: weston on its headless back end (no
// screen, no input devices), with its desktop shell, which maximises and full-screens windows as on a
// desktop. Its socket lies in a runtime directory of its own (mode 0700, as a session's is), which a client
// gets in XDG_RUNTIME_DIR with the socket's name in WAYLAND_DISPLAY.
#pragma once

#include "ChildProcess.h"
#include "support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

namespace zf::test {

class WestonServer {
public:
    WestonServer() = default;
    ~WestonServer();
    WestonServer(const WestonServer&) = delete;
    WestonServer& operator=(const WestonServer&) = delete;

    // Whether weston and Qt's Wayland platform are installed.
    static bool IsInstalled();
    // Starts weston with one output of this size and waits until its socket takes clients; false with
    // Error() otherwise.
    bool Start(int width = 1024, int height = 768);
    void Stop();
    const std::string& Name() const { return m_socket; }                   // for WAYLAND_DISPLAY
    const std::string& RuntimeDir() const { return m_runtimeDir.Path(); }  // for XDG_RUNTIME_DIR
    const std::string& Error() const { return m_error; }
    // The variables with which a program shows its windows on this compositor, and nowhere else.
    std::vector<std::pair<std::string, const char*>> ClientEnvironment() const;

private:
    TempDir m_runtimeDir;  // mode 0700, as a runtime directory must be
    std::string m_socket;
    Child m_server;
    std::string m_error;
};

} // namespace zf::test
