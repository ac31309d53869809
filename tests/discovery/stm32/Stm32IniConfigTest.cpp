#include "discovery/stm32/Stm32IniConfig.h"

#include "discovery/stm32/Stm32TestRecords.h"
#include "support/SanitizerBuild.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zf::test::StderrCapture;
using zf::test::TempDir;

CString W(const std::string& s) { return CString(zf::cp::DecodeUtf8(s)); }

// The record's bytes that differ from zero, by offset.
std::map<int, int> NonZeroBytes(const sZevSet& rec) {
    std::map<int, int> out;
    for (int i = 0; i < kZevSetSize; ++i) {
        if (ZevBytes(rec)[i]) out[i] = ZevBytes(rec)[i];
    }
    return out;
}

struct Built {
    int result = -1;
    sZevSet rec = ZeroZevSet();
    CString newIP = L"untouched";
    std::string log;
};

Built BuildFrom(const TempDir& dir, const std::string& content) {
    Built b;
    const CString file = W(dir.Write("config.ini", content));
    StderrCapture capture;
    b.result = BuildStm32WriteRecordFromIni(file, L"10.0.0.9", &b.rec, &b.newIP);
    b.log = capture.Finish();
    return b;
}

// The processor time this thread has used so far, in seconds: the cost of its work, however long a busy
// machine keeps it waiting meanwhile.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A record built from the given (offset, byte) pairs over zeros.
std::map<int, int> Bytes(std::initializer_list<std::pair<const int, int>> pairs) { return std::map<int, int>(pairs); }

TEST(Stm32IniConfig, EachKeyFillsItsItemAndFlag) {
    TempDir dir;
    struct Case {
        std::string content;
        std::map<int, int> bytes;   // every non-zero byte of the record
        const wchar_t* newIP;
    };
    const Case cases[] = {
        // Only a new address: a new-IP write (flag of ipDeviceAddress at 146).
        {"ipDeviceAddress = 192.168.1.77\n", Bytes({{142, 192}, {143, 168}, {144, 1}, {145, 77}, {146, 1}}), L"192.168.1.77"},
        // An address that does not parse: the parser's 127.0.0.1, no flag, the unit keeps its address (the
        // file's other setting, ipMode 0 at 147 and its flag at 148, goes out).
        {"ipDeviceAddress = 192.168.1.300\nipMode = 0\n", Bytes({{142, 127}, {145, 1}, {148, 1}}), L"10.0.0.9"},
        // Login texts: nine letters and the NUL; five two-byte letters cut to four (eight bytes).
        {"userName = abcdefghijkl\nipMode = 0\n",
         Bytes({{81, 'a'}, {82, 'b'}, {83, 'c'}, {84, 'd'}, {85, 'e'}, {86, 'f'}, {87, 'g'}, {88, 'h'}, {89, 'i'}, {148, 1}}), L"10.0.0.9"},
        {"newPasswd = \xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99\xC5\xBE\n",
         Bytes({{111, 0xC4}, {112, 0x9B}, {113, 0xC5}, {114, 0xA1}, {115, 0xC4}, {116, 0x8D}, {117, 0xC5}, {118, 0x99}}), L"10.0.0.9"},
        {"passwdNeeded = 1\npasswd = pw\n", Bytes({{80, 1}, {91, 'p'}, {92, 'w'}}), L"10.0.0.9"},
        // reserved1: the list's bytes, the rest zero, flag 1; an empty value gives ten zeros; at most ten.
        {"reserved1 = 1,2,3\n", Bytes({{188, 1}, {189, 2}, {190, 3}, {198, 1}}), L"10.0.0.9"},
        {"reserved1 =\n", Bytes({{198, 1}}), L"10.0.0.9"},
        {"reserved1 = 1,2,3,4,5,6,7,8,9,10,11\n",
         Bytes({{188, 1}, {189, 2}, {190, 3}, {191, 4}, {192, 5}, {193, 6}, {194, 7}, {195, 8}, {196, 9}, {197, 10}, {198, 1}}), L"10.0.0.9"},
        // Numbers: little-endian, the first valid line wins, "-" counts as missing.
        {"listenPort0 = abc\nlistenPort0 = 10001\nlistenPort0 = 20000\n", Bytes({{203, 0x11}, {204, 0x27}, {205, 1}}), L"10.0.0.9"},
        {"listenPort0 = 65535\n", Bytes({{203, 0xFF}, {204, 0xFF}, {205, 1}}), L"10.0.0.9"},
        {"dataBaudRate0 = 115200\nipMode = 1\n", Bytes({{147, 1}, {148, 1}, {294, 0xC2}, {295, 0x01}, {297, 1}}), L"10.0.0.9"},
        {"macAddress = 00 1a 2b 3c 4d 5e\n", Bytes({{165, 0x1A}, {166, 0x2B}, {167, 0x3C}, {168, 0x4D}, {169, 0x5E}, {170, 1}}), L"10.0.0.9"},
        // The serial items without a key in older files have keys as well.
        {"dataParity0 = 2\nstopBits1 = 1\n", Bytes({{307, 2}, {308, 1}, {313, 1}, {314, 1}}), L"10.0.0.9"},
        // A dump's comment and unit-information lines match no key.
        {"# IP SETTINGS\nmanufacturer = Druvo\nunitName = SeriConv\ndeviceName = Hall\n",
         Bytes({{121, 'H'}, {122, 'a'}, {123, 'l'}, {124, 'l'}, {141, 1}}), L"10.0.0.9"},
    };
    for (const Case& c : cases) {
        const Built b = BuildFrom(dir, c.content);
        EXPECT_EQ(b.result, 1) << c.content;
        EXPECT_EQ(NonZeroBytes(b.rec), c.bytes) << c.content;
        EXPECT_EQ(b.newIP, c.newIP) << c.content;
        EXPECT_EQ(b.log, "") << c.content;
    }
}

