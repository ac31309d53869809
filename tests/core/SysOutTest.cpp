/*
 * Tests the process logger and its per-object file variant by capturing standard error while the
 * zone and wall clock are fixed, so every line's prefix is known in advance. SysOutTest pins
 * Central European time at a whole second plus 250 ms. SysOutFileTest adds its own CSysOut, whose
 * log file lives in a temporary directory. The tests check prefixes, formatting and UTF-8 output,
 * whole lines under concurrency, the time lock, the kind filter, failed file opens, daily dated
 * files, and logging while the process exits.
 */
#include "core/SysOut.h"
#include "core/TimeLock.h"
#include "platform/posix/DebugOutput.h"
#include "platform/posix/WallClock.h"

#include "support/ScopedTimeZone.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"

#include <atomic>
#include <clocale>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using zf::test::kCentralEurope;
using zf::test::ScopedTimeZone;
using zf::test::StderrCapture;
using zf::test::TempDir;

// Seconds since the epoch; the fixture turns it into milliseconds for the fixed clock.
constexpr std::int64_t kWed9Dec2026_090507 = 1796803507;  // local time in Central Europe

// A line logged by a static constructor of this file, which may run before the logger's own file is
// initialised: the logger is built on that first use.
struct LogsDuringStaticInitialisation {
    // The front end's return value is kept so a test can check it after static initialisation.
    int result = WriteLnToLog(L"%s", L"logged during static initialisation");
};
// A namespace-scope object, so its constructor runs during static initialisation.
LogsDuringStaticInitialisation g_earlyLogger;

// Fixed zone and clock, and the standard error captured, for one test.
class SysOutTest : public ::testing::Test {
protected:
    // The extra 250 ms never shows, because the prefix has whole seconds only.
    SysOutTest() : m_tz(kCentralEurope), m_clock(kWed9Dec2026_090507 * 1000 + 250) {}

    void SetDay(int year, int month, int day, int hour = 9, int minute = 5, int second = 7) {
        // CTime reads its fields as local time in the fixed zone, so SetDay(2026, 12, 10, 0, 0, 1)
        // prints as "[10.12.26 0:00:01] ".
        m_clock.SetWallMs(CTime(year, month, day, hour, minute, second).GetTime() * 1000);
    }

    ScopedTimeZone m_tz;
    zf::clock::ScopedFixedClock m_clock;
};

TEST_F(SysOutTest, EveryKindHasItsPrefixAndTheHourHasNoLeadingZero) {
    // Any kind outside the named ones, such as 6 or -1, gets the "[Unknown]" prefix.
    const std::pair<int, const char*> cases[] = {
        {kLogPlain, "[09.12.26 9:05:07] "},           {kLogWarning, "[Warning][09.12.26 9:05:07] "},
        {kLogImportant, "[Important][09.12.26 9:05:07] "}, {kLogError, "[Error][09.12.26 9:05:07] "},
        {kLogDali, "[DALI][09.12.26 9:05:07] "},      {kLogForce, "[Force][09.12.26 9:05:07] "},
        {6, "[Unknown][09.12.26 9:05:07] "},          {-1, "[Unknown][09.12.26 9:05:07] "},
    };
    for (const auto& [kind, prefix] : cases) {
        StderrCapture capture;
        // With 1 as the second argument the expected text ends in a line break after "x".
        WriteToLogBase_pokus(kind, 1, L"x");
        EXPECT_EQ(capture.Finish(), std::string(prefix) + "x\n") << kind;
    }
}

