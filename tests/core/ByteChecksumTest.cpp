/*
 * Tests byte checksums over a range given as data, start and count. It also covers the forms that
 * reduce a ready-made sum, the checksums of hex text, and the password text coding. Range checks
 * run twice, once at the start of the data and once behind three 0x5A bytes that must not be
 * summed. Bad ranges and null data give 0 everywhere without any read, and the verifiers also
 * write the computed value they compared.
 */
#include "core/ByteChecksum.h"

#include "discovery/PrintCString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(ByteChecksum, SumsOfByteRanges) {
    // The same ranges at the start of the data and behind bytes that must not count.
    for (const int start : {0, 3}) {
        // Prefixes the range with start filler bytes, so the same offsets work for both starts.
        const auto at = [start](std::vector<uint8_t> range) {
            range.insert(range.begin(), static_cast<size_t>(start), 0x5A);
            return range;
        };
        const std::vector<uint8_t> a = at({0xFF, 0x02});
        // 0xFF + 0x02 = 0x101. The byte sum keeps 0x01, Checksum255 is 255 - 1 = 254, Checksum256
        // is 256 - 1 = 255 and Checksum16 is 0xFFFF - 0x101 = 0xFEFE.
        EXPECT_EQ(ByteSum8(a.data(), start, 2), 1) << start;
        EXPECT_EQ(Checksum255(a.data(), start, 2), 254) << start;
        EXPECT_EQ(Checksum256(a.data(), start, 2), 255) << start;
        EXPECT_EQ(Checksum16(a.data(), start, 2), 0xFFFF - 0x101) << start;
        uint16_t computed = 0;
        EXPECT_EQ(VerifyChecksum16(a.data(), start, 2, 0xFEFE, &computed), 1) << start;
        EXPECT_EQ(computed, 0xFEFE) << start;
        const std::vector<uint8_t> b = at({0xFF, 0x02, 0xFE});
        // The sums include the check byte. 0xFF + 0x02 + 0xFE = 0x1FF has low byte 0xFF, which
        // VerifyChecksum255 accepts. 0xFF + 0x02 + 0xFF = 0x200 has low byte 0, which
        // VerifyChecksum256 accepts.
        EXPECT_EQ(VerifyChecksum255(b.data(), start, 3), 1) << start;
        EXPECT_EQ(VerifyChecksum256(b.data(), start, 3), 0) << start;
        const std::vector<uint8_t> c = at({0xFF, 0x02, 0xFF});
        EXPECT_EQ(VerifyChecksum256(c.data(), start, 3), 1) << start;
        EXPECT_EQ(VerifyChecksum255(c.data(), start, 3), 0) << start;
    }
    const uint8_t a[] = {0xFF, 0x02};
    const uint8_t c[] = {0xFF, 0x02, 0xFF};
    EXPECT_EQ(ByteSum8(c, 1, 2), 1);  // 0x02 + 0xFF
    // An empty range sums to 0, giving 0, 255 and 0xFFFF.
    EXPECT_EQ(Checksum256(a, 0, 0), 0);
    EXPECT_EQ(Checksum255(a, 0, 0), 255);
    EXPECT_EQ(Checksum16(a, 0, 0), 0xFFFF);
    uint16_t computed = 0;
    EXPECT_EQ(VerifyChecksum16(a, 0, 0, 0xFFFF, &computed), 1);
    EXPECT_EQ(computed, 0xFFFF);
    // A mismatch answers 0 even with a null output pointer.
    EXPECT_EQ(VerifyChecksum16(a, 0, 2, 0xFEFF, nullptr), 0);
    // Sums beyond 32 bits of bytes do not matter: only the low bits count.
    const std::vector<uint8_t> many(70000, 0xFF);
    // The total here, 70000 × 255 = 17,850,000, does not fit in 16 bits.
    EXPECT_EQ(Checksum16(many.data(), 0, 70000), 0xFFFF - ((70000ULL * 255) & 0xFFFF));
}