TEST(Stm32IniConfig, DeviceNameIsCutToNineteenCharacters) {
    TempDir dir;
    const Built b = BuildFrom(dir, "deviceName = ABCDEFGHIJKLMNOPQRSTUVWXY\n");
    EXPECT_EQ(std::string(b.rec.deviceName, 20), std::string("ABCDEFGHIJKLMNOPQRS\0", 20));
    EXPECT_EQ(b.rec.deviceNameFlag, 1);
}

TEST(Stm32IniConfig, ATextIsCutAtTheCostOfItsLengthOnce) {
    // Half a million two-byte letters (the largest file read): nine of them fit with the NUL. Cut one
    // character at a time, measuring the rest again each time, this took hours.
    TempDir dir;
    std::string letters;
    for (int i = 0; i < 500000; ++i) letters += "\xC5\xBE";
    const double t0 = ThreadCpuSeconds();
    const Built b = BuildFrom(dir, "deviceName = " + letters.substr(0, letters.size() - 200) + "\n");
    const double seconds = ThreadCpuSeconds() - t0;
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(std::string(b.rec.deviceName, 20), letters.substr(0, 18) + std::string(2, '\0'));
    EXPECT_EQ(b.rec.deviceNameFlag, 1);
    EXPECT_LT(seconds, zf::test::BoundForThisBuild(10.0));
}

TEST(Stm32IniConfig, NumbersBeyondTheirItemAreNotSent) {
    TempDir dir;
    struct Case { std::string content; std::string logged; };
    const Case cases[] = {
        {"listenPort0 = 70000\n", "listenPort0 = 70000"},
        {"ipMode = 256\n", "ipMode = 256"},
        {"tcpTriggerChar0 = -1\n", "tcpTriggerChar0 = -1"},
        {"dataBaudRate1 = 4294967296\n", "dataBaudRate1 = 4294967296"},
        {"passwdNeeded = 300\n", "passwdNeeded = 300"},
        {"reserved1 = 1,300\n", "reserved1 = 1,300"},
    };
    for (const Case& c : cases) {
        // With a setting beside it (the device name "X"), so that the file goes out.
        const Built b = BuildFrom(dir, c.content + "deviceName = X\n");
        EXPECT_EQ(b.result, 1);
        EXPECT_EQ(NonZeroBytes(b.rec), (std::map<int, int>{{121, 'X'}, {141, 1}})) << c.content;
        const std::string line = "CZevlinStm32FinderThread::SendConfigFromIni() - hodnota " + c.logged +
                                 " je mimo rozsah polozky, polozka se neposle!\n";
        EXPECT_NE(b.log.find(line), std::string::npos) << b.log;
        EXPECT_EQ(b.log.find('\n'), b.log.size() - 1) << "one line: " << b.log;
    }
    // Values in range around them still go out.
    const Built ok = BuildFrom(dir, "listenPort0 = 70000\nlistenPort1 = 0\ndataBaudRate1 = 4294967295\n");
    EXPECT_EQ(NonZeroBytes(ok.rec), (std::map<int, int>{{208, 1}, {298, 0xFF}, {299, 0xFF}, {300, 0xFF}, {301, 0xFF}, {302, 1}}));
}

