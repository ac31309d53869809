/*
 * Carries the desktop platform's file operations over to POSIX. Wide paths become UTF-8 through
 * ToNative, with backslashes turned into slashes, and come back through FromNative. Search splits
 * a mask at its last separator, filters directory entries with MatchMask and Glob, both comparing
 * through FoldCase, and sorts the result. MoveNoReplace and CopyFileTo share helpers:
 * RenameNoReplace refuses to overwrite, and CopyToTemp copies into a temporary file beside the
 * target, which is then renamed into place; Fd closes descriptors on every return while keeping
 * errno.
 */
#include "platform/posix/FileSystem.h"

#include "platform/winapi/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zf::fs {

std::string ToNative(std::wstring_view path) {
    std::wstring p(path);
    std::replace(p.begin(), p.end(), L'\\', L'/');
    return zf::cp::EncodeUtf8(p);
}

std::wstring FromNative(std::string_view path) { return zf::cp::DecodeUtf8(path); }

std::string RunningProgramFile() {
    char exe[PATH_MAX];
    // One byte is held back from the buffer; readlink adds no terminator, so the length n builds
    // the string, and a failure or empty result gives an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

bool GetStatus(std::wstring_view path, Status* status) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(ToNative(path).c_str(), &st) != 0) return false;
    if (status) {
        status->isDirectory = S_ISDIR(st.st_mode);
        status->size = static_cast<uint64_t>(st.st_size);
    }
    return true;
}

wchar_t FoldCase(wchar_t c) {
    // ASCII upper case to lower: 'A' (0x41) becomes 'a' (0x61).
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
    // Latin-1 capitals U+00C0-U+00DE move 32 up, U+00C9 to U+00E9, while U+00D7, the
    // multiplication sign, stays.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
    if (c == 0x178) return 0xFF;
    // Latin Extended-A pairs: upper-case letters on even code points, except in the two stretches
    // U+0139-U+0148 and U+0179-U+017E, where they sit on odd ones; U+0130, U+0131, U+0138, U+0149 and
    // U+017F stand alone.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // U+0100 is even and outside the odd stretches, so it is upper and folds to U+0101; U+0139
        // is odd inside the first stretch and folds to U+013A; U+0101 comes back unchanged.
        const bool isUpper = oddUpper ? (c % 2 == 1) : (c % 2 == 0);
        if (isUpper) return static_cast<wchar_t>(c + 1);
    }
    return c;
}

namespace {

// Matches with one backtrack point: starP holds the last '*' seen and starN the name position it
// was tried at; on a mismatch the star takes one more character. For "a*c" on "abbc", the star
// first takes nothing, 'c' fails on 'b', the star grows to "b", then "bb", and 'c' matches at the
// end.
bool Glob(std::wstring_view p, std::wstring_view n) {
    size_t pi = 0, ni = 0, starP = std::wstring_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || FoldCase(p[pi]) == FoldCase(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::wstring_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*') ++pi;
    return pi == p.size();
}

bool HasWildcard(std::wstring_view s) { return s.find_first_of(L"*?") != std::wstring_view::npos; }

} // namespace

bool MatchMask(std::wstring_view pattern, std::wstring_view name) {
    // These two match every name, including names without a dot, which a plain Glob of "*.*" would
    // not.
    if (pattern == L"*" || pattern == L"*.*") return true;
    if (Glob(pattern, name)) return true;
    // "name.*" also names the file without any extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*") return Glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<Entry> Search(std::wstring_view mask) {
    std::vector<Entry> out;
    size_t cut = std::wstring_view::npos;
    for (size_t i = 0; i < mask.size(); ++i) if (IsSeparator(mask[i])) cut = i;
    const std::wstring prefix(cut == std::wstring_view::npos ? std::wstring_view() : mask.substr(0, cut + 1));
    const std::wstring_view pattern = cut == std::wstring_view::npos ? mask : mask.substr(cut + 1);
    if (pattern.empty()) return out;

    // Without wildcards the mask is looked up directly with stat rather than listing the
    // directory; "." and ".." are refused here as in listings.
    if (!HasWildcard(pattern)) {
        Status st;
        if (pattern != L"." && pattern != L".." && GetStatus(mask, &st)) out.push_back({std::wstring(pattern), std::wstring(mask), st.isDirectory});
        return out;
    }
    // An empty prefix lists the current directory; dir is kept to build each entry's native path
    // for stat.
    const std::string dir = prefix.empty() ? std::string(".") : ToNative(prefix);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view raw(e->d_name);
        if (raw == "." || raw == "..") continue;
        std::wstring name = FromNative(raw);
        if (!MatchMask(pattern, name)) continue;
        Entry entry{name, prefix + name, false};
        struct stat st {};
        const std::string full = dir + "/" + std::string(raw);
        // stat follows links; when it fails the entry is still reported, as not a directory.
        if (::stat(full.c_str(), &st) == 0) entry.isDirectory = S_ISDIR(st.st_mode);
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    // Names equal after folding are ordered by the ordinal comparison, so "File" and "file" always
    // come out the same way.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        std::wstring fa(a.name), fb(b.name);
        for (wchar_t& c : fa) c = FoldCase(c);
        for (wchar_t& c : fb) c = FoldCase(c);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return out;
}

namespace {

// Keeps errno of the failing call for the caller's diagnostics while closing descriptors.
struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) { const int e = errno; ::close(fd); errno = e; } }
};

