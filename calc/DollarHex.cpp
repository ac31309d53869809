/*
 * Converts between byte strings and text. Decoding works on the UTF-8 form of a text; the encoders
 * walk the bytes through MapBytes, which keeps plain bytes and hands every other byte to an escape
 * callback built on HexEscape.
 */
#include "calc/DollarHex.h"

#include "core/HexText.h"
#include "core/TextConversion.h"

#include <cstdint>

namespace {

constexpr wchar_t kControlSymbol = L'\u25D9';

// DEL (127) counts as plain and is written as itself.
bool IsPlain(uint8_t b) { return b >= 32 && b <= 127; }

// Each byte as itself when plain, else as escape(byte).
template <class Escape>
CString MapBytes(const char* bytes, int length, Escape escape) {
    CString text;
    if (!bytes) return text;
    for (int i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (IsPlain(b)) text += static_cast<wchar_t>(b);
        else text += escape(b);
    }
    return text;
}

CString HexEscape(const wchar_t* format, uint8_t b) {
    CString s;
    s.Format(format, static_cast<int>(b));
    return s;
}

} // namespace

void DecodeDollarHex(const CString& text, char** out, int* length, int capacity) {
    if (!out || !*out) return;
    const CStringA utf8 = CStringToUtf8(text);
    const char* in = utf8.GetString();
    const int size = utf8.GetLength();
    // One byte is kept back for the closing 0; a capacity of 0 gives room -1, and nothing is
    // written, not even the 0.
    const int room = capacity < 0 ? size : capacity - 1;
    if (room < 0) return;
    char* dst = *out;
    int n = 0;
    for (int i = 0; i < size && n < room;) {
        // "$$" is tested first, so "$$41" decodes to "$41", not to a byte.
        if (in[i] == '$' && i + 1 < size && in[i + 1] == '$') {
            dst[n++] = '$';
            i += 2;
        } else if (in[i] == '$' && i + 2 < size) {
            dst[n++] = static_cast<char>(HexPairToByte(in[i + 1], in[i + 2]));
            i += 3;
        } else {
            dst[n++] = in[i++];
        }
    }
    dst[n] = 0;
    if (length) *length = n;
}

CString EncodeDollarHex(const char* bytes, int length) {
    return MapBytes(bytes, length, [](uint8_t b) { return HexEscape(L"$%02X", b); });
}

CString BytesToSpacedHexText(const char* bytes, int length) {
    CString text;
    BytesToHexTextEx(reinterpret_cast<const BYTE*>(bytes), length, TRUE, &text);
    return text;
}

CString BytesToEscapedText(const char* bytes, int length, BOOL symbolForControl) {
    CString text = MapBytes(bytes, length, [&](uint8_t b) {
        // With symbolForControl every escaped byte, high ones included, becomes the same symbol.
        return symbolForControl ? CString(kControlSymbol) : HexEscape(L"{$%02X}", b);
    });
    // Percents from the bytes are doubled too: "5%" becomes "5%%".
    text.Replace(L"%", L"%%");
    return text;
}
