#include "WestonServer.h"

#include <QLibraryInfo>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace zf::test {

namespace {
constexpr const char* kWeston = "/usr/bin/weston";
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
    m_socket = "zf-weston-" + std::to_string(getpid());
    // No configuration of the user's, no screen lock while a test runs.
    m_server = StartChild({kWeston, "--backend=headless-backend.so", "--socket=" + m_socket, "--width=" + std::to_string(width),
                           "--height=" + std::to_string(height), "--no-config", "--idle-time=0"},
                          {{"XDG_RUNTIME_DIR", m_runtimeDir.Path().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", nullptr}});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_server.pid > 0 && std::chrono::steady_clock::now() < end) {
        if (access(m_runtimeDir.File(m_socket).c_str(), F_OK) == 0) return true;
        if (WaitForChild(m_server.pid, std::chrono::milliseconds(0)) >= 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_error = "weston did not start: " + ReadWholeFile(m_server.errFile);
    Stop();
    return false;
}

void WestonServer::Stop() {
    StopChild(m_server.pid);
    m_server.pid = -1;
    if (!m_server.errFile.empty()) std::remove(m_server.errFile.c_str());
    m_server.errFile.clear();
}

std::vector<std::pair<std::string, const char*>> WestonServer::ClientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", m_runtimeDir.Path().c_str()},
            {"WAYLAND_DISPLAY", m_socket.c_str()},
            {"DISPLAY", nullptr},
            {"QT_QPA_PLATFORM", "wayland"}};
}

} // namespace zf::test
