#include "platform/posix/DebugOutput.h"

#include <cerrno>
#include <unistd.h>

namespace zf::debug {

void WriteRaw(const char* bytes, size_t count) noexcept {
    while (count > 0) {
        const ssize_t n = ::write(STDERR_FILENO, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nothing sensible to do when the debugger output itself fails
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

} // namespace zf::debug

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    const std::string utf8 = zf::cp::EncodeUtf8(lpOutputString);
    zf::debug::WriteRaw(utf8.data(), utf8.size());
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    OutputDebugStringW(zf::cp::DecodeAnsi(lpOutputString).c_str());
}
