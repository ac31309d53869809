// The debugger-output channel (the platform's OutputDebugString): here the standard error stream.
//
// Each call is one write() of the whole text in UTF-8 (repeated only for the rest of a partial write),
// so a line reaches the stream whole; callers that must keep lines of several threads apart serialise
// their calls (the logger does). Nothing is buffered.
#pragma once

#include "platform/winapi/CString.h"

#include <cstddef>

void OutputDebugStringW(LPCWSTR lpOutputString);
// Narrow text is taken as ANSI text, as the platform does.
void OutputDebugStringA(LPCSTR lpOutputString);

namespace zf::debug {
// Writes bytes as they are, without allocating (for reports made when memory is short).
void WriteRaw(const char* bytes, size_t count) noexcept;
} // namespace zf::debug
