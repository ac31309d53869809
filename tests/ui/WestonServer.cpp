#include "WestonServer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace zf::test {

namespace {
constexpr const char* kWeston = "/usr/bin/weston";

bool Accepts(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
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

bool WestonServer::IsInstalled() { return access(kWeston, X_OK) == 0; }

bool WestonServer::Start() {
    if (!IsInstalled()) {
        m_error = "weston is not installed";
        return false;
    }
    if (RuntimeDir().empty()) {
        m_error = "no runtime directory";
        return false;
    }
    const std::string name = "zf-wayland-" + std::to_string(getpid());
    // No configuration of the machine's user and no screen saver: the same compositor on every machine.
    m_server = StartChild({kWeston, "--backend=headless-backend.so", "--socket=" + name, "--no-config", "--idle-time=0"},
                          {{"XDG_RUNTIME_DIR", RuntimeDir().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", nullptr}});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_server.pid > 0 && std::chrono::steady_clock::now() < end) {
        if (Accepts(RuntimeDir() + "/" + name)) {
            m_name = name;
            return true;
        }
        if (WaitForChild(m_server.pid, std::chrono::milliseconds(50)) >= 0) m_server.pid = -1;
    }
    m_error = "weston did not start: " + ReadWholeFile(m_server.errFile);
    Stop();
    return false;
}

void WestonServer::Stop() {
    StopChild(m_server.pid);
    m_server.pid = -1;
    m_name.clear();
    if (!m_server.errFile.empty()) std::remove(m_server.errFile.c_str());
    m_server.errFile.clear();
}

} // namespace zf::test