bool CopyData(int in, int out) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // Zero from read is end of input: everything read has been written.
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Writes until the whole chunk of n bytes is out, resuming after partial writes and EINTR.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // The root keeps its slash: "/a" gives "/", "a/b" gives "a", a bare name gives ".".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Renames without replacing an existing target; falls back to link + unlink where the file system does
// not offer RENAME_NOREPLACE.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only EINVAL or ENOSYS, taken as the flag not being offered, lead to the fallback; any other
    // errno, such as EEXIST, is returned as it stands.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        // link fails with EEXIST when the target exists, so no file is replaced; only then is the
        // old name removed.
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        ::unlink(from.c_str());
        return true;
    }
    // Directories cannot be hard-linked, so the target is checked for existence first and a plain
    // rename follows.
    if (::lstat(to.c_str(), &st) == 0) { errno = EEXIST; return false; }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Copies a regular file into a new temporary file beside `to`, returns its name ("" on failure).
std::string CopyToTemp(const std::string& from, const std::string& to) {
    Fd in;
    in.fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return {};
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const size_t slash = to.rfind('/');
    const std::string base = slash == std::string::npos ? to : to.substr(slash + 1);
    // "/data/a.txt" gives "/data/.a.txt.copy-XXXXXX" and "/a.txt" gives "/.a.txt.copy-XXXXXX";
    // mkostemp replaces the X's and creates the file exclusively.
    std::string temp = (DirectoryOf(to) == "/" ? std::string("/") : DirectoryOf(to) + "/") + "." + base + ".copy-XXXXXX";
    Fd out;
    out.fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out.fd < 0) return {};
    // The times are set after the data is written, since writing would change the modification
    // time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The mode keeps the source's permission and special bits; on any failure the temporary file
    // is removed and Fd closes both descriptors.
    if (!CopyData(in.fd, out.fd) || ::fchmod(out.fd, st.st_mode & 07777) != 0 || ::futimens(out.fd, times) != 0) {
        ::unlink(temp.c_str());
        return {};
    }
    return temp;
}

} // namespace

bool MoveNoReplace(std::wstring_view from, std::wstring_view to) {
    if (from.empty() || to.empty()) return false;
    const std::string src = ToNative(from), dst = ToNative(to);
    if (RenameNoReplace(src, dst)) return true;
    // Only a cross-device rename falls back to copying; otherwise errno from RenameNoReplace stays
    // for the caller.
    if (errno != EXDEV) return false;
    // Another file system: copy, then remove the source; undo the copy when the source cannot go.
    const std::string temp = CopyToTemp(src, dst);
    if (temp.empty()) return false;
    // The copy takes the target name without replacing, so an existing target still makes the move
    // fail, and the temporary file goes.
    if (!RenameNoReplace(temp, dst)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::unlink(src.c_str()) != 0) {
        ::unlink(dst.c_str());
        return false;
    }
    return true;
}

bool DeleteFileOnly(std::wstring_view path) {
    if (path.empty()) return false;
    return ::unlink(ToNative(path).c_str()) == 0;  // unlink never removes a directory
}

bool CopyFileTo(std::wstring_view from, std::wstring_view to, bool failIfExists) {
    if (from.empty() || to.empty()) return false;
    const std::string src = ToNative(from), dst = ToNative(to);
    const std::string temp = CopyToTemp(src, dst);
    if (temp.empty()) return false;
    // With failIfExists the temporary takes the target name only when it is free; otherwise rename
    // replaces the target in one step, so it is never seen half written.
    const bool ok = failIfExists ? RenameNoReplace(temp, dst) : ::rename(temp.c_str(), dst.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool GetCurrentDir(std::wstring* dir) {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) break;
        // The buffer doubles on ERANGE, 256, 512 and so on; 1 MiB is not above the bound and
        // doubles once more, so 2 MiB is the last size tried.
        if (errno != ERANGE || buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
    // c_str stops at the terminator getcwd wrote, dropping the unused zero bytes of the buffer.
    if (dir) *dir = FromNative(buf.c_str());
    return true;
}

bool GetCommandLineWords(std::vector<std::wstring>* words) {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    if (!in) return false;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.empty()) return false;
    std::vector<std::wstring> list;
    size_t start = 0;
    // Each word ends with a zero byte: "a\0b\0" gives "a" and "b", the last terminator adds no
    // empty word, and a last word without one still counts.
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        list.push_back(FromNative(std::string_view(all).substr(start, end - start)));
        start = end + 1;
    }
    if (words) *words = std::move(list);
    return true;
}

} // namespace zf::fs
