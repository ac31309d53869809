/*
 * Turns a unit description such as "ip=A.B.C.D,count=N,key=value,..." into one UnitConfig per unit
 * and returns an error text, or an empty string on success. SplitUnitText cuts the text at
 * unescaped commas. ParseUnitText then takes ip, mac and count out, and for each of the count
 * units derives an address and a MAC. For STM32 units it fills a default record, then applies the
 * remaining pairs in their given order: behaviour keys first, then keys of the unit's kind. The
 * first error stops parsing, and units already built stay in out.
 */
#include "UnitConfig.h"

#include <cstring>
#include <map>

namespace zf::sim {

// Starts with one empty part so that text with no commas yields a single part; "a,,b" yields three
// parts, the middle one empty.
std::vector<std::string> SplitUnitText(std::string_view text, std::string& error) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') {
            parts.emplace_back();
        } else if (c == '\\') {
            // A backslash must be followed by a character, so text ending in a single backslash is
            // rejected.
            if (i + 1 >= text.size()) {
                error = "dangling backslash";
                return {};
            }
            const char e = text[++i];
            if (e == 'x') {
                Bytes b;
                // The escape needs exactly two hex digits after the x (positions i+1 and i+2),
                // decoding to one byte; "\x2C" puts a comma into the part without splitting it.
                if (i + 2 >= text.size() || !FromHex(text.substr(i + 1, 2), b) || b.size() != 1) {
                    error = "bad \\x escape";
                    return {};
                }
                parts.back().push_back(char(b[0]));
                // Skips the two hex digits; the loop's own increment then moves past them.
                i += 2;
            } else {
                parts.back().push_back(e);  // \, and \\ and anything else literally
            }
        } else {
            parts.back().push_back(c);
        }
    }
    // Only an entirely empty text gives no parts; "," still gives two empty parts, which
    // ParseUnitText skips.
    if (parts.size() == 1 && parts[0].empty()) parts.clear();
    return parts;
}

