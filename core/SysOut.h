// The process-wide logger and its twelve front ends.
//
// Every part of the system logs through WriteToLog and its siblings: a printf-style wide format (with the
// platform's meanings, see platform/Format.h) whose text gets a kind- and time-stamped prefix and goes to
// the debugger output (standard error here), one write per line.
#pragma once

#include "platform/CString.h"

enum SysOutKind : int {
    kLogPlain = 0,
    kLogWarning = 1,
    kLogImportant = 2,
    kLogError = 3,
    kLogDali = 4,
    kLogForce = 5,
};

// Hands one formatted text to the process-wide logger; the logger's WriteSysOut result.
int WriteSysOutText(const CString& text, int kind);

namespace zf::log_detail {
template <class... A>
int Write(int kind, bool newLine, const wchar_t* format, const A&... args) {
    std::wstring text = zf::fmt::FormatW(format, args...);
    if (newLine) text.push_back(L'\n');
    return WriteSysOutText(CString(std::move(text)), kind);
}
} // namespace zf::log_detail

template <class... A> int WriteToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogPlain, false, f, a...); }
template <class... A> int WriteWarnToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogWarning, false, f, a...); }
template <class... A> int WriteImportToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogImportant, false, f, a...); }
template <class... A> int WriteErrToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogError, false, f, a...); }
template <class... A> int WriteToDaliLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogDali, false, f, a...); }
template <class... A> int WriteForceToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogForce, false, f, a...); }
template <class... A> int WriteLnToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogPlain, true, f, a...); }
template <class... A> int WriteLnWarnToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogWarning, true, f, a...); }
template <class... A> int WriteLnImportToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogImportant, true, f, a...); }
template <class... A> int WriteLnErrToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogError, true, f, a...); }
template <class... A> int WriteLnToDaliLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogDali, true, f, a...); }
template <class... A> int WriteLnForceToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write(kLogForce, true, f, a...); }
template <class... A> int WriteToLogBase_pokus(int kind, int bAddNewLine, const wchar_t* f, const A&... a) {
    return zf::log_detail::Write(kind, bAddNewLine != 0, f, a...);
}
