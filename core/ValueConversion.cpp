/*
 * Converts values between widths, signs and packings with plain arithmetic, and no function keeps
 * state. A narrow signed field is read by subtracting 2^bits once its top bit is set, and written
 * back by adding 2^bits in unsigned arithmetic. MantExpToWord scales a value into the 12-bit
 * mantissa and counts the doublings or halvings as the exponent. WordToMantExp undoes this through
 * SignedNibble and Pow2D. Byte packing is big-endian: b3 is the most significant byte.
 */
#include "core/ValueConversion.h"

#include "core/Rounding.h"

#include <cmath>

CString BytesToDecText(const uint8_t* bytes, int length) {
    CString s;
    if (!bytes) return s;
    if (length < 0) length = 8;
    for (int i = 0; i < length; ++i) {
        if (i > 0) s += L' ';
        s.AppendFormat(L"%i", static_cast<int>(bytes[i]));
    }
    return s;
}

namespace {

template <class T>
CString ValuesToText(const T* values, int count, int start, int n) {
    CString s;
    if (!values || start < 0) return s;
    // The last index is computed in 64 bits so start + n - 1 cannot overflow, and the loop also
    // stops at count. For example, values {5, 6, 7} with start 1 and n 2 give "6 7".
    const int64_t lastIndex = static_cast<int64_t>(start) + n - 1;
    for (int64_t i = start; i <= lastIndex && i < count; ++i) {
        s.AppendFormat(L"%i", static_cast<int>(values[i]));
        if (i != lastIndex) s += L' ';
    }
    return s;
}

bool IsSetBit(wchar_t c) { return c == L'1' || c == L'A'; }

} // namespace

CString IntsToText(const int* values, int count, int start, int n) { return ValuesToText(values, count, start, n); }
CString WordsToText(const uint16_t* values, int count, int start, int n) { return ValuesToText(values, count, start, n); }

// Bits count from the right end of the text, so the last character is bit 0. For "0110" this
// returns 1, and HighestSetBitIndex returns 2.
int LowestSetBitIndex(const wchar_t* bits) {
    if (!bits) return -1;
    const int len = static_cast<int>(std::wcslen(bits));
    for (int i = len - 1; i >= 0; --i) if (IsSetBit(bits[i])) return len - 1 - i;
    return -1;
}

int HighestSetBitIndex(const wchar_t* bits) {
    if (!bits) return -1;
    const int len = static_cast<int>(std::wcslen(bits));
    for (int i = 0; i < len; ++i) if (IsSetBit(bits[i])) return len - 1 - i;
    return -1;
}

// Every character is rewritten and the length stays the same. "0000" with index 1 becomes "0010",
// and an index outside the text leaves all zeros.
int SetOneHotBitText(wchar_t* bits, int index) {
    if (!bits) return 0;
    const int len = static_cast<int>(std::wcslen(bits));
    for (int i = 0; i < len; ++i) bits[i] = (len - 1 - i == index) ? L'1' : L'0';
    return len;
}

int SignedNibble(uint8_t v) { return v >= 8 ? static_cast<int>(v) - 16 : v; }
int UnsignedToSigned8(uint8_t v) { return v >= 128 ? static_cast<int>(v) - 256 : v; }
int UnsignedToSigned10(uint32_t v) { return static_cast<int>(v >= 512 ? v - 1024u : v); }
int UnsignedToSigned16(uint32_t v) { return static_cast<int>(v > 0x7FFFu ? v - 0x10000u : v); }
int64_t UnsignedToSigned32(uint32_t v) { return v >= 0x80000000u ? static_cast<int64_t>(v) - 0x100000000LL : v; }
int64_t UnsignedToSigned64(uint64_t v) { return static_cast<int64_t>(v); }
uint8_t SignedToUnsigned4(int v) { return static_cast<uint8_t>(v < 0 ? static_cast<unsigned>(v) + 16u : static_cast<unsigned>(v)); }
uint8_t SignedToUnsigned8(int v) { return static_cast<uint8_t>(v < 0 ? static_cast<unsigned>(v) + 256u : static_cast<unsigned>(v)); }
int SignedToUnsigned16(int v) { return v < 0 ? static_cast<int>(static_cast<int64_t>(v) + 0x10000) : v; }
uint32_t SignedToUnsigned32(int64_t v) { return static_cast<uint32_t>(v); }
uint64_t SignedToUnsigned64(int64_t v) { return static_cast<uint64_t>(v); }
int ByteBelow15OrNone(uint8_t v) { return v < 15 ? v : -1; }

double Pow2D(int n) {
    // Repeated doubling, stopped once the result is infinite (it stays so): a huge n cannot spin.
    const int64_t steps = n < 0 ? -static_cast<int64_t>(n) : n;
    // n goes through int64, so INT_MIN negates without overflow. A negative n takes 1 / 2^|n|, so
    // an n of -1024 or less gives 0 because 2^1024 is already infinite.
    double r = 1.0;
    for (int64_t i = 0; i < steps && !std::isinf(r); ++i) r *= 2.0;
    return n < 0 ? 1.0 / r : r;
}

uint32_t Pow2Int(int n) { return n < 0 || n > 31 ? 0u : 1u << n; }

// Multiplication stops early once the product is 0 or infinite, or when the base is +-1. The
// remaining steps are then settled by parity: base -1 with n 5 breaks at once and gives -1.0. A
// negative n returns the reciprocal.
double PowIntD(int base, int n) {
    const int64_t steps = n < 0 ? -static_cast<int64_t>(n) : n;
    const double b = base;
    double r = 1.0;
    int64_t i = 0;
    // Once the value is 0, infinite or +-1 every further factor only flips the sign: finish by parity.
    for (; i < steps; ++i) {
        if (r == 0.0 || std::isinf(r) || base == 1 || base == -1) break;
        r *= b;
    }
    if (i < steps) {
        const int64_t left = steps - i;
        if (base == 0) r = 0.0;
        else if (base < 0 && left % 2 == 1) r = -r;
    }
    return n < 0 ? 1.0 / r : r;
}

