/*
 * Handles path text and wraps zf::fs file-system calls. The wchar_t* functions edit fixed buffers
 * of kPathBufferChars characters in place. Joins and extension changes are built as std::wstring,
 * canonicalized where joining, and copied back only when they fit, so a call that fails leaves the
 * buffer as it was. The CString helpers trim blanks and add or remove one separator. The
 * existence, size, move, delete, copy and listing functions wrap zf::fs status and search calls,
 * and the command-line functions resolve a word against the current directory through the same
 * buffer routines.
 */
#include "core/Paths.h"

#include "platform/winapi/Crt.h"
#include "platform/posix/FileSystem.h"

#include <cwchar>
#include <string>
#include <vector>

using zf::fs::IsSeparator;

namespace {

// Copies text into a buffer of kPathBufferChars; false (buffer untouched) when it does not fit.
bool CopyToBuffer(wchar_t* buffer, const std::wstring& text) {
    // The terminator needs its own slot, so a text of exactly kPathBufferChars characters is
    // refused; the copy includes the terminator.
    if (text.size() >= static_cast<size_t>(kPathBufferChars)) return false;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

size_t BufferLength(const wchar_t* path) {
    // Stops at kPathBufferChars even without a terminator, so at most that many characters are
    // read.
    size_t n = 0;
    while (n < static_cast<size_t>(kPathBufferChars) && path[n]) ++n;
    return n;
}

// Resolves "." and ".." parts lexically, as the platform's path joining does.
std::wstring Canonical(const std::wstring& path) {
    // Empty and "." parts vanish and ".." removes the part before it; a leading ".." of a relative
    // path is kept, while one at the root is dropped. "/a/./b/../c/" gives "/a/c/", "../x" stays
    // as it is, "/.." gives "/" and "a/.." gives the empty text.
    const bool absolute = !path.empty() && IsSeparator(path[0]);
    const bool trailing = path.size() > 1 && IsSeparator(path.back());
    std::vector<std::wstring> parts;
    std::wstring part;
    auto flush = [&]() {
        if (part.empty() || part == L".") {
        } else if (part == L"..") {
            if (!parts.empty() && parts.back() != L"..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        part.clear();
    };
    for (wchar_t c : path) {
        if (IsSeparator(c)) flush();
        else part += c;
    }
    flush();
    std::wstring out = absolute ? L"/" : L"";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += zf::fs::kSeparator;
        out += parts[i];
    }
    // A trailing separator survives only when some part is left, so "/" alone stays "/".
    if (trailing && !parts.empty()) out += zf::fs::kSeparator;
    return out;
}

} // namespace

wchar_t* PathFileNamePart(wchar_t* path) {
    if (!path) return path;
    wchar_t* name = path;
    for (wchar_t* p = path; *p; ++p) {
        // Only a separator followed by a non-separator moves the start. "dir/name" gives "name",
        // but "dir/" gives the whole "dir/" and "/a/b//" gives "b//".
        if (IsSeparator(*p) && p[1] && !IsSeparator(p[1])) name = p + 1;
    }
    return name;
}

wchar_t* PathExtensionPart(wchar_t* path) {
    if (!path) return path;
    wchar_t* dot = nullptr;
    wchar_t* p = path;
    // A later separator or blank cancels a dot seen before it. "file.tar.gz" gives ".gz", "a.b/c"
    // and "a.b c" give the terminator, and ".profile" gives the whole name.
    for (; *p; ++p) {
        if (*p == L'.') dot = p;
        else if (IsSeparator(*p) || *p == L' ') dot = nullptr;
    }
    return dot ? dot : p;
}

void PathStripExtension(wchar_t* path) {
    // A path without an extension is left unchanged, as the zero lands on its terminator.
    if (path) *PathExtensionPart(path) = 0;
}

int PathJoinInPlace(wchar_t* path, const wchar_t* more) {
    if (!path) return 0;
    std::wstring joined(path, BufferLength(path));
    std::wstring tail = more ? more : L"";
    size_t skip = 0;
    while (skip < tail.size() && IsSeparator(tail[skip])) ++skip;
    tail.erase(0, skip);
    if (!tail.empty()) {
        if (!joined.empty() && !IsSeparator(joined.back())) joined += zf::fs::kSeparator;
        joined += tail;
    }
    // A null or empty more still canonicalizes the path. A result that does not fit returns 0 and
    // leaves the buffer as it was.
    return CopyToBuffer(path, Canonical(joined)) ? 1 : 0;
}

int PathStripFileName(wchar_t* path) {
    if (!path || !*path) return 0;
    const size_t len = BufferLength(path);
    size_t cut = std::wstring::npos;
    // cut is the last separator, so "a/b/" loses only its trailing separator and becomes "a/b",
    // and a path without any separator becomes empty.
    for (size_t i = 0; i < len; ++i) if (IsSeparator(path[i])) cut = i;
    if (cut == std::wstring::npos) {
        path[0] = 0;
        return 1;
    }
    if (cut == 0) {  // "/name" keeps the root; "/" itself has nothing to remove
        if (len == 1) return 0;
        path[1] = 0;
        return 1;
    }
    path[cut] = 0;
    return 1;
}

int PathChangeExtension(wchar_t* path, const wchar_t* extension) {
    if (!path) return 0;
    // The text before the extension (the whole path when there is none) gets the extension
    // appended as given: "a.txt" and ".bak" give "a.bak". A null extension just removes the old
    // one.
    std::wstring s(path, static_cast<size_t>(PathExtensionPart(path) - path));
    if (extension) s += extension;
    return CopyToBuffer(path, s) ? 1 : 0;
}

int AppendNameToDir(CString* path, CString name) {
    if (!path) return 0;
    if (path->IsEmpty()) {
        *path = name;
    } else {
        // WithoutTrailingSlash also trims blanks from the directory and drops one trailing
        // separator before this one is added; name is used untrimmed.
        CString joined = WithoutTrailingSlash(*path);
        joined += zf::fs::kSeparator;
        joined += name;
        *path = joined;
    }
    return 1;
}

CString JoinDirAndName(CString directory, CString name) {
    directory.Trim();
    if (directory.IsEmpty()) return name;
    // Only one separator is dropped: "a//" and "b" give "a//b".
    if (IsSeparator(directory[directory.GetLength() - 1])) directory.Truncate(directory.GetLength() - 1);
    CString s;
    s.Format(L"%s%c%s", directory, zf::fs::kSeparator, name);
    return s;
}

void RemoveTrailingSlash(CString* path) {
    if (!path) return;
    path->Trim();
    if (!path->IsEmpty() && IsSeparator((*path)[path->GetLength() - 1])) path->Truncate(path->GetLength() - 1);
}
CString WithoutTrailingSlash(CString path) { RemoveTrailingSlash(&path); return path; }

void RemoveLeadingSlash(CString* path) {
    if (!path) return;
    path->Trim();
    if (!path->IsEmpty() && IsSeparator((*path)[0])) path->Delete(0);
}
CString WithoutLeadingSlash(CString path) { RemoveLeadingSlash(&path); return path; }

void AddTrailingSlash(CString* path) {
    if (!path) return;
    path->Trim();
    // An empty or all-blank path becomes the bare separator.
    if (path->IsEmpty() || !IsSeparator((*path)[path->GetLength() - 1])) *path += zf::fs::kSeparator;
}
CString WithTrailingSlash(CString path) { AddTrailingSlash(&path); return path; }

int RemoveTrailingChar(CString* text, wchar_t c) {
    if (!text) return 0;
    // Trailing blanks are cut off even when c is not found and 0 is returned; at most one c is
    // removed.
    int n = text->GetLength();
    while (n > 0 && zf::crt::IsBlank((*text)[n - 1])) --n;
    text->Truncate(n);
    if (n > 0 && (*text)[n - 1] == c) {
        text->Truncate(n - 1);
        return 1;
    }
    return 0;
}

// HasFileStatus and FileExists are the same status test.
int HasFileStatusW(const wchar_t* path) { return path && zf::fs::GetStatus(path, nullptr) ? 1 : 0; }
int HasFileStatus(CString path) { return HasFileStatusW(path); }
int FileExistsW(const wchar_t* path) { return HasFileStatusW(path); }
int FileExists(CString path) { return FileExistsW(path); }

int GetFileSizeByStatusW(const wchar_t* path, uint64_t* size) {
    zf::fs::Status st;
    if (!path || !zf::fs::GetStatus(path, &st)) return 0;
    // *size is written only on success.
    if (size) *size = st.size;
    return 1;
}
int GetFileSizeByStatus(CString path, uint64_t* size) { return GetFileSizeByStatusW(path, size); }

namespace {

// The search test: the first match decides.
int FirstMatchIs(const wchar_t* path, bool directory) {
    if (!path) return 0;
    const std::vector<zf::fs::Entry> found = zf::fs::Search(path);
    // Only the first search result decides, so a pattern whose first match is a file reports no
    // directory even if a directory matches later.
    return !found.empty() && found.front().isDirectory == directory ? 1 : 0;
}

} // namespace

int IsExistingFileW(const wchar_t* path) { return FirstMatchIs(path, false); }
int IsExistingFile(CString path) { return IsExistingFileW(path); }
int IsExistingDirW(const wchar_t* path) { return FirstMatchIs(path, true); }
int IsExistingDir(CString path) { return IsExistingDirW(path); }

CString GetFileSizeTextW(const wchar_t* path) {
    uint64_t size = 0;
    // "?" covers a directory as well as a missing file.
    if (!IsExistingFileW(path) || !GetFileSizeByStatusW(path, &size)) return L"?";
    CString s;
    s.Format(L"%I64u", size);
    return s;
}
CString GetFileSizeText(CString path) { return GetFileSizeTextW(path); }

int MoveOrRenameFileW(const wchar_t* source, const wchar_t* target) {
    return source && target && zf::fs::MoveNoReplace(source, target) ? 1 : 0;
}
int MoveOrRenameFile(CString source, CString target) { return MoveOrRenameFileW(source, target); }

int DeleteFileIfExistsW(const wchar_t* path) {
    if (!path) return 0;
    if (!zf::fs::GetStatus(path, nullptr)) {
        // A dangling symbolic link has no status but is still an entry: remove the link itself.
        zf::fs::DeleteFileOnly(path);
        // A path without status counts as already gone, and 1 is returned whatever the delete did.
        return 1;
    }
    return zf::fs::DeleteFileOnly(path) ? 1 : 0;
}
int DeleteFileIfExists(CString path) { return DeleteFileIfExistsW(path); }

int DeleteFilesByMask(CString mask) {
    int deleted = 0;
    for (const zf::fs::Entry& e : zf::fs::Search(mask.view())) {
        // Only successful deletions are counted.
        if (zf::fs::DeleteFileOnly(e.path)) ++deleted;
    }
    return deleted;
}

int CopyFilesByMask(CString mask, CString targetDirectory, int failIfExists) {
    // Blanks are trimmed and a separator is appended, so each file name can be concatenated
    // directly.
    AddTrailingSlash(&targetDirectory);
    int copied = 0;
    for (const zf::fs::Entry& e : zf::fs::Search(mask.view())) {
        if (e.isDirectory) continue;
        // Directories are skipped, and each file keeps its name under the target directory.
        if (zf::fs::CopyFileTo(e.path, targetDirectory.str() + e.name, failIfExists != 0)) ++copied;
    }
    return copied;
}

int ListFilesByMask(CString mask, CStringList* names, CStringList* paths) {
    // Each list that is given is emptied first, so it holds nothing when 0 is returned.
    if (names) names->RemoveAll();
    if (paths) paths->RemoveAll();
    int listed = 0;
    for (const zf::fs::Entry& e : zf::fs::Search(mask.view())) {
        if (e.isDirectory) continue;
        if (names) names->AddTail(CString(e.name));
        if (paths) paths->AddTail(CString(e.path));
        ++listed;
    }
    // 1 when at least one file was listed.
    return listed > 0 ? 1 : 0;
}

int FindFirstFileByMask(CString mask, CString* name, CString* path) {
    // The outs are emptied first, so they stay empty when no file matches.
    if (name) name->Empty();
    if (path) path->Empty();
    for (const zf::fs::Entry& e : zf::fs::Search(mask.view())) {
        if (e.isDirectory) continue;
        if (name) *name = e.name;
        if (path) *path = e.path;
        return 1;
    }
    return 0;
}

void SortStringList(CStringList* list) {
    if (!list) return;
    // Bubble sort by CString::Compare that swaps the strings between nodes, so positions stay
    // valid and equal strings keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        POSITION pos = list->GetHeadPosition();
        while (pos) {
            POSITION here = pos;
            list->GetNext(pos);
            if (!pos) break;
            CString& a = list->GetAt(here);
            CString& b = list->GetAt(pos);
            if (a.Compare(b) > 0) {
                std::swap(a, b);
                swapped = true;
            }
        }
    }
}

void SortPointsByX(CPoint* points, int count) {
    if (!points || count <= 0) return;
    // The same bubble sort on x only; y is ignored, and points with equal x keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (points[i].x > points[i + 1].x) {
                std::swap(points[i], points[i + 1]);
                swapped = true;
            }
        }
    }
}

