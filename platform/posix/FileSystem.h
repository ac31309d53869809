// File-system stand-ins: what the library's path helpers expect of the desktop platform's file calls,
// built on POSIX.
//
// Paths are wide texts as everywhere in the library and go to the kernel as UTF-8. "/" is the separator;
// a "\" written by code that composes paths the desktop way is read as a separator too (it is turned
// into "/" on the way to the kernel), so file names that contain a backslash cannot be addressed.
//
// Behaviour kept from the desktop platform:
//  - a move never overwrites its target (renameat2 RENAME_NOREPLACE; across file systems a copy that is
//    created exclusively, then the source is unlinked);
//  - deleting a file never removes a directory;
//  - a copy is written to a temporary file beside the target and renamed into place, so a failed copy
//    never leaves a truncated target and a file copied onto itself is not destroyed; the modification
//    time is kept;
//  - wildcard masks: "*" and "?" in the last path part, compared without case (ASCII and the Latin
//    letters of U+00C0-U+017F, independent of the process locale); "*" and "*.*" match every name and
//    "name.*" also matches "name"; "." and ".." are never reported; entries come back sorted (by the
//    case-folded name, then ordinally).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zf::fs {

inline constexpr wchar_t kSeparator = L'/';
inline bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::string ToNative(std::wstring_view path);
std::wstring FromNative(std::string_view path);

// The running program's file as the kernel names it (/proc/self/exe), native; empty when unknown.
std::string RunningProgramFile();

struct Status {
    bool isDirectory = false;
    uint64_t size = 0;
};
// stat() of exactly that path (links followed). False when it does not exist or cannot be reached.
bool GetStatus(std::wstring_view path, Status* status);

struct Entry {
    std::wstring name;   // the entry's own name
    std::wstring path;   // the mask's directory part (as written) followed by the name
    bool isDirectory = false;
};
// The entries a mask names. A last part without wildcards names that one entry (when it exists); a mask
// that ends in a separator names nothing.
std::vector<Entry> Search(std::wstring_view mask);
bool MatchMask(std::wstring_view pattern, std::wstring_view name);
wchar_t FoldCase(wchar_t c);

bool MoveNoReplace(std::wstring_view from, std::wstring_view to);
bool DeleteFileOnly(std::wstring_view path);   // false for a directory or a missing path
bool CopyFileTo(std::wstring_view from, std::wstring_view to, bool failIfExists);

bool GetCurrentDir(std::wstring* dir);
// The process's command-line words (argv), from /proc/self/cmdline.
bool GetCommandLineWords(std::vector<std::wstring>* words);

} // namespace zf::fs
