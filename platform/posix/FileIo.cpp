/*
 * Loops over POSIX read and write until transfers are whole, and reads a bounded regular file
 * whole. WriteAll advances a pointer past each partial write and retries EINTR; ReadUpTo gathers
 * bytes until count or end of file. ReadFileContent opens without blocking, uses fstat to refuse
 * anything but a regular file within kMaxFileContentBytes, then reads 16 kB chunks through
 * ReadUpTo. Its exits go through finish, which fills the optional outputs, and the descriptor is
 * closed with errno kept on each path.
 */
#include "platform/posix/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
        // A short write returns fewer bytes and the loop resumes after them: 10 written of 25
        // leaves 15 for the next call.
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
        // Zero means end of file, so done may be below count, and is 0 at once for a file already
        // at its end.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool ReadFileContent(const std::string& nativePath, std::string* content, FileContentStatus* status) {
    // finish stores bytes and outcome only where the caller passed pointers; the result is true
    // only for Read.
    const auto finish = [&](FileContentStatus outcome, std::string bytes) {
        if (content) *content = std::move(bytes);
        if (status) *status = outcome;
        return outcome == FileContentStatus::Read;
    };
    // Not blocking: a FIFO opens at once even without a writer, and a terminal does not become ours.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return finish(FileContentStatus::CannotOpen, std::string());
    // refuse sets the errno the caller chose after close, since close could change it, and hands
    // back empty content.
    const auto refuse = [&](FileContentStatus outcome, int err) {
        ::close(fd);
        errno = err;
        return finish(outcome, std::string());
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(FileContentStatus::CannotOpen, errno);
    // A FIFO or device is refused here, before any read could wait on it; a directory reports
    // EISDIR, anything else EINVAL.
    if (!S_ISREG(st.st_mode)) return refuse(FileContentStatus::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxFileContentBytes)
        return refuse(FileContentStatus::TooLarge, EFBIG);
    std::string bytes;
    try {
        // The size only sizes the reserve; the loop reads until end of file whatever fstat said,
        // and a failed allocation lands in the catch below.
        bytes.reserve(static_cast<size_t>(st.st_size));
        char chunk[16384];
        for (;;) {
            const long long n = ReadUpTo(fd, chunk, sizeof chunk);
            // A failed read hands back the bytes gathered so far with ReadFailed, and the read's
            // errno survives the close.
            if (n < 0) {
                const int err = errno;
                ::close(fd);
                errno = err;
                return finish(FileContentStatus::ReadFailed, std::move(bytes));
            }
            if (n == 0) break;
            bytes.append(chunk, static_cast<size_t>(n));
            // A file that grows while it is read is held to the same bound.
            if (bytes.size() > kMaxFileContentBytes) return refuse(FileContentStatus::TooLarge, EFBIG);
        }
    } catch (...) {
        ::close(fd);  // memory ran out for the bytes: the file is not left open
        throw;
    }
    ::close(fd);
    return finish(FileContentStatus::Read, std::move(bytes));
}

} // namespace zf::fs