double RoundToFraction(double x, int n) {
    // Rounds to the nearest multiple of 1/n. For x 2.3 and n 4, x * n is 9.2, which rounds to 9,
    // giving 2.25.
    if (n > 1) return static_cast<double>(RoundToInt(x * n)) / n;
    return RoundD(x);
}

double WordToMantExp(int word) {
    if (word < 0 || word > 65535) return -1.0;
    const unsigned w = static_cast<unsigned>(word);
    // For example, 0xF800 has mantissa 2048 and exponent nibble 0xF, which is -1, so the value is
    // 1024.0.
    const int m = static_cast<int>((w & 0xFFu) + 256u * ((w >> 8) & 0x0Fu));
    const int e = SignedNibble(static_cast<uint8_t>((w >> 12) & 0x0Fu));
    return m * Pow2D(e);
}

int MantExpToWord(double x, int* mantissa, int* exponent) {
    if (x < 0) return 0;
    int m = 0, e = 0;
    if (std::isnan(x) || x == 0) {
        m = 0;
        e = 0;
    } else if (x < 2048) {
        // Doubles at most eight times while the value is below 2048. 1500 becomes 3000 with E -1.
        // 3.0 stops after eight doublings at 768 with E -8, giving the word 0x8300.
        int doublings = 0;
        while (x < 2048 && doublings < 8) { x *= 2; ++doublings; }
        e = -doublings;
        m = RoundToInt(x);
    } else if (x < 4095) {
        e = 0;
        m = RoundToInt(x);
    } else {
        // Seven halvings is the largest exponent the signed nibble can hold. For example, 10000
        // becomes 2500 with E 2.
        int halvings = 0;
        while (x > 4095 && halvings < 7) { x /= 2; ++halvings; }
        e = halvings;
        // A value still far above the mantissa's range must not go through the 32-bit truncation.
        m = x >= 4095 ? 4095 : RoundToInt(x);
    }
    // Rounding can reach 4096: 2047.9 doubles to 4095.8, which rounds up, so the mantissa is
    // capped here.
    if (m > 4095) m = 4095;
    if (mantissa) *mantissa = m;
    if (exponent) *exponent = e;
    return static_cast<int>((static_cast<unsigned>(SignedToUnsigned4(e) & 0x0Fu) << 12) | static_cast<unsigned>(m));
}

void SplitUInt32(int value, uint8_t* b3, uint8_t* b2, uint8_t* b1, uint8_t* b0) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (b3) *b3 = static_cast<uint8_t>(v >> 24);
    if (b2) *b2 = static_cast<uint8_t>(v >> 16);
    if (b1) *b1 = static_cast<uint8_t>(v >> 8);
    if (b0) *b0 = static_cast<uint8_t>(v);
}

void SplitUInt24(int value, uint8_t* b2, uint8_t* b1, uint8_t* b0) { SplitUInt32(value, nullptr, b2, b1, b0); }
void SplitUInt16(int value, uint8_t* b1, uint8_t* b0) { SplitUInt32(value, nullptr, nullptr, b1, b0); }

uint32_t ComposeUInt32(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0) {
    return (static_cast<uint32_t>(b3) << 24) | (static_cast<uint32_t>(b2) << 16) | (static_cast<uint32_t>(b1) << 8) | b0;
}

// Any part above 255 returns 0 and leaves out untouched, while negative parts count as 0. For
// example, (1, 2, 3, 4) gives 0x01020304.
int ComposeUInt32Checked(int b3, int b2, int b1, int b0, int* out) {
    const int parts[4] = {b3, b2, b1, b0};
    uint32_t v = 0;
    for (int p : parts) {
        if (p > 255) return 0;
        v = (v << 8) | static_cast<uint32_t>(p < 0 ? 0 : p);
    }
    if (out) *out = static_cast<int>(v);
    return 1;
}

void SetByteInWord16(int* word, uint8_t value, int index) {
    if (!word || index < 0 || index > 1) return;
    // Index 0 is the low byte, and the upper 16 bits of the word are dropped. 0x12345678 with 0xAB
    // at index 1 gives 0xAB78.
    uint32_t w = static_cast<uint32_t>(*word) & 0xFFFFu;
    const unsigned shift = 8u * static_cast<unsigned>(index);
    w = (w & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
    *word = static_cast<int>(w);
}

void SetByteInWord32(int* word, uint8_t value, int index) {
    if (!word || index < 0 || index > 3) return;
    uint32_t w = static_cast<uint32_t>(*word);
    const unsigned shift = 8u * static_cast<unsigned>(index);
    w = (w & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
    *word = static_cast<int>(w);
}

// Addresses 0-254 become (a mod 64) * 2 + 1, so 5 gives 11, and the inverse drops the low bit
// again. Anything outside 0-254 passes through unchanged.
int ShortAddressToCommandByte(int a) { return a >= 0 && a <= 254 ? (a & 63) * 2 + 1 : a; }
int CommandByteToShortAddress(int b) { return b >= 0 && b <= 254 ? (b >> 1) & 63 : b; }

// Bit i moves to bit 7 - i, so 0x0D gives 0xB0.
uint8_t ReverseBits8(uint8_t v) {
    unsigned r = 0;
    for (unsigned i = 0; i < 8; ++i) if (v & (1u << i)) r |= 0x80u >> i;
    return static_cast<uint8_t>(r);
}
