// Sending a configuration from a key = value file through the real dialog and finder manager to a
// simulated STM32 unit in private networks.
#include "UiTestSupport.h"

#include "support/SanitizerBuild.h"
#include "support/TempDir.h"
#include "tools/testsupport/NetNsFixture.h"
#include "tools/testsupport/SimLog.h"
#include "ui/dialogs/Resource.h"
#include "ui/dialogs/ZevlinFinderDlg.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The CPU time of this process so far, in seconds: the dialog's thread and the worker's.
double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The 'W' records the unit received.
std::vector<Bytes> WritesReceived(const std::string& log) {
    std::vector<Bytes> out;
    for (const zf::test::SimLogEntry& e : zf::test::SimLogEntries(log, "RX")) {
        if (e.data.size() == 328 && e.data[14] == 'W') out.push_back(e.data);
    }
    return out;
}

// The write record expected for the file below: header, target, the three items found and their flags.
// The transaction id (bytes 15 and 16) and the CRC (324 to 327) are taken from the record received.
Bytes ExpectedWrite(const Bytes& received) {
    Bytes w(328, 0);
    const std::string key = "ZEVPC2UN";
    std::copy(key.begin(), key.end(), w.begin());
    const std::map<int, int> bytes = {
        {12, 0x48}, {13, 0x01}, {14, 'W'}, {15, received[15]}, {16, received[16]},
        {19, 10}, {20, 77}, {21, 1}, {22, 10},                                    // target address
        {24, 0x1A}, {25, 0x2B}, {26, 0x3C}, {27, 0x4D}, {28, 0x5E},               // target MAC (first byte 0)
        {121, 'K'}, {122, 'i'}, {123, 't'}, {124, 'c'}, {125, 'h'}, {126, 'e'}, {127, 'n'}, {141, 1},   // deviceName
        {142, 10}, {143, 77}, {144, 1}, {145, 11}, {146, 1},                      // ipDeviceAddress
        {188, 1}, {189, 2}, {190, 3}, {198, 1},                                   // reserved1; listenPort0 (203-205) stays 0
    };
    for (const auto& [offset, value] : bytes) w[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
    std::copy(received.begin() + 324, received.end(), w.begin() + 324);
    return w;
}

TEST(IniConfigEndToEnd, TheDialogSendsTheFileAsOneWriteAndReportsARefusedFileAtOnce) {
    zf::test::NetNsFixture net;
    ZF_NETNS_ENTER_OR_SKIP(net);
    const std::string host = net.AddHost(1, {"10.77.1.10"});
    ASSERT_FALSE(host.empty()) << net.Error();
    const int sim = net.StartSim(host, {"--stm32", "ip=10.77.1.10,mac=00-1A-2B-3C-4D-5E,name=Hall"});
    ASSERT_GE(sim, 0) << net.Error();
    const std::string log = net.SimLogPath(sim);
    zf::test::TempDir dir;
    const std::string file = dir.Write("Data_forWrite.ini",
                                       "# a hand-edited configuration\r\n"
                                       "deviceName = Kitchen\r\n"
                                       "ipDeviceAddress = 10.77.1.11\r\n"
                                       "listenPort0 = 70000\r\n"
                                       "reserved1 = 1,2,3");   // the last line has no line feed

    CZevlinFinderDlg dlg;
    QListWidget* list = ShowProgramDialogAndFind(dlg);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    ClickLine(list, 0);

    const CString fileW(zf::cp::DecodeUtf8(file));
    dlg.GetDlgItem(IDC_EDIT_INI_FILE).SetWindowText(fileW);
    {
        MessageBoxRecorder boxes;
        testing::internal::CaptureStderr();
        QTest::mouseClick(dlg.GetDlgItem(IDC_BUTTON_SEND_INI).GetWidget(), Qt::LeftButton);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(Ws(boxes.boxes[0].text), L"Are you sure to send new config to IP 10.77.1.10 from file \"" + fileW.str() + L"\"?");
        EXPECT_EQ(Ws(boxes.boxes[1].text), L"Sending OK!");
        EXPECT_NE(stderrText.find("hodnota listenPort0 = 70000 je mimo rozsah polozky"), std::string::npos) << stderrText;
    }
    const std::vector<Bytes> writes = WritesReceived(log);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], ExpectedWrite(writes[0]));
    const auto taken = zf::test::SimLogEntries(log, "EV", "stm32-write");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Field("result"), "taken");
    EXPECT_EQ(taken[0].Field("items"), "deviceName/ipDeviceAddress/reserved1");

    // A file that is not there, names of things that are no file to read (before, /dev/zero ended the
    // program and a FIFO held the worker), a file larger than any configuration, and files that give no
    // setting a unit knows (before, they went out as a write that changes nothing, reported as sent):
    // nothing goes out, the report comes at once (before, after the manager's 5 s wait), and it says why
    // the file was refused (before, each was asked whether the file exists).
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
    // Another program's settings just under the 1 MB bound: before, each key of the configuration read
    // the whole file again, in the worker and then in the dialog, for some 20 s (Debug) of a frozen window;
    // read once for each, the box is wanted within 2 s in a Debug build. That is work, not waiting: it is
    // counted in CPU time, which a loaded machine does not stretch as it stretches the time on the clock.
    std::string foreign;
    while (foreign.size() < 1000000) foreign += "foo = bar\n";
    const std::wstring missing = L" Is ini-file exist?";
    const std::wstring noSetting = L" The file holds no unit setting.";
    const std::wstring notRegular = L" It is not a regular file.";
    const struct {
        std::string name;
        std::wstring why;    // what the box adds to "Can't send configuration to IP ...!"
        const char* logged;  // the worker's line on the file, or null
        double seconds;      // the most the report may take (the sanitizer build gets its margin on top)
        bool cpu;            // counted in the process's CPU time
    } refused[] = {
        {dir.File("missing.ini"), missing, nullptr, 1.0, false},
        {dir.Path(), missing, nullptr, 1.0, false},  // a folder of that name: still no ini file there
        {"/dev/zero", notRegular, "nelze nacist, nic se neposila: neni to obycejny soubor", 1.0, false},
        {dir.File("fifo.ini"), notRegular, "nelze nacist, nic se neposila: neni to obycejny soubor", 1.0, false},
        {dir.Write("big.ini", "deviceName = Big\n" + std::string(1 << 20, '#')), L" The file is larger than 1 MB.",
         "nelze nacist, nic se neposila: je vetsi nez 1048576 B", 1.0, false},
        {dir.Write("empty.ini", ""), noSetting, "neobsahuje zadne nastaveni jednotky, nic se neposila!", 1.0, false},
        {dir.Write("junk.ini", junk), noSetting, "neobsahuje zadne nastaveni jednotky, nic se neposila!", 1.0, false},
        {dir.Write("foreign.ini", "[Window]\nwidth=800\nheight=600\nuserName = bob\n"), noSetting,
         "neobsahuje zadne nastaveni jednotky, nic se neposila!", 1.0, false},
        {dir.Write("foreign-1MB.ini", foreign), noSetting, "neobsahuje zadne nastaveni jednotky, nic se neposila!", 2.0, true},
    };
    for (const auto& [name, why, logged, seconds, cpu] : refused) {
        SCOPED_TRACE(name);
        dlg.GetDlgItem(IDC_EDIT_INI_FILE).SetWindowText(CString(zf::cp::DecodeUtf8(name)));
        MessageBoxRecorder boxes;
        testing::internal::CaptureStderr();
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = ProcessCpuSeconds();
        QTest::mouseClick(dlg.GetDlgItem(IDC_BUTTON_SEND_INI).GetWidget(), Qt::LeftButton);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpuTook = ProcessCpuSeconds() - cpu0;
        const std::string stderrText = testing::internal::GetCapturedStderr();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(Ws(boxes.boxes[1].text), L"Can't send configuration to IP 10.77.1.10!" + why);
        EXPECT_LT(cpu ? cpuTook : took, zf::test::BoundForThisBuild(seconds));
        std::printf("[ report   ] %s: %.3f s (CPU %.3f s)\n", name.c_str(), took, cpuTook);
        if (logged) {
            EXPECT_NE(stderrText.find(logged), std::string::npos) << stderrText;
        }
    }
    EXPECT_EQ(WritesReceived(log).size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