TEST_F(SysOutTest, TheTwelveFrontEndsPickTheirKindAndOnlyTheLnTwinsAddALineBreak) {
    StderrCapture capture;
    EXPECT_EQ(WriteToLog(L"a"), 1);
    WriteWarnToLog(L"b");
    WriteImportToLog(L"c");
    WriteErrToLog(L"d");
    WriteToDaliLog(L"e");
    WriteLnToLog(L"f");
    WriteLnWarnToLog(L"g");
    WriteLnImportToLog(L"h");
    WriteLnErrToLog(L"i");
    WriteLnToDaliLog(L"j");
    EXPECT_EQ(capture.Finish(), "[09.12.26 9:05:07] a[Warning][09.12.26 9:05:07] b[Important][09.12.26 9:05:07] c"
                                "[Error][09.12.26 9:05:07] d[DALI][09.12.26 9:05:07] e"
                                "[09.12.26 9:05:07] f\n[Warning][09.12.26 9:05:07] g\n[Important][09.12.26 9:05:07] h\n"
                                "[Error][09.12.26 9:05:07] i\n[DALI][09.12.26 9:05:07] j\n");
}

TEST_F(SysOutTest, WideTextComesOutAsUtf8AndArgumentsAreNeverFormattedAgain) {
    const CString yellow(L"\u017dlu\u0165");
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        // The test stops here if the locale is missing, because the byte checks need both locales.
        ASSERT_TRUE(std::setlocale(LC_ALL, locale)) << "locale " << locale << " not installed (scripts/deps.sh installs it)";
        StderrCapture capture;
        WriteLnToLog(L"%s=%i", yellow, 5);
        // The argument holds % signs; it is printed as given and is never used as a format.
        WriteLnToLog(L"%s", L"100% %s %i");
        // An empty text without a line break leaves only the prefix, so the next line's prefix
        // follows on the same output line.
        WriteToLog(L"");
        WriteLnToLog(L"");
        // The specifiers act as in printf: 0xAB prints as "AB", 4294967295u is kept whole, and 1.5
        // prints as "1.500".
        WriteLnToLog(L"%0X|%lu|%0.3f", 0xAB, 4294967295u, 1.5);
        const std::string out = capture.Finish();
        // The saved locale is restored before the checks, so the next loop pass and later tests
        // run under the runner's own locale.
        std::setlocale(LC_ALL, saved.c_str());
        EXPECT_EQ(out, "[09.12.26 9:05:07] \xC5\xBDlu\xC5\xA5=5\n"
                       "[09.12.26 9:05:07] 100% %s %i\n"
                       "[09.12.26 9:05:07] [09.12.26 9:05:07] \n"
                       "[09.12.26 9:05:07] AB|4294967295|1.500\n")
            << locale;
    }
}

// A line built beforehand comes out byte for byte as the same text through "%s" would: any kind, text
// beyond ASCII, a text cut at its NUL, an empty one; written at once or collected for the thread.
TEST_F(SysOutTest, AReadyLineComesOutAsTheSameTextFormattedWithPercentS) {
    // The explicit length of 12 keeps the NUL and the text after it in the view.
    const std::wstring withNul(L"before\0after", 12);
    const std::wstring_view texts[] = {L"CZevlinStm32Socket::OnReceive() - 10.77.1.10", L"\u017dlu\u0165 k\u016f\u0148 100% %s", withNul, L""};
    for (const bool bCollected : {false, true}) {
        for (const int kind : {kLogPlain, kLogWarning, kLogError}) {
            for (const std::wstring_view text : texts) {
                // Built through c_str(), so the CString ends at the NUL: "before" only.
                const CString asText(std::wstring(text).c_str());
                StderrCapture formatted;
                {
                    // The collection lives only inside this block and ends before Finish reads the
                    // capture.
                    std::optional<zf::debug::CollectOutput> collect;
                    if (bCollected) collect.emplace();
                    WriteToLogBase_pokus(kind, 1, L"%s", asText);
                }
                const std::string expected = formatted.Finish();
                StderrCapture ready;
                {
                    std::optional<zf::debug::CollectOutput> collect;
                    if (bCollected) collect.emplace();
                    EXPECT_EQ(WriteLnTextToLog(kind, text), 1);
                }
                // The kind and the CString length name the failing case.
                EXPECT_EQ(ready.Finish(), expected) << kind << " " << asText.GetLength();
            }
        }
    }
}

