// The debugger-output channel (the platform's OutputDebugString): here the standard error stream.
//
// Each call is one write() of the whole text in UTF-8 (repeated only for the rest of a partial write),
// so a line reaches the stream whole; callers that must keep lines of several threads apart serialise
// their calls (the logger does). Nothing is buffered, except where a thread asks for it (CollectOutput):
// then its texts are written together, in order, when it is done.
#pragma once

#include "platform/winapi/CString.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

void OutputDebugStringW(LPCWSTR lpOutputString);
// Narrow text is taken as ANSI text, as the platform does.
void OutputDebugStringA(LPCSTR lpOutputString);

namespace zf::debug {
// The pieces, one after the other, as one OutputDebugStringW of them joined would send them: a caller
// that has its text in pieces needs no copy to join them.
void OutputDebugPieces(std::initializer_list<std::wstring_view> pieces);

// Writes bytes as they are, without allocating (for reports made when memory is short).
void WriteRaw(const char* bytes, size_t count) noexcept;

// While an object of this class lives on a thread, what that thread sends to the debugger output is
// collected and written in one piece when the outermost one ends (and whenever 64 kB have gathered): a
// thread that logs a burst of lines pays for one write instead of one per line. The texts stay whole and
// in order; other threads write as before.
class CollectOutput {
public:
    CollectOutput();
    ~CollectOutput();
    CollectOutput(const CollectOutput&) = delete;
    CollectOutput& operator=(const CollectOutput&) = delete;
};
} // namespace zf::debug
