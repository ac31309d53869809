/*
 * Exercises the path helpers in string and fixed-buffer form, then the file operations against a
 * fresh temporary directory. The pure string tests fix the conventions: surrounding spaces are
 * trimmed, and a backslash counts as a separator although joins are written with a slash. They
 * also show that null pointers are tolerated. The PathsOnDisk fixture builds each path as the
 * temporary directory plus a name and converts it to a native byte path for its own checks. The
 * last tests cover ordinal, stable sorting and locating the running program from its command line.
 */
#include "core/Paths.h"

#include "platform/posix/FileSystem.h"
#include "support/CStringListItems.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zf::test::Items;

TEST(Paths, JoiningAndSlashes) {
    // Spaces around the directory are trimmed, and a trailing slash or backslash is replaced
    // rather than doubled: "C:\logs\" with x.log gives "C:\logs/x.log".
    EXPECT_EQ(JoinDirAndName(L"  /tmp/dir/ ", L"x.log"), L"/tmp/dir/x.log");
    EXPECT_EQ(JoinDirAndName(L"C:\\logs\\", L"x.log"), L"C:\\logs/x.log");
    // A blank directory leaves the bare name, with no leading slash.
    EXPECT_EQ(JoinDirAndName(L"  ", L"x.log"), L"x.log");
    EXPECT_EQ(JoinDirAndName(L"/", L"x"), L"/x");
    CString p = L"";
    // An empty path becomes the root "/".
    AddTrailingSlash(&p);
    EXPECT_EQ(p, L"/");
    EXPECT_EQ(WithTrailingSlash(L" a/ "), L"a/");
    EXPECT_EQ(WithTrailingSlash(L"a\\"), L"a\\");
    EXPECT_EQ(WithTrailingSlash(L"a"), L"a/");
    // Only one separator is removed per call, so "a//" keeps "a/".
    EXPECT_EQ(WithoutTrailingSlash(L"a//"), L"a/");
    EXPECT_EQ(WithoutTrailingSlash(L" a\\ "), L"a");
    EXPECT_EQ(WithoutLeadingSlash(L"//a"), L"/a");
    EXPECT_EQ(WithoutLeadingSlash(L"\\a"), L"a");
    // Null pointers are accepted and ignored.
    RemoveTrailingSlash(nullptr);
    AddTrailingSlash(nullptr);
    p = L"dir";
    // Returns 1 and joins with a slash, replacing a trailing backslash; an empty directory yields
    // just the name, and a null path returns 0.
    EXPECT_EQ(AppendNameToDir(&p, L"f"), 1);
    EXPECT_EQ(p, L"dir/f");
    p = L"dir\\";
    AppendNameToDir(&p, L"f");
    EXPECT_EQ(p, L"dir/f");
    p = L"";
    AppendNameToDir(&p, L"f");
    EXPECT_EQ(p, L"f");
    EXPECT_EQ(AppendNameToDir(nullptr, L"f"), 0);
    p = L"a;  ";
    // Trailing whitespace is trimmed before the character is removed; the result is 0 when the
    // text does not end in it.
    EXPECT_EQ(RemoveTrailingChar(&p, L';'), 1);
    EXPECT_EQ(p, L"a");
    EXPECT_EQ(RemoveTrailingChar(&p, L';'), 0);
    EXPECT_EQ(RemoveTrailingChar(nullptr, L';'), 0);
}

