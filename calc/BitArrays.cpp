/*
 * Converts byte and word values to and from their bits, either as a 16-character text of '1' and
 * '0' or as a char array. The array helpers share ValueToBits and BitsToValue, which differ only
 * in the width passed.
 */
#include "calc/BitArrays.h"

#include <cwchar>

namespace {

int ValueToBits(int value, char* bits, int length, int width) {
    if (!bits || length < width) return 0;
    // The unsigned cast keeps the shift defined for negative values. Only the low width bits are
    // taken, so 5 at width 8 gives 0,0,0,0,0,1,0,1.
    for (int i = 0; i < width; ++i) bits[i] = static_cast<char>((static_cast<unsigned>(value) >> (width - 1 - i)) & 1u);
    return 1;
}

int BitsToValue(const char* bits, int length, int width) {
    // A failed call and an all-zero array both give 0.
    if (!bits || length < width) return 0;
    int value = 0;
    for (int i = 0; i < width; ++i) value = (value << 1) | (bits[i] != 0 ? 1 : 0);
    return value;
}

} // namespace

void ByteToBitText16(uint8_t value, BOOL lowHalf, wchar_t* text) {
    if (!text) return;
    wchar_t* half = text + (lowHalf ? 8 : 0);
    for (int i = 0; i < 8; ++i) half[i] = (value >> (7 - i)) & 1 ? L'1' : L'0';
    text[16] = L'\0';
}

uint8_t BitText16ToByte(const wchar_t* text, BOOL lowHalf) {
    if (!text || std::wcslen(text) < 16) return 0;
    const wchar_t* half = text + (lowHalf ? 8 : 0);
    unsigned value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 1) | (half[i] == L'1' ? 1u : 0u);
    return static_cast<uint8_t>(value);
}

int ByteToBitArray(int value, char* bits, int length) { return ValueToBits(value, bits, length, 8); }
int WordToBitArray(int value, char* bits, int length) { return ValueToBits(value, bits, length, 16); }
int BitArrayToByte(const char* bits, int length) { return BitsToValue(bits, length, 8); }
int BitArrayToWord(const char* bits, int length) { return BitsToValue(bits, length, 16); }
