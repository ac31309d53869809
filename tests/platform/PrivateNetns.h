// Puts the calling thread (and the threads it starts later) into a fresh network namespace with only the
// loopback device, up. Socket tests run only there, never on the machine's own networks.
#pragma once

#include "tools/testsupport/NetNsFixture.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

namespace zf::test {

inline bool EnterLoopbackOnlyNetns() {
    if (::unshare(CLONE_NEWNET) != 0) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::strcpy(req.ifr_name, "lo");
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    ::close(fd);
    return ok;
}

// Waits up to 5 s until a device of the calling thread's namespace is running with a carrier (a veth
// gets it shortly after both ends are up); whether it did.
inline bool WaitForCarrier(const char* device) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool running = false;
    for (int i = 0; i < 5000 && !running; ++i) {
        ifreq req{};
        std::strncpy(req.ifr_name, device, IFNAMSIZ - 1);
        running = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0 && (req.ifr_flags & IFF_RUNNING);
        if (!running) ::usleep(1000);
    }
    ::close(fd);
    return running;
}

} // namespace zf::test

// In a test body or SetUp only (in a helper the skip would end the helper, not the test). Under
// ZF_REQUIRE_NETNS=1 a machine without namespaces fails the test instead of skipping it.
#define ZF_REQUIRE_PRIVATE_NETNS()                                                                  \
    do {                                                                                            \
        if (const std::string zfLabel_ = zf::test::NetnsLabelProblem(); !zfLabel_.empty()) FAIL() << zfLabel_; \
        if (!zf::test::EnterLoopbackOnlyNetns()) {                                                  \
            if (zf::test::NetNsRequired()) FAIL() << "ZF_REQUIRE_NETNS: no private network namespace"; \
            GTEST_SKIP() << "needs root for a network namespace";                                  \
        }                                                                                           \
    } while (0)

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>

namespace zf::test {

// A second network namespace held by a thread of this process: sockets created through Run() live there,
// and commands run there through Exec(). Linked to the test's namespace by a veth pair with Link().
class PeerNetns {
public:
    PeerNetns() : m_thread([this] { Main(); }) {
        if (const std::string problem = NetnsLabelProblem(); !problem.empty()) ADD_FAILURE() << problem;
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait(g, [this] { return m_tid != 0; });
    }
    ~PeerNetns() {
        Run(nullptr);
        m_thread.join();
    }
    bool Ok() const { return m_ok; }
    // Runs f on the namespace's thread and waits for it; a null f ends the thread.
    void Run(std::function<void()> f) {
        bool done = false;
        std::unique_lock<std::mutex> g(m_lock);
        m_tasks.push_back([&, f] {
            if (f) f();
            std::lock_guard<std::mutex> g2(m_lock);
            done = true;
            m_cv.notify_all();
        });
        m_stop = !f;
        m_cv.notify_all();
        m_cv.wait(g, [&] { return done; });
    }
    int Exec(const std::string& cmd) const {
        return std::system(("nsenter -t " + std::to_string(m_tid) + " -n sh -c '" + cmd + "'").c_str());
    }
    // A veth pair between the calling thread's namespace (pcDev, pcCidr) and this one (peerDev, peerCidr).
    bool Link(const std::string& pcDev, const std::string& pcCidr, const std::string& peerDev, const std::string& peerCidr) {
        const std::string tid = std::to_string(m_tid);
        return std::system(("ip link add " + pcDev + " type veth peer name " + peerDev + " netns " + tid +
                            " && ip addr add " + pcCidr + " brd + dev " + pcDev + " && ip link set " + pcDev + " up").c_str()) == 0 &&
               Exec("ip link set lo up && ip addr add " + peerCidr + " brd + dev " + peerDev + " && ip link set " + peerDev + " up") == 0 &&
               WaitForCarrier(pcDev.c_str());  // only then is the PC's end in the interface list
    }

private:
    void Main() {
        const bool ok = ::unshare(CLONE_NEWNET) == 0;
        std::unique_lock<std::mutex> g(m_lock);
        m_ok = ok;
        m_tid = static_cast<long>(::syscall(SYS_gettid));
        m_cv.notify_all();
        for (;;) {
            m_cv.wait(g, [this] { return !m_tasks.empty(); });
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            const bool last = m_stop && m_tasks.empty();
            g.unlock();
            task();
            g.lock();
            if (last) return;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    bool m_ok = false;
    long m_tid = 0;
    std::thread m_thread;
};

} // namespace zf::test
