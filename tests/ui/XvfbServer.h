// A private X server (Xvfb) for tests that run the program on X, and a client of it that finds the
// program's windows, clicks into them and closes them as the window manager's close box would.
#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <string>
#include <vector>

struct _XDisplay;

namespace zf::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb on a free display and waits until it takes clients; false with Error() otherwise
    // (also when Xvfb is not installed: IsInstalled()).
    bool Start();
    static bool IsInstalled();
    void Stop();
    const std::string& Name() const { return m_name; }  // ":N"
    const std::string& Error() const { return m_error; }

    // The top-level window titled `title`, 0 when none showed within `limit`.
    unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds limit);
    bool HasWindow(const std::string& title);
    // Clicks the left button at (x, y) of the window, given as fractions of its width and height.
    bool SendClick(unsigned long window, double x, double y);
    // Asks the window to close, as a window manager does for its close box.
    bool CloseWindow(unsigned long window);

private:
    _XDisplay* Connection();
    unsigned long FindWindow(const std::string& title);

    Child m_server;
    std::string m_name;
    std::string m_error;
    _XDisplay* m_display = nullptr;
};

} // namespace zf::test