namespace {

std::string Substitute(std::string v, int number) {
    // Replaces every "{n}" by the unit's 1-based number, so "name=Unit{n}" becomes "Unit3" for the
    // third unit.
    for (std::size_t p; (p = v.find("{n}")) != std::string::npos;) v.replace(p, 3, std::to_string(number));
    return v;
}

// Friendly names for the record fields most tests set.
const std::map<std::string, std::string, std::less<>>& Aliases() {
    static const std::map<std::string, std::string, std::less<>> a = {
        {"name", "deviceName"},     {"unitname", "unitName"},       {"fw", "versionFW"},
        {"hw", "versionHW"},        {"serial", "serialNum"},        {"heads", "headsNum"},
        {"port0", "listenPort0"},   {"port1", "listenPort1"},       {"listen0", "listenCheck0"},
        {"listen1", "listenCheck1"}, {"dhcp", "ipMode"},            {"devip", "ipDeviceAddress"},
        {"mask", "ipDeviceMask"},   {"gw", "ipDeviceGate"},         {"dns", "ipDeviceDns"},
        {"uid", "stm32CpuUid"},
    };
    return a;
}

// Builds a full-size record of zeros and fills the default contents. Keys that are neither a field
// nor an item are skipped, and PutValue's result is ignored.
void DefaultStm32Record(UnitConfig& u) {
    using namespace stm;
    u.record.assign(kRecordSize, 0);
    auto put = [&](const char* key, const char* value) {
        if (const Field* f = FindField(key)) {
            PutValue(u.record.data() + f->offset, f->size, f->type, value);
        } else if (const Item* it = FindItem(key)) {
            PutValue(u.record.data() + it->offset, it->size, it->type, value);
        }
    };
    put("manufacturer", "Zevlin");
    put("unitName", "SeriConv");
    put("headsNum", "1");
    put("versionFW", "2.15");
    put("versionHW", "1.0");
    PutLe32(u.record.data() + 56, u.ip & 0xFFFFFFu);  // serialNum: distinct per address
    // stm32CpuUid: "ZEVSIM" and the address.
    std::memcpy(u.record.data() + 64, "ZEVSIM", 6);
    PutIPv4(u.record.data() + 70, u.ip);
    put("uptime", "3600");
    put("deviceName", "SimUnit");
    // Relies on the items ipDeviceAddress and macAddress existing, because FindItem's result is
    // dereferenced directly here and below.
    PutIPv4(u.record.data() + FindItem("ipDeviceAddress")->offset, u.ip);
    put("ipDeviceMask", "255.255.255.0");
    std::memcpy(u.record.data() + FindItem("macAddress")->offset, u.mac.data(), 6);
    put("listenCheck0", "1");
    put("listenPort0", "10001");
    put("listenPort1", "10002");
    put("dataBaudRate0", "115200");
    put("dataBaudRate1", "115200");
    put("dataBits0", "8");
    put("dataBits1", "8");
    put("stopBits0", "1");
    put("stopBits1", "1");
    // Sets every item's flag byte to 1, the same mark that "valid" writes, so a fresh unit reports
    // all items as valid.
    for (const Item& it : Items()) u.record[it.flag()] = 1;
}

// Keys that change behaviour rather than content; shared by both kinds. Returns false when key is not one.
bool ApplyBehaviour(UnitConfig& u, const std::string& key, const std::string& value, std::string& error) {
    // Returns true as soon as the key is recognised, even when its value is bad; the caller then
    // sees the error text.
    Behaviour& b = u.behaviour;
    long long n = 0;
    auto flag = [&](bool& target) {
        // An empty value enables the flag, so "mute" alone works like "mute=1".
        if (value.empty() || value == "1") target = true;
        else if (value == "0") target = false;
        else error = key + " takes 0 or 1";
    };
    if (key == "mute") flag(b.mute);
    else if (key == "bcast") flag(b.broadcast);
    else if (key == "noconfirm") flag(b.noConfirm);
    else if (key == "takeip") flag(b.takeIp);
    else if (key == "from") {
        if (!ParseIPv4(value, b.fromIp)) error = "from: not an IPv4 address";
    } else if (key == "delay") {
        if (ParseNumber(value, 0, 600000, n)) b.delayMs = int(n);
        else error = "delay: milliseconds expected";
    } else if (key == "repeat") {
        if (ParseNumber(value, 0, 1000, n)) b.repeat = int(n);
        else error = "repeat: 0 to 1000";
    } else if (key == "len") {
        if (ParseNumber(value, 0, 65000, n)) b.length = int(n);
        else error = "len: 0 to 65000";
    } else if (key == "poke") {
        // The value is "OFFSET:HEX", with an offset of 0 to 65000; each poke is appended, so
        // several pokes are kept in their given order.
        const std::size_t colon = value.find(':');
        Bytes bytes;
        if (colon == std::string::npos || !ParseNumber(std::string_view(value).substr(0, colon), 0, 65000, n) ||
            !FromHex(std::string_view(value).substr(colon + 1), bytes))
            error = "poke: OFFSET:HEXBYTES expected";
        else
            b.pokes.emplace_back(std::size_t(n), bytes);
    } else {
        return false;
    }
    return true;
}

bool ApplyStm32(UnitConfig& u, std::string key, const std::string& value, std::string& error) {
    using namespace stm;
    Behaviour& b = u.behaviour;
    long long n = 0;
    // Maps aliases first, so "name=X" writes deviceName and every later check uses the record's
    // own key name.
    if (auto a = Aliases().find(key); a != Aliases().end()) key = a->second;
    if (key == "crc") {
        if (value == "bad") b.badCrc = true;
        else if (value == "good") b.badCrc = false;
        else error = "crc: bad or good";
    } else if (key == "reply") {
        if (value.size() == 1) b.replyAction = value[0];
        else error = "reply: one action letter";
    } else if (key == "key") {
        b.hasKey = true;
        b.key = value;
    } else if (key == "size") {
        if (ParseNumber(value, 0, 65535, n)) b.sizeField = int(n);
        else error = "size: 0 to 65535";
    } else if (key == "proto") {
        long long major = 0, minor = 0;
        const std::size_t dot = value.find('.');
        if (dot == std::string::npos || !ParseNumber(std::string_view(value).substr(0, dot), 0, 255, major) ||
            !ParseNumber(std::string_view(value).substr(dot + 1), 0, 255, minor)) {
            error = "proto: major.minor";
        } else {
            b.versionMajor = int(major);
            b.versionMinor = int(minor);
        }
    } else if (key == "password") {
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos) {
            error = "password: user:password";
        } else {
            u.hasPassword = true;
            u.user = value.substr(0, colon);
            u.password = value.substr(colon + 1);
            // Besides storing the credentials, marks the record as requiring a password.
            u.record[kPasswdNeeded] = 1;
        }
    } else if (key == "invalid" || key == "valid") {
        const std::uint8_t mark = key == "valid" ? 1 : 0;
        std::string_view rest = value;
        // Walks a '/'-separated list of item names, where "all" sets every item's flag to the mark
        // (1 for valid, 0 for invalid); "fw/dns" marks versionFW and ipDeviceDns.
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view name = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (name == "all") {
                for (const Item& it : Items()) u.record[it.flag()] = mark;
                continue;
            }
            std::string itemKey(name);
            if (auto a = Aliases().find(itemKey); a != Aliases().end()) itemKey = a->second;
            const Item* it = FindItem(itemKey);
            if (!it) {
                error = "no such item: " + std::string(name);
                // Returns true so that the caller reports this error rather than "unknown key".
                return true;
            }
            u.record[it->flag()] = mark;
        }
    } else if (const Field* f = FindField(key)) {
        // Any other key is written into a record field, else into an item; PutValue's result
        // becomes the error, so an empty result means success.
        error = PutValue(u.record.data() + f->offset, f->size, f->type, value);
    } else if (const Item* it = FindItem(key)) {
        error = PutValue(u.record.data() + it->offset, it->size, it->type, value);
    } else {
        return false;
    }
    return true;
}

