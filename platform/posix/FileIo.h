// Whole reads and writes on file descriptors: a write loops over partial writes and interruptions, a
// read loops until the end of the file. Errors are reported as errno values, untouched by the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zf::fs {

// Writes all count bytes; false (errno set) when the kernel refuses some of them.
bool WriteAll(int fd, const void* data, size_t count);
// Reads up to count bytes, going on after short reads until count bytes or the end of the file; the
// number read, or -1 (errno set) when a read fails.
long long ReadUpTo(int fd, void* data, size_t count);

// The most ReadFileContent takes: far above any configuration file or store the program reads, and small
// enough that no file can take its memory or hold it up for long.
inline constexpr size_t kMaxFileContentBytes = size_t{1} << 20;

// How a whole-file read ended.
enum class FileContentStatus {
    Read,         // the whole file
    CannotOpen,   // errno from the open
    NotRegular,   // a directory, FIFO, device or socket: refused before anything was read
    TooLarge,     // more than kMaxFileContentBytes: refused, nothing kept
    ReadFailed,   // errno from the read; what came before the failure is kept
};

// The whole content of a regular file of at most kMaxFileContentBytes (UTF-8 path, as ToNative gives it).
// Nothing else is read, and nothing waits: a FIFO without a writer or a device is refused at once. True
// only for Read; otherwise content holds what was read before a failed read and is empty for the other
// outcomes. *status (may be null) tells which.
bool ReadFileContent(const std::string& nativePath, std::string* content, FileContentStatus* status = nullptr);

} // namespace zf::fs
