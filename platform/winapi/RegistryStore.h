// The registry calls of the desktop platform over a file-backed store of our own.
//
// Keys live under the predefined roots (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
// HKEY_USERS); key paths are separated by "\" and compared without case, as are value names. Values are
// typed byte strings exactly as the platform stores them: REG_DWORD is 4 little-endian bytes, text types
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-16LE code units, terminators included - so sizes are the
// platform's (an 11-character text with two terminators is 26 bytes). TextToRegBytes / RegBytesToText
// convert between that and our wide text.
//
// The store is one text file, by default "$XDG_CONFIG_HOME/ZevlinFinder/registry" (~/.config when the
// variable is unset); SetRegistryStoreFile changes it (tests, or a portable set-up). Every call reads the
// file afresh and a change rewrites it atomically (temporary file + rename) under an flock on
// "<file>.lock", so several processes and threads can share it; the last write of a value wins. A file
// that is not a store (wrong first line) is never overwritten: calls then fail with ERROR_CANTREAD.
//
// RegCreateKeyExW creates missing keys (and reports REG_CREATED_NEW_KEY); RegOpenKeyExW never does.
// Limits kept from the platform: key names up to 255 characters, value names up to 16383, value data up
// to 1 MiB. The whole file may not grow beyond the 1 MiB that is read back (zf::fs::kMaxFileContentBytes;
// a value takes about twice its size there): a change that would make it larger is refused with
// ERROR_REGISTRY_QUOTA_LIMIT and the store stays as it was. Handles are checked: a closed or unknown handle
// gives ERROR_INVALID_HANDLE.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/SystemError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RegKeyHandle;
using HKEY = RegKeyHandle*;
using LSTATUS = LONG;
using REGSAM = DWORD;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

HKEY RegPredefinedKey(DWORD id);
#define HKEY_CLASSES_ROOT (RegPredefinedKey(0x80000000u))
#define HKEY_CURRENT_USER (RegPredefinedKey(0x80000001u))
#define HKEY_LOCAL_MACHINE (RegPredefinedKey(0x80000002u))
#define HKEY_USERS (RegPredefinedKey(0x80000003u))


inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM desired,
                        void* securityAttributes, HKEY* result, LPDWORD disposition);
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, HKEY* result);
LSTATUS RegCloseKey(HKEY key);
// data null with cbData given: the size only. A buffer smaller than the value: ERROR_MORE_DATA, nothing
// copied, *cbData = the size needed.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key that has no sub-keys.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Values in the order they were first written. *cchName: in, the buffer's characters; out, the name's
// length without the terminator.
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD cbData);
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD cchClass, void* lastWriteTime);
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD cchClass, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                         LPDWORD maxValueLen, LPDWORD securityDescriptor, void* lastWriteTime);

namespace zf::reg {

// Empty: back to the default location.
void SetRegistryStoreFile(const std::string& path);
std::string RegistryStoreFile();

// Wide text to the platform's UTF-16LE bytes, with one terminator (two when multi is set).
std::vector<uint8_t> TextToRegBytes(std::wstring_view text, bool multi);
// UTF-16LE bytes (an odd last byte is ignored) to wide text, up to the first NUL code unit.
std::wstring RegBytesToText(const uint8_t* bytes, size_t count);

} // namespace zf::reg
