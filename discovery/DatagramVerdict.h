// What the verdicts of both discovery protocols on a received datagram share: the log lines a verdict
// asks for, in order, written by the worker that carries the verdict out, and the sender's address text.
#pragma once

#include "core/SysOut.h"
#include "platform/winapi/CString.h"

#include <cstddef>
#include <vector>

struct sockaddr_in;

struct DiscoveryLogLine {
    SysOutKind kind;     // kLogPlain, kLogWarning or kLogError
    CString text;        // without the line feed
};
using DiscoveryLogLines = std::vector<DiscoveryLogLine>;

// Writes lines [nFirst, nEnd) to the log, each with the front end of its kind (clamped to the lines there are).
void WriteDiscoveryLogLines(const DiscoveryLogLines& lines, size_t nFirst, size_t nEnd);

// The sender's address of a datagram as "%i.%i.%i.%i"; "0.0.0.0" for a null address.
CString SenderIPText(const sockaddr_in* pFrom);
