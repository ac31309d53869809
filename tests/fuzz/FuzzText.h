// Helpers of the fuzz targets that read texts: the input as wide text, cut into fields, and a check that
// stops the run on a broken promise (libFuzzer then keeps the input).
#pragma once

#include "platform/winapi/CString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zf::fuzz {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input read as UTF-8 (malformed sequences become U+FFFD).
inline CString Utf8Text(const uint8_t* data, size_t size) { return CString(zf::cp::DecodeUtf8(Bytes(data, size))); }

// The text cut at every separator into exactly n fields (the last takes the rest; missing ones are empty).
inline std::vector<CString> Fields(const CString& text, wchar_t separator, size_t n) {
    std::vector<CString> out;
    std::wstring_view rest = text.view();
    while (out.size() + 1 < n) {
        const size_t at = rest.find(separator);
        if (at == std::wstring_view::npos) break;
        out.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    out.emplace_back(rest);
    out.resize(n);
    return out;
}

} // namespace zf::fuzz