bool ApplyNetBurner(UnitConfig& u, const std::string& key, const std::string& value, std::string& error) {
    if (key == "cfgip") {
        if (!ParseIPv4(value, u.configuredIp)) error = "cfgip: not an IPv4 address";
    } else if (key == "mask") {
        if (!ParseIPv4(value, u.mask)) error = "mask: not an IPv4 address";
    } else if (key == "gw") {
        if (!ParseIPv4(value, u.gateway)) error = "gw: not an IPv4 address";
    } else if (key == "module") {
        u.module = value;
    } else if (key == "app") {
        u.hasApp = true;
        u.app = value;
    } else if (key == "noapp") {
        // Clears the application whatever value is given.
        u.hasApp = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string ParseUnitText(UnitKind kind, std::string_view text, std::vector<UnitConfig>& out) {
    std::string error;
    const std::vector<std::string> parts = SplitUnitText(text, error);
    if (!error.empty()) return error;

    std::vector<std::pair<std::string, std::string>> pairs;
    std::string ipText, macText;
    long long count = 1;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        const std::size_t eq = p.find('=');
        std::string key = p.substr(0, eq);
        // A key without '=' gets an empty value.
        std::string value = eq == std::string::npos ? std::string() : p.substr(eq + 1);
        // ip, mac and count are taken out of the pairs; if one appears twice, its last value wins.
        if (key == "ip") ipText = value;
        else if (key == "mac") macText = value;
        else if (key == "count") {
            if (!ParseNumber(value, 1, 65000, count)) return "count: 1 to 65000";
        } else pairs.emplace_back(std::move(key), std::move(value));
    }
    std::uint32_t baseIp = 0;
    if (!ParseIPv4(ipText, baseIp)) return "ip=A.B.C.D is required";
    std::uint64_t baseMac = 0;
    if (!macText.empty()) {
        Mac m{};
        if (!ParseMac(macText, m)) return "mac: not a MAC address";
        // Packs the six MAC bytes into one 48-bit number so that consecutive units can simply add
        // their index.
        for (std::uint8_t byte : m) baseMac = (baseMac << 8) | byte;
    }

    for (long long k = 0; k < count; ++k) {
        UnitConfig u;
        u.kind = kind;
        u.ip = baseIp + std::uint32_t(k);
        // Without a MAC the unit gets a locally administered one built from its address.
        const std::uint64_t mac = macText.empty() ? (0x025A00000000ull | u.ip) : baseMac + std::uint64_t(k);
        // Writes the most significant byte (bits 47..40) first.
        for (int i = 0; i < 6; ++i) u.mac[i] = std::uint8_t(mac >> (40 - 8 * i));
        u.configuredIp = u.ip;
        // The default record is built before the pairs are applied, so user keys overwrite the
        // defaults.
        if (kind == UnitKind::Stm32) DefaultStm32Record(u);
        for (const auto& [key, rawValue] : pairs) {
            const std::string value = Substitute(rawValue, int(k + 1));
            // Behaviour keys are tried first and take precedence over a kind key of the same name;
            // the kind-specific function is called only when the key is not a behaviour key.
            const bool known = ApplyBehaviour(u, key, value, error) ||
                               (kind == UnitKind::Stm32 ? ApplyStm32(u, key, value, error)
                                                        : ApplyNetBurner(u, key, value, error));
            if (!known) return "unknown key: " + key;
            if (!error.empty()) return error;
        }
        // A unit is added only after all its pairs were applied without error.
        out.push_back(std::move(u));
    }
    return {};
}

}  // namespace zf::sim
