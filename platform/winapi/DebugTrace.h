// The framework's debug trace: developer diagnostics that never reach the log file.
//
// Lines go to a replaceable sink. The default sink writes them to the debugger output (standard error) in
// a debug build, or in any build when the environment variable ZF_DEBUG_TRACE is set; otherwise they are
// dropped, as the framework's trace is in a release build.
#pragma once

#include "platform/winapi/Format.h"

#include <functional>
#include <string>

using DebugTraceSink = std::function<void(const std::wstring&)>;

// Replaces the sink (an empty function restores the default); returns the previous one.
DebugTraceSink SetDebugTraceSink(DebugTraceSink sink);
void DebugTraceText(const std::wstring& text);

template <class... A>
void DebugTrace(const wchar_t* format, const A&... args) {
    DebugTraceText(zf::fmt::FormatW(format, args...));
}
