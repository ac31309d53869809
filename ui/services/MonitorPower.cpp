#include "ui/services/MonitorPower.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <mutex>

namespace {

// Xlib's default error handler ends the process; a refusal of ours is only a failed switch.
std::mutex g_xLock;
bool g_xFailed = false;

int NoteXError(Display*, XErrorEvent*) {
    g_xFailed = true;
    return 0;
}

// A connection of our own to the display for one exchange, with X errors noted instead of fatal.
class DisplayConnection {
public:
    explicit DisplayConnection(const std::string& name)
        : m_guard(g_xLock), m_display(name.empty() ? nullptr : XOpenDisplay(name.c_str())) {
        g_xFailed = false;
        if (m_display) m_previous = XSetErrorHandler(NoteXError);
    }
    ~DisplayConnection() {
        if (!m_display) return;
        XCloseDisplay(m_display);
        XSetErrorHandler(m_previous);
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    Display* Get() const { return m_display; }
    // True when power management is there.
    bool HasDpms() const {
        int event = 0, error = 0;
        return m_display && DPMSQueryExtension(m_display, &event, &error) && DPMSCapable(m_display);
    }
    // Waits for the server to have handled every request; false when it refused one.
    bool Synced() const {
        XSync(m_display, False);
        return !g_xFailed;
    }

private:
    std::lock_guard<std::mutex> m_guard;
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

} // namespace

int SwitchDisplayPower(const std::string& displayName, bool bOn) {
    DisplayConnection x(displayName);
    if (!x.HasDpms()) return 0;
    CARD16 level = 0;
    BOOL enabled = False;
    if (!DPMSInfo(x.Get(), &level, &enabled)) return 0;
    if (!enabled) {
        if (bOn) return 1;  // without power management the monitors are on
        DPMSEnable(x.Get());  // forcing a level needs it switched on
    }
    DPMSForceLevel(x.Get(), bOn ? DPMSModeOn : DPMSModeOff);
    return x.Synced() ? 1 : 0;
}

