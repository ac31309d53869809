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
// The whole content of a file (UTF-8 path, as ToNative gives it); false when it cannot be opened or a read
// fails, and then content holds what was read before the failure.
bool ReadFileContent(const std::string& nativePath, std::string* content);

} // namespace zf::fs