TEST(Paths, BufferWrappers) {
    wchar_t buf[kPathBufferChars] = L"/usr/lib/file.tar.gz";
    EXPECT_STREQ(PathFileNamePart(buf), L"file.tar.gz");
    // Only the last dot counts, so "file.tar.gz" has the extension ".gz".
    EXPECT_STREQ(PathExtensionPart(buf), L".gz");
    PathStripExtension(buf);
    EXPECT_STREQ(buf, L"/usr/lib/file.tar");
    EXPECT_EQ(PathChangeExtension(buf, L".zip"), 1);
    EXPECT_STREQ(buf, L"/usr/lib/file.zip");
    EXPECT_EQ(PathStripFileName(buf), 1);
    EXPECT_STREQ(buf, L"/usr/lib");
    // The part's backslashes are read as separators, and ".." drops the previous component:
    // /usr/lib/x/../y.txt ends as /usr/lib/y.txt.
    EXPECT_EQ(PathJoinInPlace(buf, L"\\x\\..\\y.txt"), 1);
    EXPECT_STREQ(buf, L"/usr/lib/y.txt");
    // Dots are resolved against the whole joined path: /usr/lib/y.txt/../../z loses y.txt and lib.
    EXPECT_EQ(PathJoinInPlace(buf, L"../../z"), 1);
    EXPECT_STREQ(buf, L"/usr/z");
    wchar_t dirs[kPathBufferChars] = L"dir.d\\name";
    // A dot before the last separator is no extension, and a backslash ends the file name just as
    // a slash does.
    EXPECT_STREQ(PathExtensionPart(dirs), L"");
    EXPECT_STREQ(PathFileNamePart(dirs), L"name");
    wchar_t root[kPathBufferChars] = L"/";
    // The root has no file name to strip, so the result is 0 and the buffer stays.
    EXPECT_EQ(PathStripFileName(root), 0);
    EXPECT_STREQ(root, L"/");
    wchar_t top[kPathBufferChars] = L"/etc";
    EXPECT_EQ(PathStripFileName(top), 1);
    EXPECT_STREQ(top, L"/");
    wchar_t bare[kPathBufferChars] = L"name.txt";
    // A name without a directory strips to the empty string.
    EXPECT_EQ(PathStripFileName(bare), 1);
    EXPECT_STREQ(bare, L"");

    // A join that would not fit leaves the buffer as it was.
    std::wstring longPart(kPathBufferChars - 5, L'x');
    // Worked sizes: "/abc", a slash and kPathBufferChars - 5 characters make exactly
    // kPathBufferChars, leaving no room for the terminator.
    wchar_t small[kPathBufferChars] = L"/abc";
    EXPECT_EQ(PathJoinInPlace(small, longPart.c_str()), 0);
    EXPECT_STREQ(small, L"/abc");
    // "/abc" has no extension to replace, so 4 + kPathBufferChars - 3 characters would be needed.
    EXPECT_EQ(PathChangeExtension(small, (longPart + L"yy").c_str()), 0);
    EXPECT_STREQ(small, L"/abc");
}

