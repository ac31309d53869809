// Registry access for the library's users and the default browser.
//
// The functions read, write, delete and list values of the registry store (platform/winapi/RegistryStore.h),
// read and write an adapter's TCP/IP settings under "Comm\<adapter>\Parms\TcpIp" and find the default
// web browser. Results are 1 for success and 0 for failure. A write that fails (one that would grow the
// store beyond what is read back, above all) leaves the store as it was and logs one error line; nothing
// else is logged, and nothing is shown or thrown. A null key path, value name or data pointer returns 0
// without touching the store.
//
// Writes create a missing key path; reads and deletions never do (a missing key is a failed read).
// Sizes are the platform's: texts are counted in UTF-16 units, so a text value read with the 2048-byte
// limit holds at most 1023 characters before its terminator.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/CStringList.h"
#include "platform/winapi/RegistryStore.h"

inline constexpr DWORD kRegReadLimitBytes = 2048;
// The smallest text buffer RegReadString may be given without a capacity: the 2048-byte limit decodes to
// at most 1024 characters plus the terminator.
inline constexpr int kRegStringBufferChars = 1025;

int RegReadDword(HKEY root, const wchar_t* key, const wchar_t* value, DWORD* result);
// buffer holds kRegStringBufferChars (or capacity) characters; a value that does not fit fails.
int RegReadString(HKEY root, const wchar_t* key, const wchar_t* value, wchar_t* buffer, int capacity = kRegStringBufferChars);
int RegReadString(HKEY root, const wchar_t* key, const wchar_t* value, CString* text);
// data holds kRegReadLimitBytes (or capacity) bytes; *size (may be null) receives the bytes read.
int RegReadBinary(HKEY root, const wchar_t* key, const wchar_t* value, BYTE* data, DWORD* size,
                  DWORD capacity = kRegReadLimitBytes);
int RegWriteDword(HKEY root, const wchar_t* key, const wchar_t* value, DWORD data);
// The text must be shorter than 2048 UTF-16 units; a longer one is refused (0).
int RegWriteMultiString(HKEY root, const wchar_t* key, const wchar_t* value, const wchar_t* text);
int RegWriteBinary(HKEY root, const wchar_t* key, const wchar_t* value, const BYTE* data, DWORD size);
int RegRemoveValue(HKEY root, const wchar_t* key, const wchar_t* value);
// *count = 0 and the list emptied first; a missing key leaves them so (and is not created).
void RegListValueNames(HKEY root, const wchar_t* key, int* count, CStringList* list);
int QueryKeyValueNames(HKEY key, int* count, CStringList* list);

int ReadAdapterTcpIpSettings(CString* ip, int* dhcp, const wchar_t* adapter, CString* mask, CString* gateway, CString* dns);
int WriteAdapterTcpIpSettings(const wchar_t* ip, int dhcp, const wchar_t* adapter, const wchar_t* mask,
                              const wchar_t* gateway, const wchar_t* dns);

// The registered "http" open command's program: the text up to the first `.exe"`, quotes turned into
// blanks and trimmed. 0 (path untouched) when the command has no quoted ".exe" path.
int ExtractBrowserPathFromCommand(const CString& command, CString* path);
// The default browser's program path: the registered command of HKEY_CLASSES_ROOT
// "http\shell\open\command" when it names one, otherwise "xdg-open" found on PATH (which opens the desktop
// user's default browser), otherwise "x-www-browser" found on PATH (the system's default browser on Debian).
// 0 (path untouched) when none is there; callers then fall back to "firefox".
int GetDefaultBrowserPath(CString* path);
// Opens url in the default browser (GetDefaultBrowserPath, else "firefox") without waiting.
// 1 when the browser program was started; otherwise an error line names it with the system's error.
int OpenUrlInDefaultBrowser(const CString& url);
