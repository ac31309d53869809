#include "net/OwnMac.h"

#include "discovery/PrintCString.h"
#include "platform/PrivateNetns.h"
#include "support/ProcessProbe.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zf::test::TempDir;

// A report in the layout the functions read: a disconnected adapter first, empty field lines, a DUID that
// looks almost like a MAC, a second adapter, and a loopback section without a physical address.
const char kReport[] =
    "\r\nIP Configuration\r\n\r\n"
    "   Host Name . . . . . . . . . . . . : pc\r\n"
    "   DHCPv6 Client DUID. . . . . . . . : 00-01-00-01-2A-3B-4C\r\n"
    "\r\n"
    "Ethernet adapter Ethernet1:\r\n\r\n"
    "   Media State . . . . . . . . . . . : Media disconnected\r\n"
    "   Connection-specific DNS Suffix  . :\r\n"
    "   Physical Address. . . . . . . . . : 00-11-22-33-44-55\r\n"
    "\r\n"
    "Ethernet adapter Ethernet0:\r\n\r\n"
    "   Connection-specific DNS Suffix  . :\r\n"
    "   Physical Address. . . . . . . . . : 00-1a-2b-3c-4d-5e\r\n"
    "   IPv4 Address. . . . . . . . . . . : 10.1.1.1(Preferred)\r\n"
    "   Subnet Mask . . . . . . . . . . . : 255.255.255.0\r\n"
    "\r\n"
    "Wireless LAN adapter Wi-Fi:\r\n\r\n"
    "   Connection-specific DNS Suffix  . : \r\n"
    "   Physical Address. . . . . . . . . : 00-AA-BB-CC-DD-EE\r\n"
    "   IPv4 Address. . . . . . . . . . . : 192.168.5.7(Preferred)\r\n"
    "\r\n"
    "Unknown adapter Loopback:\r\n\r\n"
    "   IPv4 Address. . . . . . . . . . . : 127.0.0.1(Preferred)\r\n";

// Runs each test in a temporary working directory with a fake report command.
class OwnMac : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        char cwd[4096] = {};
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        saved = cwd;
        ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    }
    void TearDown() override {
        zf::net::SetNetworkReportCommand(L"", L"");
        EXPECT_EQ(::chdir(saved.c_str()), 0);
    }
    // The report command prints text.
    void ReportIs(const std::string& text) {
        const std::string path = dir.Write("fixture.txt", text);
        zf::net::SetNetworkReportCommand(L"/bin/cat", CString(path.c_str()));
    }

    TempDir dir;
    std::string saved;
};

TEST_F(OwnMac, FirstMacOfTheReport) {
    ReportIs(kReport);
    int values[6] = {};
    CString mac;
    EXPECT_EQ(GetOwnMacFromIpconfig(values, &mac), 1);
    EXPECT_EQ(mac, L"00-11-22-33-44-55");  // a disconnected adapter's address counts too; the DUID does not
    EXPECT_EQ(values[5], 0x55);
    EXPECT_EQ(dir.Read("ipconf.bat"), "@echo off\r\nipconfig /all > ipconf.txt\r\n");
    EXPECT_EQ(dir.Read("ipconf.txt"), kReport);

    // The last line of a report need not end with a line end: all of it is read.
    ReportIs("Physical Address. . . : 02-00-00-00-00-07");
    EXPECT_EQ(GetOwnMacFromIpconfig(nullptr, &mac), 1);
    EXPECT_EQ(mac, L"02-00-00-00-00-07");

    ReportIs("   Physical Address. . . : 00-01-00-01-2A-3B-4C\r\nno colon 00-11-22-33-44-55\r\n");
    mac = L"x";
    EXPECT_EQ(GetOwnMacFromIpconfig(values, &mac), 0);
    EXPECT_EQ(mac, L"");
}

