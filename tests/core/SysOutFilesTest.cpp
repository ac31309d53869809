/*
 * Exercises the file logger against a real temporary folder with a fixed clock and time zone.
 * Building a logger reads log.ini beside the program file, derives the log names, and deletes or
 * renumbers old logs and backups; later calls start, write, rotate, stop and delete. The fixture
 * helpers create files whose contents name themselves and list what is present, so each test can
 * compare the folder and the file texts with exact expected values. inotify counts the opens of
 * log.ini, a private tmpfs limits free space, and a death test checks the end line written at
 * exit.
 */
#include "core/SysOut.h"
#include "platform/posix/WallClock.h"

#include "discovery/PrintCString.h"
#include "support/PrivateTmpfs.h"
#include "support/ScopedTimeZone.h"
#include "support/ScopedWorkingDir.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/inotify.h>
#include <tuple>
#include <unistd.h>

namespace {

using zf::test::kCentralEurope;
using zf::test::ScopedTimeZone;
using zf::test::StderrCapture;
using zf::test::TempDir;

using Names = std::set<std::string>;

// Paths built by the temporary folder are UTF-8 std::string; the logger takes CString, so they are
// decoded first.
CString Wide(const std::string& s) { return CString(zf::cp::DecodeUtf8(s)); }

// Loggers for a program "zfprog" in a temporary folder, on Wednesday 2026-12-09 09:05:07 Central
// European time. Whatever they write to the debugger output is captured and dropped.
class LogFilesTest : public ::testing::Test {
protected:
    // m_tz is declared before m_clock, so the time zone is already in force when CTime turns the
    // local time into seconds. The clock takes milliseconds, hence the factor 1000.
    LogFilesTest() : m_tz(kCentralEurope), m_clock(CTime(2026, 12, 9, 9, 5, 7).GetTime() * 1000) {}

    // Writes log.ini (unless ini is null) and builds a logger for the program file name.
    std::unique_ptr<CSysOut> Make(const char* ini, const std::string& program = "zfprog") {
        // log.ini must exist before the logger is built, because the constructor reads it. With
        // null, whatever log.ini the folder already holds, or none, is left as it is.
        if (ini) m_dir.Write("log.ini", ini);
        return std::make_unique<CSysOut>(Wide(m_dir.File(program)));
    }
    void Files(const Names& names) const {
        // Each file holds its own name in angle brackets, so after a rotation Read shows which old
        // file ended up under which name.
        for (const std::string& name : names) m_dir.Write(name, "<" + name + ">");
    }
    Names Present() const {
        Names names;
        // Only the top level is listed, and directories count as names too (sub.log below).
        for (const auto& e : std::filesystem::directory_iterator(m_dir.Path())) names.insert(e.path().filename().string());
        return names;
    }
    int Line(CSysOut& log, const wchar_t* text, int kind = kLogPlain) {
        // The capture swallows the line's debugger output; the result is WriteSysOut's own return
        // value.
        StderrCapture quiet;
        return log.WriteSysOut(text, kind);
    }
    void SetTime(int year, int month, int day, int hour, int minute, int second) {
        // Like the constructor, this reads the date as local time in the fixture's time zone.
        m_clock.SetWallMs(CTime(year, month, day, hour, minute, second).GetTime() * 1000);
    }

