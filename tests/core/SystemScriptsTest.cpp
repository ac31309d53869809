/*
 * Tests the functions that write small .cmd scripts for IP address, date and time into the working
 * directory and then hand their path to a replaceable runner. The fixture installs
 * RecordingRunner, which logs each call's script, wait and elevation flag and returns g_runResult,
 * so each test checks both the bytes on disk and what would have been started. Every test runs in
 * a fresh temporary directory, and the fixture puts back the previous runner and working directory
 * afterwards. The cases cover exact script text, refusal of adapter names and addresses that could
 * alter the command, a file that cannot be written, and the default runner.
 */
#include "core/SystemScripts.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zf::test::TempDir;

// One recorded runner call; the script path is kept as UTF-8 so it compares directly with narrow
// literals.
struct RunnerCall {
    std::string script;
    int waitMs;
    int elevated;
};
// Shared between RecordingRunner and the tests; the fixture constructor and each loop pass clear
// it, so indexes refer to the current test only.
std::vector<RunnerCall> g_calls;
// Value every recorded run returns, passed straight through by the script functions; reset to 1
// for each test.
int g_runResult = 1;

// Has the ScriptRunner signature so SetScriptRunner can take its address.
int RecordingRunner(const CString& script, int waitMs, int elevated) {
    g_calls.push_back({zf::cp::EncodeUtf8(script.view()), waitMs, elevated});
    return g_runResult;
}

// Scripts go to the working directory: each test works in a temporary one, with a runner that records
// instead of running anything.
class SystemScriptsTest : public ::testing::Test {
protected:
    // Saves the current directory before changing into the temporary one; getcwd with a null
    // buffer allocates the text, hence the free, and "/" is the fallback if it fails.
    SystemScriptsTest() {
        char* old = ::getcwd(nullptr, 0);
        m_oldDir = old ? old : "/";
        std::free(old);
        EXPECT_EQ(::chdir(m_dir.Path().c_str()), 0);
        g_calls.clear();
        g_runResult = 1;
        // The runner being replaced is kept so the destructor can restore it for later tests.
        m_previous = zf::scripts::SetScriptRunner(&RecordingRunner);
    }
    // The destructor body runs before m_dir is destroyed, so the process has left the temporary
    // directory before it is removed.
    ~SystemScriptsTest() override {
        zf::scripts::SetScriptRunner(m_previous);
        EXPECT_EQ(::chdir(m_oldDir.c_str()), 0);
    }
    // Counts directory entries; used to prove that refused scripts left no file behind.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}));
    }

    TempDir m_dir;
    std::string m_oldDir;
    zf::scripts::ScriptRunner m_previous = nullptr;
};

TEST_F(SystemScriptsTest, AdapterScriptsHaveTheirExactBytes) {
    struct Case {
        const wchar_t* adapter;
        int dhcp;
        const wchar_t *ip, *mask, *gateway, *dns;
        std::string command;
    };
    const Case cases[] = {
        {L"LAN", 1, L"garbage", L"", L"", L"", "netsh interface ip set address \"LAN\" dhcp\r\n"},
        {L"LAN", 0, L"192.168.1.50", L"", L"", L"", "netsh interface ip set address \"LAN\" static 192.168.1.50 255.255.255.0\r\n"},
        {L"LAN", 0, L"192.168.1.50", L"255.255.0.0", L"192.168.1.1", L"192.168.1.1",
         "netsh interface ip set address \"LAN\" static 192.168.1.50 255.255.0.0 192.168.1.1 1\r\n"
         "netsh interface ipv4 add dnsserver \"LAN\" address=192.168.1.1 index=1\r\n"},
        {L"LAN 2", 0, L"10.0.0.5", L"255.0.0.0", L"", L"8.8.8.8",
         "netsh interface ip set address \"LAN 2\" static 10.0.0.5 255.0.0.0\r\n"
         "netsh interface ipv4 add dnsserver \"LAN 2\" address=8.8.8.8 index=1\r\n"},
        {L"P\u0159ipojen\u00ed k s\u00edti", 1, L"", L"", L"", L"",
         "netsh interface ip set address \"P\xFDipojen\xA1 k s\xA1ti\" dhcp\r\n"},  // code page 852
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // The result is the runner's return value, 1 here.
        EXPECT_EQ(SetIpScript(c.adapter, c.dhcp, c.ip, c.mask, c.gateway, c.dns), 1);
        EXPECT_EQ(m_dir.Read("setip.cmd"), "@echo off\r\n" + c.command);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].script, "./setip.cmd");  // by its path: a bare name would go along PATH
        EXPECT_EQ(g_calls[0].waitMs, 5000);
        EXPECT_EQ(g_calls[0].elevated, 1);
    }
    g_runResult = 0;  // the run did not end in time
    // A runner result of 0 comes back unchanged as the function's result.
    EXPECT_EQ(SetIpScript(L"LAN", 1, L"", L"", L"", L""), 0);
}

