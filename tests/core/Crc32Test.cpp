/*
 * Checks CalcCrc32 against the standard check value of "123456789", against zlib's crc32 on random
 * and uniform blocks of many lengths, and on inputs with nothing to cover, where it must return 0.
 */
#include "core/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

TEST(Crc32, StandardCheckValueAndItsLittleEndianBytes) {
    const char data[] = "123456789";
    const uint32_t crc = CalcCrc32(data, 9);
    EXPECT_EQ(crc, 0xCBF43926u);
    // The records carry it little-endian, whatever the host's byte order.
    const unsigned char stored[4] = {static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                                     static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
    // 0xCBF43926 stored low byte first gives 26 39 F4 CB, and the shifts above build that order on
    // any host.
    const unsigned char expected[4] = {0x26, 0x39, 0xF4, 0xCB};
    EXPECT_EQ(0, std::memcmp(stored, expected, 4));
}

TEST(Crc32, NothingToCoverGivesZero) {
    const char data[] = "abc";
    // A null pointer, a zero length and any negative length, down to the smallest int, all give 0.
    EXPECT_EQ(CalcCrc32(nullptr, 3), 0u);
    EXPECT_EQ(CalcCrc32(data, 0), 0u);
    EXPECT_EQ(CalcCrc32(data, -1), 0u);
    EXPECT_EQ(CalcCrc32(data, -2147483647 - 1), 0u);
}

TEST(Crc32, MatchesZlibOnRandomBlocksOfEveryLength) {
    std::mt19937 rng(20240611u);
    std::vector<unsigned char> block(2048);
    for (int len = 0; len <= 2048; ++len) {
        for (int i = 0; i < len; ++i) block[static_cast<size_t>(i)] = static_cast<unsigned char>(rng());
        // zlib's crc32 with a null buffer returns its starting value, so both sides start from the
        // same state, and length 0 checks that empty input yields exactly that start.
        const uLong ref = crc32(crc32(0L, Z_NULL, 0), block.data(), static_cast<uInt>(len));
        ASSERT_EQ(CalcCrc32(block.data(), len), static_cast<uint32_t>(ref)) << "length " << len;
    }
}

TEST(Crc32, MatchesZlibOnUniformBlocks) {
    for (unsigned value : {0x00u, 0xFFu, 0x80u, 0x01u}) {
        const std::vector<unsigned char> block(1000, static_cast<unsigned char>(value));
        for (int len : {1, 2, 3, 4, 324, 328, 1000}) {
            const uLong ref = crc32(0L, block.data(), static_cast<uInt>(len));
            EXPECT_EQ(CalcCrc32(block.data(), len), static_cast<uint32_t>(ref)) << value << "/" << len;
        }
    }
}
