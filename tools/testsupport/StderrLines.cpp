/*
 * Captures the process's stderr line by line. Start puts the write end of a pipe on descriptor 2
 * and starts a thread running Read, which splits what arrives at newlines and hands each line to
 * m_onLine. Stop puts the saved descriptor back, which lets the reader drain the pipe and reach
 * end-of-file before the join. A second Start while capturing returns false. StartsWithLogPrefix
 * tells whether a line begins with an optional kind tag and a bracketed timestamp.
 */
#include "tools/testsupport/StderrLines.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zf::test {

bool StderrLines::Start() {
    if (m_thread.joinable()) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // Room for bursts, so that a busy writer seldom waits for the reader.
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    // Keeps a copy of the real stderr so that Stop can put it back.
    m_savedStderr = ::dup(STDERR_FILENO);
    if (m_savedStderr < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (m_savedStderr >= 0) ::close(m_savedStderr);
        m_savedStderr = -1;
        return false;
    }
    ::close(fds[1]);
    m_readFd = fds[0];
    m_thread = std::thread([this] { Read(); });
    return true;
}

void StderrLines::Stop() {
    if (!m_thread.joinable()) return;
    // The pipe's last write end goes with this: the reader sees its end once all is read.
    ::dup2(m_savedStderr, STDERR_FILENO);
    ::close(m_savedStderr);
    m_savedStderr = -1;
    m_thread.join();
    ::close(m_readFd);
    m_readFd = -1;
}

void StderrLines::Read() {
    std::vector<char> buf(1 << 16);
    std::string partial;
    for (;;) {
        const ssize_t n = ::read(m_readFd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means no write end is left; other errors also end the loop.
        if (n <= 0) break;
        partial.append(buf.data(), static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = partial.find('\n', start)) != std::string::npos; start = nl + 1)
            m_onLine(std::string_view(partial.data() + start, nl - start));
        // Keeps only the unfinished tail for the next read.
        partial.erase(0, start);
    }
    // Text with no final newline is still delivered, as one last line.
    if (!partial.empty()) m_onLine(partial);
}

bool StartsWithLogPrefix(std::string_view line) {
    static const std::string_view kinds[] = {"[Warning]", "[Important]", "[Error]", "[DALI]", "[Force]", "[Unknown]"};
    for (std::string_view kind : kinds) {
        // At most one kind tag is removed.
        if (line.substr(0, kind.size()) == kind) {
            line.remove_prefix(kind.size());
            break;
        }
    }
    // "[dd.mm.yy h:mm:ss] " or with a two-digit hour.
    auto digits = [&line](size_t at, size_t count) {
        for (size_t i = at; i < at + count; ++i)
            if (i >= line.size() || line[i] < '0' || line[i] > '9') return false;
        return true;
    };
    // 19 is the length with a one-digit hour. The length check comes first so that indexing up to
    // line[9] stays in range.
    if (line.size() < 19 || line[0] != '[' || !digits(1, 2) || line[3] != '.' || !digits(4, 2) || line[6] != '.' ||
        !digits(7, 2) || line[9] != ' ')
        return false;
    size_t at = 10;
    if (!digits(at, 1)) return false;
    // A one-digit hour leaves at at 11, which needs at least 19 characters; a two-digit hour
    // leaves it at 12, which needs 20.
    at += digits(at + 1, 1) ? 2 : 1;
    return line.size() >= at + 8 && line[at] == ':' && digits(at + 1, 2) && line[at + 3] == ':' && digits(at + 4, 2) &&
           line[at + 6] == ']' && line[at + 7] == ' ';
}

}  // namespace zf::test
