#include "platform/posix/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zf::fs {

bool WriteAll(int fd, const void* data, size_t count) {
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

long long ReadUpTo(int fd, void* data, size_t count) {
    char* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool ReadFileContent(const std::string& nativePath, std::string* content) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string bytes;
    char chunk[16384];
    bool ok = true;
    for (;;) {
        const long long n = ReadUpTo(fd, chunk, sizeof chunk);
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    if (content) *content = std::move(bytes);
    return ok;
}

} // namespace zf::fs
