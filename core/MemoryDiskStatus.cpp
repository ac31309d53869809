/*
 * Reads the memory figures from the system-status layer on each call and formats them, and answers
 * drive-letter and disk-space questions on a platform without drive letters. Every drive query
 * goes through DriveType, which reports "no root directory" for every letter. As a result no drive
 * is ever present or removable, and the drive-scanning functions return their defaults. Disk space
 * is read for the path that ToVolumePath derives from a drive path. The build tag comes from the
 * compiler's predefined macros.
 */
#include "core/MemoryDiskStatus.h"

#include "core/TextConversion.h"
#include "platform/posix/SystemStatus.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kDriveTypeNoRootDir = 1;

// Byte counts above INT_MAX report INT_MAX instead of wrapping.
int SaturatedInt(uint64_t value) { return static_cast<int>(std::min<uint64_t>(value, INT_MAX)); }

// The percentage is whole and truncated; an empty total gives 0 rather than a division by zero.
uint32_t PercentOf(uint64_t part, uint64_t whole) { return whole ? static_cast<uint32_t>(part * 100 / whole) : 0; }

CString AvailOfTotal(uint64_t avail, uint64_t total, int shift, const wchar_t* unit) {
    CString text;
    // Shift 10 gives KB and shift 20 gives MB, while the share uses the unshifted bytes. 2,097,152
    // of 4,194,304 bytes with shift 10 reads "2048 / 4096 KB (50%)".
    text.Format(L"%I64u / %I64u %s (%lu%%)", avail >> shift, total >> shift, unit, PercentOf(avail, total));
    return text;
}

bool IsDriveLetter(wchar_t c) { return c >= L'A' && c <= L'Z'; }

// No drive letters exist on this platform.
int DriveType(wchar_t) { return kDriveTypeNoRootDir; }
// A type above 1 means present and a type of 2 means removable; with DriveType fixed at 1, both
// tests are always false.
bool DrivePresent(wchar_t letter) { return DriveType(letter) > kDriveTypeNoRootDir; }
bool DriveRemovable(wchar_t letter) { return DriveType(letter) == 2; }

// The file-system path a drive path stands for; false for a drive other than "c:".
bool ToVolumePath(const CString& path, CString* out) {
    // Only the second character is checked for ':'. "C:\logs" and "c:/logs" both become "/logs",
    // "c:" becomes "/", and an empty path is asked for as ".".
    if (path.GetLength() >= 2 && path[1] == L':') {
        if (UpperCaseLetter(path[0]) != L'C') return false;
        CString rest = path.Mid(2);
        rest.TrimLeft(L"/\\");
        *out = L"/" + rest;
        return true;
    }
    *out = path.IsEmpty() ? CString(L".") : path;
    return true;
}

} // namespace

CString GetMemoryStatusText(int* pnAvailPhys, int* pnTotalPhys, int* pnPageFilePercent) {
    zf::sys::MemoryStatus s;
    zf::sys::ReadMemoryStatus(&s);
    if (pnAvailPhys) *pnAvailPhys = SaturatedInt(s.availPhys);
    if (pnTotalPhys) *pnTotalPhys = SaturatedInt(s.totalPhys);
    if (pnPageFilePercent) *pnPageFilePercent = static_cast<int>(PercentOf(s.availPageFile, s.totalPageFile));
    CString text;
    text.Format(L"%I64u B", s.availPhys);
    return text;
}

CString GetMemoryStatusTextEx(CString* pszPhysical, CString* pszPageFile, CString* pszVirtual, CString* pszExtendedVirtual) {
    zf::sys::MemoryStatus s;
    zf::sys::ReadMemoryStatus(&s);
    if (pszPhysical) *pszPhysical = AvailOfTotal(s.availPhys, s.totalPhys, 10, L"KB");
    if (pszPageFile) *pszPageFile = AvailOfTotal(s.availPageFile, s.totalPageFile, 10, L"KB");
    if (pszVirtual) *pszVirtual = AvailOfTotal(s.availVirtual, s.totalVirtual, 20, L"MB");
    if (pszExtendedVirtual) pszExtendedVirtual->Format(L"%I64u", s.availExtendedVirtual);
    CString load;
    load.Format(L"%lu%%", s.load);
    return load;
}

