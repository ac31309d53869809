// Bytes and 16-bit words as bit texts ("0"/"1", most significant bit first) and as arrays of bits.
//
// A 16-character bit text holds bit 15 at position 0 and bit 0 at position 15: positions 0-7 are the
// high byte, 8-15 the low byte. A bit array holds one bit per char (0 or 1; on input any non-zero
// element is a 1), the most significant bit first.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// Writes the byte's bits to positions 8-15 (lowHalf) or 0-7 of text, which holds at least 17
// characters; the other half stays as it is and position 16 gets the terminator. Null: nothing.
void ByteToBitText16(uint8_t value, BOOL lowHalf, wchar_t* text);
// The byte at positions 8-15 (lowHalf) or 0-7, "1" a set bit and anything else a clear one; 0 for a
// null text or one shorter than 16 characters.
uint8_t BitText16ToByte(const wchar_t* text, BOOL lowHalf);
// Bits 7..0 (15..0) of value into elements 0-7 (0-15); 0 for a null buffer or one that is too short.
int ByteToBitArray(int value, char* bits, int length);
int WordToBitArray(int value, char* bits, int length);
// The byte (word) from elements 0-7 (0-15); 0 for a null buffer or one that is too short.
int BitArrayToByte(const char* bits, int length);
int BitArrayToWord(const char* bits, int length);
