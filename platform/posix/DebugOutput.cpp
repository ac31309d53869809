#include "platform/posix/DebugOutput.h"

#include <cerrno>
#include <string>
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

namespace {

constexpr size_t kCollectedMax = 64 * 1024;

struct Collected {
    int depth = 0;
    std::string bytes;
};
thread_local Collected t_collected;

void WriteCollected() noexcept {
    WriteRaw(t_collected.bytes.data(), t_collected.bytes.size());
    t_collected.bytes.clear();
}

} // namespace

CollectOutput::CollectOutput() { ++t_collected.depth; }

CollectOutput::~CollectOutput() {
    if (--t_collected.depth == 0) WriteCollected();
}

} // namespace zf::debug

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    std::string utf8 = zf::cp::EncodeUtf8(lpOutputString);
    if (zf::debug::t_collected.depth > 0) {
        zf::debug::t_collected.bytes += utf8;
        if (zf::debug::t_collected.bytes.size() >= zf::debug::kCollectedMax) zf::debug::WriteCollected();
        return;
    }
    zf::debug::WriteRaw(utf8.data(), utf8.size());
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    OutputDebugStringW(zf::cp::DecodeAnsi(lpOutputString).c_str());
}
