/*
 * Runs a private X server (Xvfb), optionally with openbox as its window manager, and drives
 * windows on it through one Xlib connection that is opened lazily. Start picks a display number
 * and waits until Xvfb writes that number back through -displayfd. StartWindowManager needs the
 * connection that Start made possible, and returns only once openbox frames a probe window.
 * Finding, clicking, typing, covering and capturing all go through Connection(), which opens the
 * display named in m_name (set by Start or Attach) on first use. Synthetic input is sent with
 * XSendEvent and stamped with the server's own time, taken from a property change on a hidden
 * window. Stop closes the connection before it ends the window manager and the server, and the
 * destructor calls it.
 */
#include "XvfbServer.h"

#include "support/WaitUntil.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace zf::test {

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kOpenbox = "/usr/bin/openbox";
// Passed to openbox only when it is readable; otherwise openbox runs without --config-file.
constexpr const char* kOpenboxSettings = "/etc/xdg/openbox/rc.xml";

// Xlib's default error handler ends the process; a window that goes away while the tree is walked
// (the program makes and drops windows of its own) only makes that one query fail.
class IgnoreXErrors {
public:
    // The handler returns 0 for every error, so a failed request is simply dropped;
    // XSetErrorHandler hands back the previous handler, which is kept so it can be restored.
    explicit IgnoreXErrors(Display* d) : m_display(d), m_previous(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
    ~IgnoreXErrors() {
        // Syncing first makes replies to requests still queued arrive while the ignoring handler
        // is installed, not after the old one is back.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoreXErrors(const IgnoreXErrors&) = delete;
    IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};
} // namespace

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::IsInstalled() { return access(kXvfb, X_OK) == 0; }

bool XvfbServer::Start(int width, int height) {
    if (!IsInstalled()) {
        m_error = "Xvfb is not installed";
        return false;
    }
    // A display number of this process's own: servers started at the same time in other network
    // namespaces cannot see this one's listening socket and would take a number it uses.
    static std::atomic<int> started{0};
    for (int attempt = 0; attempt < 5 && m_name.empty(); ++attempt) {
        // Each process gets its own run of numbers, 1000 to 60999. For example, pid 1234 on its
        // first start gives 1000 + 9872 % 60000 = 10872, and a retry gives 10873.
        const int number = 1000 + (static_cast<int>(getpid()) * 8 + started++) % 60000;
        int fds[2];
        if (pipe(fds) != 0) {
            m_error = "pipe failed";
            return false;
        }
        // Only the read end is marked close-on-exec; the write end must survive exec, because its
        // number is passed to Xvfb.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // Xvfb writes the display's number once it takes clients.
        m_server = StartChild({kXvfb, ":" + std::to_string(number), "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                              {});
        // With the parent's copy of the write end closed, read sees end of file once Xvfb closes
        // its copy or dies.
        close(fds[1]);
        std::string ready;
        pollfd p{fds[0], POLLIN, 0};
        // Reading stops at a newline, end of file, a read error, or 20 s without a byte. Each poll
        // waits afresh, so a slow but steady writer is not cut off.
        while (m_server.pid > 0 && poll(&p, 1, 20000) == 1) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            ready += c;
        }
        close(fds[0]);
        // Only the exact number that was asked for counts as ready; any other text, or none, is a
        // failed attempt.
        if (ready == std::to_string(number)) {
            m_name = ":" + ready;
        } else {
            // The error log is read before Stop, which removes the file and clears m_name for the
            // next attempt.
            m_error = "Xvfb did not start: " + ReadWholeFile(m_server.errFile);
            Stop();
        }
    }
    return !m_name.empty();
}

bool XvfbServer::IsWindowManagerInstalled() { return access(kOpenbox, X_OK) == 0; }

namespace {

// The 32-bit values of a window's property; empty when it is not set.
std::vector<long> WindowProperty(Display* d, Window window, const char* name) {
    std::vector<long> values;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for at most 64 values; Xlib returns 32-bit property items as an array of long, which is
    // why the data is read as long.
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 64, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
        if (format == 32) values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
        XFree(data);
    }
    return values;
}

std::vector<long> RootProperty(Display* d, const char* name) { return WindowProperty(d, DefaultRootWindow(d), name); }

} // namespace

// Connection() must succeed first, so Start or Attach has to come before this.
bool XvfbServer::StartWindowManager() {
    Display* d = Connection();
    if (!d) {
        m_error = "no X server";
        return false;
    }
    if (!IsWindowManagerInstalled()) {
        m_error = "openbox is not installed";
        return false;
    }
    // The packaged settings, none of the user's, and its cache in a folder of its own.
    std::vector<std::string> argv = {kOpenbox, "--sm-disable"};
    if (access(kOpenboxSettings, R_OK) == 0) argv.insert(argv.end(), {"--config-file", kOpenboxSettings});
    // Each call makes a fresh folder for openbox's config and cache; any earlier one is released.
    m_windowManagerHome = std::make_unique<TempDir>();
    const std::string config = m_windowManagerHome->File("config"), cache = m_windowManagerHome->File("cache");
    m_windowManager = StartChild(argv, {{"DISPLAY", m_name.c_str()}, {"XDG_CONFIG_HOME", config.c_str()}, {"XDG_CACHE_HOME", cache.c_str()}});
    // It announces itself before it manages the windows mapped after that: a window mapped too early
    // would stay unmanaged. So a probe window is mapped until it gets a frame.
    const auto announced = [d] { return !RootProperty(d, "_NET_SUPPORTING_WM_CHECK").empty(); };
    // Two limits of 20 s each: first for the announcement on the root window, then for a probe
    // window to be managed.
    if (m_windowManager.pid > 0 && WaitUntil(announced, std::chrono::seconds(20), kCostlyLookPause)) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(d, probe);
            XSync(d, False);
            // openbox sets _NET_FRAME_EXTENTS on each window it frames, so its appearance shows
            // the probe is managed.
            const bool managed = WaitUntil([d, probe] { return !WindowProperty(d, probe, "_NET_FRAME_EXTENTS").empty(); },
                                           std::chrono::milliseconds(500), kCostlyLookPause);
            // Each probe is destroyed whether it was managed or not; a new one is mapped on the
            // next round, because one mapped before management began stays unmanaged.
            XDestroyWindow(d, probe);
            XSync(d, False);
            if (managed) return true;
        }
    }
    m_error = "openbox did not start: " + ReadWholeFile(m_windowManager.errFile);
    return false;
}