    ScopedTimeZone m_tz;
    zf::clock::ScopedFixedClock m_clock;
    TempDir m_dir;
};

TEST_F(LogFilesTest, WithoutLogIniNothingIsTouched) {
    Files({"a.log", "b.bak", "zfprog.log", "zfprog_01.log"});
    const auto log = Make(nullptr);
    // No file is removed or renamed: the folder is exactly as Files left it.
    EXPECT_EQ(Present(), Names({"a.log", "b.bak", "zfprog.log", "zfprog_01.log"}));
    EXPECT_EQ(log->m_sLogIni.szMoveStatus, L"dosud neprovedeno");
    EXPECT_EQ(log->m_sLogIni.bDeleteOldLogFiles, 0);
    EXPECT_EQ(log->m_sLogIni.nHowManyOldLogFilesKeep, 0);
    EXPECT_EQ(log->m_szLogIniPath, Wide(m_dir.File("log.ini")));
    EXPECT_EQ(log->m_szLogDir, Wide(m_dir.Path()));
    EXPECT_EQ(log->m_szLogFilePath, Wide(m_dir.File("zfprog.log")));
    // The paths are derived from the program file even though logging stays off and no file is
    // opened.
    EXPECT_EQ(log->m_bLogEnabled, 0);
    EXPECT_FALSE(log->IsLogFileOpen());
}

TEST_F(LogFilesTest, OnlyTheProgramsOwnLogsAreDeletedWhateverLogIniSays) {
    // Other programs' files, and files that only begin like the program's logs, beside its own logs.
    const Names foreign = {"other-app.log", "notes.bak", "X.LOG", "zfprog-old.log", "zfprogram.log", "zfprog_notes.bak",
                           "zfprog_1.log", "c.txt", "d.log.txt", "log.ini", "sub.log"};
    // The program's own names are the current log, a two-digit numbered log, a six-digit dated log
    // and their backups. zfprog_1.log, with one digit, is among the foreign names and must survive
    // every case.
    const Names own = {"zfprog.log", "zfprog_01.log", "zfprog_261208.log", "zfprog.bak", "zfprog_261208.bak"};
    const auto with = [&](const Names& kept) {
        Names all = foreign;
        all.insert(kept.begin(), kept.end());
        return all;
    };
    struct Case {
        const char* ini;
        Names present;
    };
    const Case cases[] = {
        // No count to keep: every log and backup of the program goes.
        {"DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=0\n", with({})},
        {"DeleteOldLogFiles=true\n", with({})},  // no count line: the reader leaves -1
        {"# keep none\nDeleteOldLogFiles = yes\nHowManyOldLogFilesKeep=-3\n", with({})},
        {"DeleteOldLogFiles = 1\nHowManyOldLogFilesKeep = ten\n", with({})},
        {"DeleteOldLogFiles = 1\nHowManyOldLogFileKeep = 3\n", with({})},  // a misspelt key
        // Numbered: the current log and number 01 move up; numbered backups go, the current one's stays.
        {"DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=2\n", with({"zfprog_01.log", "zfprog_02.log", "zfprog_261208.log", "zfprog.bak"})},
        // Dated: the newest one stays.
        {"DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=1\nEveryDayCreateNewLog=1\nAddDateToLogFileName=1\n",
         with({"zfprog.log", "zfprog_261208.log", "zfprog.bak"})},
        {"DeleteOldLogFiles=0\nHowManyOldLogFilesKeep=0\n", with(own)},
    };
    // Each round rebuilds the same files, replaces the file sub.log by a directory of that name,
    // and empties the folder afterwards, so rounds cannot affect each other.
    for (const Case& c : cases) {
        Files(foreign);
        Files(own);
        // Files has just written sub.log as an ordinary file; it has to be removed before the
        // directory can be created.
        std::filesystem::remove(m_dir.File("sub.log"));
        std::filesystem::create_directory(m_dir.File("sub.log"));
        const auto log = Make(c.ini);
        EXPECT_EQ(Present(), c.present) << c.ini;
        for (const std::string& name : Present()) std::filesystem::remove(m_dir.File(name));
    }
}

TEST_F(LogFilesTest, TheLargestCountCostsOnlyTheLogsThereAre) {
    // Before, each number up to the count (or up to the highest log) was tried: minutes for these.
    for (const long long highest : {1000000LL, 100000000LL}) {
        const std::string old = "zfprog_" + std::to_string(highest) + ".log";
        Files({"zfprog.log", "zfprog_01.log", old});
        const auto t0 = std::chrono::steady_clock::now();
        // With the largest int count, 01 moves to 02, the current log to 01, and the highest
        // number to one above it. The two-second bound holds only if the work depends on the files
        // present, not on the count.
        const auto log = Make("DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=2147483647\n");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(seconds, 2.0) << old;
        const std::string moved = "zfprog_" + std::to_string(highest + 1) + ".log";
        EXPECT_EQ(Present(), Names({"log.ini", "zfprog_01.log", "zfprog_02.log", moved})) << old;
        // The moved file still holds the old highest log's text, so it was renamed, not recreated.
        EXPECT_EQ(m_dir.Read(moved), "<" + old + ">");
        for (const std::string& name : Present()) std::filesystem::remove(m_dir.File(name));
    }
}

TEST_F(LogFilesTest, NumberedLogsMoveUpAndAtMostTheCountRemain) {
    Files({"zfprog.log", "zfprog_01.log", "zfprog_02.log", "zfprog_03.log", "zfprog_05.log", "zfprog_01.bak", "other.log"});
    const auto log = Make("DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=3\n");
    // With a count of three, the current log and 01 and 02 each move up one number. The old 03,
    // the stray 05 and the numbered backup are gone, and other.log is untouched.
    EXPECT_EQ(Present(), Names({"log.ini", "other.log", "zfprog_01.log", "zfprog_02.log", "zfprog_03.log"}));
    EXPECT_EQ(m_dir.Read("zfprog_01.log"), "<zfprog.log>");
    EXPECT_EQ(m_dir.Read("zfprog_02.log"), "<zfprog_01.log>");
    EXPECT_EQ(m_dir.Read("zfprog_03.log"), "<zfprog_02.log>");

    // The same again by a direct call: three logs moved up.
    Files({"zfprog.log", "zfprog_01.log", "zfprog_02.log", "zfprog_03.log", "zfprog_05.log"});
    // The return value is the number of logs moved up; 05 beyond the count is removed again.
    EXPECT_EQ(log->RotateOldLogFiles(), 3);
    EXPECT_EQ(m_dir.Read("zfprog_01.log"), "<zfprog.log>");
    EXPECT_FALSE(m_dir.Exists("zfprog_05.log"));

    // A huge count costs no time: only the logs present are moved.
    log->m_sLogIni.nHowManyOldLogFilesKeep = 2147483647;
    Files({"zfprog.log"});
    // Only the current log and the three numbered ones are present, so four are moved, ending at
    // 04.
    EXPECT_EQ(log->RotateOldLogFiles(), 4);
    EXPECT_EQ(Present(), Names({"log.ini", "other.log", "zfprog_01.log", "zfprog_02.log", "zfprog_03.log", "zfprog_04.log"}));
}

TEST_F(LogFilesTest, TheDaysKeyStandsInForAMissingCount) {
    Files({"zfprog.log", "zfprog_01.log", "zfprog_02.log", "zfprog_03.log", "zfprog_04.log", "zfprog_05.log",
           "zfprog_06.log", "zfprog_07.log"});
    const auto log = Make("DeleteOldLogFiles=1\nHowManyDaysOldLogKeeps=5\n");
    // With no HowManyOldLogFilesKeep line, the days value 5 becomes the count. Seven numbered logs
    // plus the current one shrink to 01..05, and 05 now holds the old 04.
    EXPECT_EQ(log->m_sLogIni.nHowManyOldLogFilesKeep, 5);
    EXPECT_EQ(Present(), Names({"log.ini", "zfprog_01.log", "zfprog_02.log", "zfprog_03.log", "zfprog_04.log", "zfprog_05.log"}));
    EXPECT_EQ(m_dir.Read("zfprog_05.log"), "<zfprog_04.log>");
}

TEST_F(LogFilesTest, DatedLogsKeepTheNewest) {
    Files({"zfprog_261201.log", "zfprog_261205.log", "zfprog_261208.log", "zfprog_261209.log", "zfprog_261209.bak"});
    const auto log = Make("DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=2\nEveryDayCreateNewLog=1\nAddDateToLogFileName=1\n");
    // With both date keys set, the file name carries the fixed day as six digits after an
    // underscore.
    EXPECT_EQ(log->m_szLogFileName, L"zfprog_261209.log");
    // With a count of two, the two newest dated logs stay; older dates and the dated backup go.
    EXPECT_EQ(Present(), Names({"log.ini", "zfprog_261208.log", "zfprog_261209.log"}));
    Files({"zfprog_261101.log"});
    // The older dated log added afterwards is removed again. Both calls return 2, the number of
    // dated logs left, even when the count is raised to 5.
    EXPECT_EQ(log->RotateOldLogFiles(), 2);
    EXPECT_EQ(Present(), Names({"log.ini", "zfprog_261208.log", "zfprog_261209.log"}));
    log->m_sLogIni.nHowManyOldLogFilesKeep = 5;
    EXPECT_EQ(log->RotateOldLogFiles(), 2);
}

// Counts the opens of one file, directory or FIFO, as the kernel reports them. The closes are watched
// too: the kernel merges an event into an identical one still unread, so two opens in a row would
// count as one.
class OpenCounter {
public:
    // IN_NONBLOCK makes read return -1 once the queue is empty, which is how Opens stops.
    // IN_DONT_FOLLOW watches a link itself, not what it points at.
    explicit OpenCounter(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE | IN_DONT_FOLLOW), 0) << path;
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    // Closing the descriptor also removes its watch.
    ~OpenCounter() { ::close(m_fd); }

