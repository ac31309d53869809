// The registry store's file format, as pure functions over its text: the keys with their typed values, read
// from and written to the file's lines.
//
//   ZevlinFinder registry 1                 first line; a file without it is not a store
//   [HKEY_CURRENT_USER\Software\Name]       a key: its parts separated by "\", each %-escaped
//   Value%20name=4:2a000000                 a value: %-escaped name, decimal type, data as hex pairs
//
// Names are written as UTF-8 with every byte outside "!".."~" and every "%", "=", "[", "]" and backslash
// as "%XX". Reading is lenient: lines that do not fit are skipped, values before the first valid key are
// dropped, a key or value given twice is one (the last value wins, in the place of the first). Key parts and
// value names compare without case (ASCII and Latin-1 letters).
#pragma once

#include "platform/winapi/SystemError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zf::reg {

// Names equal without regard to case.
bool SameRegName(std::wstring_view a, std::wstring_view b);
// A key path's parts (empty parts dropped).
std::vector<std::wstring> SplitRegKeyPath(std::wstring_view path);

struct StoreValue {
    std::wstring name;
    DWORD type = 0;
    std::vector<uint8_t> data;
};

struct StoreKey {
    std::vector<std::wstring> parts;  // the root's name first
    std::vector<StoreValue> values;   // in the order they were first written
    StoreValue* Find(std::wstring_view name);
};

struct StoreData {
    std::vector<StoreKey> keys;
    StoreKey* Find(const std::vector<std::wstring>& parts);
    // k is a direct sub-key of the key with these parts.
    bool IsChild(const StoreKey& k, const std::vector<std::wstring>& parent) const;
};

bool SameRegKeyParts(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b);

// The store a file's text holds (an empty text is an empty store). false when the text is not a store.
bool ParseRegistryStoreText(std::string_view text, StoreData* store);
// The file's text for a store.
std::string FormatRegistryStoreText(const StoreData& store);

} // namespace zf::reg
