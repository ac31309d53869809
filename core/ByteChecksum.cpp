/*
 * Every range function sums its bytes through SumRange into 64 bits and reduces the low byte or
 * word, so a missing range gives 0 throughout. The hex-text checksums add hex pairs as bytes and
 * may append their Checksum256. Password encoding rotates the UTF-8 bytes right by one bit around
 * the whole text and adds a 255-complement checksum. Decoding walks the pairs from the end to undo
 * the rotation and accepts the result only when the checksum adds up.
 */
#include "core/ByteChecksum.h"

#include "core/HexText.h"
#include "core/TextConversion.h"
#include "platform/winapi/Crt.h"

#include <cstdio>
#include <cstring>

namespace {

// The sum of the range as 64 bits (no overflow for any int count); false when there is no range.
bool SumRange(const uint8_t* data, int start, int count, uint64_t* sum) {
    *sum = 0;
    // The caller must supply count readable bytes from start; a count of 0 is a valid, empty range
    // with sum 0.
    if (!data || start < 0 || count < 0) return false;
    const uint8_t* p = data + start;
    for (int i = 0; i < count; ++i) *sum += p[i];
    return true;
}

uint8_t Low8(uint64_t sum) { return static_cast<uint8_t>(sum & 0xFF); }

// A two-character hex number as the runtime's "%X" scan reads it; false when nothing is read.
bool ReadHexPair(const CString& text, int position, uint32_t* value) {
    // Near the end Mid yields fewer than two characters; an empty result counts as nothing read.
    const CString pair = text.Mid(position, 2);
    unsigned long long v = 0;
    if (pair.IsEmpty() || zf::crt::ScanHex(pair, &v, 2) == 0) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

CString BytesToText(const std::string& bytes) {
    // UTF-8 that survives the round trip is taken as UTF-8; anything else is one character per byte.
    const std::wstring utf8 = zf::cp::DecodeUtf8(bytes);
    if (zf::cp::EncodeUtf8(utf8) == bytes) return CString(utf8);
    CString text;
    for (unsigned char b : bytes) text += static_cast<wchar_t>(b);
    return text;
}

} // namespace

uint8_t ByteSum8(const uint8_t* pData, int nStart, int nCount) {
    uint64_t sum;
    return SumRange(pData, nStart, nCount, &sum) ? Low8(sum) : 0;
}

uint8_t Checksum255(const uint8_t* pData, int nStart, int nCount) {
    uint64_t sum;
    return SumRange(pData, nStart, nCount, &sum) ? static_cast<uint8_t>(255 - Low8(sum)) : 0;
}

uint8_t Checksum256(const uint8_t* pData, int nStart, int nCount) {
    uint64_t sum;
    // The mask turns 256 into 0: sum 256 gives 0, sum 10 gives 246.
    return SumRange(pData, nStart, nCount, &sum) ? static_cast<uint8_t>((256 - Low8(sum)) & 0xFF) : 0;
}

uint16_t Checksum16(const uint8_t* pData, int nStart, int nCount) {
    uint64_t sum;
    return SumRange(pData, nStart, nCount, &sum) ? static_cast<uint16_t>(0xFFFF - (sum & 0xFFFF)) : 0;
}

int VerifyChecksum255(const uint8_t* pData, int nStart, int nCount) {
    uint64_t sum;
    // A range that ends with its own Checksum255 byte sums to 255 mod 256: data 10 plus 245 gives
    // 255.
    return SumRange(pData, nStart, nCount, &sum) && Low8(sum) == 255 ? 1 : 0;
}

int VerifyChecksum256(const uint8_t* pData, int nStart, int nCount) {
    uint64_t sum;
    return SumRange(pData, nStart, nCount, &sum) && Low8(sum) == 0 ? 1 : 0;
}

int VerifyChecksum16(const uint8_t* pData, int nStart, int nCount, uint16_t wGiven, uint16_t* pwComputed) {
    uint64_t sum;
    const bool range = SumRange(pData, nStart, nCount, &sum);
    if (pwComputed) *pwComputed = range ? static_cast<uint16_t>(0xFFFF - (sum & 0xFFFF)) : 0;
    // The sum plus the given word is 0xFFFF mod 65536 exactly when the given word equals the
    // computed one.
    return range && ((sum + wGiven) & 0xFFFF) == 0xFFFF ? 1 : 0;
}

uint8_t ByteSum8FromSum(int nSum) { return static_cast<uint8_t>(nSum % 256); }
// With C's remainder, -1 gives 255 - (-1) = 256, which the cast turns into 0.
uint8_t Checksum255FromSum(int nSum) { return static_cast<uint8_t>(255 - nSum % 256); }
uint8_t Checksum256FromSum(int nSum) { return static_cast<uint8_t>(256 - nSum % 256); }

void ByteSumHexText(const char* pData, int nLen, char* szOut) {
    if (!szOut) return;
    uint64_t sum;
    SumRange(reinterpret_cast<const uint8_t*>(pData), 0, nLen, &sum);
    std::snprintf(szOut, 10, "%02X", static_cast<unsigned>(Low8(sum)));
}

uint8_t HexTextChecksum(char* szHex, int nStart, int nBufSize, int* pnLen, int bAppend) {
    if (!szHex) return 0;
    const size_t length = std::strlen(szHex);
    if (nStart < 0) {
        if (pnLen) *pnLen = static_cast<int>(length);
        return 0;
    }
    uint64_t sum = 0;
    // The pair test skips a trailing single digit: "0A1" from 0 sums only 0x0A, giving F6.
    for (size_t p = static_cast<size_t>(nStart); p + 1 < length; p += 2) sum += HexPairToByte(szHex[p], szHex[p + 1]);
    const uint8_t result = static_cast<uint8_t>((256 - Low8(sum)) & 0xFF);
    size_t newLength = length;
    // Two digits and the terminator must fit: a length-2 text needs nBufSize of 5 or more.
    if (bAppend && nBufSize > 0 && length + 2 < static_cast<size_t>(nBufSize)) {
        ByteToHexChars(result, &szHex[length], &szHex[length + 1]);
        szHex[length + 2] = '\0';
        newLength += 2;
    }
    if (pnLen) *pnLen = static_cast<int>(newLength);
    return result;
}

uint8_t HexTextChecksumW(CString* pText, int nStart, int* pnLen, int bAppend) {
    if (!pText) return 0;
    const int length = pText->GetLength();
    if (nStart < 0) {
        if (pnLen) *pnLen = length;
        return 0;
    }
    uint64_t sum = 0;
    for (int p = nStart; p < length - 1; p += 2) sum += HexPairToByteW((*pText)[p], (*pText)[p + 1]);
    const uint8_t result = static_cast<uint8_t>((256 - Low8(sum)) & 0xFF);
    if (bAppend) *pText += ByteToHexText(result);
    if (pnLen) *pnLen = pText->GetLength();
    return result;
}

CString EncodePasswordText(CString szPassword) {
    const CStringA bytes = CStringToUtf8(szPassword);
    const int n = bytes.GetLength();
    // The first output takes its top bit from the last byte's low bit, so the rotation wraps: for
    // "abc" the last byte 0x63 makes the first number 0x30 | 0x80 = 0xB0.
    unsigned carry = n > 0 ? static_cast<unsigned char>(bytes[n - 1]) & 1u : 0u;
    unsigned sum = 0;
    CString out;
    for (int i = 0; i < n; ++i) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        const unsigned e = (b >> 1) | (carry ? 0x80u : 0u);
        carry = b & 1u;
        out.AppendFormat(L"%02X-", e);
        sum += e;
    }
    out.AppendFormat(L"%02X", 255u - sum % 256u);
    return out;
}

