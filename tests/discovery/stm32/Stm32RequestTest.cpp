/*
 * Tests the bytes of the requests built for STM32 units: a broadcast discovery request, a read
 * request aimed at one unit and a write stamp over a record the caller filled. The expected bytes
 * fix the layout: key 0-9, protocol 10-11, little-endian size 12-13, action 14, transaction 15-16,
 * attempts 17, code 18, target IP 19-22, MAC 23-28, body up to 323, and CRC-32 in 324-327.
 */
#include "discovery/stm32/Stm32Record.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies all kZevSetSize bytes so equality covers the body and CRC as well.
std::vector<uint8_t> Bytes(const sZevSet& rec) { return std::vector<uint8_t>(ZevBytes(rec), ZevBytes(rec) + kZevSetSize); }

} // namespace

TEST(Stm32Request, DiscoveryRequestOfAFreshWorkerByteForByte) {
    const uint8_t head[] = {0x5A, 0x45, 0x56, 0x50, 0x43, 0x32, 0x55, 0x4E, 0x00, 0x00,  // "ZEVPC2UN"
                            0x00, 0x00,                                                  // protocol 0.0
                            0x48, 0x01,                                                  // 328
                            0x52,                                                        // 'R'
                            0x01, 0x00,                                                  // transaction 1
                            0x00, 0x00};                                                 // attempts, code
    std::vector<uint8_t> expected(328, 0x00);                                            // zeros up to 323
    std::copy(std::begin(head), std::end(head), expected.begin());
    // A discovery request names no unit, so its target IP and MAC are all 0xFF.
    std::fill_n(expected.begin() + sizeof(head), 10, 0xFF);                              // IP, MAC
    const uint8_t crc[] = {0xB8, 0x6E, 0xB7, 0xD4};
    std::copy(std::begin(crc), std::end(crc), expected.begin() + 324);
    ASSERT_EQ(expected.size(), 328u);
    EXPECT_EQ(Bytes(BuildStm32DiscoveryRequest(1)), expected);
}

TEST(Stm32Request, TransactionIdIsLittleEndianAndCoveredByTheCrc) {
    const sZevSet a = BuildStm32DiscoveryRequest(0xABCD);
    EXPECT_EQ(ZevBytes(a)[15], 0xCD);
    EXPECT_EQ(ZevBytes(a)[16], 0xAB);
    EXPECT_TRUE(IsZevSetCrcOk(a));
    // Changing only the transaction id changes the CRC, which shows bytes 15 and 16 fall under it.
    EXPECT_NE(a.crc32.Get(), BuildStm32DiscoveryRequest(0xABCC).crc32.Get());
    // Our own request heard back is not a unit's record.
    EXPECT_FALSE(IsZevSetIdentityOk(a));
}

TEST(Stm32Request, ReadRequestAddressesOneUnit) {
    sZevSet rec = ZeroZevSet();
    // The MAC is accepted in mixed letter case with dashes and stored as bytes, e.g. 1a becomes
    // 0x1A.
    ASSERT_EQ(BuildStm32ReadRequest(L"192.168.1.50", L"00-1a-2B-3c-4D-5e", 7, &rec), 1);
    const uint8_t* b = ZevBytes(rec);
    EXPECT_EQ(std::string(rec.keyValue, 10), std::string("ZEVPC2UN\0\0", 10));
    EXPECT_EQ(rec.action, 'R');
    EXPECT_EQ(rec.transactionId.Get(), 7);
    const uint8_t target[10] = {192, 168, 1, 50, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(0, std::memcmp(b + 19, target, 10));
    for (int i = 29; i < 324; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(rec.crc32.Get(), 0x02E3608Au);  // CRC-32 of bytes 0 to 323
}

TEST(Stm32Request, UnparsableTargetSendsNothing) {
    const sZevSet before = BuildStm32DiscoveryRequest(3);
    // Rejected: an octet above 255, an empty or non-numeric IP, colons instead of dashes, and an
    // empty MAC.
    struct Case { const wchar_t* ip; const wchar_t* mac; } cases[] = {
        {L"192.168.1.300", L"00-1A-2B-3C-4D-5E"}, {L"", L"00-1A-2B-3C-4D-5E"}, {L"abc", L"00-1A-2B-3C-4D-5E"},
        {L"10.0.0.1", L"00:1A:2B:3C:4D:5E"},     {L"10.0.0.1", L""},
    };
    for (const Case& c : cases) {
        sZevSet rec = before;
        EXPECT_EQ(BuildStm32ReadRequest(c.ip, c.mac, 1, &rec), 0) << c.ip << " " << c.mac;
        // A failed build or stamp leaves the record byte for byte as it was.
        EXPECT_EQ(Bytes(rec), Bytes(before));
        EXPECT_EQ(StampStm32WriteRequest(&rec, c.ip, c.mac, 1), 0);
        EXPECT_EQ(Bytes(rec), Bytes(before));
    }
    EXPECT_EQ(BuildStm32ReadRequest(L"10.0.0.1", L"00-1A-2B-3C-4D-5E", 1, nullptr), 0);
    EXPECT_EQ(StampStm32WriteRequest(nullptr, L"10.0.0.1", L"00-1A-2B-3C-4D-5E", 1), 0);
}

TEST(Stm32Request, WriteStampKeepsWhatTheCallerFilled) {
    sZevSet rec = ZeroZevSet();
    // Each byte gets a distinct value, so any byte the stamp rewrites or keeps shows up.
    for (int i = 0; i < kZevSetSize; ++i) ZevBytes(rec)[i] = static_cast<uint8_t>(i * 7 + 3);   // everything set
    const sZevSet filled = rec;
    // 0xFFFF checks the top of the two-byte transaction range.
    ASSERT_EQ(StampStm32WriteRequest(&rec, L"10.0.0.9", L"00-1A-2B-3C-4D-5E", 0xFFFF), 1);
    const uint8_t* b = ZevBytes(rec);
    EXPECT_EQ(std::string(rec.keyValue, 10), std::string("ZEVPC2UN\0\0", 10));
    EXPECT_EQ(rec.versionProtocol[0], 0);
    EXPECT_EQ(rec.versionProtocol[1], 0);
    EXPECT_EQ(rec.sizeOfStruct.Get(), 328);
    EXPECT_EQ(rec.action, 'W');
    EXPECT_EQ(rec.transactionId.Get(), 0xFFFF);
    EXPECT_EQ(b[17], ZevBytes(filled)[17]);   // answerAttempts
    EXPECT_EQ(b[18], ZevBytes(filled)[18]);   // actionCode
    const uint8_t target[10] = {10, 0, 0, 9, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(0, std::memcmp(b + 19, target, 10));
    // The body from 29 to 323 stays as filled; only header, target and CRC are rewritten.
    EXPECT_EQ(0, std::memcmp(b + 29, ZevBytes(filled) + 29, 324 - 29));
    EXPECT_TRUE(IsZevSetCrcOk(rec));
}