TEST_F(OwnMac, MacOfTheAdapterThatCarriesTheAddress) {
    ReportIs(kReport);
    const struct {
        const wchar_t* ip;
        const wchar_t* mac;
        const wchar_t* adapter;
    } cases[] = {
        {L"192.168.5.7", L"00-AA-BB-CC-DD-EE", L"Wi-Fi"},
        {L"10.1.1.1", L"00-1A-2B-3C-4D-5E", L"Ethernet0"},
        {L"10.9.9.9", L"00-11-22-33-44-55", L""},  // no adapter carries it: the first MAC
        {L"", L"00-11-22-33-44-55", L""},
        {L"127.0.0.1", L"00-11-22-33-44-55", L"Loopback"},  // local-host texts match the loopback line
        {L"localhost", L"00-11-22-33-44-55", L"Loopback"},
    };
    for (const auto& c : cases) {
        int values[6] = {};
        CString mac;
        CString adapter = L"old";
        EXPECT_EQ(GetOwnMacForIpFromIpconfig(values, &mac, c.ip, &adapter), 1) << c.ip;
        EXPECT_EQ(mac, c.mac) << c.ip;
        EXPECT_EQ(adapter, c.adapter) << c.ip;
    }

    ReportIs("Ethernet adapter eth0:\r\n   IPv4 Address. . . : 10.1.1.1\r\n");
    int values[6] = {1, 2, 3, 4, 5, 6};
    CString mac = L"x";
    CString adapter;
    EXPECT_EQ(GetOwnMacForIpFromIpconfig(values, &mac, L"10.1.1.1", &adapter), 0);
    EXPECT_EQ(mac, L"");
    EXPECT_EQ(values[0] + values[5], 0);
    EXPECT_EQ(adapter, L"eth0");
}

