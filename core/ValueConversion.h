// Conversions between widths, signs and packings: number lists as texts, one-hot bit texts, sign
// extension and its inverse, powers, rounding to a fraction, the 16-bit mantissa-exponent word, byte
// packing, the lighting-bus address byte and bit reversal.
//
// Values are int unless a function names another width; bytes are uint8_t. All conversions between
// widths are explicit (modular where bits are kept), so nothing here depends on the sign of plain char
// or on signed overflow.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// ---- number lists and bit texts ----
CString BytesToDecText(const uint8_t* bytes, int length);              // length < 0 means 8; null: ""
CString IntsToText(const int* values, int count, int start, int n);    // start < 0 or null: ""
CString WordsToText(const uint16_t* values, int count, int start, int n);
int LowestSetBitIndex(const wchar_t* bits);   // from the right end; "1" and "A" are set; -1 for none
int HighestSetBitIndex(const wchar_t* bits);
int SetOneHotBitText(wchar_t* bits, int index);  // returns the text length (0 for null)

// ---- sign conversions ----
int SignedNibble(uint8_t v);
int UnsignedToSigned8(uint8_t v);
int UnsignedToSigned10(uint32_t v);
int UnsignedToSigned16(uint32_t v);
int64_t UnsignedToSigned32(uint32_t v);
int64_t UnsignedToSigned64(uint64_t v);
uint8_t SignedToUnsigned4(int v);
uint8_t SignedToUnsigned8(int v);
int SignedToUnsigned16(int v);
uint32_t SignedToUnsigned32(int64_t v);
uint64_t SignedToUnsigned64(int64_t v);
int ByteBelow15OrNone(uint8_t v);

// ---- powers and rounding ----
double Pow2D(int n);
uint32_t Pow2Int(int n);
double PowIntD(int base, int n);
double RoundToFraction(double x, int n);

// ---- the mantissa-exponent word: bits 15-12 a signed exponent E, bits 11-0 a mantissa M, value M * 2^E ----
double WordToMantExp(int word);   // -1.0 for a word outside 0-65535
// x < 0 returns 0 and writes no output. NaN gives the word 0 (M 0, E 0); values beyond the largest word
// (infinity included) give 0x7FFF.
int MantExpToWord(double x, int* mantissa, int* exponent);

// ---- byte packing (null outputs are skipped) ----
void SplitUInt32(int value, uint8_t* b3, uint8_t* b2, uint8_t* b1, uint8_t* b0);
void SplitUInt24(int value, uint8_t* b2, uint8_t* b1, uint8_t* b0);
void SplitUInt16(int value, uint8_t* b1, uint8_t* b0);
uint32_t ComposeUInt32(uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0);
int ComposeUInt32Checked(int b3, int b2, int b1, int b0, int* out);
void SetByteInWord16(int* word, uint8_t value, int index);
void SetByteInWord32(int* word, uint8_t value, int index);

// ---- lighting-bus address byte and bits ----
int ShortAddressToCommandByte(int a);
int CommandByteToShortAddress(int b);
uint8_t ReverseBits8(uint8_t v);
