/*
 * Computes the SHA-1 digest of a byte string in one pass: Sha1Digest feeds each full 64-byte block
 * to Compress, pads the remainder into one or two final blocks and writes the five state words out
 * big-endian; Sha1Hex formats that digest as 40 lower-case hexadecimal characters. Nothing is kept
 * between calls.
 */
#include "net/Sha1.h"

namespace {

// n is only ever 1, 5 or 30 here, so neither shift reaches 32.
std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Mixes one 64-byte block into the five state words through 80 rounds, reading the block's bytes
// as big-endian words.
void Compress(std::uint32_t h[5], const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

} // namespace

std::array<std::uint8_t, 20> Sha1Digest(std::string_view bytes) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t done = 0;
    // done never exceeds n, so the unsigned n - done cannot wrap.
    for (; n - done >= 64; done += 64) Compress(h, p + done);
    // The last block(s): the rest, a 1 bit, zeros, and the length in bits as a 64-bit big-endian number.
    std::uint8_t tail[128] = {};
    const std::size_t rest = n - done;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = p[done + i];
    tail[rest] = 0x80;
    // One block is enough when the rest, the 0x80 byte and the 8 length bytes fit: 55 bytes give
    // 55 + 1 + 8 = 64, one block; 56 bytes give 65, two blocks. Empty input yields one block
    // beginning with 0x80.
    const std::size_t tailLen = rest + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
    // The length goes in from the last byte backwards, lowest byte last: 3 input bytes are 24
    // bits, so tail[63] = 0x18 and the seven bytes before it stay 0.
    for (int i = 0; i < 8; ++i) tail[tailLen - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Compress(h, tail);
    if (tailLen == 128) Compress(h, tail + 64);
    std::array<std::uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
    return out;
}

std::string Sha1Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : Sha1Digest(bytes)) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}
