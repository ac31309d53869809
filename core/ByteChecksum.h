// Byte-sum checksums over byte ranges and hex texts, and a small reversible encoding of password texts
// with its own checksum and a masking function. No state; nothing logs.
//
// A byte range is data[start] to data[start + count - 1], every byte taken as 0-255. A null data pointer,
// a negative start or a negative count is no range: every function then gives 0 (so no verification
// succeeds) and reads nothing. Hex digits written are upper case; hex pairs are read as HexPairToByte
// reads them (a blank counts as 0).
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

uint8_t ByteSum8(const uint8_t* pData, int nStart, int nCount);      // sum mod 256
uint8_t Checksum255(const uint8_t* pData, int nStart, int nCount);   // 255 - (sum mod 256)
uint8_t Checksum256(const uint8_t* pData, int nStart, int nCount);   // (256 - (sum mod 256)) mod 256
uint16_t Checksum16(const uint8_t* pData, int nStart, int nCount);   // 0xFFFF - (sum mod 65536)
int VerifyChecksum255(const uint8_t* pData, int nStart, int nCount); // 1 when sum mod 256 is 255
int VerifyChecksum256(const uint8_t* pData, int nStart, int nCount); // 1 when sum mod 256 is 0
// *pwComputed (may be null) gets Checksum16 of the range; 1 when (sum + wGiven) mod 65536 is 0xFFFF.
int VerifyChecksum16(const uint8_t* pData, int nStart, int nCount, uint16_t wGiven, uint16_t* pwComputed);

// The same reductions of a sum the caller has (negative sums too: the low byte of the C remainder).
uint8_t ByteSum8FromSum(int nSum);
uint8_t Checksum255FromSum(int nSum);
uint8_t Checksum256FromSum(int nSum);

// szOut (10 characters at least) gets "%02X" of the sum mod 256 of the nLen bytes ("00" for none).
void ByteSumHexText(const char* pData, int nLen, char* szOut);
// Checksum256 of the hex pairs of the text from nStart on (a last single digit is ignored); with bAppend
// its two digits are appended when they and the terminator fit in nBufSize. *pnLen (may be null) gets
// the text's length afterwards. A null text or a negative start gives 0 and appends nothing.
uint8_t HexTextChecksum(char* szHex, int nStart, int nBufSize, int* pnLen, int bAppend);
// The same on a wide text, which grows as needed.
uint8_t HexTextChecksumW(CString* pText, int nStart, int* pnLen, int bAppend);

// "B0-B1-31-6D" for "abc": the UTF-8 bytes rotated right by one bit across the whole password, each as
// two hex digits and "-", then the checksum 255 - (sum mod 256) of those numbers. "" gives "FF".
CString EncodePasswordText(CString szPassword);
// The password back when the text is a well-formed encoding with a correct checksum; a text whose last
// two characters are no hex number comes back unchanged, any other text without its last three
// characters. Decoded bytes that form UTF-8 give the characters encoded; other bytes give one character
// per byte.
CString DecodePasswordText(CString szText);
// One "*" per character of the password (decoded first when bEncoded).
CString MaskPasswordText(CString szText, int bEncoded);
