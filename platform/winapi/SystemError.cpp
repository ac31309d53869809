/*
 * Keeps a last-error code per thread, starting at ERROR_SUCCESS in every thread, and maps POSIX
 * errno values onto the platform's error codes.
 */
#include "platform/winapi/SystemError.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

namespace zf::sys {

DWORD ErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // An unmatched value keeps its number with bit 29 set, so errno 17 becomes 0x20000011 and
    // cannot equal any code listed above.
    default: return 0x20000000u | static_cast<DWORD>(err);  // customer bit: a POSIX error without a twin
    }
}

} // namespace zf::sys