// The cases cover the last second of a year, a midnight hour printed as "0", and a date in summer
// time.
TEST_F(SysOutTest, PrefixUsesLocalTimeAtTheEdgesOfTheDay) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {CTime(2026, 12, 31, 23, 59, 59).GetTime(), "[31.12.26 23:59:59] "},
        {CTime(2027, 1, 1, 0, 0, 0).GetTime(), "[01.01.27 0:00:00] "},
        {CTime(2021, 5, 6, 14, 3, 9).GetTime(), "[06.05.21 14:03:09] "},  // summer time
    };
    for (const auto& [t, prefix] : cases) {
        // The 999 ms check that the fraction is dropped and never rounded up into the next second.
        m_clock.SetWallMs(t * 1000 + 999);
        StderrCapture capture;
        WriteToLog(L"");
        EXPECT_EQ(capture.Finish(), prefix);
    }
}

TEST_F(SysOutTest, LinesOfTwoThreadsNeverMix) {
    constexpr int kLines = 400;
    StderrCapture capture;
    auto writer = [](wchar_t letter) {
        for (int i = 0; i < kLines; ++i) {
            // Some lines are far longer than a pipe's atomic write size.
            const int length = i % 50 == 0 ? 20000 : 100 + i % 7;
            WriteLnToLog(L"%s", std::wstring(static_cast<size_t>(length), letter));
        }
    };
    std::thread a(writer, L'A');
    std::thread b(writer, L'B');
    a.join();
    b.join();
    const std::string out = capture.Finish();
    std::istringstream lines(out);
    std::string line;
    std::map<char, int> counts;
    const std::string prefix = "[09.12.26 9:05:07] ";
    while (std::getline(lines, line)) {
        // Every line must begin with the full prefix; a line split by the other thread's output
        // fails here.
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line.substr(0, 60);
        const std::string payload = line.substr(prefix.size());
        ASSERT_FALSE(payload.empty());
        // The payload must be a single repeated letter, or two threads' text was mixed.
        ASSERT_EQ(payload.find_first_not_of(payload[0]), std::string::npos) << "mixed line";
        ++counts[payload[0]];
    }
    EXPECT_EQ(counts['A'], kLines);
    EXPECT_EQ(counts['B'], kLines);
}

// The static logger's defaults are checked here: file output off, mode 0, no day seen yet, and
// names taken from the test binary.
TEST_F(SysOutTest, TheProcessLoggerExistsFromStaticInitialisationAndIsTheOneGlobal) {
    EXPECT_EQ(g_earlyLogger.result, 1);
    EXPECT_EQ(&g_SysOut, &CSysOut::Instance());
    EXPECT_EQ(g_SysOut.m_bLogEnabled, 0);
    EXPECT_EQ(g_SysOut.m_nLogMode, 0);
    EXPECT_EQ(g_SysOut.m_nLastDay, -1);
    EXPECT_EQ(g_SysOut.m_sLogIni.szMoveStatus, L"dosud neprovedeno");
    EXPECT_EQ(g_SysOut.m_szLogBaseName, L"test_core");
    EXPECT_EQ(g_SysOut.m_szLogFileName, L"test_core.log");
}

TEST_F(SysOutTest, ALogLineWaitsForTheTimeLockAndNeverTakesItFirst) {
    // Another thread holds the time lock: the line waits for it, then completes. Told by the order of the
    // release and the line's end, which a busy machine's delays before the line cannot upset.
    std::atomic<bool> held{false};
    // This is only read after join, which orders it after the reader's write.
    std::chrono::steady_clock::time_point released;
    std::thread reader([&] {
        std::lock_guard<CCriticalSection> g(g_csTime);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        released = std::chrono::steady_clock::now();
    });
    while (!held) std::this_thread::yield();
    StderrCapture capture;
    WriteToLog(L"after the read");
    const auto written = std::chrono::steady_clock::now();
    reader.join();
    // Comparing the end of the line with the release time does not depend on how long the line
    // took to start.
    EXPECT_TRUE(written >= released) << "the line ended before the time lock was released";
    EXPECT_EQ(capture.Finish(), "[09.12.26 9:05:07] after the read");
    // The same thread may take a time stamp while it holds the lock (it is recursive).
    std::lock_guard<CCriticalSection> g(g_csTime);
    // GetCurrentTimeLocked returns the fixed clock's whole second.
    EXPECT_EQ(GetCurrentTimeLocked().GetTime(), kWed9Dec2026_090507);
}

