/*
 * Sends each trace line to a caller-set sink, swapped under a mutex, or else to
 * OutputDebugStringW; with NDEBUG that fallback writes only when an environment variable was
 * present at the first call.
 */
#include "platform/winapi/DebugTrace.h"

#include "platform/posix/DebugOutput.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex& SinkLock() {
    static std::mutex m;
    return m;
}

DebugTraceSink& Sink() {
    static DebugTraceSink s;
    return s;
}

bool DefaultSinkWrites() {
#ifdef NDEBUG
    static const bool on = std::getenv("ZF_DEBUG_TRACE") != nullptr;
    return on;
#else
    return true;
#endif
}

} // namespace

DebugTraceSink SetDebugTraceSink(DebugTraceSink sink) {
    std::lock_guard<std::mutex> g(SinkLock());
    DebugTraceSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

void DebugTraceText(const std::wstring& text) {
    DebugTraceSink sink;
    {
        std::lock_guard<std::mutex> g(SinkLock());
        // The sink is copied under the lock and called outside it, so a sink may itself trace or
        // swap sinks.
        sink = Sink();
    }
    if (sink) {
        sink(text);
        return;
    }
    if (!DefaultSinkWrites()) return;
    OutputDebugStringW(text.c_str());
}