    // The opens since the watch began (the events are queued as the opens happen).
    int Opens() const {
        int opens = 0;
        // The buffer is aligned for inotify_event because events are read in place. Each event
        // takes its header plus len bytes of name, which is how the loop steps from one to the
        // next.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // A return of zero or -1 (nothing left to read) ends the count.
            if (n <= 0) return opens;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN) ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    const int m_fd;
};

TEST_F(LogFilesTest, ALogIniThatIsNoFileToReadIsIgnoredAndTheLogSaysWhy) {
    // Before, a FIFO held the start for good, and a link to /dev/zero took all memory and ended it. The
    // settings and the reason come from one read of the file (a link's opens go to what it points at).
    const std::string ini = m_dir.File("log.ini");
    struct Case {
        std::function<void()> make;
        std::string reason;
        bool counted;
    };
    const Case cases[] = {
        {[&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0); }, "neni to obycejny soubor", true},
        {[&] { std::filesystem::create_symlink("/dev/zero", ini); }, "neni to obycejny soubor", false},
        {[&] { std::filesystem::create_directory(ini); }, "neni to obycejny soubor", true},
        {[&] { m_dir.Write("log.ini", "DeleteOldLogFiles=1\nHowManyOldLogFilesKeep=0\n" + std::string(1 << 20, '#')); },
         "je vetsi nez 1048576 B", true},
    };
    // For each kind, the constructor must open the path at most once and keep the delete setting
    // at its default of 0. The log and backup that a delete would remove must survive, and stderr
    // must carry a warning naming the path and the reason.
    for (const auto& [make, reason, counted] : cases) {
        make();
        Files({"zfprog.log", "zfprog.bak"});
        StderrCapture capture;
        // The watch starts after the FIFO, link, directory or file is made, so only the
        // constructor's opens are counted.
        const OpenCounter opens(ini);
        const auto log = Make(nullptr);
        const std::string said = capture.Finish();
        if (counted) {
            EXPECT_EQ(opens.Opens(), 1) << reason;
        }
        EXPECT_EQ(log->m_sLogIni.bDeleteOldLogFiles, 0) << reason;
        EXPECT_TRUE(m_dir.Exists("zfprog.log") && m_dir.Exists("zfprog.bak")) << reason;
        EXPECT_NE(said.find("[Warning]"), std::string::npos) << said;
        EXPECT_NE(said.find("] CSysOut::CSysOut() - soubor \"" + ini + "\" se ignoruje, logger zustava u vychozich nastaveni: " + reason + "\n"),
                  std::string::npos)
            << said;
        // remove handles every kind made here: FIFO, link, empty directory or file.
        std::filesystem::remove(ini);
    }
    // A log.ini that is read, or none at all, says nothing.
    for (const bool exists : {true, false}) {
        if (exists) m_dir.Write("log.ini", "FlushAfterEveryWrite=1\n");
        StderrCapture capture;
        // The watch can only be added to a path that exists, so without log.ini no counter is
        // built.
        const std::optional<OpenCounter> opens = exists ? std::make_optional<OpenCounter>(ini) : std::nullopt;
        const auto log = Make(nullptr);
        if (opens) {
            EXPECT_EQ(opens->Opens(), 1);
        }
        EXPECT_EQ(log->m_sLogIni.bFlushAfterEveryWrite, exists ? 1 : 0);
        EXPECT_EQ(capture.Finish(), "");
        std::filesystem::remove(ini);
    }
}

