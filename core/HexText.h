// Hex and dotted texts: bytes as hexadecimal texts and back, numbers as dotted texts ("1.2",
// "192.168.1.10") and back, five-digit padded numbers.
//
// Hex digits are written in upper case. Readers upper-case their input first (A-Z only, whatever the
// process locale) and, where a function says so, count a blank as "0". A dotted pair is split at its
// first "."; a part that is empty, "?" or "-" stands for -1. Integer parts are read as the desktop
// runtime's _wtoi reads them (platform/winapi/Crt.h); nothing depends on the process locale.
//
// Array writers accept a null array or a negative length and then give their failure result (an empty
// text where they have none). Buffers handed out are released by the caller with delete[].
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// ---- hex digits and single bytes ----
char HexDigitChar(int value);                          // "0"-"9", "A"-"F", "?" outside 0-15
wchar_t ValueToDigitWChar(int value, BOOL anyBase);    // "?" for < 0 (and > 15 without anyBase); 'A' + value - 10 from 10
void ByteToHexChars(int value, char* hi, char* lo);    // both "?" outside 0-255
void ByteToHexCharsFmt(int value, char* hi, char* lo); // the first two characters of "%02X"
void ByteToHexTextOut(int value, CString* out);        // "??" outside 0-255
CString ByteToHexText(int value);
CString ByteToDecText(int value);                      // "??" outside 0-255
BYTE TextToByte(CString text);                         // the low byte of _wtoi
int HexDigitValueA(char c);                            // 0-15, 0 for anything else
int HexDigitValueW(wchar_t c, BOOL anyLetter);         // with anyLetter every character from "A" gives (code - 55) & 0xFF
BYTE HexPairToByte(char hi, char lo);                  // a blank counts as "0"
BYTE HexPairToByteW(wchar_t hi, wchar_t lo);           // a blank counts as "0"
BYTE HexPairToByteScan(wchar_t hi, wchar_t lo);        // "%02X" of the pair, 0 when nothing is read
// The byte for two upper-case hex digits; otherwise the code of the first character that is not one,
// with its low 8 bits cleared (0 below 256).
int HexPairToByteStrict(wchar_t hi, wchar_t lo);
// strtol of "0x", hi, lo in base 16: 0-255 for two digits, the value of hi when only hi is one, else 0.
int HexPairToIntStrtol(char hi, char lo);
wchar_t ByteToPrintableWChar(char c);                  // codes 32-127 themselves, a blank otherwise
uint16_t SignExtendByte16(int value);                  // the low byte sign-extended to 16 bits
uint8_t LowByteOfInt(int value);

// ---- byte arrays ----
// "%02X" of each byte, the separator between them; "" for no bytes, a null array or a negative length.
CString BytesToHexText(const BYTE* bytes, int length, CString separator);
// The digits without separators and *ok = 1; "??" and *ok = 0 for a null array or a negative length.
CString BytesToHexTextPlain(const BYTE* bytes, int length, int* ok);
// 0 for a null array or a negative length (out untouched); else *out = the digits, each pair followed by
// a blank when spaced (also the last), and 1.
int BytesToHexTextEx(const BYTE* bytes, int length, BOOL spaced, CString* out);
// 0 for a null array or buffer, a negative length or a capacity below 2 * length + 1; else the digits and
// a terminating 0 in the buffer, and 1.
int BytesToHexWChars(const BYTE* bytes, int length, wchar_t* buffer, int capacity);
// -1 for a null array or out or a negative length; else *out = a new[] buffer of 2 * length + 1 bytes
// (release with delete[]) holding the digits and a terminating 0, and the result is 2 * length.
int BytesToHexAlloc(const BYTE* bytes, int length, char** out);
// Reads pairs of hex digits from the text with its blanks removed: a CR or LF is skipped, a character
// directly before one is dropped, the first character without a partner or the first pair that is not
// two hex digits ends the reading. *out = a new[] buffer (release with delete[]) holding the bytes and a
// 0 after them, *count = the number of bytes, result 1; a null out gives 0 (count 0).
int HexTextToBytesAlloc(CString text, char** out, int* count);
// Each byte's two digits, with withChars followed by "[", the printable character and "]", then a blank.
CString BytesToHexDumpText(const BYTE* bytes, int length, BOOL withChars);
// 1-4 hex digits, right-aligned in four (filled with "0", "X" read as "0"): hi and lo bytes, result 1; 0
// for any other length.
int HexWordTextToBytes(CString text, int* hi, int* lo);
int HexWordTextToInt(CString text);                    // hi * 256 + lo, -1 when it fails
int HexByteTextToInt(CString text);                    // 1-2 hex digits, -1 otherwise

// ---- dotted and padded number texts ----
CString FormatInt5Text(int value);                     // "?" for a negative value, else "%05i"
void ParseDottedPair(CString text, int* a, int* b);
// The version "major.minor" with the parts given as non-negative numbers replaced; "x" for an unknown part.
CString SetVersionParts(CString version, int newMajor, int newMinor);
// "a.b" read as v = a * 16 + b and written "%i.%i" of v / 8 and v % 8; *byteValue = v, *packed =
// a * 8 + b. "?.?" and both -1 unless both parts are non-negative.
CString ConvertVersionTo53(CString text, int* byteValue, int* packed);
int DottedPairToInt256(CString text);                  // a * 256 + b; -1 when a < 0; b < 0 counts as 0
int DottedPairToInt16(CString text);
int DottedPairToInt4(CString text);
CString IntToDottedPair4(int value);                   // "?.?" below 0, "-" above 255
inline CString IntToDottedPair4Text(int value) { return IntToDottedPair4(value); }
inline int DottedPairToInt4Text(CString text) { return DottedPairToInt4(text); }
int ScanDottedPairToInt256(CString text);              // "%i.%i" with both in 0-255, else -1
CString IntToDottedPair256(int value);                 // "?.?" below 0, ">255.255" above 65535
// "%i.%i.%i.%i" with each number in 0-255 as a 32-bit value (first number in the top byte); 0xFFFFFFFF
// for anything else, as for "255.255.255.255".
DWORD DottedQuadToUInt32(CString text);
CString UInt32ToDottedQuad(DWORD value);
CString TwoBytesToDottedText(int first, int second);   // "%d.%d" of the low bytes
