/*
 * Checks the sZevSet record. Multi-byte fields written with Set land little-endian at fixed byte
 * offsets and read back with Get, also when the record starts at an odd address. The item table
 * tiles bytes 121 to 323, with each value followed by its flag byte. The text helpers read up to a
 * field's end or its first NUL, decode as ANSI, and write at most one byte less than the field.
 */
#include "discovery/stm32/ZevSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ZevSet, LittleEndianFieldsComposeByteByByte) {
    sZevSet rec = ZeroZevSet();
    rec.transactionId.Set(0x1234);
    rec.dataBaudRate1.Set(115200u);
    rec.listenPort1.Set(10001);
    const uint8_t* b = ZevBytes(rec);
    // transactionId occupies bytes 15 and 16, low byte first: 0x1234 gives 0x34 then 0x12.
    EXPECT_EQ(b[15], 0x34);
    EXPECT_EQ(b[16], 0x12);
    EXPECT_EQ(b[298], 0x00);   // 115200 = 0x0001C200
    EXPECT_EQ(b[299], 0xC2);
    EXPECT_EQ(b[300], 0x01);
    EXPECT_EQ(b[301], 0x00);
    EXPECT_EQ(b[206], 0x11);   // 10001 = 0x2711, at an even offset after odd ones
    EXPECT_EQ(b[207], 0x27);
    EXPECT_EQ(rec.transactionId.Get(), 0x1234);
    EXPECT_EQ(rec.dataBaudRate1.Get(), 115200u);
    EXPECT_EQ(rec.listenPort1.Get(), 10001);
}

TEST(ZevSet, RecordWorksAtAnOddAddress) {
    // A record inside a received buffer may start anywhere; the fields never need alignment.
    alignas(8) uint8_t buffer[kZevSetSize + 1] = {};
    auto* rec = reinterpret_cast<sZevSet*>(buffer + 1);
    rec->sizeOfStruct.Set(328);
    rec->crc32.Set(0xCBF43926u);
    // 328 is 0x0148, so sizeOfStruct at offset 12 holds 0x48 and then 0x01.
    EXPECT_EQ(buffer[1 + 12], 0x48);
    EXPECT_EQ(buffer[1 + 13], 0x01);
    // crc32 fills bytes 324 to 327 low byte first, 0x26 first and 0xCB last.
    EXPECT_EQ(buffer[1 + 324], 0x26);
    EXPECT_EQ(buffer[1 + 327], 0xCB);
    EXPECT_EQ(rec->crc32.Get(), 0xCBF43926u);
}

TEST(ZevSet, ItemTableCoversBytes121To323WithEveryFlagBehindItsValue) {
    int n = 0;
    const ZevSetItem* items = GetZevSetItems(&n);
    ASSERT_EQ(n, 61);
    int next = 121;
    std::set<std::string> keys;
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(items[i].offset, next) << items[i].key;
        // Each item's value runs up to its flag byte, and the next item must start right after
        // that flag, so the table leaves no gaps.
        next = items[i].flagOffset() + 1;
        EXPECT_TRUE(keys.insert(items[i].key).second) << items[i].key;
    }
    // The last flag, reserved2's at 323, must be followed directly by the CRC offset.
    EXPECT_EQ(next, kZevSetCrcOffset);
    // Spot checks against the flag members of the struct.
    EXPECT_EQ(FindZevSetItem("deviceName")->flagOffset(), offsetof(sZevSet, deviceNameFlag));
    EXPECT_EQ(FindZevSetItem("listenPort1")->flagOffset(), offsetof(sZevSet, listenPort1Flag));
    EXPECT_EQ(FindZevSetItem("dataBaudRate0")->kind, ZevItemKind::U32);
    EXPECT_EQ(FindZevSetItem("reserved2")->flagOffset(), 323);
    EXPECT_EQ(FindZevSetItem("keyValue"), nullptr);   // header fields are not items
    // Lookup is case-sensitive: this key differs from "deviceName" only in case.
    EXPECT_EQ(FindZevSetItem("devicename"), nullptr);
}

TEST(ZevSet, TextFieldsAreReadUpToTheirEndAtMost) {
    sZevSet rec = ZeroZevSet();
    std::memcpy(rec.unitName, "ABCDEFGHIJ", 10);   // fills the field, no NUL
    rec.headsNum = 'X';                             // the byte behind it must not join the text
    EXPECT_EQ(ZevTextBytes(rec.unitName), "ABCDEFGHIJ");
    EXPECT_EQ(ZevTextAnsi(rec.unitName), CString(L"ABCDEFGHIJ"));

    std::memcpy(rec.deviceName, "Hall\0junk", 9);
    // Reading stops at the first NUL, so the "junk" after it is dropped.
    EXPECT_EQ(ZevTextAnsi(rec.deviceName), CString(L"Hall"));
    EXPECT_EQ(ZevTextAnsi(rec.manufacturer), CString(L""));
}

TEST(ZevSet, TextFieldsAreAnsiCodePage) {
    sZevSet rec = ZeroZevSet();
    // The literal is cut into pieces so that a hex escape does not take the hex-digit letters
    // after it, such as the "ac" of "achta".
    const char name[] = "S\x9A" "achta \xE8." "1";   // Windows-1250: s caron, c caron
    std::memcpy(rec.deviceName, name, sizeof name - 1);
    EXPECT_EQ(ZevTextAnsi(rec.deviceName), CString(L"S\u0161achta \u010D.1"));
}

TEST(ZevSet, TextWriterKeepsRoomForTheNulAndZeroesTheRest) {
    sZevSet rec = ZeroZevSet();
    std::memset(rec.userName, 'z', sizeof rec.userName);
    // Three bytes of text are written, and the seven remaining bytes become NUL over the 'z' fill.
    SetZevTextBytes(rec.userName, "abc");
    EXPECT_EQ(std::string(rec.userName, 10), std::string("abc\0\0\0\0\0\0\0", 10));
    // Thirteen characters into the 10-byte field keep the first nine and end with a NUL.
    SetZevTextBytes(rec.userName, "0123456789ABC");
    EXPECT_EQ(std::string(rec.userName, 10), std::string("012345678\0", 10));
    EXPECT_EQ(rec.passwd[0], 0);   // nothing spilled into the next field
}
