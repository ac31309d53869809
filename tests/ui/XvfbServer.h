// A private X server (Xvfb) for tests that run the program on X, optionally with a window manager
// (openbox) that frames, places and focuses the windows as on a desktop, and a panel at the top of the
// screen, and a client of it that finds the program's windows, clicks into them, presses keys, covers them
// with a window of its own, reads their pixels and closes them as the window manager's close box would.
#pragma once

#include "ChildProcess.h"

#include "support/TempDir.h"

#include <chrono>
#include <memory>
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

    // Starts Xvfb with a screen of this size on a free display and waits until it takes clients; false
    // with Error() otherwise (also when Xvfb is not installed: IsInstalled()).
    bool Start(int width = 1024, int height = 600);
    static bool IsInstalled();
    // Starts openbox on the running server and waits until it manages windows; false with Error()
    // otherwise. Windows shown from then on are framed and get the focus as the window manager gives it.
    bool StartWindowManager();
    static bool IsWindowManagerInstalled();
    // Shows a panel of this height along the top of the screen, which the window manager keeps free of
    // windows it places: the screen's available area starts below it.
    bool AddTopPanel(int height);
    // A client only, of an X server that runs already (on which this process shows its own windows).
    bool Attach(const std::string& name);
    void Stop();
    const std::string& Name() const { return m_name; }  // ":N"
    const std::string& Error() const { return m_error; }

    // The top-level window titled `title`, 0 when none showed within `limit`.
    unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds limit);
    bool HasWindow(const std::string& title);
    // Clicks a button (1 left, 3 right) at (x, y) of the window, given as fractions of its width and
    // height.
    bool SendClick(unsigned long window, double x, double y, unsigned button = 1);
    // Clicks a button (1 left, 5 the wheel one step down) at (x, y) of the screen, into the window shown
    // there; false for a point off the screen. A program that reads the pointer through the X input
    // extension takes only clicks of the core protocol this way, no wheel.
    bool ClickAt(int x, int y, unsigned button = 1);
    // Two left clicks at (x, y) as one double click.
    bool SendDoubleClick(unsigned long window, double x, double y);
    // Presses and releases the key of an X key symbol (XK_Escape, XK_F1, ...) in the window.
    bool SendKey(unsigned long window, unsigned long keysym);
    // Whether the window has the keyboard focus. A Qt program hands a key to the window it last heard has
    // the focus, whichever window the key was sent to: a key for a box it has just shown goes to the box
    // only once the server has given the box the focus.
    bool HasFocus(unsigned long window);
    // Shows a window of one colour (0xRRGGBB) over the whole of `window` for `shown`, then takes it away
    // again, so that `window` is uncovered.
    bool CoverFor(unsigned long window, unsigned long rgb, std::chrono::milliseconds shown);
    // The window's width and height in pixels; false when it is not there.
    bool GetSize(unsigned long window, int& width, int& height);
    // The window's pixels as it shows on the screen now (0xRRGGBB, row by row), of its part on the screen;
    // empty on failure.
    std::vector<unsigned long> Capture(unsigned long window);
    // How many top-level windows are on the screen (mapped and viewable), menus and boxes included.
    int CountShownWindows();
    // Asks the window to close, as a window manager does for its close box.
    bool CloseWindow(unsigned long window);

private:
    _XDisplay* Connection();
    unsigned long FindWindow(const std::string& title);
    // The server's time now (as its events carry it): input stamped with it reads as the user's, a double
    // click included.
    unsigned long ServerTime();
    // A key (detail: its key code) or a button (detail: 1 left, 3 right) pressed and released at (x, y)
    // of the window, given as fractions of its width and height.
    bool SendPressAndRelease(unsigned long window, bool bKey, unsigned detail, double x, double y);

    // The same at pixel (x, y) of the window, with the pointer at (rootX, rootY) of the screen.
    bool SendPressAndReleaseAt(unsigned long window, bool bKey, unsigned detail, int x, int y, int rootX, int rootY);

    Child m_server;
    Child m_windowManager;
    std::unique_ptr<TempDir> m_windowManagerHome;  // its settings and cache: the defaults, nothing of the user's
    std::string m_name;
    std::string m_error;
    _XDisplay* m_display = nullptr;
    unsigned long m_timeWindow = 0;  // an unmapped window of ours whose property changes tell the time
};

} // namespace zf::test
