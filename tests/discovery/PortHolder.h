// Another program holding UDP port 20034: a child process with one socket on the port, in the network
// namespace of the calling thread, until Stop() or the destructor. Bound like a second copy of this program
// would bind it: tied to one device, or to all addresses without one.
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zf::test {

class PortHolder {
public:
    PortHolder() = default;
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    ~PortHolder() { Stop(); }

    // Starts the child and returns once its socket is bound; false when it could not bind (or start).
    bool Start(const std::string& device = {}, unsigned port = 20034) {
        int ready[2], hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return false;
        if (::pipe2(hold, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here on: the test process may run other threads.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(static_cast<uint16_t>(port));
            const bool ok = fd >= 0 &&
                            (device.empty() || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device.c_str(),
                                                            static_cast<socklen_t>(device.size() + 1)) == 0) &&
                            ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0;
            const char said = ok ? 'R' : 'F';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &said, 1);
            char c;
            while (ok && ::read(hold[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(ok ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char said = 0;
        const bool started = m_pid > 0 && ::read(ready[0], &said, 1) == 1 && said == 'R';
        ::close(ready[0]);
        if (!started) Stop();
        return started;
    }

    // Ends the child (its socket closes with it).
    void Stop() {
        if (m_hold >= 0) ::close(m_hold);  // end of file: the child leaves
        m_hold = -1;
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
};

} // namespace zf::test