TEST_F(LogFilesTest, LogIniKeysAndTheirFallbacks) {
    struct Case {
        const char* ini;
        int deleteOld, keep, everyDay, dated, move, flush, memInfo;
    };
    const Case cases[] = {
        {"HowManyOldLogFilesKeep=2\nHowManyDaysOldLogKeeps=5\n", 0, 2, 0, 0, 0, 0, 0},
        {"HowManyDaysOldLogKeeps=5\n", 0, 5, 0, 0, 0, 0, 0},
        {"DivideLogFilesAlongDate=1\n", 0, -1, 1, 1, 0, 0, 0},
        {"EveryDayCreateNewLog=0\nDivideLogFilesAlongDate=1\n", 0, -1, 0, 0, 0, 0, 0},
        {"EveryDayCreateNewLog=0\nDivideLogFilesAlongDate=1\nAddDateToLogFileName=1\n", 0, -1, 0, 1, 0, 0, 0},
        {"EveryDayCreateNewLog=yes\nDivideLogFilesAlongDate=0\n", 0, -1, 1, 0, 0, 0, 0},
        {"EveryDayCreateNewLog=maybe\nDivideLogFilesAlongDate=true\n", 0, -1, 1, 1, 0, 0, 0},
        {"deleteoldlogfiles=1\nMoveOldLogFilesToExtDisk=1\nFlushAfterEveryWrite=y\nAddMemInfoToLog=t\n", 1, -1, 0, 0, 1, 1, 1},
        {"; only a comment\n", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m_dir.Write("log.ini", c.ini);
        LogIniSettings s;
        // 7 is not a value any key sets; reading it back as 0 shows that ReadLogIni resets fields
        // it finds no key for.
        s.bLogToFile = 7;
        CSysOut::ReadLogIni(Wide(m_dir.File("log.ini")), &s);
        // In these rows the count is -1 whenever keys are present but none gives a count, yet 0
        // for a file holding only a comment. DivideLogFilesAlongDate sets both the daily and the
        // dated flag, unless EveryDayCreateNewLog=0 turns the daily one off. AddDateToLogFileName
        // still sets the dated flag on its own. Values such as yes, maybe, true, y and t read as
        // 1, and key names match regardless of case.
        EXPECT_EQ(std::vector<int>({s.bLogToFile, s.bDeleteOldLogFiles, s.nHowManyOldLogFilesKeep, s.bEveryDayCreateNewLog,
                                    s.bAddDateToLogFileName, s.bMoveOldLogFilesToExtDisk, s.bFlushAfterEveryWrite,
                                    s.bAddMemInfoToLog}),
                  std::vector<int>({0, c.deleteOld, c.keep, c.everyDay, c.dated, c.move, c.flush, c.memInfo}))
            << c.ini;
        EXPECT_EQ(s.szMoveStatus, L"dosud neprovedeno");
    }
    // A null settings pointer must be accepted without a crash.
    CSysOut::ReadLogIni(Wide(m_dir.File("log.ini")), nullptr);
}

TEST_F(LogFilesTest, NamesComeFromTheProgramFile) {
    const auto log = Make(nullptr, "averyveryverylongname.bin");
    EXPECT_EQ(log->m_szExeName, L"averyveryverylongname.bin");
    // The base name is the first twelve characters of the program name, without its extension.
    EXPECT_EQ(log->m_szLogBaseName, L"averyveryver");
    EXPECT_EQ(log->m_szLogFileName, L"averyveryver.log");
    EXPECT_EQ(log->m_szProgramDir, Wide(m_dir.Path()));

    log->m_sLogIni.bAddDateToLogFileName = 1;
    CString dir = L"/x/";
    // With a directory and 1, the name gets the day suffix but no extension, and it is also
    // appended to the directory string. With null and 0, the full name with ".log" is returned.
    EXPECT_EQ(log->BuildLogFileName(&dir, 1), L"averyveryver_261209");
    EXPECT_EQ(dir, L"/x/averyveryver_261209");
    EXPECT_EQ(log->BuildLogFileName(nullptr, 0), L"averyveryver_261209.log");
    // InitLogNamesFromApp gives the program name an ".exe" extension, and the log name drops the
    // day suffix even though the date flag is still set.
    log->InitLogNamesFromApp();
    EXPECT_EQ(log->m_szExeName, L"averyveryverylongname.exe");
    EXPECT_EQ(log->m_szLogBaseName, L"averyveryver");
    EXPECT_EQ(log->m_szLogFileName, L"averyveryver.log");

    const auto shortName = Make(nullptr, "zf");
    shortName->InitLogNamesFromApp();
    // A name shorter than twelve characters is kept whole, ".exe" included, before ".log" is
    // added.
    EXPECT_EQ(shortName->m_szLogFileName, L"zf.exe.log");
}

TEST_F(LogFilesTest, StartLogBacksUpTheOldLogAndStopLogEndsWithTheRunningTime) {
    Files({"zfprog.log", "zfprog.bak"});
    const auto log = Make(nullptr);
    {
        StderrCapture quiet;
        log->StartLog(1, -1, CString());
    }
    // The old log's text is in the backup, and the new log begins with the start line alone.
    EXPECT_EQ(m_dir.Read("zfprog.bak"), "<zfprog.log>");
    const std::string start = "--- Logovaci soubor programu  \"zfprog\"; start 9.12.2026 v 9:05:07 ---\n\n";
    EXPECT_EQ(m_dir.Read("zfprog.log"), start);
    EXPECT_EQ(log->m_bLogEnabled, 1);
    EXPECT_EQ(log->m_nLogMode, 0);
    EXPECT_NE(Line(*log, L"first \u017e\n"), 0);
    // The advance is 1 day, 1 hour, 2 minutes and 3 seconds, which the end line shows as
    // 1:01:02:03.
    m_clock.Advance((86400 + 3600 + 2 * 60 + 3) * 1000LL);
    EXPECT_NE(Line(*log, L"second\n", kLogWarning), 0);
    int stopped;
    {
        StderrCapture quiet;
        stopped = log->StopLog(CString());
    }
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(log->IsLogFileOpen());
    // Each line gets a timestamp in brackets, a warning also gets a kind tag, and ž is written as
    // its UTF-8 bytes C5 BE. The texts must match byte for byte, spacing included.
    EXPECT_EQ(m_dir.Read("zfprog.log"),
              start + "[09.12.26 9:05:07] first \xC5\xBE\n[Warning][10.12.26 10:07:10] second\n"
                      "\n--- Logovaci soubor programu \"zfprog\"; konec 10.12.2026 v 10:07:10 "
                      "(celkovy cas spusteni (d:hh:mm:ss): 1:01:02:03) ---\n");
    EXPECT_EQ(Line(*log, L"after\n"), 1);  // file output is off again
    EXPECT_EQ(log->StopLog(CString()), 0);

    // A text comes first as a Force line; a mode sets the kind filter.
    {
        StderrCapture quiet;
        // This start replaces the file's content: the given text comes first, then the start line.
        log->StartLog(1, 2, L"restart\n");
    }
    EXPECT_EQ(log->m_nLogMode, 2);
    // Under mode 2 the plain line never reaches the file, as the reads below and after the stop
    // show.
    EXPECT_EQ(Line(*log, L"plain\n"), 1);
    EXPECT_EQ(m_dir.Read("zfprog.log"), "[Force][10.12.26 10:07:10] restart\n"
                                        "--- Logovaci soubor programu  \"zfprog\"; start 10.12.2026 v 10:07:10 ---\n\n");
    {
        StderrCapture quiet;
        log->StartLog(0, 0, CString());  // mode 0 switches file output off
    }
    EXPECT_EQ(log->m_bLogEnabled, 0);
    // No start line since that start: no end line either, and the text is not written.
    EXPECT_EQ(log->StopLog(L"bye\n"), 0);
    EXPECT_FALSE(log->IsLogFileOpen());
    EXPECT_EQ(m_dir.Read("zfprog.log"), "[Force][10.12.26 10:07:10] restart\n"
                                        "--- Logovaci soubor programu  \"zfprog\"; start 10.12.2026 v 10:07:10 ---\n\n");
}

TEST_F(LogFilesTest, TheFileNeedsFiveHundredFreeMegabytes) {
    for (const auto& [size, written] : {std::pair<const char*, bool>{"499m", false}, {"500m", true}}) {
        const auto failure = zf::test::RunOnPrivateTmpfs(size, [written](const std::string& mount) -> std::string {
            // Stderr goes to /dev/null so the logger's output does not reach the test log.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            CSysOut log(Wide(mount + "/zfprog"));
            log.m_bLogEnabled = 1;
            const int first = log.WriteSysOut(L"line\n", kLogPlain);
            const bool exists = std::filesystem::exists(mount + "/zfprog.log");
            // The lambda returns an empty string when the outcome matches the size and a
            // description of the mismatch otherwise. With too little space the line must not be
            // written, and the error flag must stay clear.
            if (written && (first == 0 || !exists)) return "500 MB free: not written";
            if (!written && (first != 0 || exists)) return "499 MB free: written";
            if (!written && log.m_bError) return "too little space set the error flag";
            return "";
        });
        ZF_SKIP_WITHOUT_PRIVATE_MOUNT(failure);
        EXPECT_EQ(*failure, "") << size;
    }
}

TEST_F(LogFilesTest, TheFileIsFlushedEveryThousandthLineOrAfterEveryLine) {
    const auto log = Make(nullptr);
    log->m_bLogEnabled = 1;
    ASSERT_NE(Line(*log, L"open\n"), 0);
    // The counter is read through a static getter, so it may already hold writes when this test
    // begins. Starting the loop from its current value brings it to exactly 999.
    const int pending = CSysOut::GetWritesSinceFlush();
    {
        StderrCapture quiet;
        for (int i = pending; i < 999; ++i) log->WriteSysOut(L"x\n", kLogPlain);
        EXPECT_EQ(CSysOut::GetWritesSinceFlush(), 999);
        // The thousandth write flushes and resets the counter to zero. With FlushAfterEveryWrite
        // every write flushes, so it stays at zero.
        log->WriteSysOut(L"the thousandth\n", kLogPlain);
        EXPECT_EQ(CSysOut::GetWritesSinceFlush(), 0);
        log->WriteSysOut(L"x\n", kLogPlain);
        log->WriteSysOut(L"x\n", kLogPlain);
        EXPECT_EQ(CSysOut::GetWritesSinceFlush(), 2);
        log->m_sLogIni.bFlushAfterEveryWrite = 1;
        log->WriteSysOut(L"x\n", kLogPlain);
        EXPECT_EQ(CSysOut::GetWritesSinceFlush(), 0);
        log->WriteSysOut(L"x\n", kLogPlain);
        EXPECT_EQ(CSysOut::GetWritesSinceFlush(), 0);
    }
    EXPECT_EQ(log->WriteSysOutBaseFlushed(L"flushed\n"), 1);
    StderrCapture report;
    EXPECT_EQ(log->WriteSysOutBaseFlushed(nullptr), 0);
    // A null text returns 0 and reports the assertion on stderr.
    EXPECT_EQ(report.Finish(), "CSysOut::WriteSysOutBaseFlushed() - assertion: no text\n");
}

TEST_F(LogFilesTest, ADayChangeKeepsThePreviousDaysLinesUnderTheSameName) {
    // log.ini, then the files after a line on the 9th and one on the 10th.
    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"EveryDayCreateNewLog=1\n", "[09.12.26 9:05:07] day 9\n[10.12.26 0:00:01] day 10\n", ""},
        // With rotation the previous day's log moves to number 01 and the new day starts a file.
        {"EveryDayCreateNewLog=1\nDeleteOldLogFiles=1\nHowManyOldLogFilesKeep=2\n", "[10.12.26 0:00:01] day 10\n",
         "[09.12.26 9:05:07] day 9\n"},
    };
    for (const auto& [ini, current, numbered] : cases) {
        // Each round removes the previous round's log and sets the clock back, so the first line
        // of each round falls on the earlier day.
        std::filesystem::remove(m_dir.File("zfprog.log"));
        SetTime(2026, 12, 9, 9, 5, 7);
        const auto log = Make(ini);
        log->m_bLogEnabled = 1;
        EXPECT_NE(Line(*log, L"day 9\n"), 0);
        SetTime(2026, 12, 10, 0, 0, 1);
        EXPECT_NE(Line(*log, L"day 10\n"), 0);
        // Without rotation both days share zfprog.log and no numbered file appears.
        EXPECT_EQ(m_dir.Read("zfprog.log"), current) << ini;
        EXPECT_EQ(m_dir.Read("zfprog_01.log"), numbered) << ini;
    }
}