TEST_F(OwnMac, ACommandThatFailsOrHangsGivesNothing) {
    // An old report never passes for a new one.
    dir.Write("ipconf.txt", kReport);
    zf::net::SetNetworkReportCommand(L"./no-such-report-program", L"");
    CString mac = L"x";
    EXPECT_EQ(GetOwnMacFromIpconfig(nullptr, &mac), 0);
    EXPECT_EQ(mac, L"");
    EXPECT_FALSE(dir.Exists("ipconf.txt"));

    // A command that does not end in time is given up, and it and what it started are ended.
    const std::string hang = dir.Script("hang.sh", "sleep 30 & echo $! > child.pid; echo $$ > script.pid; wait");
    zf::net::SetNetworkReportCommand(CString(hang.c_str()), L"");
    int values[6] = {7, 7, 7, 7, 7, 7};
    mac = L"x";
    const auto t0 = Clock::now();
    EXPECT_EQ(GetOwnMacForIpFromIpconfig(values, &mac, L"10.1.1.1", nullptr), 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_GE(ms, 3400);
    EXPECT_LT(ms, 6000);
    EXPECT_EQ(mac, L"");
    EXPECT_EQ(values[0], 7);
    for (const char* file : {"script.pid", "child.pid"}) {
        const pid_t pid = std::atoi(dir.Read(file).c_str());
        ASSERT_GT(pid, 0) << file;
        EXPECT_TRUE(zf::test::Eventually([pid] { return zf::test::IsDead(pid); })) << file;
    }
}

// Only a program is run as the report command: a file of its name left in the working directory (where
// the report goes) is not, and a file that is no program is not handed to the desktop to open.
TEST_F(OwnMac, TheReportCommandIsOnlyAProgramFromItsPathOrFromPath) {
    TempDir bin;
    bin.Script("xdg-open", "echo opened > \"" + dir.File("") + "opened.ran\"");
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ASSERT_EQ(::setenv("PATH", (bin.Path() + ":/usr/bin:/bin").c_str(), 1), 0);

    dir.Script("zf-ipconfig", "echo planted > planted.ran");
    dir.Script("my-report", "echo planted > planted.ran");
    dir.Write("report.txt", kReport);
    const std::pair<const wchar_t*, const wchar_t*> commands[] = {
        {L"", L""},                 // the default: zf-ipconfig is not beside this test program, nor on PATH
        {L"my-report", L""},        // a bare name is not looked for in the working directory
        {L"./report.txt", L""},     // a document
        {L"report.txt", L""},
    };
    for (const auto& [program, parameters] : commands) {
        zf::net::SetNetworkReportCommand(program, parameters);
        CString mac = L"x";
        EXPECT_EQ(GetOwnMacFromIpconfig(nullptr, &mac), 0) << CStringA(program).GetString();
        EXPECT_EQ(mac, L"");
    }
    EXPECT_FALSE(dir.Exists("planted.ran"));
    EXPECT_FALSE(dir.Exists("opened.ran"));
    // The same program named by its path runs.
    zf::net::SetNetworkReportCommand(L"./my-report", L"");
    CString mac;
    GetOwnMacFromIpconfig(nullptr, &mac);
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(dir.Exists("planted.ran"));
}

// A value of seventeen characters whose fields read as hexadecimal numbers is no MAC when one of them is
// above a byte: both readers pass over it to the next MAC of the report.
TEST(OwnMacReport, FieldsAboveAByteAreNoMac) {
    const std::vector<CStringA> lines = {"Ethernet adapter eth0:", "   Physical Address. . . : 88.8848..8:88.8.8",
                                         "   Physical Address. . . : 00-1a-2b-3c-4d-5e", "   IPv4 Address. . . : 10.1.1.1"};
    int values[6] = {};
    CString mac;
    EXPECT_EQ(zf::net::ReadFirstMacFromReport(lines, values, &mac), 1);
    EXPECT_EQ(mac, L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(values[1], 0x1A);
    CString adapter;
    EXPECT_EQ(zf::net::ReadMacForIpFromReport(lines, L"10.1.1.1", values, &mac, &adapter), 1);
    EXPECT_EQ(mac, L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(adapter, L"eth0");
    EXPECT_EQ(zf::net::ReadFirstMacFromReport({lines[1]}, values, &mac), 0);
    EXPECT_EQ(mac, L"");
}

TEST_F(OwnMac, OurReportProgramShowsTheAdapters) {
    ZF_REQUIRE_PRIVATE_NETNS();
    // A second address with a label of its own ("zfmac0:1") is the same card's.
    ASSERT_EQ(std::system("ip link add zfmac0 type veth peer name zfmac1 && ip link set zfmac0 address 02:00:0a:4d:00:01"
                          " && ip addr add 10.77.0.1/24 dev zfmac0 && ip addr add 10.77.0.5/24 dev zfmac0 label zfmac0:1"
                          " && ip link set zfmac0 up && ip link set zfmac1 up"),
              0);
    // Until the veth has its carrier the report shows the adapter as disconnected, without addresses.
    ASSERT_TRUE(zf::test::WaitForCarrier("zfmac0"));
    zf::net::SetNetworkReportCommand(L"" ZF_IPCONFIG_PATH, L"/all");
    const struct {
        const wchar_t* ip;
        const wchar_t* adapter;
        const wchar_t* mac;  // null: not looked at (the loopback device has none of its own)
    } cases[] = {{L"10.77.0.1", L"zfmac0", L"02-00-0A-4D-00-01"},
                 {L"10.77.0.5", L"zfmac0", L"02-00-0A-4D-00-01"},
                 {L"127.0.0.1", L"lo", nullptr}};
    for (const auto& c : cases) {
        int values[6] = {};
        CString mac;
        CString adapter;
        EXPECT_EQ(GetOwnMacForIpFromIpconfig(values, &mac, c.ip, &adapter), 1) << dir.Read("ipconf.txt");
        EXPECT_EQ(adapter, c.adapter) << CStringA(c.ip).GetString() << "\n" << dir.Read("ipconf.txt");
        if (c.mac) {
            EXPECT_EQ(mac, c.mac) << CStringA(c.ip).GetString();
        }
    }
    for (const char* line : {"IPv4 Address. . . . . . . . . . . : 10.77.0.1(Preferred)\r\n",
                             "IPv4 Address. . . . . . . . . . . : 10.77.0.5(Preferred)\r\n"})
        EXPECT_NE(dir.Read("ipconf.txt").find(line), std::string::npos) << line;
}

} // namespace
