/*
 * Runs a headless weston compositor as a child process on a socket of its own in the object's
 * runtime directory, waits until the socket takes connections, and gives clients the environment
 * that points them at it. Start checks that weston and Qt's Wayland plugin exist, then polls the
 * socket; Stop ends the child, clears the socket name and removes the error file, and the
 * destructor calls Stop. Until Start has returned true, ClientEnvironment gives an empty
 * WAYLAND_DISPLAY.
 */
#include "WestonServer.h"

#include <QLibraryInfo>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zf::test {

namespace {
constexpr const char* kWeston = "/usr/bin/weston";

// Whether a client can connect to the socket yet (it may exist a moment before weston listens on it).
bool Accepts(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit together with its terminating zero; a path too long counts as not
    // accepting rather than being cut short.
    if (socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}
} // namespace

WestonServer::~WestonServer() { Stop(); }

bool WestonServer::IsInstalled() {
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
    return access(kWeston, X_OK) == 0 && access(plugin.toLocal8Bit().constData(), R_OK) == 0;
}

bool WestonServer::Start(int width, int height) {
    if (!IsInstalled()) {
        m_error = "weston or Qt's Wayland platform (qt6-wayland) is not installed";
        return false;
    }
    if (m_runtimeDir.Path().empty()) {
        m_error = "no runtime directory";
        return false;
    }
    static std::atomic<int> s_nStarted{0};
    // The process id plus a counter shared by all instances gives each start its own socket name,
    // e.g. the second start in process 4242 uses "zf-weston-4242-2".
    const std::string socket = "zf-weston-" + std::to_string(getpid()) + "-" + std::to_string(++s_nStarted);
    // No configuration of the user's and no screen lock while a test runs: the same compositor on every
    // machine.
    m_server = StartChild({kWeston, "--backend=headless-backend.so", "--socket=" + socket, "--width=" + std::to_string(width),
                           "--height=" + std::to_string(height), "--no-config", "--idle-time=0"},
                          {{"XDG_RUNTIME_DIR", m_runtimeDir.Path().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", nullptr}});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_server.pid > 0 && std::chrono::steady_clock::now() < end) {
        if (Accepts(m_runtimeDir.File(socket))) {
            m_socket = socket;
            return true;
        }
        // A non-negative result is taken as the child having ended: pid becomes -1, which stops
        // the poll before the 20 s limit and reports the error file.
        if (WaitForChild(m_server.pid, std::chrono::milliseconds(50)) >= 0) m_server.pid = -1;
    }
    m_error = "weston did not start: " + ReadWholeFile(m_server.errFile);
    Stop();
    return false;
}

void WestonServer::Stop() {
    StopChild(m_server.pid);
    m_server.pid = -1;
    m_socket.clear();
    if (!m_server.errFile.empty()) std::remove(m_server.errFile.c_str());
    m_server.errFile.clear();
}

std::vector<std::pair<std::string, const char*>> WestonServer::ClientEnvironment() const {
    // These pointers refer to this object's strings, so they stay valid only while it lives and
    // until Stop clears the socket name.
    return {{"XDG_RUNTIME_DIR", m_runtimeDir.Path().c_str()},
            {"WAYLAND_DISPLAY", m_socket.c_str()},
            {"DISPLAY", nullptr},
            {"QT_QPA_PLATFORM", "wayland"}};
}

} // namespace zf::test
