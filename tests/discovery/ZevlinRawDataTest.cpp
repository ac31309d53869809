#include "discovery/ZevlinRawData.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

// The 2048 bytes as they read.
std::vector<std::uint8_t> All(const ZevlinRawData& r) {
    std::vector<std::uint8_t> out(ZevlinRawData::size());
    r.CopyTo(out.data(), out.size());
    return out;
}

// A block keeps only the bytes given; the rest of the 2048 read as zero whichever way they are read.
TEST(ZevlinRawData, KeepsTheBytesGivenAndReadsTheRestAsZero) {
    const std::vector<std::uint8_t> record = Bytes(328, 1);
    ZevlinRawData r;
    r.Assign(record.data(), record.size());
    EXPECT_EQ(r.Kept(), 328u);
    std::vector<std::uint8_t> expected(2048, 0);
    std::copy(record.begin(), record.end(), expected.begin());
    EXPECT_EQ(All(r), expected);
    for (std::size_t i = 0; i < r.size(); ++i) ASSERT_EQ(r[i], expected[i]) << i;
    // Asked for less, or more than there is: as many as asked, at most 2048.
    std::vector<std::uint8_t> part(10, 0xEE);
    r.CopyTo(part.data(), 5);
    EXPECT_EQ(part, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    // More than 2048 bytes given: 2048 kept. None: no block.
    const std::vector<std::uint8_t> longer = Bytes(3000, 9);
    r.Assign(longer.data(), longer.size());
    EXPECT_EQ(r.Kept(), 2048u);
    EXPECT_EQ(All(r), std::vector<std::uint8_t>(longer.begin(), longer.begin() + 2048));
    r.Assign(nullptr, 328);
    EXPECT_FALSE(r.HasBlock());
    EXPECT_EQ(All(r), std::vector<std::uint8_t>(2048, 0));
}

// A byte set beyond those kept extends the record's own block; copies made before keep what they had.
TEST(ZevlinRawData, ASetByteGivesTheRecordItsOwnLongerBlock) {
    const std::vector<std::uint8_t> record = Bytes(328, 1);
    ZevlinRawData r;
    r.Assign(record.data(), record.size());
    const ZevlinRawData before = r;
    r[2047] = 0x77;
    r[0] = 0x55;
    EXPECT_EQ(r[2047], 0x77);
    EXPECT_EQ(r[0], 0x55);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[1000], 0);
    EXPECT_EQ(before[2047], 0);
    EXPECT_EQ(before[0], 1);
    r[1000] = 0;  // already so: nothing changes
    EXPECT_EQ(r[1000], 0);
}

// Equal are records whose 2048 bytes read alike, however many each keeps.
TEST(ZevlinRawData, RecordsAreEqualWhenTheir2048BytesReadAlike) {
    const std::vector<std::uint8_t> record = Bytes(328, 1);
    std::vector<std::uint8_t> padded(2048, 0);
    std::copy(record.begin(), record.end(), padded.begin());
    ZevlinRawData shortOne, longOne, none, zeros;
    shortOne.Assign(record.data(), record.size());
    longOne.Assign(padded.data(), padded.size());
    zeros.Assign(std::vector<std::uint8_t>(100, 0).data(), 100);
    EXPECT_TRUE(shortOne == longOne);
    EXPECT_TRUE(longOne == shortOne);
    EXPECT_TRUE(none == zeros);
    EXPECT_FALSE(none == shortOne);
    longOne[2000] = 1;
    EXPECT_FALSE(shortOne == longOne);
    EXPECT_FALSE(longOne == shortOne);
}

} // namespace
