// libFuzzer target for the readers of hex and dotted texts: the input, as UTF-8 text, goes to each of
// them; its first two bytes also go to the single-pair readers.
#include "core/HexText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text(zf::cp::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    char* bytes = nullptr;
    int count = 0;
    if (HexTextToBytesAlloc(text, &bytes, &count) == 1) {
        if (count < 0 || bytes[count] != 0) __builtin_trap();
        char* hex = nullptr;
        if (BytesToHexAlloc(reinterpret_cast<const BYTE*>(bytes), count, &hex) == 2 * count) delete[] hex;
        (void)BytesToHexText(reinterpret_cast<const BYTE*>(bytes), count, L"-");
        delete[] bytes;
    }
    int a = 0, b = 0;
    (void)HexWordTextToBytes(text, &a, &b);
    (void)HexWordTextToInt(text);
    (void)HexByteTextToInt(text);
    ParseDottedPair(text, &a, &b);
    (void)SetVersionParts(text, a, b);
    (void)ConvertVersionTo53(text, &a, &b);
    (void)DottedPairToInt256(text);
    (void)ScanDottedPairToInt256(text);
    (void)DottedQuadToUInt32(text);
    (void)TextToByte(text);
    if (size >= 2) {
        const char hi = static_cast<char>(data[0]), lo = static_cast<char>(data[1]);
        (void)HexPairToByte(hi, lo);
        (void)HexPairToIntStrtol(hi, lo);
        (void)HexPairToByteScan(text[0], text[1]);
        (void)HexPairToByteStrict(text[0], text[1]);
        (void)HexDigitValueW(text[0], TRUE);
    }
    return 0;
}