// Gives each test a new temporary directory and helpers that address a file in it by its bare
// name.
class PathsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_tmp.Path().empty());
        m_dir = m_tmp.Path();
        // The wide form is what the code under test receives, and the narrow m_dir serves the
        // direct system calls.
        m_wdir = CString(std::wstring(m_dir.begin(), m_dir.end()));
    }

    CString Path(const wchar_t* name) const { return m_wdir + L"/" + name; }
    // Converts through the library's own native encoding, so non-ASCII names reach the same file
    // the code under test uses.
    std::string Native(const wchar_t* name) const { return zf::fs::ToNative(Path(name).view()); }
    void Write(const wchar_t* name, const std::string& content) const { std::ofstream(Native(name), std::ios::binary) << content; }
    std::string Read(const wchar_t* name) const {
        std::ifstream in(Native(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // lstat rather than stat, so a symbolic link is seen even when its target is missing.
    bool Exists(const wchar_t* name) const { struct stat st {}; return ::lstat(Native(name).c_str(), &st) == 0; }
    void MakeDir(const wchar_t* name) const { ASSERT_EQ(::mkdir(Native(name).c_str(), 0755), 0); }

    zf::test::TempDir m_tmp;
    std::string m_dir;
    CString m_wdir;
};

TEST_F(PathsOnDisk, MoveNeverOverwrites) {
    Write(L"a.txt", "source");
    Write(L"b.txt", "target");
    // An existing target refuses the move and leaves both files as they were.
    EXPECT_EQ(MoveOrRenameFile(Path(L"a.txt"), Path(L"b.txt")), 0);
    EXPECT_EQ(Read(L"a.txt"), "source");
    EXPECT_EQ(Read(L"b.txt"), "target");
    EXPECT_EQ(MoveOrRenameFileW(Path(L"a.txt"), Path(L"c.txt")), 1);
    EXPECT_FALSE(Exists(L"a.txt"));
    EXPECT_EQ(Read(L"c.txt"), "source");
    // A missing source returns 0.
    EXPECT_EQ(MoveOrRenameFile(Path(L"missing"), Path(L"d.txt")), 0);
    // A path written with backslashes reaches the same file.
    EXPECT_EQ(MoveOrRenameFile(m_wdir + L"\\c.txt", m_wdir + L"\\e.txt"), 1);
    EXPECT_EQ(Read(L"e.txt"), "source");
}

TEST_F(PathsOnDisk, MoveAcrossFileSystemsCopiesAndStillNeverOverwrites) {
    struct stat here {}, shm {};
    // Needs /dev/shm on a device other than the temporary directory's, so a rename cannot work and
    // the code must copy.
    if (::stat(m_dir.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    char tmpl[] = "/dev/shm/zf-paths-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string other = tmpl;
    const CString wother(std::wstring(other.begin(), other.end()));
    Write(L"m.txt", "moved");
    std::ofstream(other + "/taken.txt") << "keep";
    // Even across file systems, an existing target is not replaced.
    EXPECT_EQ(MoveOrRenameFile(Path(L"m.txt"), wother + L"/taken.txt"), 0);
    EXPECT_EQ(Read(L"m.txt"), "moved");
    // The copy succeeds, and the source is removed afterwards.
    EXPECT_EQ(MoveOrRenameFile(Path(L"m.txt"), wother + L"/m.txt"), 1);
    EXPECT_FALSE(Exists(L"m.txt"));
    std::ifstream in(other + "/m.txt");
    std::string s;
    in >> s;
    EXPECT_EQ(s, "moved");
    std::system(("rm -rf '" + other + "'").c_str());
}

TEST_F(PathsOnDisk, DeletingNeverRemovesADirectory) {
    MakeDir(L"sub");
    // A directory is refused and kept, while a name that is already absent counts as success.
    EXPECT_EQ(DeleteFileIfExists(Path(L"sub")), 0);
    EXPECT_TRUE(Exists(L"sub"));
    EXPECT_EQ(DeleteFileIfExists(Path(L"none")), 1);
    Write(L"f", "x");
    EXPECT_EQ(DeleteFileIfExistsW(Path(L"f")), 1);
    EXPECT_FALSE(Exists(L"f"));
    ASSERT_EQ(::symlink("/nonexistent/target", Native(L"dangling").c_str()), 0);
    // The link itself is deleted although its target does not exist.
    EXPECT_EQ(DeleteFileIfExists(Path(L"dangling")), 1);
    EXPECT_FALSE(Exists(L"dangling"));

    Write(L"x1.log", "1");
    Write(L"x2.LOG", "2");
    Write(L"keep.txt", "3");
    MakeDir(L"x3.log");
    // Matching ignores case, so x2.LOG counts, while the directory x3.log is skipped: 2 files
    // deleted.
    EXPECT_EQ(DeleteFilesByMask(Path(L"*.log")), 2);
    EXPECT_TRUE(Exists(L"x3.log"));
    EXPECT_TRUE(Exists(L"keep.txt"));
    EXPECT_FALSE(Exists(L"x1.log"));
}

TEST_F(PathsOnDisk, StatusAndSearchTests) {
    MakeDir(L"sub");
    Write(L"five", "12345");
    // FileExists and HasFileStatus accept a directory; IsExistingFile wants a regular file and
    // IsExistingDir a directory.
    EXPECT_EQ(FileExists(Path(L"sub")), 1);
    EXPECT_EQ(HasFileStatus(Path(L"sub")), 1);
    EXPECT_EQ(IsExistingFile(Path(L"sub")), 0);
    EXPECT_EQ(IsExistingDir(Path(L"sub")), 1);
    EXPECT_EQ(IsExistingFileW(Path(L"five")), 1);
    EXPECT_EQ(IsExistingDirW(Path(L"five")), 0);
    // Wildcards are expanded, and the first match in sorted order decides the answer.
    EXPECT_EQ(IsExistingFile(Path(L"fi?e")), 1);
    EXPECT_EQ(IsExistingFile(Path(L"*")), 1);   // "five" sorts before "sub"
    EXPECT_EQ(IsExistingDir(Path(L"s*")), 1);
    EXPECT_EQ(FileExists(Path(L"nothing")), 0);
    EXPECT_EQ(FileExists(L""), 0);
    EXPECT_EQ(FileExistsW(nullptr), 0);
    uint64_t size = 0;
    EXPECT_EQ(GetFileSizeByStatus(Path(L"five"), &size), 1);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(GetFileSizeByStatusW(Path(L"nothing"), &size), 0);
    // The size comes back as decimal text, with "?" for a missing path and for a directory.
    EXPECT_EQ(GetFileSizeText(Path(L"five")), L"5");
    EXPECT_EQ(GetFileSizeText(Path(L"nothing")), L"?");
    EXPECT_EQ(GetFileSizeTextW(Path(L"sub")), L"?");
}

TEST_F(PathsOnDisk, MaskListings) {
    Write(L"only.ini", "");
    MakeDir(L"dir.ini");
    CStringList names, paths;
    names.AddTail(L"stale");
    // The lists are cleared first and directories are left out; the second list receives full
    // paths.
    EXPECT_EQ(ListFilesByMask(Path(L"*.ini"), &names, &paths), 1);
    EXPECT_EQ(Items(names), std::vector<std::wstring>{L"only.ini"});
    EXPECT_EQ(Items(paths), std::vector<std::wstring>{Path(L"only.ini").str()});

    Write(L"b.TXT", "");
    Write(L"A.txt", "");
    Write(L"c.txt", "");
    Write(L"noext", "");
    EXPECT_EQ(ListFilesByMask(Path(L"*.txt"), &names, nullptr), 1);
    // Names match without case and are sorted without case: A, b, c.
    EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"A.txt", L"b.TXT", L"c.txt"}));
    EXPECT_EQ(ListFilesByMask(Path(L"*.*"), &names, nullptr), 1);
    // "*.*" also matches a name without a dot.
    EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"A.txt", L"b.TXT", L"c.txt", L"noext", L"only.ini"}));
    EXPECT_EQ(ListFilesByMask(Path(L"noext.*"), &names, nullptr), 1);
    // No match returns 0 and leaves both lists empty rather than stale.
    EXPECT_EQ(ListFilesByMask(Path(L"*.none"), &names, &paths), 0);
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_TRUE(paths.IsEmpty());
    // A mask naming only a directory, or an empty name, finds nothing.
    EXPECT_EQ(ListFilesByMask(Path(L"dir.ini"), &names, &paths), 0);
    EXPECT_EQ(ListFilesByMask(Path(L""), &names, &paths), 0);
    // Backslashes in the mask work, and the returned paths keep the directory as written,
    // backslash included.
    EXPECT_EQ(ListFilesByMask(m_wdir + L"\\?.txt", &names, &paths), 1);
    EXPECT_EQ(Items(paths), (std::vector<std::wstring>{(m_wdir + L"\\A.txt").str(), (m_wdir + L"\\b.TXT").str(), (m_wdir + L"\\c.txt").str()}));

    CString name = L"x", path = L"x";
    // Both outputs are overwritten on success and cleared on a miss.
    EXPECT_EQ(FindFirstFileByMask(Path(L"*.ini"), &name, &path), 1);
    EXPECT_EQ(name, L"only.ini");
    EXPECT_EQ(path, Path(L"only.ini"));
    EXPECT_EQ(FindFirstFileByMask(Path(L"*.none"), &name, &path), 0);
    EXPECT_EQ(name, L"");
    EXPECT_EQ(path, L"");
    EXPECT_EQ(FindFirstFileByMask(Path(L"\u017elu\u0165.*"), nullptr, nullptr), 0);
    Write(L"\u017elu\u0165.dat", "");
    // The upper-case form of the non-ASCII name finds the lower-case file.
    EXPECT_EQ(FindFirstFileByMask(Path(L"\u017dLU\u0164.*"), &name, nullptr), 1);  // case folded beyond ASCII
    EXPECT_EQ(name, L"\u017elu\u0165.dat");
}

