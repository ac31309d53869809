// The calling thread's last system error, as the desktop platform keeps it (GetLastError/SetLastError),
// and the platform's error codes, shared by every stand-in (plain integers, as the platform's are).
//
// Our stand-ins set it where the platform's calls would; it is independent of errno, which the C library
// overwrites freely.
#pragma once

#include "platform/winapi/CString.h"

inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr int ERROR_BAD_FORMAT = 11;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr int ERROR_TIMEOUT = 1460;
inline constexpr int ERROR_NO_ASSOCIATION = 1155;
inline constexpr int ERROR_CANCELLED = 1223;
inline constexpr int ERROR_MORE_DATA = 234;
inline constexpr int ERROR_DIRECTORY = 267;  // the directory name is invalid
inline constexpr int ERROR_NO_MORE_ITEMS = 259;
inline constexpr int ERROR_CANTREAD = 1012;
inline constexpr int ERROR_CANTWRITE = 1013;
inline constexpr int ERROR_REGISTRY_QUOTA_LIMIT = 613;

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

namespace zf::sys {
// The platform error code that stands for a POSIX errno value (ENOENT -> ERROR_FILE_NOT_FOUND, ...).
DWORD ErrorFromErrno(int err);
} // namespace zf::sys
