/*
 * Converts between bytes and wide text for UTF-8 and two single-byte code pages. Decode and Encode
 * choose a path by code page: UTF-8 goes through a hand-written codec, and the other pages go
 * through 256-entry tables built with iconv on first use and kept for the rest of the process. An
 * unsupported page leaves out empty and returns false; a supported page returns true whatever the
 * input holds. Decoded code points are stored one per wchar_t, with no surrogate pairs.
 */
#include "platform/winapi/CodePage.h"

#include <array>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace zf::cp {
namespace {

// Written once for each malformed UTF-8 sequence and for each unencodable wide value.
constexpr wchar_t kReplacement = 0xFFFD;

struct SingleByteTable {
    // Indexed by the byte value; every slot is filled, so decoding never fails.
    std::array<wchar_t, 256> toWide{};
    // Reverse map for encoding; when two bytes decode to the same character, the lowest byte is
    // kept.
    std::unordered_map<wchar_t, unsigned char> toByte;
};

// Builds the byte -> character map of a single-byte code page, one byte at a time, so that a byte iconv
// does not know (0x81 in CP1250, say) maps to its own code point as the platform's best-fit tables do.
SingleByteTable BuildTable(const char* iconvName) {
    SingleByteTable t;
    // If iconv_open fails, no lookup happens and every byte keeps the identity default set below.
    iconv_t cd = iconv_open("WCHAR_T", iconvName);
    for (int b = 0; b < 256; ++b) {
        wchar_t wc = static_cast<wchar_t>(b);
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            char in = static_cast<char>(b);
            char* pin = &in;
            size_t inLeft = 1;
            wchar_t outc = 0;
            char* pout = reinterpret_cast<char*>(&outc);
            size_t outLeft = sizeof(outc);
            // Resets the converter's shift state before each byte, so one byte's conversion cannot
            // change the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // outLeft reaches 0 only when exactly one wchar_t came out; a failed or empty
            // conversion keeps the identity value.
            if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != static_cast<size_t>(-1) && outLeft == 0) wc = outc;
        }
        t.toWide[static_cast<size_t>(b)] = wc;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    // Filled from 255 down so the lowest byte is written last and wins: if 0x20 and 0xA0 both
    // mapped to U+0020, encoding U+0020 would give 0x20.
    for (int b = 255; b >= 0; --b) t.toByte[t.toWide[static_cast<size_t>(b)]] = static_cast<unsigned char>(b);
    return t;
}

const SingleByteTable* TableFor(unsigned codePage) {
    // Never destroyed: threads may still convert text while the process runs its exit handlers.
    static const SingleByteTable* const cp1250 = new SingleByteTable(BuildTable("CP1250"));
    static const SingleByteTable* const cp852 = new SingleByteTable(BuildTable("CP852"));
    switch (codePage) {
    case kAnsi: return cp1250;
    case kOem852: return cp852;
    default: return nullptr;
    }
}

void DecodeUtf8To(std::string_view s, std::wstring& out) {
    out.reserve(out.size() + s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { out.push_back(static_cast<wchar_t>(c)); ++i; continue; }
        int len = 0;
        uint32_t cp = 0;
        uint32_t minCp = 0;
        // The lead byte fixes the sequence length, its payload bits and the smallest code point
        // that length may carry, so overlong forms can be rejected below.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; minCp = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; minCp = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; minCp = 0x10000; }
        else { out.push_back(kReplacement); ++i; continue; }
        int got = 1;
        // Stops at the first byte that is not a continuation or at the end of the text, so a
        // truncated sequence does not swallow the lead byte of the next character.
        while (got < len && i + static_cast<size_t>(got) < n &&
               (static_cast<unsigned char>(s[i + static_cast<size_t>(got)]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(got)]) & 0x3F);
            ++got;
        }
        // Example: C0 80 decodes to 0, below minCp 0x80, giving one U+FFFD and advancing 2; E2 82
        // followed by 'A' stops with got 2 < 3, giving one U+FFFD, and 'A' is read next.
        if (got < len || cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i += static_cast<size_t>(got);  // skip the lead byte and the continuation bytes seen
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<size_t>(len);
    }
}

void EncodeUtf8To(std::wstring_view w, std::string& out) {
    // Most texts are ASCII (every log line of a received datagram): their leading ASCII run is copied in
    // one pass, into room made for the whole text at once.
    const size_t base = out.size();
    out.resize(base + w.size());
    char* const to = out.data() + base;
    size_t ascii = 0;
    for (; ascii < w.size(); ++ascii) {
        const uint32_t c = static_cast<uint32_t>(w[ascii]);
        if (c >= 0x80) break;
        to[ascii] = static_cast<char>(c);
    }
    out.resize(base + ascii);
    w.remove_prefix(ascii);
    out.reserve(out.size() + w.size());
    for (wchar_t wc : w) {
        uint32_t cp = static_cast<uint32_t>(wc);
        // Lone surrogates and values beyond U+10FFFF are written as U+FFFD (EF BF BD).
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

} // namespace

bool Decode(std::string_view bytes, unsigned codePage, std::wstring& out) {
    out.clear();
    // out was cleared first, so the appending UTF-8 codec starts from an empty string.
    if (codePage == kUtf8) { DecodeUtf8To(bytes, out); return true; }
    const SingleByteTable* t = TableFor(codePage);
    if (!t) return false;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(t->toWide[static_cast<unsigned char>(c)]);
    return true;
}

bool Encode(std::wstring_view text, unsigned codePage, std::string& out) {
    out.clear();
    if (codePage == kUtf8) { EncodeUtf8To(text, out); return true; }
    const SingleByteTable* t = TableFor(codePage);
    if (!t) return false;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto it = t->toByte.find(wc);
        // One byte per input character, so the output length always equals the text length.
        out.push_back(it == t->toByte.end() ? '?' : static_cast<char>(it->second));
    }
    return true;
}

void AppendUtf8(std::wstring_view text, std::string& out) { EncodeUtf8To(text, out); }

size_t Utf16Length(std::wstring_view text) {
    size_t n = 0;
    // A wchar_t holding a lone surrogate counts as one unit.
    for (wchar_t wc : text) n += static_cast<uint32_t>(wc) > 0xFFFF ? 2 : 1;
    return n;
}

} // namespace zf::cp
