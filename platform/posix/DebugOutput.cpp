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

void zf::debug::OutputDebugPieces(std::initializer_list<std::wstring_view> pieces) {
    if (t_collectDepth > 0) {
        // Encoded straight into what is collected: no text of its own per line.
        for (std::wstring_view piece : pieces) zf::cp::AppendUtf8(piece, t_collected);
        if (t_collected.size() >= kCollectedMax) WriteCollected();
        return;
    }
    std::string utf8;
    for (std::wstring_view piece : pieces) zf::cp::AppendUtf8(piece, utf8);
    WriteRaw(utf8.data(), utf8.size());
}

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    zf::debug::OutputDebugPieces({std::wstring_view(lpOutputString)});
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    OutputDebugStringW(zf::cp::DecodeAnsi(lpOutputString).c_str());
}