TEST(ByteChecksum, NoRangeReadsNothingAndGivesZero) {
    // Only the middle byte is readable: a guard on both sides would catch a read outside.
    const uint8_t buffer[] = {0x10, 0x20, 0x30};
    const uint8_t* middle = buffer + 1;
    // Negative starts or counts, down to the smallest int, are all rejected before any read.
    const std::pair<int, int> ranges[] = {{-1, 1}, {0, -1}, {-5, 2}, {-2147483647 - 1, 1}, {0, -2147483647 - 1}};
    for (const auto& [start, count] : ranges) {
        EXPECT_EQ(ByteSum8(middle, start, count), 0) << start << " " << count;
        EXPECT_EQ(Checksum255(middle, start, count), 0);
        EXPECT_EQ(Checksum256(middle, start, count), 0);
        EXPECT_EQ(Checksum16(middle, start, count), 0);
        EXPECT_EQ(VerifyChecksum255(middle, start, count), 0);
        EXPECT_EQ(VerifyChecksum256(middle, start, count), 0);
        uint16_t computed = 7;
        EXPECT_EQ(VerifyChecksum16(middle, start, count, 0xFFFF, &computed), 0);
        // On rejection the output is set to 0, not left at its seed of 7.
        EXPECT_EQ(computed, 0);
    }
    EXPECT_EQ(ByteSum8(nullptr, 0, 4), 0);
    EXPECT_EQ(Checksum255(nullptr, 0, 0), 0);
    EXPECT_EQ(VerifyChecksum16(nullptr, 0, 0, 0xFFFF, nullptr), 0);
}

TEST(ByteChecksum, ReductionsOfAGivenSum) {
    // 256 has low byte 0, so Checksum256 is 0 and Checksum255 is 255. -1 has low byte 0xFF, so
    // Checksum255 is 0 and Checksum256 is 256 - 255 = 1.
    EXPECT_EQ(Checksum256FromSum(256), 0);
    EXPECT_EQ(Checksum255FromSum(256), 255);
    EXPECT_EQ(ByteSum8FromSum(257), 1);
    EXPECT_EQ(Checksum256FromSum(0x101), 255);
    EXPECT_EQ(Checksum255FromSum(0x101), 254);
    EXPECT_EQ(ByteSum8FromSum(-1), 0xFF);
    EXPECT_EQ(Checksum255FromSum(-1), 0);
    EXPECT_EQ(Checksum256FromSum(-1), 1);
}

