/*
 * Reads and writes the registry store's text. ParseRegistryStoreText goes through the text line by
 * line and checks the header. Each bracketed key line opens or reuses a StoreKey, and the value
 * lines after it fill that key. FormatRegistryStoreText writes the keys and values back out in
 * vector order. Names pass through Escape and Unescape, and every comparison goes through Fold, so
 * both Find methods ignore ASCII and Latin-1 case and return the first match in a linear scan.
 */
#include "platform/winapi/RegistryStoreText.h"

#include "platform/winapi/CodePage.h"

#include <cstdlib>

namespace zf::reg {
namespace {

constexpr char kHeader[] = "ZevlinFinder registry 1";

// Lowers A-Z and the Latin-1 capitals 0xC0-0xDE by adding 32, but skips 0xD7 because it is no
// letter. Other characters keep their case, and the length never changes.
std::wstring Fold(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<wchar_t>(c + 32);
    }
    return out;
}

// Escaping works on UTF-8 bytes, so "A b" becomes "A%20b" and each byte of a two-byte character
// gets its own %XX.
std::string Escape(std::wstring_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : zf::cp::EncodeUtf8(s)) {
        // A backslash too: a key part that held one would come back as two parts.
        if (b > 0x20 && b < 0x7F && b != '%' && b != '=' && b != '[' && b != ']' && b != '\\') {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view s, std::wstring* out) {
    std::string bytes;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            bytes.push_back(s[i]);
            continue;
        }
        // A "%" needs two more characters after it, so a truncated escape such as "ab%4" rejects
        // the whole name.
        if (i + 2 >= s.size()) return false;
        const int h = HexDigit(s[i + 1]), l = HexDigit(s[i + 2]);
        if (h < 0 || l < 0) return false;
        bytes.push_back(static_cast<char>(h * 16 + l));
        i += 2;
    }
    *out = zf::cp::DecodeUtf8(bytes);
    return true;
}

// "[part\part...]": the key's parts, or nothing when the line names no key.
std::vector<std::wstring> ParseKeyLine(std::string_view line) {
    // The caller has already seen "[", so the line is not empty. The path is split before it is
    // unescaped, which keeps an escaped backslash (%5C) inside its part. "[]" gives no parts, and
    // so does a part that fails to unescape.
    if (line.back() != ']') return {};
    std::vector<std::wstring> parts;
    for (const std::wstring& raw : SplitRegKeyPath(zf::cp::DecodeUtf8(line.substr(1, line.size() - 2)))) {
        std::wstring part;
        if (!Unescape(zf::cp::EncodeUtf8(raw), &part)) return {};
        parts.push_back(part);
    }
    return parts;
}

// "name=type:hexdata"; false when the line is no value.
bool ParseValueLine(std::string_view line, StoreValue* v) {
    // The first "=" ends the name, since Escape never leaves a raw "=" in one. The type runs from
    // there to the next ":".
    const size_t eq = line.find('=');
    const size_t colon = eq == std::string_view::npos ? eq : line.find(':', eq);
    if (colon == std::string_view::npos) return false;
    if (!Unescape(line.substr(0, eq), &v->name)) return false;
    const std::string typeText(line.substr(eq + 1, colon - eq - 1));
    char* typeEnd = nullptr;
    const unsigned long type = std::strtoul(typeText.c_str(), &typeEnd, 10);
    // Rejects an empty type, characters after the digits, and values above 32 bits. An even count
    // of hex digits follows, and that count may be zero.
    if (typeText.empty() || *typeEnd || type > 0xFFFFFFFFul) return false;
    v->type = static_cast<DWORD>(type);
    const std::string_view hex = line.substr(colon + 1);
    if (hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int h = HexDigit(hex[i]), l = HexDigit(hex[i + 1]);
        if (h < 0 || l < 0) return false;
        v->data.push_back(static_cast<uint8_t>(h * 16 + l));
    }
    return true;
}

} // namespace

bool SameRegName(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && Fold(a) == Fold(b); }

std::vector<std::wstring> SplitRegKeyPath(std::wstring_view path) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : path) {
        if (c == L'\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

StoreValue* StoreKey::Find(std::wstring_view name) {
    for (StoreValue& v : values) if (SameRegName(v.name, name)) return &v;
    return nullptr;
}

bool SameRegKeyParts(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) if (!SameRegName(a[i], b[i])) return false;
    return true;
}

StoreKey* StoreData::Find(const std::vector<std::wstring>& parts) {
    for (StoreKey& k : keys) if (SameRegKeyParts(k.parts, parts)) return &k;
    return nullptr;
}

bool StoreData::IsChild(const StoreKey& k, const std::vector<std::wstring>& parent) const {
    if (k.parts.size() != parent.size() + 1) return false;
    for (size_t i = 0; i < parent.size(); ++i) if (!SameRegName(k.parts[i], parent[i])) return false;
    return true;
}

bool ParseRegistryStoreText(std::string_view text, StoreData* store) {
    store->keys.clear();
    if (text.empty()) return true;
    size_t pos = 0;
    bool first = true;
    StoreKey* current = nullptr;
    // The "<=" lets a last line without a newline be read. If the text ends in a newline, the
    // extra pass sees an empty line and skips it.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kHeader) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            const std::vector<std::wstring> parts = ParseKeyLine(line);
            // A bad key line sets current to null, so the values under it are dropped until the
            // next valid key. A key that was already seen is reused, so its values merge.
            current = parts.empty() ? nullptr : store->Find(parts);
            if (!parts.empty() && !current) {
                store->keys.push_back(StoreKey{parts, {}});
                current = &store->keys.back();
            }
            continue;
        }
        if (!current) continue;
        StoreValue v;
        if (!ParseValueLine(line, &v)) continue;
        // A repeated name overwrites the earlier entry in its place: the last data wins and the
        // first-written order stays.
        if (StoreValue* old = current->Find(v.name)) *old = std::move(v);
        else current->values.push_back(std::move(v));
    }
    return true;
}

std::string FormatRegistryStoreText(const StoreData& store) {
    static const char hex[] = "0123456789abcdef";
    // A blank line comes before each key, and the data is written as lower-case hex, which
    // HexDigit also reads. For example, a DWORD 42 named Count is written as "Count=4:2a000000".
    std::string text = std::string(kHeader) + "\n";
    for (const StoreKey& k : store.keys) {
        text += "\n[";
        for (size_t i = 0; i < k.parts.size(); ++i) {
            if (i) text += '\\';
            text += Escape(k.parts[i]);
        }
        text += "]\n";
        for (const StoreValue& v : k.values) {
            text += Escape(v.name);
            text += '=';
            text += std::to_string(v.type);
            text += ':';
            for (uint8_t b : v.data) {
                text.push_back(hex[b >> 4]);
                text.push_back(hex[b & 15]);
            }
            text += '\n';
        }
    }
    return text;
}

} // namespace zf::reg
