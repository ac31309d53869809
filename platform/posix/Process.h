// Starting programs, documents and URLs (the platform's ShellExecuteEx) and the process handles that
// come back.
//
// A program is started with posix_spawn and an argument vector, never through a shell: the parameter
// text is split into arguments by the platform's command-line rules (SplitCommandLine). Everything else
// (a document, a directory, a URL) is handed to "xdg-open". The child gets /dev/null as standard input,
// none of our other descriptors, default signal handling, and a process group of its own, so that a
// time-out can end it together with whatever it started.
//
// Every child is reaped: a small thread per child waits for it and records its exit code, so no zombie
// remains whether or not anybody waits for the handle. The handle (WaitForSingleObject, CloseHandle)
// may be closed at any time.
#pragma once

#include "platform/winapi/Handle.h"

#include <string>
#include <string_view>
#include <vector>

constexpr DWORD STILL_ACTIVE = 259;

namespace zf::proc {

enum class Verb {
    Open,   // run a program, or open a document / URL with its application
    RunAs,  // the same with administrator rights (pkexec when we are not root already)
};

struct LaunchRequest {
    CString file;        // program, document, directory or URL
    CString parameters;  // command-line text for a program (ignored for documents and URLs)
    CString directory;   // working directory of the child (not of one that pkexec starts); empty: ours
    Verb verb = Verb::Open;
    bool hidden = false;  // no visible output: the child's standard output and error go to /dev/null
    // When set, the child's standard output goes into this file (relative to our working directory),
    // created anew or emptied, as a command script's "> file" does; with hidden, its errors still go to
    // /dev/null. A file that cannot be opened makes the start fail.
    CString outputFile;
};

// Starts what the request names. Returns the process handle, which the caller closes, or null with
// GetLastError() telling why (ERROR_FILE_NOT_FOUND; ERROR_ACCESS_DENIED when an elevated start finds no
// "pkexec"; ERROR_NO_ASSOCIATION when there is no "xdg-open"; ERROR_DIRECTORY when a relative file must
// be handed over by its absolute path but our working directory cannot be told, because it was removed
// while we run; ...).
//
// The file is looked up as on Linux: a text with a scheme ("http://...", "mailto:...") is a URL; a text
// with a "/" is a path (relative to our working directory, "./setip.cmd"), used as given; a bare name is a
// program looked up along PATH (FindOnPath: as execvp does, except where PATH is unset), so it is a file of
// the working directory only where PATH says so ("." or an empty entry). An executable regular file is
// run; anything else that exists is opened with "xdg-open".
//
// A relative file is always the one in our working directory, also for a child that starts in another
// one: a child given a directory of its own, which runs there, and a child that "pkexec" starts (RunAs
// when we are not root), which runs where pkexec puts it, in the administrator's home, whatever directory
// was given. Such a child is handed the files checked here (the program or the document, and "xdg-open"
// and "pkexec" found along PATH) by their absolute paths.
HANDLE Launch(const LaunchRequest& request);

// Starts a program that should outlive its start (a browser showing a page): program is a path, or a
// bare name looked up along PATH only; args follow it exactly as given, with no command-line splitting.
// The child gets the same set-up as with Launch, except that it leads a session of its own rather than
// only a process group, and keeps our standard output and error. It is reaped like every child, so the
// caller may close the handle at once. Returns the handle or null with GetLastError() set.
HANDLE LaunchDetached(const std::string& program, const std::vector<std::string>& args);

// The path of the first executable regular file called name along PATH, as the entry gives it (relative
// for a relative entry; an empty entry is the working directory, "."); "" when there is none, or when
// name is empty or holds a "/". With PATH unset the entries are /usr/local/bin:/usr/bin:/bin, where
// execvp would take /bin:/usr/bin.
std::string FindOnPath(const std::string& name);

// The program a file names, for running it and nothing else: a path when it is an executable regular
// file, a bare name only along PATH (FindOnPath), the working directory only where PATH names it;
// "" otherwise.
std::string FindProgram(const std::string& file);

// Splits a command-line text into arguments by the platform's rules: blanks and tabs separate; double
// quotes group (a quoted "" is an empty argument; "" inside quotes is one quote); 2n backslashes before
// a quote give n backslashes, 2n+1 give n and a literal quote; other backslashes are literal.
std::vector<std::wstring> SplitCommandLine(std::wstring_view text);

// Ends the child's whole process group (SIGKILL) if the child has not ended yet; TRUE when the signal
// went out. The handle's wait is satisfied once the child has been reaped.
BOOL KillProcessGroup(HANDLE hProcess);

} // namespace zf::proc

// The child's process id; 0 for an invalid handle.
DWORD GetProcessId(HANDLE hProcess);
// STILL_ACTIVE while it runs; then its exit status (128 + signal number for a child ended by a signal,
// or the code given to TerminateProcess).
BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode);
// Kills the child itself (not its group) unless it has ended already.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
