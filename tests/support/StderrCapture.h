// Captures what the process writes to file descriptor 2 (the debugger output) through a pipe, until
// Finish() puts the old standard error back and returns the bytes. A reader thread drains the pipe, so
// writers never block on a full pipe.
#pragma once

#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace zf::test {

class StderrCapture {
public:
    StderrCapture() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
        m_readFd = fds[0];
        m_reader = std::thread([this] {
            char buf[65536];
            for (;;) {
                const ssize_t n = ::read(m_readFd, buf, sizeof buf);
                if (n <= 0) break;
                std::lock_guard<std::mutex> g(m_lock);
                m_text.append(buf, static_cast<size_t>(n));
            }
        });
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() { Finish(); }

    // Restores standard error and returns everything captured (only the first call captures).
    std::string Finish() {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);  // closes the last write end of the pipe: the reader sees EOF
            ::close(m_saved);
            m_saved = -1;
            m_reader.join();
            ::close(m_readFd);
        }
        return m_text;
    }

    // What has been captured so far, while the capture goes on.
    std::string Text() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_text;
    }

private:
    mutable std::mutex m_lock;
    int m_saved = -1;
    int m_readFd = -1;
    std::thread m_reader;
    std::string m_text;
};

} // namespace zf::test