wchar_t FindRemovableDrive(int bBackward, wchar_t chStart, int* pbAnyPresent, int* pbRemovableFound) {
    if (pbAnyPresent) *pbAnyPresent = 0;
    if (pbRemovableFound) *pbRemovableFound = 0;
    wchar_t result = L'D';
    wchar_t start = UpperCaseLetter(chStart);
    if (!IsDriveLetter(start)) start = bBackward ? L'Z' : L'D';
    const int step = bBackward ? -1 : 1;
    // The loop ends once stepping leaves A-Z. With no drive present, result is never set, so 'D'
    // comes back and both outs stay 0.
    for (wchar_t c = start; IsDriveLetter(c); c = static_cast<wchar_t>(c + step)) {
        if (!DrivePresent(c)) continue;
        result = c;
        if (pbAnyPresent) *pbAnyPresent = 1;
        if (DriveRemovable(c)) {
            if (pbRemovableFound) *pbRemovableFound = 1;
            break;
        }
    }
    return result;
}

int GetDriveLetters(CString* pszLetters) {
    CString letters;
    int removable = 0;
    for (wchar_t c = L'A'; c <= L'Z'; ++c) {
        if (!DrivePresent(c)) continue;
        if (DriveRemovable(c)) {
            letters += c;
            ++removable;
        } else {
            // Lower case marks a present drive that is not removable.
            letters += static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    if (pszLetters) *pszLetters = letters;
    return removable;
}

int IsDrivePresent(wchar_t chDrive, int* pnType) {
    const wchar_t letter = UpperCaseLetter(chDrive);
    if (!IsDriveLetter(letter)) return 0;
    if (pnType) *pnType = DriveType(letter);
    return DrivePresent(letter) ? 1 : 0;
}

int IsDrivePresentOfPath(CString szPath, int* pnType) { return szPath.IsEmpty() ? 0 : IsDrivePresent(szPath[0], pnType); }

int IsRemovableDrive(wchar_t chDrive) {
    const wchar_t letter = UpperCaseLetter(chDrive);
    return IsDriveLetter(letter) && DrivePresent(letter) && DriveRemovable(letter) ? 1 : 0;
}

int IsRemovableDriveOfPath(CString szPath) { return szPath.IsEmpty() ? 0 : IsRemovableDrive(szPath[0]); }

int GetDiskFreeSpaceMB(CString szPath, uint32_t* pnFreeMB, int* pnTotalMB) {
    CString volume;
    uint64_t total = 0, free = 0;
    const bool ok = ToVolumePath(szPath, &volume) && zf::sys::ReadVolumeSpace(volume.view(), &total, &free);
    // A failed lookup reports 0 for both figures, never partial values.
    if (!ok) total = free = 0;
    // Shifting by 20 turns bytes into megabytes.
    if (pnFreeMB) *pnFreeMB = static_cast<uint32_t>(std::min<uint64_t>(free >> 20, UINT32_MAX));
    if (pnTotalMB) *pnTotalMB = SaturatedInt(total >> 20);
    return ok ? 1 : 0;
}

int GetBuildToolTag(CString* pszTag) {
#if defined(__clang__)
    // Clang is tested first because it also defines __GNUC__.
    const wchar_t* name = L"Clang";
    const int major = __clang_major__, minor = __clang_minor__;
#elif defined(__GNUC__)
    const wchar_t* name = L"GCC";
    const int major = __GNUC__, minor = __GNUC_MINOR__;
#else
    const wchar_t* name = L"C++";
    const int major = 0, minor = 0;
#endif
    if (pszTag) pszTag->Format(L"%s %i", name, major);
    // GCC 12.2 gives 1202 and the tag "GCC 12".
    return major * 100 + minor;
}