// Adds a full-width dock window at the top of the screen, then waits until the window manager
// shrinks the work area below it.
bool XvfbServer::AddTopPanel(int height) {
    Display* d = Connection();
    if (!d) return false;
    const int width = DisplayWidth(d, DefaultScreen(d));
    XSetWindowAttributes set;
    std::memset(&set, 0, sizeof set);
    set.background_pixel = 0x3050A0;
    const Window panel = XCreateWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &set);
    if (!panel) return false;
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // Left, right, top and bottom widths, then the start and end of each along its edge.
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    // For height 30 on a 1280-pixel screen, this reserves 30 rows at the top across columns 0 to
    // 1279.
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    // The older property takes only the first four values: left, right, top and bottom.
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XSizeHints hints;
    std::memset(&hints, 0, sizeof hints);
    hints.flags = USPosition | USSize;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(d, panel, &hints);
    XMapWindow(d, panel);
    XSync(d, False);
    const auto areaLeftFree = [d, height] {
        const std::vector<long> area = RootProperty(d, "_NET_WORKAREA");
        // _NET_WORKAREA holds x, y, width and height for each desktop, so area[1] is the first
        // desktop's top edge.
        return area.size() >= 4 && area[1] == height;
    };
    return WaitUntil(areaLeftFree, std::chrono::seconds(20), kCostlyLookPause);
}

// Uses a server that was started elsewhere: only the name is set, and success means a connection
// could be opened.
bool XvfbServer::Attach(const std::string& name) {
    m_name = name;
    return Connection() != nullptr;
}

void XvfbServer::Stop() {
    // The connection goes first; the time window belonged to it, so its id is dropped too and
    // ServerTime makes a new one on the next connection.
    if (m_display) XCloseDisplay(m_display);
    m_display = nullptr;
    m_timeWindow = 0;
    StopChild(m_windowManager.pid);
    m_windowManager.pid = -1;
    if (!m_windowManager.errFile.empty()) std::remove(m_windowManager.errFile.c_str());
    m_windowManager.errFile.clear();
    m_windowManagerHome.reset();
    StopChild(m_server.pid);
    m_server.pid = -1;
    m_name.clear();
    if (!m_server.errFile.empty()) std::remove(m_server.errFile.c_str());
    m_server.errFile.clear();
}

_XDisplay* XvfbServer::Connection() {
    // A failed open leaves m_display null, so the next call tries again.
    if (!m_display && !m_name.empty()) m_display = XOpenDisplay(m_name.c_str());
    return m_display;
}