TEST_F(PathsOnDisk, CopyByMaskRespectsExistingTargets) {
    Write(L"a.cfg", "new-a");
    Write(L"b.cfg", "new-b");
    MakeDir(L"x.cfg");
    MakeDir(L"out");
    Write(L"out/a.cfg", "old-a");
    struct stat before {};
    ASSERT_EQ(::stat(Native(L"b.cfg").c_str(), &before), 0);
    // TRUE keeps existing targets: a.cfg stays old and only b.cfg is copied, so the count is 1;
    // the directory x.cfg is never copied.
    EXPECT_EQ(CopyFilesByMask(Path(L"*.cfg"), Path(L"out"), TRUE), 1);
    EXPECT_EQ(Read(L"out/a.cfg"), "old-a");
    EXPECT_EQ(Read(L"out/b.cfg"), "new-b");
    struct stat after {};
    ASSERT_EQ(::stat(Native(L"out/b.cfg").c_str(), &after), 0);
    // The copy carries the source's modification time.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // FALSE overwrites and copies both files; a trailing slash on the target is accepted.
    EXPECT_EQ(CopyFilesByMask(Path(L"*.cfg"), Path(L"out/"), FALSE), 2);
    EXPECT_EQ(Read(L"out/a.cfg"), "new-a");
    // Copying a file onto itself does not destroy it.
    EXPECT_EQ(CopyFilesByMask(Path(L"a.cfg"), m_wdir, FALSE), 1);
    EXPECT_EQ(Read(L"a.cfg"), "new-a");
    // A missing target directory copies nothing and returns 0.
    EXPECT_EQ(CopyFilesByMask(Path(L"*.cfg"), Path(L"missing-dir"), FALSE), 0);
    // No temporary files are left behind.
    CStringList names;
    ListFilesByMask(Path(L"out/*"), &names, nullptr);
    EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"a.cfg", L"b.cfg"}));
}

