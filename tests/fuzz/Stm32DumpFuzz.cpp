// libFuzzer target for the received-record dump: a unit's answer, described as the dump text, written to a
// file and read back as a configuration. No byte a unit sends may begin a line: the dump's settings are
// the record's own keys, each once and in order, and read back they give the record's own values and flags.
//
// The answer starts with every item flagged and is changed by the input, read as patches: two bytes of
// offset (little-endian, taken modulo the record's size), one byte of length, then that many bytes. So
// short inputs reach every field, the texts far into the record among them.
#include "discovery/stm32/Stm32IniConfig.h"

#include "ScratchFile.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The keys of the text's setting lines, in order, as the key = value reader finds them.
std::vector<std::string> SettingKeys(const std::string& text) {
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r\v\f");
        if (first == std::string::npos || line[first] == '#' || line[first] == ';') continue;
        const std::string key = line.substr(first, line.find('=') - first);
        keys.push_back(key.substr(0, key.find_last_not_of(" \t") + 1));
    }
    return keys;
}

// A text that reads back as it stands: printable ASCII, no blank at either end.
bool IsPlain(const char* field, size_t size) {
    const size_t n = strnlen(field, size);
    if (n == size) return false;  // a full field without NUL is cut when written back
    for (size_t i = 0; i < n; ++i) {
        if (field[i] < 0x20 || field[i] > 0x7E) return false;
    }
    return n == 0 || (field[0] != ' ' && field[n - 1] != ' ');
}

sZevSet AnswerFromPatches(const uint8_t* data, size_t size) {
    sZevSet rec = ZeroZevSet();
    uint8_t* bytes = ZevBytes(rec);
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) bytes[items[i].flagOffset()] = 1;
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t offset = (data[at] | static_cast<size_t>(data[at + 1]) << 8) % kZevSetSize;
        size_t n = data[at + 2];
        at += 3;
        n = std::min({n, size - at, static_cast<size_t>(kZevSetSize) - offset});
        std::memcpy(bytes + offset, data + at, n);
        at += n;
    }
    return rec;
}

bool SameText(const char* a, const char* b, size_t size) {
    const size_t n = strnlen(a, size);
    return n == strnlen(b, size) && std::memcmp(a, b, n) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zf::fuzz::ScratchFile scratch("stm32dump");
    const int len = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    const sZevSet received = AnswerFromPatches(data, size);
    const CString text = DescribeReceivedRecord(L"10.0.0.9", len, 1, 1, &received, nullptr);

    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    std::vector<std::string> expected = {"manufacturer", "unitName", "headsNum",   "versionFW", "versionHW",
                                         "serialNum",    "reserved0", "stm32CpuUid", "uptime",   "passwdNeeded",
                                         "userName",     "passwd",    "newUserName", "newPasswd"};
    for (int i = 0; i < count; ++i) {
        if (ZevBytes(received)[items[i].flagOffset()]) expected.push_back(items[i].key);
    }
    const std::string utf8 = zf::cp::EncodeUtf8(text.view());
    Check(SettingKeys(utf8) == expected);

    const CString file(zf::cp::DecodeUtf8(scratch.Path()));
    Check(WriteReceivedRecordDump(file, text) == 1);
    sZevSet built = ZeroZevSet();
    Check(BuildStm32WriteRecordFromIni(file, L"10.0.0.9", &built, nullptr) == 1);
    Check(built.passwdNeeded == received.passwdNeeded);
    const struct { const char* got; const char* sent; } logins[] = {
        {built.userName, received.userName}, {built.passwd, received.passwd},
        {built.newUserName, received.newUserName}, {built.newPasswd, received.newPasswd},
    };
    for (const auto& login : logins) {
        if (IsPlain(login.sent, 10)) Check(SameText(login.got, login.sent, 10));
    }
    for (int i = 0; i < count; ++i) {
        const ZevSetItem& item = items[i];
        const uint8_t* got = ZevBytes(built) + item.offset;
        const uint8_t* sent = ZevBytes(received) + item.offset;
        const bool flagged = sent[item.size] != 0;
        Check(got[item.size] == (flagged ? 1 : 0));
        if (!flagged) continue;
        if (item.kind != ZevItemKind::Text) {
            Check(std::memcmp(got, sent, item.size) == 0);
        } else if (IsPlain(reinterpret_cast<const char*>(sent), item.size)) {
            Check(SameText(reinterpret_cast<const char*>(got), reinterpret_cast<const char*>(sent), item.size));
        }
    }
    return 0;
}