TEST(Stm32IniConfig, AMissingOrUnreadableFileGivesNothing) {
    TempDir dir;
    sZevSet rec = ZeroZevSet();
    CString newIP = L"untouched";
    EXPECT_EQ(BuildStm32WriteRecordFromIni(W(dir.File("none.ini")), L"10.0.0.9", &rec, &newIP), 0);
    EXPECT_EQ(newIP, L"untouched");
    EXPECT_EQ(BuildStm32WriteRecordFromIni(W(dir.Path()), L"10.0.0.9", &rec, &newIP), 0);
    // A mask finds a file, but no file of that name can be read: an empty write must not go out.
    dir.Write("Data_forWrite.ini", "deviceName = Masked\n");
    EXPECT_EQ(BuildStm32WriteRecordFromIni(W(dir.File("Data*.ini")), L"10.0.0.9", &rec, &newIP), 0);
    EXPECT_EQ(newIP, L"untouched");
    EXPECT_EQ(BuildStm32WriteRecordFromIni(W(dir.Write("a.ini", "")), L"10.0.0.9", nullptr, &newIP), 0);
    EXPECT_EQ(NonZeroBytes(rec), (std::map<int, int>{}));

    // Names of things that are no configuration file, or one larger than any: refused at once, with the
    // reason in the log, nothing read or written. Before, a FIFO blocked the worker and /dev/zero ended the
    // program.
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.ini"));
    const std::string big = dir.Write("big.ini", "deviceName = Big\n" + std::string(1 << 20, '#'));
    const struct {
        std::string path;
        std::string reason;
        Stm32IniVerdict verdict;
    } refused[] = {
        {dir.File("fifo.ini"), "neni to obycejny soubor", Stm32IniVerdict::NotRegular},
        {dir.File("zero.ini"), "neni to obycejny soubor", Stm32IniVerdict::NotRegular},
        {"/dev/urandom", "neni to obycejny soubor", Stm32IniVerdict::NotRegular},
        {big, "je vetsi nez 1048576 B", Stm32IniVerdict::TooLarge},
    };
    for (const auto& [path, reason, verdict] : refused) {
        StderrCapture capture;
        EXPECT_EQ(BuildStm32WriteRecordFromIni(W(path), L"10.0.0.9", &rec, &newIP), 0) << path;
        const std::string log = capture.Finish();
        EXPECT_NE(log.find("] CZevlinStm32FinderThread::SendConfigFromIni() - soubor \"" + path + "\" nelze nacist, nic se neposila: " +
                           reason + "\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(NonZeroBytes(rec), (std::map<int, int>{})) << path;
        EXPECT_EQ(newIP, L"untouched");
    }
    // The dialog's judgement of the same files, from the same place, logs nothing.
    StderrCapture quiet;
    EXPECT_EQ(JudgeStm32IniFile(W(dir.File("none.ini"))), Stm32IniVerdict::Missing);
    EXPECT_EQ(JudgeStm32IniFile(W(dir.Path())), Stm32IniVerdict::Missing);  // a directory is no file
    EXPECT_EQ(JudgeStm32IniFile(W(dir.File("Data*.ini"))), Stm32IniVerdict::Unreadable);
    for (const auto& [path, reason, verdict] : refused) EXPECT_EQ(JudgeStm32IniFile(W(path)), verdict) << path;
    EXPECT_EQ(JudgeStm32IniFile(W(dir.File("Data_forWrite.ini"))), Stm32IniVerdict::Sendable);
    EXPECT_EQ(quiet.Finish(), "");
    // A file of exactly the bound is read.
    const std::string head = "deviceName = Edge\n";
    EXPECT_EQ(BuildStm32WriteRecordFromIni(W(dir.Write("edge.ini", head + std::string((1 << 20) - head.size(), '#'))),
                                           L"10.0.0.9", &rec, &newIP),
              1);
    EXPECT_EQ(std::string(rec.deviceName), "Edge");
}

TEST(Stm32IniConfig, AFileThatGivesNoSettingIsRefusedLikeAMissingOne) {
    TempDir dir;
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);  // NULs, '=', line feeds
    struct Case {
        const char* what;
        std::string content;
        Stm32IniVerdict verdict;
    };
    const Case cases[] = {
        {"empty", "", Stm32IniVerdict::NoSetting},
        {"comments and blank lines", "# nothing yet\r\n\r\n; nor here\n", Stm32IniVerdict::NoSetting},
        {"binary junk", junk, Stm32IniVerdict::NoSetting},
        {"another program's file",
         "[General]\nGeometry=@ByteArray(\\x1\\xd9)\nlanguage = cs\nuserName = bob\npasswd = hunter2\n",
         Stm32IniVerdict::NoSetting},
        {"a dump's unit information only", "# IP SETTINGS\nmanufacturer = Druvo\nunitName = SeriConv\n", Stm32IniVerdict::NoSetting},
        {"values no item takes", "ipDeviceAddress = 192.168.1.300\nlistenPort0 = abc\nmacAddress = 00:1A\n",
         Stm32IniVerdict::NoSetting},
        {"a value beyond its item", "listenPort0 = 70000\n", Stm32IniVerdict::NoSetting},
        // What the unit takes as a setting: any item with a valid value, or a change of its login.
        {"an empty device name", "deviceName =\n", Stm32IniVerdict::Sendable},
        {"a new password", "newPasswd = secret\n", Stm32IniVerdict::Sendable},
        {"a new user name", "newUserName = eva\n", Stm32IniVerdict::Sendable},
        {"password protection off", "passwdNeeded = 0\n", Stm32IniVerdict::Sendable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString file = W(dir.Write("config.ini", c.content));
        sZevSet rec;
        std::memset(ZevBytes(rec), 0xA5, kZevSetSize);
        const sZevSet before = rec;
        CString newIP = L"untouched";
        StderrCapture capture;
        const int result = BuildStm32WriteRecordFromIni(file, L"10.0.0.9", &rec, &newIP);
        const std::string log = capture.Finish();
        EXPECT_EQ(JudgeStm32IniFile(file), c.verdict);
        if (c.verdict == Stm32IniVerdict::Sendable) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(newIP, L"10.0.0.9");
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::memcmp(&rec, &before, kZevSetSize), 0);  // nothing written
        EXPECT_EQ(newIP, L"untouched");
        const std::string line = "CZevlinStm32FinderThread::SendConfigFromIni() - soubor \"" + dir.File("config.ini") +
                                 "\" neobsahuje zadne nastaveni jednotky, nic se neposila!\n";
        EXPECT_NE(log.find("[Warning]"), std::string::npos) << log;
        EXPECT_EQ(log.size() - log.find(line), line.size()) << log;  // the last line
    }
}

// An answer with items of every section flagged.
sZevSet RichAnswer() {
    sZevSet rec = stm32test::Answer();
    rec.answerAttempts = 2;
    rec.actionCode = 7;
    rec.serialNum.Set(123456);
    rec.reserved0.Set(0xAB);
    rec.uptime.Set(3600);
    for (int i = 0; i < 12; ++i) rec.stm32CpuUid[i] = static_cast<uint8_t>(0x10 + i);
    rec.versionHW[0] = 1;
    rec.reserved1[0] = 1;
    rec.reserved1[1] = 2;
    rec.reserved1Flag = 1;
    rec.dataBaudRate0.Set(115200);
    rec.dataBaudRate0Flag = 1;
    rec.dataParity0 = 2;
    rec.dataParity0Flag = 1;
    rec.tcpTriggerChar1 = 13;
    rec.tcpTriggerChar1Flag = 1;
    rec.connectPort1.Set(502);
    rec.connectPort1Flag = 1;
    rec.udpPktLearnPortCheck1 = 1;
    rec.udpPktLearnPortCheck1Flag = 1;
    return stm32test::Seal(rec);
}

TEST(Stm32IniConfig, DescriptionOfAReceivedRecord) {
    const sZevSet rec = RichAnswer();
    ZevlinInfo info;
    ClearZevlinInfo(&info);
    const CString text = DescribeReceivedRecord(L"10.0.0.9", 328, 1, 1, &rec, &info);
    const char* expected =
        "# Odpoved na UDP broadcast dotaz z IP 10.0.0.9, delka odpovedi: 328 B\n"
        "\n"
        "# Test identifikace struktury: OK\n"
        "# Test CRC32: OK\n"
        "#     keyValue = ZEVUN2PC (ma byt ZEVUN2PC)\n"
        "#     versionProtocol = 0.0 (ma byt 0.0)\n"
        "#     sizeOfStruct = 328 (ma byt 328)\n"
        "#     action = A (ocekava se A)\n"
        "#     transactionId = 1\n"
        "#     answerAttempts = 2\n"
        "#     actionCode = 7\n"
        "#     ipTargetAddress = 10.0.0.9 (neni vyznamna, nebot je urcena jen pro zapis do Zevlinu)\n"
        "#     macTargetAddress = 00-00-00-00-00-00 (neni vyznamna, nebot je urcena jen pro zapis do Zevlinu)\n"
        "\n"
        "\n"
        "# Prijata data o jednotce Zevlin:\n"
        "manufacturer = Druvo\n"
        "unitName = SeriConv\n"
        "headsNum = 1\n"
        "versionFW = 2.15\n"
        "versionHW = 1.0\n"
        "serialNum = 123456\n"
        "reserved0 = 00AB\n"
        "stm32CpuUid = 10-11-12-13-14-15-16-17-18-19-1A-1B\n"
        "uptime = 3600\n"
        "\n"
        "\n"
        "passwdNeeded = 0\n"
        "userName = \n"
        "passwd = \n"
        "newUserName = \n"
        "newPasswd = \n"
        "\n"
        "\n"
        "# Prijate polozky (jen ty, ktere maji nastaven priznak IsValid):\n"
        "deviceName = Hall\n"
        "\n"
        "# IP SETTINGS\n"
        "ipDeviceAddress = 10.0.0.9\n"
        "macAddress = 00-1A-2B-3C-4D-5E\n"
        "reserved1 = 1,2,0,0,0,0,0,0,0,0\n"
        "\n"
        "\n"
        "#INCOMING TCP SETTINGS\n"
        "listenCheck0 = 1\n"
        "listenPort0 = 10001\n"
        "\n"
        "#OUTGOING TCP SETTINGS\n"
        "connectPort1 = 502\n"
        "\n"
        "#UDP MODE SETTINGS\n"
        "udpPktLearnPortCheck1 = 1\n"
        "\n"
        "#CUSTOM PACKETIZATION\n"
        "tcpTriggerChar1 = 13\n"
        "\n"
        "\n"
        "#SERIAL\n"
        "dataBaudRate0 = 115200\n"
        "dataParity0 = 2\n"
        "\n"
        "\n";
    EXPECT_EQ(zf::cp::EncodeUtf8(text.view()), expected);
    EXPECT_EQ(info.szMAC, L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(info.szDeviceName, L"Hall");
    EXPECT_EQ(info.nListenPort0, 10001);
    EXPECT_EQ(info.nRawDataLen, 328);

    const CString failed = DescribeReceivedRecord(L"10.0.0.9", 200, 1, 0, &rec, nullptr);
    EXPECT_NE(failed.Find(L"delka odpovedi: 200 B\n\n# Test identifikace struktury: OK\n# Test CRC32: neprosel\n"), -1);
    EXPECT_EQ(DescribeReceivedRecord(L"10.0.0.9", 328, 1, 1, nullptr, &info), L"");
    EXPECT_EQ(ReceivedRecordDumpName(L"10.77.1.42"), L"Data_received_IP42.ini");
}

TEST(Stm32IniConfig, ADumpSentBackGivesTheAnswersFlaggedItems) {
    TempDir dir;
    const sZevSet answer = RichAnswer();
    const CString dump = W(dir.File("Data_received_IP9.ini"));
    ASSERT_EQ(WriteReceivedRecordDump(dump, DescribeReceivedRecord(L"10.0.0.9", 328, 1, 1, &answer, nullptr)), 1);
    sZevSet rec = ZeroZevSet();
    CString newIP;
    ASSERT_EQ(BuildStm32WriteRecordFromIni(dump, L"10.0.0.9", &rec, &newIP), 1);
    // Bytes 121 to 323: the items and their flags, exactly as the unit reported them.
    EXPECT_EQ(std::vector<uint8_t>(ZevBytes(rec) + 121, ZevBytes(rec) + 324),
              std::vector<uint8_t>(ZevBytes(answer) + 121, ZevBytes(answer) + 324));
    EXPECT_EQ(newIP, L"10.0.0.9");
}

// Whether a file moves the unit decides how its send is reported: a moved unit may confirm from its new
// address, where no confirmation is looked for.
TEST(Stm32IniConfig, AFileMovesTheUnitOnlyWithAnotherValidAddress) {
    const struct {
        const char* content;
        bool moves;
    } cases[] = {
        {"deviceName = Kitchen\n", false},
        {"ipDeviceAddress = 10.0.0.9\n", false},      // the unit's own address: it stays
        {"ipDeviceAddress = 10.0.0.10\n", true},
        {"ipDeviceAddress = 10.0.0.300\n", false},    // not parsed: not sent
        {"ipDeviceAddress =\n", false},
        {"# ipDeviceAddress = 10.0.0.10\n", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(IniFileMovesUnit(W(dir.Write("config.ini", c.content)), L"10.0.0.9"), c.moves) << c.content;
    }
    EXPECT_FALSE(IniFileMovesUnit(W(dir.File("none.ini")), L"10.0.0.9"));
}

TEST(Stm32IniConfig, NoTextAUnitSendsStartsALineOfTheDump) {
    // Every text of the record carries a line of its own; the unit flagged ipMode 0.
    sZevSet answer = RichAnswer();
    SetZevTextBytes(answer.keyValue, "\nipMode=1");
    answer.action = '\n';
    SetZevTextBytes(answer.manufacturer, "\nipMode=1");
    SetZevTextBytes(answer.unitName, "\rpasswd=x");
    SetZevTextBytes(answer.userName, "a\nipMode=1");
    SetZevTextBytes(answer.passwd, "\x85\x0BipMode");
    SetZevTextBytes(answer.newUserName, "\n\n#\n");
    SetZevTextBytes(answer.newPasswd, "\nuptime=1");
    SetZevTextBytes(answer.deviceName, "Hall\nipMode=1\n");
    answer.ipModeFlag = 1;
    const CString text = DescribeReceivedRecord(L"10.0.0.9", 328, 1, 1, &answer, nullptr);

    // The keys of the setting lines are the record's own, each once, in order.
    std::vector<std::string> keys;
    std::istringstream lines(zf::cp::EncodeUtf8(text.view()));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') keys.push_back(line.substr(0, line.find(" = ")));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"manufacturer", "unitName", "headsNum", "versionFW", "versionHW", "serialNum",
                                              "reserved0", "stm32CpuUid", "uptime", "passwdNeeded", "userName", "passwd",
                                              "newUserName", "newPasswd", "deviceName", "ipDeviceAddress", "ipMode",
                                              "macAddress", "reserved1", "listenCheck0", "listenPort0", "connectPort1",
                                              "udpPktLearnPortCheck1", "tcpTriggerChar1", "dataBaudRate0", "dataParity0"}));
    EXPECT_NE(text.Find(L"#     keyValue = \\x0AipMode=1 (ma byt ZEVUN2PC)\n#"), -1);
    EXPECT_NE(text.Find(L"#     action = \\x0A (ocekava se A)\n"), -1);
    EXPECT_NE(text.Find(L"\nmanufacturer = \\x0AipMode=1\n"), -1);
    EXPECT_NE(text.Find(L"\npasswd = \u2026\\x0BipMode\n"), -1);  // 0x85 is an ellipsis in the ANSI page
    EXPECT_NE(text.Find(L"\ndeviceName = Hall\\x0AipMode=1\\x0A\n"), -1);

    // Sent back as a configuration, the dump gives ipMode 0, as the unit reported it.
    TempDir dir;
    const CString dump = W(dir.File("Data_received_IP9.ini"));
    ASSERT_EQ(WriteReceivedRecordDump(dump, text), 1);
    sZevSet rec = ZeroZevSet();
    ASSERT_EQ(BuildStm32WriteRecordFromIni(dump, L"10.0.0.9", &rec, nullptr), 1);
    EXPECT_EQ(rec.ipMode, 0);
    EXPECT_EQ(rec.ipModeFlag, 1);
    EXPECT_EQ(rec.passwdNeeded, 0);
    EXPECT_EQ(std::string(rec.userName), "a\\x0AipMo");
}

} // namespace