TEST(ByteChecksum, HexTexts) {
    char out[10] = "zz";
    const char ff[] = {'\xFF'};
    // Writes the byte sum as two upper-case hex digits and a terminator; null data writes 00.
    ByteSumHexText(ff, 1, out);
    EXPECT_STREQ(out, "FF");
    const char two[] = {'\x01', '\x02'};
    ByteSumHexText(two, 2, out);
    EXPECT_STREQ(out, "03");
    ByteSumHexText(nullptr, 3, out);
    EXPECT_STREQ(out, "00");

    char text[16] = "0102";
    int length = 0;
    // Hex pairs from the start are summed, 0x01 + 0x02 = 3, and the result is 256 - 3 = 0xFD. The
    // last argument 1 appends it and updates the length.
    EXPECT_EQ(HexTextChecksum(text, 0, sizeof text, &length, 1), 0xFD);
    EXPECT_STREQ(text, "0102FD");
    EXPECT_EQ(length, 6);
    std::strcpy(text, "0102");
    // Appending needs the length 4 plus two digits plus the terminator, 7 bytes in all. A capacity
    // of 6 therefore leaves the text and length unchanged, while the checksum is still returned.
    EXPECT_EQ(HexTextChecksum(text, 0, 6, &length, 1), 0xFD);  // no room for two digits and the end
    EXPECT_STREQ(text, "0102");
    EXPECT_EQ(length, 4);
    std::strcpy(text, "010");
    EXPECT_EQ(HexTextChecksum(text, 0, sizeof text, nullptr, 0), 0xFF);  // only the pair 01
    std::strcpy(text, "xx0102");
    EXPECT_EQ(HexTextChecksum(text, 2, sizeof text, nullptr, 0), 0xFD);
    std::strcpy(text, "800102");
    EXPECT_EQ(HexTextChecksum(text, 2, sizeof text, &length, 1), 0xFD);  // the pair before the start does not count
    EXPECT_STREQ(text, "800102FD");
    std::strcpy(text, "F0102");
    EXPECT_EQ(HexTextChecksum(text, 1, sizeof text, nullptr, 0), 0xFD);  // pairs from an odd start
    std::strcpy(text, " 1ff");
    EXPECT_EQ(HexTextChecksum(text, 0, sizeof text, nullptr, 0), 0x00);  // a blank counts as 0: 01 + FF
    std::strcpy(text, "0102");
    // A negative start returns 0 and writes nothing.
    EXPECT_EQ(HexTextChecksum(text, -3, sizeof text, &length, 1), 0);
    EXPECT_STREQ(text, "0102");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(HexTextChecksum(nullptr, 0, 10, &length, 1), 0);

    CString wide = L"800102";
    // The wide form appends to the CString itself and takes no capacity argument.
    EXPECT_EQ(HexTextChecksumW(&wide, 2, &length, 0), 0xFD);
    wide = L"0102";
    EXPECT_EQ(HexTextChecksumW(&wide, 0, &length, 1), 0xFD);
    EXPECT_EQ(wide, L"0102FD");
    EXPECT_EQ(length, 6);
    EXPECT_EQ(HexTextChecksumW(&wide, 0, &length, 0), 0x00);  // the appended checksum balances the sum
    EXPECT_EQ(HexTextChecksumW(&wide, -1, &length, 1), 0);
    EXPECT_EQ(wide, L"0102FD");
    EXPECT_EQ(HexTextChecksumW(nullptr, 0, &length, 1), 0);
}

TEST(PasswordText, EncodeDecodeAndMask) {
    // Encoded text is hex pairs joined by dashes, and decoding checks them against the final pair.
    // A wrong final pair is dropped and the rest is returned undecoded. A final pair that cannot
    // be read returns the whole text.
    EXPECT_EQ(EncodePasswordText(L"abc"), L"B0-B1-31-6D");
    EXPECT_EQ(EncodePasswordText(L""), L"FF");
    EXPECT_EQ(DecodePasswordText(L"B0-B1-31-6D"), L"abc");
    EXPECT_EQ(DecodePasswordText(L"B0-B1-31-6E"), L"B0-B1-31");  // wrong checksum
    EXPECT_EQ(DecodePasswordText(L"X"), L"X");
    EXPECT_EQ(DecodePasswordText(L"6D"), L"");
    EXPECT_EQ(DecodePasswordText(L"B0-B1-31-ZZ"), L"B0-B1-31-ZZ");  // no checksum to read
    EXPECT_EQ(DecodePasswordText(L"Q0-B1-31-6D"), L"Q0-B1-31");
    EXPECT_EQ(DecodePasswordText(L"FF"), L"");
    for (const wchar_t* password : {L"abc", L"x", L"Secret 123!", L"\u017elu\u0165ou\u010dk\u00fd k\u016f\u0148", L"\u20ac"}) {
        const CString encoded = EncodePasswordText(password);
        EXPECT_EQ(DecodePasswordText(encoded), password) << zf::cp::EncodeUtf8(encoded.view());
    }
    // Bytes that are no UTF-8 come back one character per byte.
    EXPECT_EQ(DecodePasswordText(L"7F-80"), CString(L"\u00FE"));
    EXPECT_EQ(MaskPasswordText(L"abc", 0), L"***");
    // With the flag set, the masked length follows the decoded text: three stars for the encoding
    // of abc.
    EXPECT_EQ(MaskPasswordText(L"B0-B1-31-6D", 1), L"***");
    EXPECT_EQ(MaskPasswordText(L"", 0), L"");
}

} // namespace
