// A private Wayland compositor for tests that show windows on Wayland: weston on its headless back end (no
// screen, no input devices), with its desktop shell, which maximises and full-screens windows as on a
// desktop. Its socket lies in a runtime directory of its own.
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
    // Starts weston with one output of this size and waits until it takes clients; false with Error()
    // otherwise.
    bool Start(int width, int height);
    void Stop();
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