// A logger of its own whose log file lives in a temporary directory.
class SysOutFileTest : public SysOutTest {
protected:
    SysOutFileTest() {
        // The file goes to the temporary directory; the name and path are rebuilt from that
        // directory.
        m_log.m_szLogDir = CString(zf::cp::DecodeUtf8(m_dir.Path()));
        m_log.BuildLogFilePath(&m_log.m_szLogFileName, &m_log.m_szLogFilePath);
    }
    // Writes a line with standard error captured; returns WriteSysOut's result.
    int Line(const wchar_t* text, int kind, std::string* debugOutput = nullptr) {
        StderrCapture capture;
        // The returned value is kept, and the captured output is handed out only when asked for.
        const int r = m_log.WriteSysOut(text, kind);
        const std::string out = capture.Finish();
        if (debugOutput) *debugOutput = out;
        return r;
    }

    TempDir m_dir;
    CSysOut m_log;
};

TEST_F(SysOutFileTest, FileOutputOffKeepsEveryKindButForceOffTheFile) {
    EXPECT_EQ(m_log.m_szLogFileName, L"test_core.log");
    // File output is off by default, so kinds 0 to 4 return 1 and no file is created.
    for (int kind = 0; kind <= 4; ++kind) EXPECT_EQ(Line(L"plain\n", kind), 1);
    EXPECT_FALSE(m_dir.Exists("test_core.log"));

    std::string out;
    // Force bypasses the off switch; the file gets the same UTF-8 bytes as standard error.
    EXPECT_NE(Line(L"forced \u017e\n", kLogForce, &out), 0);
    EXPECT_EQ(out, "[Force][09.12.26 9:05:07] forced \xC5\xBE\n");
    EXPECT_EQ(m_dir.Read("test_core.log"), "[Force][09.12.26 9:05:07] forced \xC5\xBE\n");
}

// A line given as a view reaches the file as WriteSysOut's joined text would, with its line break.
TEST_F(SysOutFileTest, ALineGivenAsAViewReachesTheFileWhole) {
    StderrCapture capture;
    // true adds the line break and false leaves the line open, as both expected texts show.
    EXPECT_NE(m_log.WriteSysOutLine(L"ready \u017e", true, kLogForce), 0);
    EXPECT_NE(m_log.WriteSysOutLine(L"runs on", false, kLogForce), 0);
    EXPECT_EQ(capture.Finish(), "[Force][09.12.26 9:05:07] ready \xC5\xBE\n[Force][09.12.26 9:05:07] runs on");
    EXPECT_EQ(m_dir.Read("test_core.log"), "[Force][09.12.26 9:05:07] ready \xC5\xBE\n[Force][09.12.26 9:05:07] runs on");
}

TEST_F(SysOutFileTest, TheKindFilterDecidesWhatReachesTheFile) {
    m_log.m_bLogEnabled = 1;
    // Lines checked for 1 in this test are exactly the ones missing from the file below; the
    // others reach it.
    m_log.m_nLogMode = 1;  // warnings, important lines and errors
    EXPECT_EQ(Line(L"dali\n", kLogDali), 1);
    EXPECT_EQ(Line(L"plain\n", kLogPlain), 1);
    EXPECT_NE(Line(L"warning\n", kLogWarning), 0);
    m_log.m_nLogMode = 2;  // lighting-bus traffic only
    EXPECT_EQ(Line(L"warning 2\n", kLogWarning), 1);
    EXPECT_NE(Line(L"dali 2\n", kLogDali), 0);
    // Force reaches the file even under mode 2.
    EXPECT_NE(Line(L"forced\n", kLogForce), 0);  // passes every filter
    m_log.m_nLogMode = 0;
    // Under mode 0 even an unknown kind (9) reaches the file, prefixed "[Unknown]".
    EXPECT_NE(Line(L"unknown\n", 9), 0);
    EXPECT_EQ(m_dir.Read("test_core.log"), "[Warning][09.12.26 9:05:07] warning\n[DALI][09.12.26 9:05:07] dali 2\n"
                                           "[Force][09.12.26 9:05:07] forced\n[Unknown][09.12.26 9:05:07] unknown\n");
}