// Looks at the root's children and, for each one, one level below (a window manager's frame). It
// returns the first viewable window whose _NET_WM_NAME matches the title byte for byte, or 0.
unsigned long XvfbServer::FindWindow(const std::string& title) {
    Display* d = Connection();
    if (!d) return 0;
    IgnoreXErrors ignore(d);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const auto shownWithTitle = [&](Window w) {
        XWindowAttributes attributes;
        // Windows that are unmapped or have an unmapped ancestor are skipped, so a closed window
        // stops being found even while it still exists.
        if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) return false;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool same = false;
        if (XGetWindowProperty(d, w, netName, 0, 256, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
            data) {
            // Reads at most 256 32-bit units (1024 bytes), so a longer title is cut off and never
            // matches.
            same = format == 8 && std::string(reinterpret_cast<char*>(data), items) == title;
            XFree(data);
        }
        return same;
    };
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    // XQueryTree lists children from the bottom of the stacking order to the top, so the lowest
    // matching window wins.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (shownWithTitle(children[i])) {
            found = children[i];
            continue;
        }
        // Under a window manager the program's window lies in the manager's frame.
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (!XQueryTree(d, children[i], &root, &parent, &inner, &innerCount)) continue;
        for (unsigned k = 0; k < innerCount && !found; ++k) {
            if (shownWithTitle(inner[k])) found = inner[k];
        }
        if (inner) XFree(inner);
    }
    if (children) XFree(children);
    return found;
}

// Returns CurrentTime when there is no connection; otherwise the first call creates the 1x1
// InputOnly window that listens for property changes.
unsigned long XvfbServer::ServerTime() {
    Display* d = Connection();
    if (!d) return CurrentTime;
    if (!m_timeWindow) {
        XSetWindowAttributes set;
        std::memset(&set, 0, sizeof set);
        set.event_mask = PropertyChangeMask;
        m_timeWindow = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &set);
    }
    // A change of a property of ours comes back as an event that carries the server's time.
    const Atom atom = XInternAtom(d, "ZF_TEST_TIME", False);
    // Appending zero bytes changes nothing but still produces a PropertyNotify event.
    XChangeProperty(d, m_timeWindow, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    // Blocks until that event arrives for this window; other events stay queued.
    XWindowEvent(d, m_timeWindow, PropertyChangeMask, &e);
    return e.xproperty.time;
}

bool XvfbServer::HasWindow(const std::string& title) { return FindWindow(title) != 0; }

// Polls every 50 ms; a limit of zero checks exactly once.
unsigned long XvfbServer::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (const unsigned long w = FindWindow(title)) return w;
        if (std::chrono::steady_clock::now() >= end) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool XvfbServer::SendPressAndRelease(unsigned long window, bool bKey, unsigned detail, double x, double y) {
    Display* d = Connection();
    if (!d) return false;
    IgnoreXErrors ignore(d);  // the window may go meanwhile
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) return false;
    // x and y are fractions of the window's size, truncated. For example, 0.5 on a 400-pixel-wide
    // window gives 200.
    const int atX = static_cast<int>(x * attributes.width), atY = static_cast<int>(y * attributes.height);
    // Where that is on the screen: a window manager's frame lies between the window and the root.
    int rootX = 0, rootY = 0;
    Window child = 0;
    // The result is not checked; if translation fails, the root position stays 0,0.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), atX, atY, &rootX, &rootY, &child);
    return SendPressAndReleaseAt(window, bKey, detail, atX, atY, rootX, rootY);
}

// Clicks at a screen position on whichever window shows there, rather than on a given one.
bool XvfbServer::ClickAt(int x, int y, unsigned button) {
    Display* d = Connection();
    if (!d) return false;
    // Windows reach beyond the screen's edges, the pointer does not.
    if (x < 0 || y < 0 || x >= DisplayWidth(d, DefaultScreen(d)) || y >= DisplayHeight(d, DefaultScreen(d))) return false;
    IgnoreXErrors ignore(d);
    // Down the window tree to the window that shows at the point, as the server finds it for the pointer.
    const Window root = DefaultRootWindow(d);
    Window target = root;
    int localX = x, localY = y;
    for (;;) {
        Window child = 0;
        // Each step reports the child of the current target that holds the point; the loop stops
        // at the deepest one. localX and localY are then in that window's coordinates.
        if (!XTranslateCoordinates(d, root, target, x, y, &localX, &localY, &child)) return false;
        if (!child) break;
        target = child;
    }
    // A point over nothing but the root sends no event and returns false.
    return target != root && SendPressAndReleaseAt(target, false, button, localX, localY, x, y);
}

