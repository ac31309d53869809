// Path and file-system helpers: path-buffer wrappers, joining, leading and trailing slashes, existence,
// type and size tests, moving, deleting and copying files (also by wildcard mask), mask listings,
// sorting, and the program's own directory from its command line.
//
// "/" is the separator that is added; "/" and "\" are both recognised when slashes are removed, tested or
// split (see platform/posix/FileSystem.h for how a "\" reaches the file system). Buffer forms work on wide
// buffers of kPathBufferChars characters and never write past them: a result that would not fit fails.
//
// Two families of existence tests:
//  - status tests (HasFileStatus, FileExists, GetFileSizeByStatus) ask for exactly that path, file or
//    directory;
//  - search tests (IsExistingFile, IsExistingDir) search for the path, so a wildcard mask is accepted and
//    its first match (in the listing's sorted order) decides.
// Nothing here logs or shows anything; results report failures.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/CStringList.h"
#include "platform/winapi/Geometry.h"

#include <cstdint>

inline constexpr int kPathBufferChars = 2048;

// ---- path-buffer wrappers (in place on a wide buffer of kPathBufferChars) ----
wchar_t* PathFileNamePart(wchar_t* path);      // the last part; the buffer itself for a null or empty path
wchar_t* PathExtensionPart(wchar_t* path);     // the last "." of the last part, or the terminator
void PathStripExtension(wchar_t* path);
int PathJoinInPlace(wchar_t* path, const wchar_t* more);   // one "/" between; "." and ".." resolved
int PathStripFileName(wchar_t* path);          // 1 when something was removed
int PathChangeExtension(wchar_t* path, const wchar_t* extension);

// ---- joining and slashes ----
int AppendNameToDir(CString* path, CString name);
CString JoinDirAndName(CString directory, CString name);
void RemoveTrailingSlash(CString* path);
CString WithoutTrailingSlash(CString path);
void RemoveLeadingSlash(CString* path);
CString WithoutLeadingSlash(CString path);
void AddTrailingSlash(CString* path);
CString WithTrailingSlash(CString path);
int RemoveTrailingChar(CString* text, wchar_t c);

// ---- tests and sizes ----
int HasFileStatusW(const wchar_t* path);
int HasFileStatus(CString path);
int FileExistsW(const wchar_t* path);
int FileExists(CString path);
int GetFileSizeByStatusW(const wchar_t* path, uint64_t* size);
int GetFileSizeByStatus(CString path, uint64_t* size);
int IsExistingFileW(const wchar_t* path);
int IsExistingFile(CString path);
int IsExistingDirW(const wchar_t* path);
int IsExistingDir(CString path);
CString GetFileSizeTextW(const wchar_t* path);   // "%I64u" of the size, "?" when not an existing file
CString GetFileSizeText(CString path);

// ---- file operations ----
int MoveOrRenameFileW(const wchar_t* source, const wchar_t* target);   // 0 when the target exists
int MoveOrRenameFile(CString source, CString target);
int DeleteFileIfExistsW(const wchar_t* path);   // 1 when missing or deleted; 0 for a directory
int DeleteFileIfExists(CString path);
int DeleteFilesByMask(CString mask);
int CopyFilesByMask(CString mask, CString targetDirectory, int failIfExists);
int ListFilesByMask(CString mask, CStringList* names, CStringList* paths);
int FindFirstFileByMask(CString mask, CString* name, CString* path);
void SortStringList(CStringList* list);
void SortPointsByX(CPoint* points, int count);

// The program's path and directory as the command line started it (a relative start is taken against the
// current directory); name (may be null) is appended to the directory. Buffers hold kPathBufferChars.
int GetProgramDirectory(wchar_t* directory, wchar_t* programPath, const wchar_t* name);
int GetCommandLinePath(int index, wchar_t* out);