TEST_F(LogFilesTest, WithoutNamesNothingIsHousekept) {
    // The working directory is the temporary folder, so any relative name built from the empty
    // program name would hit the files made here. The final listing shows that none of them was
    // touched.
    const zf::test::ScopedWorkingDir cwd(m_dir.Path());
    Files({"a.log", "b.bak", "_01.log"});
    const auto log = std::make_unique<CSysOut>(CString());
    EXPECT_EQ(log->m_bError, 1);
    EXPECT_TRUE(log->m_szLogIniPath.IsEmpty());
    EXPECT_TRUE(log->m_szLogFilePath.IsEmpty());
    log->m_sLogIni.bDeleteOldLogFiles = 1;
    // With empty paths, delete and both kinds of rotation return 0 even when their settings are
    // on, and even a forced line returns 0.
    EXPECT_EQ(log->DeleteAllLogFiles(), 0);
    log->m_sLogIni.nHowManyOldLogFilesKeep = 2;
    EXPECT_EQ(log->RotateOldLogFiles(), 0);
    log->m_sLogIni.bAddDateToLogFileName = 1;
    EXPECT_EQ(log->RotateOldLogFiles(), 0);
    EXPECT_EQ(Line(*log, L"forced\n", kLogForce), 0);
    EXPECT_EQ(Present(), Names({"_01.log", "a.log", "b.bak"}));
}

