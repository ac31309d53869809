/*
 * Tests how an STM32 unit's answer record becomes a device-list entry, and how its firmware
 * version is read and noted in a list. Each test takes the helper's Answer() record, changes some
 * fields, and reseals it with Seal. It then checks the output of MakeZevlinInfoFromAnswer,
 * FillZevlinInfoFromAnswer, GetFirmwareVersion or AddFirmwareVersionNote. The expected values,
 * such as the 328-byte raw copy and version bytes 52 and 53, are read from those outputs.
 */
#include "discovery/stm32/Stm32Record.h"

#include "Stm32TestRecords.h"

#include <gtest/gtest.h>

#include <functional>

using namespace stm32test;

// Each case changes one thing in the answer. The unchanged answer gives MAC 00-1A-2B-3C-4D-5E,
// name Hall, type 2, listen check 1 and port 10001 on channel 0, and no port on channel 1. The
// type follows the unit name: "KNX-GW" gives 3, the padded, mixed-case " DALI gw " gives 1, and
// "Halv232" gives -1 with check0 0.
TEST(Stm32Answer, DeviceRecordFromAnswers) {
    // A port of -1 means the record did not flag it. The checks come from the unit type, not from
    // the record's own listenCheck bytes.
    struct Expect {
        const char* name;
        const char* from;
        std::function<void(sZevSet&)> change;
        const wchar_t* mac;
        const wchar_t* device;
        int type, halvoria, check0, check1, port0, port1, dhcp;
    };
    // In "ports not flagged", listenPort1 is set to 24 with no flag, so it still reads -1. In
    // "flags are any non-zero byte", flag 2 with value 0 gives port 0, not -1.
    const Expect cases[] = {
        {"converter as sent", "10.0.0.9", [](sZevSet&) {}, L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
        {"MAC not flagged", "10.0.0.9", [](sZevSet& r) { r.macAddressFlag = 0; }, L"", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
        {"name not flagged", "10.0.0.9", [](sZevSet& r) { r.deviceNameFlag = 0; }, L"00-1A-2B-3C-4D-5E", L"", 2, 0, 1, 0, 10001, -1, 0},
        {"flags are any non-zero byte", "10.0.0.9", [](sZevSet& r) { r.macAddressFlag = 0x80; r.listenPort1Flag = 2; r.listenPort1.Set(0); },
         L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, 0, 0},
        {"ports not flagged", "10.0.0.9", [](sZevSet& r) { r.listenPort0Flag = 0; r.listenPort1.Set(24); }, L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, -1, -1, 0},
        {"highest port", "10.0.0.9", [](sZevSet& r) { r.listenPort0.Set(65535); }, L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 65535, -1, 0},
        {"listen checks of the record do not count", "10.0.0.9", [](sZevSet& r) { r.listenCheck0 = 0; r.listenCheck1 = 1; r.listenCheck1Flag = 1; },
         L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
        {"KNX gateway", "10.0.0.9", [](sZevSet& r) { SetZevTextBytes(r.unitName, "KNX-GW"); }, L"00-1A-2B-3C-4D-5E", L"Hall", 3, 0, 1, 0, 10001, -1, 0},
        {"lighting-bus gateway", "10.0.0.9", [](sZevSet& r) { SetZevTextBytes(r.unitName, " DALI gw "); }, L"00-1A-2B-3C-4D-5E", L"Hall", 1, 0, 1, 0, 10001, -1, 0},
        {"unknown model", "10.0.0.9", [](sZevSet& r) { SetZevTextBytes(r.unitName, "Halv232"); }, L"00-1A-2B-3C-4D-5E", L"Hall", -1, 0, 0, 0, 10001, -1, 0},
        {"model name filling its field", "10.0.0.9", [](sZevSet& r) { std::memcpy(r.unitName, "ANYZEVLIN!", 10); r.headsNum = 'k'; },
         L"00-1A-2B-3C-4D-5E", L"Hall", 4, 0, 0, 0, 10001, -1, 0},
        // DHCP: by the flagged mode when there is one, else by the flagged address.
        {"same IP, DHCP mode", "192.168.1.50", [](sZevSet& r) { const uint8_t ip[4] = {192, 168, 1, 50}; std::memcpy(r.ipDeviceAddress, ip, 4); r.ipMode = 1; r.ipModeFlag = 1; },
         L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 1},
        {"same IP, mode not flagged", "192.168.1.50", [](sZevSet& r) { const uint8_t ip[4] = {192, 168, 1, 50}; std::memcpy(r.ipDeviceAddress, ip, 4); r.ipMode = 1; },
         L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
        {"other IP, mode not flagged", "192.168.1.50", [](sZevSet& r) { const uint8_t ip[4] = {10, 0, 0, 5}; std::memcpy(r.ipDeviceAddress, ip, 4); },
         L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 1},
        {"other IP, static mode", "192.168.1.50", [](sZevSet& r) { r.ipModeFlag = 1; r.ipMode = 0; },
         L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
        {"other IP not flagged", "192.168.1.50", [](sZevSet& r) { r.ipDeviceAddressFlag = 0; }, L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
        {"mode 2 is not DHCP", "10.0.0.9", [](sZevSet& r) { r.ipModeFlag = 1; r.ipMode = 2; }, L"00-1A-2B-3C-4D-5E", L"Hall", 2, 0, 1, 0, 10001, -1, 0},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        sZevSet rec = Answer();
        // The change must come before Seal, so that the sealed bytes, and the raw copy compared
        // below, include it.
        c.change(rec);
        rec = Seal(rec);
        // The IP text comes from the sender's socket address, not from the record, so szIP always
        // equals c.from.
        const sockaddr_in from = From(c.from);
        const ZevlinInfo info = MakeZevlinInfoFromAnswer(rec, SenderIPText(&from));
        EXPECT_EQ(info.szIP, CString(c.from));
        EXPECT_EQ(info.szMAC, CString(c.mac));
        EXPECT_EQ(info.szPlatformName, CString(L"Stm32"));
        EXPECT_EQ(info.szDeviceName, CString(c.device));
        EXPECT_EQ(info.szAdditInfo, CString(L""));
        EXPECT_EQ(info.nUnitType, c.type);
        EXPECT_EQ(info.bnIsHalvoria, c.halvoria);
        EXPECT_EQ(info.bListenCheck0, c.check0);
        EXPECT_EQ(info.bListenCheck1, c.check1);
        EXPECT_EQ(info.nListenPort0, c.port0);
        EXPECT_EQ(info.nListenPort1, c.port1);
        EXPECT_EQ(info.bIsDHCP, c.dhcp);
        EXPECT_EQ(info.bDuplicitIP, 0);
        EXPECT_EQ(info.nRawDataLen, 328);
        EXPECT_EQ(info.bRecordIsStm32Type, 1);
        // The raw block keeps all 328 sealed bytes unchanged.
        EXPECT_EQ(std::memcmp(info.byaRawData.data(), ZevBytes(rec), 328), 0);
    }
}

TEST(Stm32Answer, DeviceNameIsAnsiText) {
    sZevSet rec = Answer();
    // The 20 bytes fill the whole field with no terminator. The name still stops at 20 characters,
    // and 0x8A decodes as Š.
    std::memcpy(rec.deviceName, "Sklad \x8A" "ance 12345678", 20);   // the whole field, no NUL; the flag byte follows
    ZevlinInfo info;
    ClearZevlinInfo(&info);
    FillZevlinInfoFromAnswer(rec, &info);
    EXPECT_EQ(info.szDeviceName, CString(L"Sklad \u0160ance 12345678"));
    // With a null output the call only has to return; the test checks nothing else.
    FillZevlinInfoFromAnswer(rec, nullptr);   // no output: nothing happens
}

TEST(Stm32Answer, FirmwareVersion) {
    ZevlinInfo info;
    ClearZevlinInfo(&info);
    sZevSet copy = Answer();
    int has = 7;
    // With no raw block the version text is "?.?", has is 0, and the copy is zeroed, as the loop
    // below checks byte by byte. has starts at 7 so that the 0 is seen to be written.
    EXPECT_EQ(GetFirmwareVersion(&info, &copy, &has), CString(L"?.?"));   // no raw block (a NetBurner unit)
    EXPECT_EQ(has, 0);
    for (int i = 0; i < kZevSetSize; ++i) ASSERT_EQ(ZevBytes(copy)[i], 0);
    EXPECT_EQ(GetFirmwareVersion(nullptr, nullptr, &has), CString(L"?.?"));

    info = MakeZevlinInfoFromAnswer(Seal(Answer()), L"10.0.0.9");
    // Byte 52 holds the major number and byte 53 the minor, so the answer reads 2.15. The copy
    // receives the raw record.
    EXPECT_EQ(GetFirmwareVersion(&info, &copy, &has), CString(L"2.15"));
    EXPECT_EQ(has, 1);
    EXPECT_EQ(std::memcmp(ZevBytes(copy), info.byaRawData.data(), 328), 0);

    // With 53 bytes the minor byte lies outside the block and reads as 0.
    info.nRawDataLen = 53;   // the block ends after the major number
    EXPECT_EQ(GetFirmwareVersion(&info), CString(L"2.0"));
    info.nRawDataLen = 2147483647;   // whatever the length says, no more than one record is read
    EXPECT_EQ(GetFirmwareVersion(&info), CString(L"2.15"));
    info.byaRawData[52] = 255;
    info.byaRawData[53] = 0;
    // Each byte is printed as an unsigned decimal, so 255 gives "255", not a negative number.
    EXPECT_EQ(GetFirmwareVersion(&info), CString(L"255.0"));
}

// Entries with an empty note get "FW v." plus their version. An entry that already has a note (the
// duplicate-IP one) keeps it, and a cleared entry with no raw block gets "FW v.?.?". A null list
// or null lock leaves the list as it was.
TEST(Stm32Answer, FirmwareNoteGoesOnlyWhereThereIsNoNote) {
    ZevlinList list;
    list.push_back(MakeZevlinInfoFromAnswer(Seal(Answer()), L"10.0.0.9"));
    list.push_back(list.back());
    list.back().szAdditInfo = L"duplicit IP!";
    list.push_back(list.front());
    ZevlinInfo netBurner;
    ClearZevlinInfo(&netBurner);
    list.push_back(netBurner);
    ZevlinListLock lock;
    AddFirmwareVersionNote(&list, &lock);
    EXPECT_EQ(list[0].szAdditInfo, CString(L"FW v.2.15"));
    EXPECT_EQ(list[1].szAdditInfo, CString(L"duplicit IP!"));
    EXPECT_EQ(list[2].szAdditInfo, CString(L"FW v.2.15"));
    EXPECT_EQ(list[3].szAdditInfo, CString(L"FW v.?.?"));
    AddFirmwareVersionNote(nullptr, &lock);
    AddFirmwareVersionNote(&list, nullptr);
    EXPECT_EQ(list[0].szAdditInfo, CString(L"FW v.2.15"));

    // The note is the version text of the record, for numbers of one to three digits and a block that ends
    // inside the version.
    struct Case {
        uint8_t major, minor;
        int rawLength;
    };
    // The expected note is built from GetFirmwareVersion itself, so the two must agree. For
    // example, {7, 200, 53} cuts the minor byte and gives "FW v.7.0". Length 52 ends before the
    // major byte as well.
    for (const Case& c : {Case{0, 0, 328}, Case{9, 10, 328}, Case{100, 255, 328}, Case{255, 99, 328}, Case{7, 200, 53},
                          Case{12, 34, 52}}) {
        ZevlinInfo info = list.front();
        info.szAdditInfo.Empty();
        info.byaRawData[52] = c.major;
        info.byaRawData[53] = c.minor;
        info.nRawDataLen = c.rawLength;
        ZevlinList one = {info};
        // A null lock is still accepted when a list is given.
        AddFirmwareVersionNote(&one, nullptr);
        EXPECT_EQ(one[0].szAdditInfo, L"FW v." + GetFirmwareVersion(&info)) << int(c.major) << "." << int(c.minor) << " of " << c.rawLength;
    }
}

// One action byte becomes exactly one character, decoded through the ANSI page.
TEST(Stm32Answer, ActionLetterAsText) {
    EXPECT_EQ(ActionToText('A'), CString(L"A"));
    EXPECT_EQ(ActionToText('\x8A'), CString(L"\u0160"));   // Windows-1250
    EXPECT_EQ(ActionToText('C').GetLength(), 1);
}