CString DecodePasswordText(CString szText) {
    uint32_t checksum = 0;
    if (szText.GetLength() < 2 || !ReadHexPair(szText, szText.GetLength() - 2, &checksum)) return szText;
    const CString shortened = szText.Left(szText.GetLength() - 3);
    uint32_t first = 0;
    if (!ReadHexPair(shortened, 0, &first)) return shortened;
    // The first number's top bit is the last original byte's low bit, which the backward loop
    // needs for the last pair first.
    uint32_t bit = first & 0x80u;
    uint32_t total = checksum;
    std::string bytes;
    for (int p = shortened.GetLength() - 2; p >= 0; p -= 3) {
        uint32_t e = 0;
        if (!ReadHexPair(shortened, p, &e)) return shortened;
        total += e;
        bytes.insert(bytes.begin(), static_cast<char>(((e << 1) | (bit ? 1u : 0u)) & 0xFFu));
        bit = e & 0x80u;
    }
    // A correct encoding gives numbers plus checksum of 255 mod 256: for "abc", 0xB0 + 0xB1 + 0x31
    // + 0x6D = 511.
    return total % 256u == 255u ? BytesToText(bytes) : shortened;
}

CString MaskPasswordText(CString szText, int bEncoded) {
    const CString password = bEncoded ? DecodePasswordText(szText) : szText;
    return CString(L'*', password.GetLength());
}