namespace {

// The word's full path: a relative word is taken against the current directory.
bool FullCommandLinePath(int index, std::wstring* full) {
    std::vector<std::wstring> words;
    if (index < 0 || !zf::fs::GetCommandLineWords(&words) || static_cast<size_t>(index) >= words.size()) return false;
    std::wstring word = words[static_cast<size_t>(index)];
    // An over-long word is cut to kPathBufferChars - 1 characters so it fits a buffer.
    if (word.size() >= static_cast<size_t>(kPathBufferChars)) word.resize(kPathBufferChars - 1);
    // An absolute word is returned as it stands, without canonicalization. A relative one is
    // joined to the current directory and canonicalized by PathJoinInPlace: "./bin/app" in
    // "/home/u" gives "/home/u/bin/app".
    if (!word.empty() && IsSeparator(word[0])) {
        *full = word;
        return true;
    }
    std::wstring cwd;
    if (!zf::fs::GetCurrentDir(&cwd) || cwd.size() >= static_cast<size_t>(kPathBufferChars)) return false;
    std::vector<wchar_t> buffer(kPathBufferChars, 0);
    std::wmemcpy(buffer.data(), cwd.c_str(), cwd.size() + 1);
    if (!PathJoinInPlace(buffer.data(), word.c_str())) return false;
    *full = buffer.data();
    return true;
}

} // namespace

int GetProgramDirectory(wchar_t* directory, wchar_t* programPath, const wchar_t* name) {
    std::wstring full;
    // Word 0 is the program as it was started.
    if (!FullCommandLinePath(0, &full)) return 0;
    std::vector<wchar_t> dir(kPathBufferChars, 0);
    std::wmemcpy(dir.data(), full.c_str(), full.size() + 1);
    // Removing the file name leaves the program's directory; name, when given, is then joined
    // under it.
    PathStripFileName(dir.data());
    if (name && !PathJoinInPlace(dir.data(), name)) return 0;
    // The outs are optional, and 1 is returned once the path was resolved.
    if (programPath) CopyToBuffer(programPath, full);
    if (directory) CopyToBuffer(directory, dir.data());
    return 1;
}

int GetCommandLinePath(int index, wchar_t* out) {
    std::wstring full;
    // index counts command-line words from 0, the program itself.
    if (!FullCommandLinePath(index, &full)) return 0;
    if (out) CopyToBuffer(out, full);
    return 1;
}