TEST_F(SysOutFileTest, AFileThatCannotBeCreatedStillLeavesTheLineOnTheDebuggerOutput) {
    // The directory does not exist, so the log file cannot be opened.
    m_log.m_szLogDir = CString(zf::cp::DecodeUtf8(m_dir.File("missing-dir")));
    m_log.BuildLogFilePath(&m_log.m_szLogFileName, &m_log.m_szLogFilePath);
    std::string out;
    EXPECT_EQ(Line(L"lost for the file\n", kLogForce, &out), 0);
    EXPECT_NE(out.find("[Force][09.12.26 9:05:07] lost for the file\n"), std::string::npos);
    EXPECT_NE(out.find("CSysOut::OpenLogFile() - chyba pri otevirani logovaciho souboru"), std::string::npos);
    // The error is remembered on the object.
    EXPECT_EQ(m_log.m_bError, 1);
    // The error stays: later lines do not try again.
    EXPECT_EQ(Line(L"again\n", kLogForce, &out), 0);
    // Only the line itself appears; no second open error is printed.
    EXPECT_EQ(out, "[Force][09.12.26 9:05:07] again\n");
}

TEST_F(SysOutFileTest, ANewDayOfTheMonthStartsANewDatedFileAndTheSameDayNextMonthDoesNot) {
    m_log.m_sLogIni.bEveryDayCreateNewLog = 1;
    m_log.m_sLogIni.bAddDateToLogFileName = 1;
    m_log.m_sLogIni.bMoveOldLogFilesToExtDisk = 1;
    // The name is rebuilt with the date switched on, so the first file is named for day 9.
    m_log.BuildLogFilePath(&m_log.m_szLogFileName, &m_log.m_szLogFilePath);
    m_log.m_bLogEnabled = 1;

    EXPECT_NE(Line(L"first\n", kLogPlain), 0);
    EXPECT_EQ(m_log.m_nLastDay, 9);  // the first line only records the day
    EXPECT_EQ(m_log.m_sLogIni.szMoveStatus, L"dosud neprovedeno");

    // The day of the month changes from 9 to 10, which starts "test_core_261210.log" and tries to
    // move old files.
    SetDay(2026, 12, 10, 0, 0, 1);
    EXPECT_NE(Line(L"second\n", kLogPlain), 0);
    EXPECT_EQ(m_log.m_nLastDay, 10);
    EXPECT_EQ(m_log.m_sLogIni.szMoveStatus, L"ERROR: ");  // there is no external disk
    EXPECT_EQ(m_log.m_szLogFileName, L"test_core_261210.log");

    // Only the day of the month is compared, and 10 equals the stored 10, so "third" is appended
    // to the file dated 261210.
    SetDay(2027, 1, 10, 8, 0, 0);  // day 10 again, a month later: the same file goes on
    EXPECT_NE(Line(L"third\n", kLogPlain), 0);

    EXPECT_EQ(m_dir.Read("test_core_261209.log"), "[09.12.26 9:05:07] first\n");
    EXPECT_EQ(m_dir.Read("test_core_261210.log"), "[10.12.26 0:00:01] second\n[10.01.27 8:00:00] third\n");
}

TEST(SysOutExit, ThreadsStillLoggingWhileTheProcessExitsAreSafe) {
    // The threadsafe style runs the child by re-executing the test binary, which suits a process
    // with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 3; ++i)
                std::thread([] {
                    // These detached threads are still logging when exit(0) runs; the death test
                    // needs exit code 0 and at least one "late 1" line on standard error.
                    for (;;) WriteLnToLog(L"late %i", 1);
                }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "late 1");
}

} // namespace