TEST_F(SystemScriptsTest, DateAndTimeScripts) {
    // The year is written with two digits and the date as day-month-year with leading zeros: 2026,
    // 3, 7 gives 07-03-26, and 26 gives the same year text as 2026.
    EXPECT_EQ(SetDateScript(2026, 3, 7), 1);
    EXPECT_EQ(m_dir.Read("setdate.cmd"), "@echo off\r\ndate 07-03-26\r\n");
    EXPECT_EQ(SetDateScript(26, 12, 31), 1);
    EXPECT_EQ(m_dir.Read("setdate.cmd"), "@echo off\r\ndate 31-12-26\r\n");
    // A negative seconds value is written as 00.
    EXPECT_EQ(SetTimeScript(9, 5, -1), 1);
    EXPECT_EQ(m_dir.Read("settime.cmd"), "@echo off\r\ntime 09:05:00\r\n");
    EXPECT_EQ(SetTimeScript(23, 59, 58), 1);
    EXPECT_EQ(m_dir.Read("settime.cmd"), "@echo off\r\ntime 23:59:58\r\n");
    // One runner call per script, in call order.
    ASSERT_EQ(g_calls.size(), 4u);
    EXPECT_EQ(g_calls[0].script, "./setdate.cmd");
    EXPECT_EQ(g_calls[3].script, "./settime.cmd");
}

TEST_F(SystemScriptsTest, WhatCouldChangeTheElevatedCommandIsRefusedAndNoFileWritten) {
    // Empty text, a quote, percent expansion, the shell operators & | < > ^, line breaks, a tab
    // and CJK letters are each refused.
    const wchar_t* const names[] = {L"", L"LAN\"", L"LAN%PATH%", L"A&B", L"A|B", L"A<B", L"A>B", L"A^B",
                                    L"LAN\r\nformat c:", L"LAN\n", L"LAN\t", L"\u4e2d\u6587"};
    for (const wchar_t* name : names) EXPECT_EQ(SetIpScript(name, 1, L"", L"", L"", L""), 0) << zf::cp::EncodeUtf8(name);
    // Octets over 255, too few or too many parts, appended commands, leading zeros, spaces, empty
    // parts, letters and a trailing line break.
    const wchar_t* const addresses[] = {L"", L"192.168.1.256", L"1.2.3", L"1.2.3.4.5", L"1.2.3.4 & calc", L"0001.2.3.4",
                                        L" 1.2.3.4", L"1..3.4", L"1.2.3.", L"a.b.c.d", L"1.2.3.4\r\n"};
    for (const wchar_t* bad : addresses) {
        EXPECT_EQ(SetIpScript(L"LAN", 0, bad, L"", L"", L""), 0) << zf::cp::EncodeUtf8(bad);
        // Empty text is skipped for mask, gateway and DNS because there it means the value is
        // absent, as the accepted static case with an empty mask shows.
        if (*bad) {
            EXPECT_EQ(SetIpScript(L"LAN", 0, L"10.0.0.1", bad, L"", L""), 0) << zf::cp::EncodeUtf8(bad);
            EXPECT_EQ(SetIpScript(L"LAN", 0, L"10.0.0.1", L"", bad, L""), 0) << zf::cp::EncodeUtf8(bad);
            EXPECT_EQ(SetIpScript(L"LAN", 0, L"10.0.0.1", L"", L"", bad), 0) << zf::cp::EncodeUtf8(bad);
        }
    }
    // Refusal happens before anything is written or run.
    EXPECT_EQ(FileCount(), 0u);
    EXPECT_TRUE(g_calls.empty());
    // Both ends of the octet range are accepted; single zeros and three-digit octets are fine,
    // only leading zeros are not.
    EXPECT_TRUE(zf::scripts::IsStrictIPv4Text(L"0.0.0.0"));
    EXPECT_TRUE(zf::scripts::IsStrictIPv4Text(L"255.255.255.255"));
    EXPECT_FALSE(zf::scripts::IsStrictIPv4Text(L"010.1.1.1"));  // octal to some readers
    EXPECT_FALSE(zf::scripts::IsStrictIPv4Text(L"1.2.3.00"));
    EXPECT_TRUE(zf::scripts::IsStrictIPv4Text(L"10.0.100.1"));
}

TEST_F(SystemScriptsTest, AScriptThatCannotBeWrittenIsNotRun) {
    // A directory named like the script makes writing the file fail.
    std::filesystem::create_directory(m_dir.File("settime.cmd"));
    EXPECT_EQ(SetTimeScript(9, 5, 0), 0);
    EXPECT_TRUE(g_calls.empty());
    // The blocking directory is left untouched.
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.File("settime.cmd")));
}

TEST_F(SystemScriptsTest, TheDefaultRunnerStartsNothing) {
    // Passing nullptr selects the default runner, which returns 0 without recording, though the
    // script file is still written.
    zf::scripts::SetScriptRunner(nullptr);
    EXPECT_EQ(SetDateScript(2026, 3, 7), 0);
    EXPECT_EQ(m_dir.Read("setdate.cmd"), "@echo off\r\ndate 07-03-26\r\n");  // written and left in place
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
