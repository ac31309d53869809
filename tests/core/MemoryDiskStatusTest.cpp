/*
 * Checks the memory, drive and disk figures the platform layer reports on POSIX, and the
 * build-tool tag. The first test feeds fixed kernel texts to ParseMemoryStatus, so every derived
 * figure can be compared exactly. The other memory test queries the running system and checks only
 * formats and ranges. Drive-letter queries are expected to report that no lettered drive exists.
 * Disk space maps drive C to the root file system, which the test measures itself with statvfs for
 * the comparison.
 */
#include "core/MemoryDiskStatus.h"
#include "platform/posix/SystemStatus.h"

#include "discovery/PrintCString.h"
#include "support/PrivateTmpfs.h"

#include <gtest/gtest.h>
#include <regex>
#include <sys/statvfs.h>

namespace {

std::string Narrow(const CString& s) { return zf::cp::EncodeUtf8(s.view()); }

TEST(MemoryStatus, TheKernelFiguresMapOntoThePlatformsFigures) {
    // The first text stands for the machine-wide kernel figures and the second for the process
    // status, whose VmSize line sets the used virtual space.
    const char* meminfo = "MemTotal:        8000000 kB\nMemFree:  1000 kB\nMemAvailable:    2000000 kB\n"
                          "SwapTotal:       1000000 kB\nSwapFree:         500000 kB\n";
    zf::sys::MemoryStatus s;
    ASSERT_TRUE(zf::sys::ParseMemoryStatus(meminfo, "Name:\tx\nVmSize:\t    4096 kB\n", &s));
    EXPECT_EQ(s.totalPhys, 8000000ULL * 1024);
    EXPECT_EQ(s.availPhys, 2000000ULL * 1024);
    // Page-file figures add swap to memory: 8000000 + 1000000 kB in total and 2000000 + 500000 kB
    // available.
    EXPECT_EQ(s.totalPageFile, 9000000ULL * 1024);
    EXPECT_EQ(s.availPageFile, 2500000ULL * 1024);
    // Load is the used share of physical memory: 100 - 2000000 * 100 / 8000000 = 75.
    EXPECT_EQ(s.load, 75u);
    EXPECT_EQ(s.totalVirtual - s.availVirtual, 4096ULL * 1024);
    EXPECT_EQ(s.availExtendedVirtual, 0u);
    // An older kernel without MemAvailable: the free memory stands in.
    ASSERT_TRUE(zf::sys::ParseMemoryStatus("MemTotal: 100 kB\nMemFree: 25 kB\n", "", &s));
    EXPECT_EQ(s.availPhys, 25u * 1024);
    EXPECT_EQ(s.load, 75u);
    EXPECT_EQ(s.availVirtual, s.totalVirtual);
    // Without MemTotal the parse fails and the struct is reset, so no figure from the previous
    // call lingers in it.
    EXPECT_FALSE(zf::sys::ParseMemoryStatus("MemFree: 25 kB\n", "", &s));
    EXPECT_EQ(s.totalPhys, 0u);
    // A figure too large for 64 bits fails the parse instead of wrapping.
    EXPECT_FALSE(zf::sys::ParseMemoryStatus("MemTotal: 99999999999999999999999 kB\n", "", &s));
}

TEST(MemoryStatus, TextsOfTheRunningSystem) {
    int avail = -1, total = -1, pagePercent = -1;
    const CString text = GetMemoryStatusText(&avail, &total, &pagePercent);
    // Available memory as a plain byte count followed by " B".
    EXPECT_TRUE(std::regex_match(Narrow(text), std::regex("[0-9]+ B"))) << Narrow(text);
    EXPECT_GT(avail, 0);
    EXPECT_GE(total, avail);
    EXPECT_GE(pagePercent, 0);
    EXPECT_LE(pagePercent, 100);
    EXPECT_GE(std::stoull(Narrow(text)), static_cast<unsigned long long>(avail));
    // Null outputs are allowed, and the text is still produced.
    EXPECT_FALSE(GetMemoryStatusText(nullptr, nullptr, nullptr).IsEmpty());

    CString physical, pageFile, virtualSpace, extended;
    const CString load = GetMemoryStatusTextEx(&physical, &pageFile, &virtualSpace, &extended);
    EXPECT_TRUE(std::regex_match(Narrow(load), std::regex("[0-9]{1,3}%"))) << Narrow(load);
    // Physical and page-file lines are two KB counts with a percentage, virtual space has the same
    // form in MB, and the extended figure is "0".
    EXPECT_TRUE(std::regex_match(Narrow(physical), std::regex("[0-9]+ / [0-9]+ KB \\([0-9]{1,3}%\\)"))) << Narrow(physical);
    EXPECT_TRUE(std::regex_match(Narrow(pageFile), std::regex("[0-9]+ / [0-9]+ KB \\([0-9]{1,3}%\\)"))) << Narrow(pageFile);
    EXPECT_TRUE(std::regex_match(Narrow(virtualSpace), std::regex("[0-9]+ / [0-9]+ MB \\([0-9]{1,3}%\\)"))) << Narrow(virtualSpace);
    EXPECT_EQ(extended, L"0");
}

TEST(Drives, NoDriveLettersArePresent) {
    int any = -1, removable = -1;
    // With no drive letters the search falls back to D whatever the start letter or flag, and both
    // counts come out 0.
    EXPECT_EQ(FindRemovableDrive(0, L'C', &any, &removable), L'D');
    EXPECT_EQ(any, 0);
    EXPECT_EQ(removable, 0);
    EXPECT_EQ(FindRemovableDrive(1, L'7', &any, &removable), L'D');
    EXPECT_EQ(FindRemovableDrive(1, L'z', nullptr, nullptr), L'D');
    CString letters = L"x";
    EXPECT_EQ(GetDriveLetters(&letters), 0);
    EXPECT_EQ(letters, L"");
    int type = -1;
    EXPECT_EQ(IsDrivePresent(L'c', &type), 0);
    // A letter gets type 1 while not present; a non-letter leaves the type unwritten.
    EXPECT_EQ(type, 1);
    type = -1;
    EXPECT_EQ(IsDrivePresent(L'5', &type), 0);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(IsDrivePresentOfPath(L"", &type), 0);
    EXPECT_EQ(IsDrivePresentOfPath(L"c:\\logs", nullptr), 0);
    EXPECT_EQ(IsRemovableDrive(L'E'), 0);
    EXPECT_EQ(IsRemovableDriveOfPath(L"e:\\"), 0);
}

TEST(DiskSpace, DriveCIsTheRootFileSystemAndOtherDrivesFail) {
    struct statvfs root {};
    ASSERT_EQ(::statvfs("/", &root), 0);
    uint32_t freeMB = 0;
    int totalMB = 0;
    for (const wchar_t* path : {L"c:", L"C:\\", L"c:/"}) {
        EXPECT_EQ(GetDiskFreeSpaceMB(path, &freeMB, &totalMB), 1) << Narrow(path);
        // Worked case: 1,000,000 blocks of 4096 bytes are 4,096,000,000 bytes, and shifting right
        // by 20 gives 3906 MB.
        EXPECT_EQ(totalMB, static_cast<int>((static_cast<uint64_t>(root.f_blocks) * root.f_frsize) >> 20));
    }
    EXPECT_EQ(GetDiskFreeSpaceMB(L"c:\\", nullptr, nullptr), 1);
    for (const wchar_t* path : {L"d:", L"/no/such/directory/here", L"c:\\no\\such\\directory"}) {
        // Outputs are preset to 7 to prove that a failure writes zero into them.
        freeMB = 7;
        totalMB = 7;
        EXPECT_EQ(GetDiskFreeSpaceMB(path, &freeMB, &totalMB), 0) << Narrow(path);
        EXPECT_EQ(freeMB, 0u);
        EXPECT_EQ(totalMB, 0);
    }
}

TEST(DiskSpace, AVolumeWith500MBFreeReports500) {
    // The lambda runs with a fresh 500 MB tmpfs mounted and reports by text: empty when all three
    // figures match, otherwise what it saw.
    const auto failure = zf::test::RunOnPrivateTmpfs("500m", [](const std::string& mount) -> std::string {
        uint32_t freeMB = 0;
        int totalMB = 0;
        const int ok = GetDiskFreeSpaceMB(CString(zf::cp::DecodeUtf8(mount)), &freeMB, &totalMB);
        if (ok != 1 || freeMB != 500 || totalMB != 500)
            return "result " + std::to_string(ok) + ", free " + std::to_string(freeMB) + ", total " + std::to_string(totalMB);
        return "";
    });
    // The macro skips when no private mount could be set up, so failure is dereferenced only after
    // that check.
    ZF_SKIP_WITHOUT_PRIVATE_MOUNT(failure);
    EXPECT_EQ(*failure, "");
}

TEST(BuildTool, NamesTheCompiler) {
    CString tag;
    const int version = GetBuildToolTag(&tag);
    EXPECT_TRUE(std::regex_match(Narrow(tag), std::regex("(GCC|Clang) [0-9]+"))) << Narrow(tag);
    // The version holds the major number times 100: tag "GCC 12" needs a version from 1200 to
    // 1299.
    EXPECT_EQ(version / 100, std::stoi(Narrow(tag.Mid(tag.Find(L' ') + 1))));
    EXPECT_EQ(GetBuildToolTag(nullptr), version);
}

} // namespace
