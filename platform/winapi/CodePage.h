// Code-page conversions that stand in for the platform's MultiByteToWideChar/WideCharToMultiByte.
//
// The "ANSI code page" is Windows-1250 (Central European); code page 852 is the DOS Central European page
// of console output. Both come from glibc iconv tables, built once into 256-entry maps, so a conversion is
// a table lookup that never depends on the process locale. UTF-8 has a codec of its own. Like the
// platform's calls with no flags, nothing is rejected: undecodable input becomes U+FFFD (UTF-8) or the
// byte's own code point (single-byte pages), and an unencodable character becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace zf::cp {

enum CodePage : unsigned {
    kAnsi = 1250,   // CP_ACP and CP_THREAD_ACP
    kOem852 = 852,
    kUtf8 = 65001,
};

// Returns false only for a code page that is not supported (out is then empty).
bool Decode(std::string_view bytes, unsigned codePage, std::wstring& out);
bool Encode(std::wstring_view text, unsigned codePage, std::string& out);

inline std::wstring DecodeAnsi(std::string_view bytes) { std::wstring w; Decode(bytes, kAnsi, w); return w; }
inline std::string EncodeAnsi(std::wstring_view text) { std::string s; Encode(text, kAnsi, s); return s; }
inline std::wstring DecodeUtf8(std::string_view bytes) { std::wstring w; Decode(bytes, kUtf8, w); return w; }
inline std::string EncodeUtf8(std::wstring_view text) { std::string s; Encode(text, kUtf8, s); return s; }
// Appends the UTF-8 encoding of text to out (what EncodeUtf8 gives, without a string of its own).
void AppendUtf8(std::wstring_view text, std::string& out);

// Number of UTF-16 code units a wide text takes on the platform the protocols were designed for
// (characters above U+FFFF take two). Sizes that units and files see are counted this way.
size_t Utf16Length(std::wstring_view text);

} // namespace zf::cp