TEST(Paths, SortingIsOrdinalAndStable) {
    CStringList list;
    for (const wchar_t* s : {L"b", L"B", L"a", L"A", L"ab", L"\u00e1"}) list.AddTail(s);
    SortStringList(&list);
    // Ordinal code-unit order puts capitals before lower case and U+00E1 after every ASCII letter.
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"A", L"B", L"a", L"ab", L"b", L"\u00e1"}));
    SortStringList(nullptr);
    CPoint pts[5] = {{3, 0}, {1, 1}, {3, 2}, {-4, 3}, {1, 4}};
    // Stable: points with equal x keep their input order, (1,1) before (1,4) and (3,0) before
    // (3,2).
    SortPointsByX(pts, 5);
    const CPoint expected[5] = {{-4, 3}, {1, 1}, {1, 4}, {3, 0}, {3, 2}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pts[i], expected[i]) << i;
    // A null array or a zero count does nothing.
    SortPointsByX(nullptr, 5);
    SortPointsByX(pts, 0);
}

TEST(Paths, ProgramDirectoryFromTheCommandLine) {
    wchar_t dir[kPathBufferChars], prog[kPathBufferChars], withName[kPathBufferChars];
    // Fills the directory and the program path; the path is absolute, and the directory plus its
    // file name rebuilds it.
    ASSERT_EQ(GetProgramDirectory(dir, prog, nullptr), 1);
    EXPECT_EQ(prog[0], L'/');
    EXPECT_EQ(IsExistingFileW(prog), 1);
    EXPECT_EQ(IsExistingDirW(dir), 1);
    const CString expected = JoinDirAndName(dir, PathFileNamePart(prog));
    EXPECT_EQ(expected, prog);
    // Given a name, the output is that name inside the program directory.
    ASSERT_EQ(GetProgramDirectory(withName, nullptr, L"log.ini"), 1);
    EXPECT_EQ(CString(withName), JoinDirAndName(dir, L"log.ini"));
    EXPECT_EQ(GetProgramDirectory(nullptr, nullptr, nullptr), 1);
    wchar_t word[kPathBufferChars];
    // Word 0 of the command line is the program path; out-of-range words, high or negative, give
    // 0.
    EXPECT_EQ(GetCommandLinePath(0, word), 1);
    EXPECT_STREQ(word, prog);
    EXPECT_EQ(GetCommandLinePath(100000, word), 0);
    EXPECT_EQ(GetCommandLinePath(-1, word), 0);
}

} // namespace
