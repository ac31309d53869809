// The records of the requests that change a unit, byte for byte, without sockets: the NetBurner default
// configuration ("BURN" 'W') and the STM32 new-IP write.
#include "discovery/netburner/NBurnCodec.h"
#include "discovery/stm32/Stm32Record.h"
#include "discovery/stm32/Stm32Requests.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n)); }

Bytes ConfigDatagram(const wchar_t* mac, const wchar_t* newIP) {
    uint8_t rec[kNBurnConfigRecordSize];
    if (!BuildNBurnDefaultConfigRecord(mac, newIP, rec)) return {};
    return MakeNBurnConfigDatagram(rec);
}

TEST(NBurnDefaultConfig, TheWholeDatagramForANewAddress) {
    const Bytes d = ConfigDatagram(L"00-03-F4-01-02-03", L"192.168.1.241");
    ASSERT_EQ(d.size(), 153u);
    Bytes expected = {0x42, 0x55, 0x52, 0x4E, 0x57,  // "BURN" 'W'
                      0x00, 0x00, 0x00, 0x94,        // record length 148, big-endian
                      0xC0, 0xA8, 0x01, 0xF1,        // new address
                      0xFF, 0xFF, 0xFF, 0x00,        // mask
                      0, 0, 0, 0,                    // gateway
                      0, 0, 0, 0,
                      0x00, 0x00, 0x4B, 0x00,        // 19200
                      3, 1, 0};
    expected.resize(112, 0);
    expected.insert(expected.end(), {0x00, 0x03, 0xF4, 0x01, 0x02, 0x03});  // MAC at 112
    expected.insert(expected.end(), {0, 0, 0, 0, 0});                       // 118, DNS 119..122
    expected.insert(expected.end(), {0x00, 0x03, 0xF4, 0x01, 0x02, 0x03});  // MAC again at 123
    expected.insert(expected.end(), {0, 0xAA});                             // 129, 130
    expected.insert(expected.end(), {0xC0, 0xA8, 0x01, 0xF1});              // address again at 131
    expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0x00});              // copies of mask,
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0});              // gateway and DNS
    expected.insert(expected.end(), {0x10, 0x61, 0x00, 0x01, 0x05, 0xA7});
    ASSERT_EQ(expected.size(), 153u);
    EXPECT_EQ(d, expected);
}

TEST(NBurnDefaultConfig, AddressAndMacTexts) {
    // A MAC in lower case is the same MAC; one that does not parse gives zeros; the address must be valid.
    EXPECT_EQ(ConfigDatagram(L"00-03-f4-01-02-03", L"192.168.1.241"), ConfigDatagram(L"00-03-F4-01-02-03", L"192.168.1.241"));
    const Bytes noMac = ConfigDatagram(L"00:03:F4:01:02:03", L"10.0.0.7");
    ASSERT_EQ(noMac.size(), 153u);
    EXPECT_EQ(Slice(noMac, 112, 6), Bytes(6, 0));
    EXPECT_EQ(Slice(noMac, 123, 6), Bytes(6, 0));
    EXPECT_EQ(Slice(noMac, 9, 4), (Bytes{10, 0, 0, 7}));
    uint8_t rec[kNBurnConfigRecordSize];
    std::fill(std::begin(rec), std::end(rec), 0x77);
    for (const wchar_t* bad : {L"192.168.1", L"192.168.1.300", L"", L"abc"}) {
        EXPECT_EQ(BuildNBurnDefaultConfigRecord(L"00-03-F4-01-02-03", bad, rec), 0) << bad;
        EXPECT_EQ(rec[0], 0x77);
    }
    EXPECT_EQ(BuildNBurnDefaultConfigRecord(L"00-03-F4-01-02-03", L"10.0.0.7", nullptr), 0);
    EXPECT_TRUE(MakeNBurnConfigDatagram(nullptr).empty());
}

TEST(Stm32NewIPRecord, OneWriteRecordWithOnlyTheNewAddressFlagged) {
    sZevSet rec;
    ASSERT_EQ(BuildStm32NewIPRecord(L"10.0.0.7", &rec), 1);
    ASSERT_EQ(StampStm32WriteRequest(&rec, L"192.168.1.20", L"00-1A-2B-3C-4D-5E", 2), 1);
    const Bytes b(ZevBytes(rec), ZevBytes(rec) + kZevSetSize);
    Bytes expected = {'Z', 'E', 'V', 'P', 'C', '2', 'U', 'N', 0, 0,  // key
                      0, 0,                                          // version 0.0
                      0x48, 0x01,                                    // 328
                      'W', 0x02, 0x00,                               // write, transaction 2
                      0, 0,                                          // attempts, action code
                      192, 168, 1, 20,                               // target unit
                      0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    expected.resize(142, 0);
    expected.insert(expected.end(), {10, 0, 0, 7, 1});  // ipDeviceAddress and its flag
    expected.resize(324, 0);                             // every other item and flag 0
    expected.insert(expected.end(), {0x01, 0xB8, 0xDE, 0x43});  // CRC-32 0x43DEB801 of bytes 0 to 323
    EXPECT_EQ(b, expected);
    EXPECT_TRUE(IsZevSetCrcOk(rec));
}

TEST(Stm32NewIPRecord, AnAddressThatIsNotValidGivesNoRecord) {
    sZevSet rec = BuildStm32DiscoveryRequest(5);
    const sZevSet before = rec;
    for (const wchar_t* bad : {L"10.0.0.300", L"10.0.0", L"", L"x.y.z.w"}) {
        EXPECT_EQ(BuildStm32NewIPRecord(bad, &rec), 0) << bad;
        EXPECT_EQ(0, std::memcmp(&rec, &before, sizeof(rec)));
    }
    EXPECT_EQ(BuildStm32NewIPRecord(L"10.0.0.7", nullptr), 0);
}

} // namespace
