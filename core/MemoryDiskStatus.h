// Status helpers: the machine's memory, drive letters, the free and total space of a disk in megabytes,
// and the tag of the build toolset.
//
// Memory figures are the kernel's (platform/posix/SystemStatus.h says how they map onto the desktop
// platform's). There are no drive letters here: every drive counts as absent (FindRemovableDrive gives
// 'D' with both outs 0). The disk-space query takes a path; a path that starts with the drive "c:"
// stands for the root file system ("c:" and "c:\" are "/", "c:\logs" is "/logs"), another drive letter
// fails, any other path is asked for as it stands.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// The available physical memory in bytes followed by " B". The int outs (each may be null) receive the
// available and total physical memory in bytes, saturated at 2147483647, and the available share of the
// page file in percent.
CString GetMemoryStatusText(int* pnAvailPhys, int* pnTotalPhys, int* pnPageFilePercent);
// The memory load "42%"; the outs (each may be null) receive "avail / total KB (share%)" of the physical
// memory and the page file, "avail / total MB (share%)" of the virtual address space and the available
// extended virtual memory in bytes.
CString GetMemoryStatusTextEx(CString* pszPhysical, CString* pszPageFile, CString* pszVirtual, CString* pszExtendedVirtual);

// The first removable drive from the start letter on (towards Z, or towards A with bBackward), else the
// last present drive met, else 'D'. A start that is no letter means D forward and Z backward.
wchar_t FindRemovableDrive(int bBackward, wchar_t chStart, int* pbAnyPresent, int* pbRemovableFound);
// Upper-case letters of removable drives and lower-case letters of other present drives; the number of
// removable drives.
int GetDriveLetters(CString* pszLetters);
// 1 when the drive is present; *pnType gets the drive type for a letter (1: no root directory), nothing
// for another character.
int IsDrivePresent(wchar_t chDrive, int* pnType);
int IsDrivePresentOfPath(CString szPath, int* pnType);
int IsRemovableDrive(wchar_t chDrive);
int IsRemovableDriveOfPath(CString szPath);

// Free and total megabytes (1,048,576 bytes) of the volume holding the path; the free figure is all free
// space of the volume. 1 on success; on failure both outs receive 0. Figures beyond the outs' ranges
// saturate.
int GetDiskFreeSpaceMB(CString szPath, uint32_t* pnFreeMB, int* pnTotalMB);

// The build toolset's version number (major * 100 + minor); *pszTag (may be null) names it, e.g. "GCC 12".
int GetBuildToolTag(CString* pszTag);
