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

// The depth is a plain number, so that output during the thread's (or the process's) end, after the
// collected text is gone, still finds it 0 and writes directly.
thread_local int t_collectDepth = 0;
thread_local std::string t_collected;

void WriteCollected() noexcept {
    WriteRaw(t_collected.data(), t_collected.size());
    t_collected.clear();
}

} // namespace

CollectOutput::CollectOutput() { ++t_collectDepth; }

CollectOutput::~CollectOutput() {
    if (--t_collectDepth == 0) WriteCollected();
}

} // namespace zf::debug

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    const std::string utf8 = zf::cp::EncodeUtf8(lpOutputString);
    if (zf::debug::t_collectDepth > 0) {
        zf::debug::t_collected += utf8;
        if (zf::debug::t_collected.size() >= zf::debug::kCollectedMax) zf::debug::WriteCollected();
        return;
    }
    zf::debug::WriteRaw(utf8.data(), utf8.size());
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    OutputDebugStringW(zf::cp::DecodeAnsi(lpOutputString).c_str());
}