bool XvfbServer::SendPressAndReleaseAt(unsigned long window, bool bKey, unsigned detail, int x, int y, int rootX, int rootY) {
    Display* d = Connection();
    if (!d) return false;
    IgnoreXErrors ignore(d);  // the window may go meanwhile
    const int types[2] = {bKey ? KeyPress : ButtonPress, bKey ? KeyRelease : ButtonRelease};
    const long masks[2] = {bKey ? KeyPressMask : ButtonPressMask, bKey ? KeyReleaseMask : ButtonReleaseMask};
    // The press and the release carry the same server time.
    const Time time = ServerTime();
    for (int i = 0; i < 2; ++i) {
        // Key and button events share their layout; only the meaning of the detail differs.
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xbutton.type = types[i];
        e.xbutton.display = d;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.time = time;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        if (bKey) e.xkey.keycode = detail;
        else e.xbutton.button = detail;
        // A button's release carries the button as held.
        if (!bKey && i == 1) e.xbutton.state = Button1Mask << (detail - 1);
        e.xbutton.same_screen = True;
        // propagate is True, so the event goes up to ancestors when the window itself does not
        // select that mask. If the press cannot be sent, the release is not sent either.
        if (!XSendEvent(d, window, True, masks[i], &e)) return false;
    }
    // Flushes both events to the server before returning.
    XSync(d, False);
    return true;
}

bool XvfbServer::SendClick(unsigned long window, double x, double y, unsigned button) {
    return SendPressAndRelease(window, false, button, x, y);
}

bool XvfbServer::SendDoubleClick(unsigned long window, double x, double y) {
    // Two full press-and-release pairs, back to back; each pair fetches the server time anew.
    return SendClick(window, x, y) && SendClick(window, x, y);
}

bool XvfbServer::SendKey(unsigned long window, unsigned long keysym) {
    Display* d = Connection();
    // The keycode is 0 when there is no connection or the keysym is not mapped, and then nothing
    // is sent.
    const KeyCode code = d ? XKeysymToKeycode(d, keysym) : 0;
    // Key events go to the window's top-left corner.
    return code != 0 && SendPressAndRelease(window, true, code, 0, 0);
}

bool XvfbServer::HasFocus(unsigned long window) {
    Display* d = Connection();
    if (!d) return false;
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(d, &focus, &revertTo);
    // Only an exact match counts: focus on a child of the window, or on its frame, gives false.
    return focus == window;
}

// Covers the window's area on the screen with a plain window of one colour for the given time,
// blocking the calling thread meanwhile.
bool XvfbServer::CoverFor(unsigned long window, unsigned long rgb, std::chrono::milliseconds shown) {
    Display* d = Connection();
    XWindowAttributes attributes;
    if (!d || !XGetWindowAttributes(d, window, &attributes)) return false;
    int x = 0, y = 0;
    Window child = 0;
    // The window's top-left corner in screen coordinates, where the cover goes.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XSetWindowAttributes set;
    std::memset(&set, 0, sizeof set);
    set.override_redirect = True;  // no window manager may move it elsewhere
    set.background_pixel = rgb;    // a 24-bit true-colour screen: the pixel is the colour
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &set);
    if (!cover) return false;
    XMapRaised(d, cover);
    XSync(d, False);
    std::this_thread::sleep_for(shown);
    XDestroyWindow(d, cover);
    XSync(d, False);
    return true;
}

bool XvfbServer::GetSize(unsigned long window, int& width, int& height) {
    Display* d = Connection();
    if (!d) return false;
    IgnoreXErrors ignore(d);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Returns the pixels row by row, each masked to 24 bits, or an empty vector on failure. When the
// window is partly off screen, the rows are narrower than the window.
std::vector<unsigned long> XvfbServer::Capture(unsigned long window) {
    std::vector<unsigned long> pixels;
    Display* d = Connection();
    if (!d) return pixels;
    IgnoreXErrors ignore(d);
    XWindowAttributes attributes, screen;
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(d, window, &attributes) || !XGetWindowAttributes(d, DefaultRootWindow(d), &screen) ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
        return pixels;
    }
    // Only the part on the screen can be read.
    const int left = std::max(0, -x), top = std::max(0, -y);
    // For example, a 400-pixel-wide window at x = -100 on a 1280-pixel screen gives left 100 and
    // width min(400, 1380) - 100 = 300.
    const int width = std::min(attributes.width, screen.width - x) - left, height = std::min(attributes.height, screen.height - y) - top;
    if (width <= 0 || height <= 0) return pixels;
    XImage* image = XGetImage(d, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) pixels.push_back(XGetPixel(image, col, row) & 0xFFFFFFul);
    }
    XDestroyImage(image);
    return pixels;
}

// Counts the root's viewable children, which includes frames, panels and covers as well as client
// windows; returns -1 when there is no connection or the query fails.
int XvfbServer::CountShownWindows() {
    Display* d = Connection();
    if (!d) return -1;
    IgnoreXErrors ignore(d);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return -1;
    int shown = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable) ++shown;
    }
    if (children) XFree(children);
    return shown;
}

// Asks the window to close the way a window manager does, by sending WM_DELETE_WINDOW; the program
// decides what happens next.
bool XvfbServer::CloseWindow(unsigned long window) {
    Display* d = Connection();
    if (!d) return false;
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window.
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XSync(d, False);
    return sent;
}

} // namespace zf::test