TEST_F(LogFilesTest, TheLogAndItsBackupCanBeDeleted) {
    Files({"zfprog.log", "zfprog.bak", "zfprog_01.log"});
    const auto log = Make(nullptr);
    // The first call removes the log and its backup and returns 2; the second finds nothing and
    // returns 0.
    EXPECT_EQ(log->DeleteLogFileAndBak(), 2);
    EXPECT_EQ(log->DeleteLogFileAndBak(), 0);
    // This removes the remaining numbered log. No log.ini was ever written, so the folder is then
    // empty.
    EXPECT_EQ(log->DeleteAllLogFilesW(), 1);
    EXPECT_EQ(Present(), Names({}));
}

TEST_F(LogFilesTest, TheProgramsExitWritesTheEndLine) {
    // The fast style runs the block in a forked child, which keeps the fixture's time zone and
    // fixed clock.
    GTEST_FLAG_SET(death_test_style, "fast");
    const CString dir = Wide(m_dir.Path());
    EXPECT_EXIT(
        {
            g_SysOut.m_szLogDir = dir;
            g_SysOut.BuildLogFilePath(&g_SysOut.m_szLogFileName, &g_SysOut.m_szLogFilePath);
            g_SysOut.StartLog(1, -1, CString());
            WriteLnToLog(L"last line");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The global logger is named after the test program, and the running time is zero because the
    // fixed clock never advances.
    EXPECT_EQ(m_dir.Read("test_core.log"),
              "--- Logovaci soubor programu  \"test_core\"; start 9.12.2026 v 9:05:07 ---\n\n"
              "[09.12.26 9:05:07] last line\n"
              "\n--- Logovaci soubor programu \"test_core\"; konec 9.12.2026 v 9:05:07 "
              "(celkovy cas spusteni (d:hh:mm:ss): 0:00:00:00) ---\n");
}

} // namespace
