// The received-record dump of a worker in test mode, against a simulated unit in private namespaces: the
// dump file in the working directory, its use as a configuration file, and a dump that cannot be written.
#include "discovery/stm32/Stm32IniConfig.h"
#include "discovery/stm32/ZevlinStm32Finder.h"

#include "discovery/PrintCString.h"
#include "support/ScopedWorkingDir.h"
#include "support/TempDir.h"
#include "tools/testsupport/NetNsFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zf::test::ScopedWorkingDir;
using zf::test::TempDir;

CString W(const std::string& s) { return CString(zf::cp::DecodeUtf8(s)); }

// One search of a finder with the given test mode; *pAnswer gets the unit's answer as listed.
void Search(int bTestMode, sZevSet* pAnswer, std::string* pLog) {
    CZevlinStm32Finder finder(bTestMode);
    testing::internal::CaptureStderr();
    ASSERT_EQ(finder.StartZevlinSearching(), 1);
    EXPECT_EQ(finder.FinishZevlinSearching(5000), 1);
    *pLog = testing::internal::GetCapturedStderr();
    ASSERT_EQ(finder.GetList1Count(), 1);
    ZevlinInfo info;
    EXPECT_EQ(finder.GetRecordAtList(0, 0, nullptr, nullptr, &info), L"10.77.1.42");
    ASSERT_EQ(info.nRawDataLen, kZevSetSize);
    std::memcpy(pAnswer, info.byaRawData.data(), kZevSetSize);
}

class Stm32Dump : public ::testing::Test {
protected:
    TempDir m_dir;
    zf::test::NetNsFixture m_net;
};

TEST_F(Stm32Dump, TestModeDumpsEveryAnswerAsAConfigurationFile) {
    ZF_NETNS_ENTER_OR_SKIP(m_net);
    const std::string host = m_net.AddHost(1, {"10.77.1.42", "10.77.1.43"});
    ASSERT_FALSE(host.empty()) << m_net.Error();
    ASSERT_GE(m_net.StartSim(host, {"--stm32", "ip=10.77.1.42,mac=00-1A-2B-3C-4D-42,name=Hall,dataParity0=2", "--stm32",
                                    "ip=10.77.1.43,mac=00-1A-2B-3C-4D-43,crc=bad"}),
              0)
        << m_net.Error();
    ScopedWorkingDir cwd(m_dir.Path());

    sZevSet answer;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(Search(1, &answer, &log));
    // The answer that fails its CRC test is not listed, but dumped all the same.
    EXPECT_NE(m_dir.Read("Data_received_IP43.ini").find("\n# Test CRC32: neprosel\n"), std::string::npos);
    ASSERT_TRUE(m_dir.Exists("Data_received_IP42.ini"));
    EXPECT_EQ(W(m_dir.Read("Data_received_IP42.ini")), DescribeReceivedRecord(L"10.77.1.42", 328, 1, 1, &answer, nullptr));
    EXPECT_NE(m_dir.Read("Data_received_IP42.ini").find("\ndeviceName = Hall\n"), std::string::npos);

    // Sent back as a configuration, the dump gives every item the unit flagged, with its value.
    sZevSet rec = ZeroZevSet();
    CString newIP;
    ASSERT_EQ(BuildStm32WriteRecordFromIni(L"Data_received_IP42.ini", L"10.77.1.42", &rec, &newIP), 1);
    EXPECT_EQ(std::vector<uint8_t>(ZevBytes(rec) + 121, ZevBytes(rec) + 324),
              std::vector<uint8_t>(ZevBytes(answer) + 121, ZevBytes(answer) + 324));
    EXPECT_EQ(newIP, L"10.77.1.42");

    // Something in the way of the file: only the open's log line, and the unit is listed all the same.
    ASSERT_TRUE(std::filesystem::remove(m_dir.File("Data_received_IP42.ini")));
    ASSERT_TRUE(std::filesystem::remove(m_dir.File("Data_received_IP43.ini")));
    ASSERT_EQ(::mkdir(m_dir.File("Data_received_IP42.ini").c_str(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(Search(1, &answer, &log));
    EXPECT_NE(log.find("OpenFileForWrite() - chyba pri otevirani souboru \"Data_received_IP42.ini\" pro zapis!\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(m_dir.Exists("Data_received_IP43.ini"));
}

TEST_F(Stm32Dump, WithoutTestModeNothingIsWritten) {
    ZF_NETNS_ENTER_OR_SKIP(m_net);
    const std::string host = m_net.AddHost(1, {"10.77.1.42"});
    ASSERT_FALSE(host.empty()) << m_net.Error();
    ASSERT_GE(m_net.StartSim(host, {"--stm32", "ip=10.77.1.42,mac=00-1A-2B-3C-4D-42"}), 0) << m_net.Error();
    ScopedWorkingDir cwd(m_dir.Path());
    sZevSet answer;
    std::string log;
    ASSERT_NO_FATAL_FAILURE(Search(0, &answer, &log));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
}

} // namespace
