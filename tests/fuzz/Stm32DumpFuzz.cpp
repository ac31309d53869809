// libFuzzer target for the received-record dump: a unit's answer, described as the dump text and read back
// as a configuration. No byte a unit sends may begin a line: the dump's settings are the record's own keys,
// each once and in order, and read back they give the record's own values and flags.
//
// An input of at least a whole record is an answer as a unit sends it (its first 328 bytes; scripts/fuzz.sh
// seeds the corpus with such records, see Stm32DumpSeeds.cpp). A shorter one patches an answer that has every
// item flagged. The bytes after the record, or the whole shorter input, are read as patches: two bytes of
// offset (little-endian, taken modulo the record's size), one byte of length, then that many bytes. So
// short inputs reach every field, the texts far into the record among them.
//
// Each input's dump is read back line by line with the configuration reader's own line parsers: the key
// check shows that each key has exactly one setting line, which is the line the reader's getter takes. The
// whole way, the dump written to a file and built into a write record by BuildStm32WriteRecordFromIni, costs
// some 30 ms here, since each of the reader's getters reads the whole file anew (about 120 reads for one
// record). It runs for one input in kFileRoundTripEvery, chosen by a hash of the input's bytes so that a
// finding reproduces from its input.
#include "discovery/stm32/Stm32IniConfig.h"

#include "ScratchFile.h"
#include "core/ConfigFile.h"
#include "core/TextHelpers.h"
#include "net/AddressText.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kFileRoundTripEvery = 512;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The keys of the text's setting lines, in order, as the key = value reader finds them.
std::vector<std::string_view> SettingKeys(std::string_view text) {
    std::vector<std::string_view> keys;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r\v\f");
        if (first == std::string_view::npos || line[first] == '#' || line[first] == ';') continue;
        const std::string_view key = line.substr(first, line.find('=') - first);
        keys.push_back(key.substr(0, key.find_last_not_of(" \t") + 1));
    }
    return keys;
}

// The setting lines as the reader hands them to its line parsers: split at LF, trimmed, without comments.
std::vector<CString> SettingRows(const CString& text) {
    std::vector<CString> rows;
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(L'\n', start);
        if (end < 0) end = text.GetLength();
        CString row = text.Mid(start, end - start);
        start = end + 1;
        row.Trim();
        if (row.IsEmpty() || row[0] == L';' || row[0] == L'#') continue;
        rows.push_back(row);
    }
    return rows;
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

void ApplyPatches(uint8_t* bytes, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at + 3 <= size) {
        const size_t offset = (data[at] | static_cast<size_t>(data[at + 1]) << 8) % kZevSetSize;
        size_t n = data[at + 2];
        at += 3;
        n = std::min({n, size - at, static_cast<size_t>(kZevSetSize) - offset});
        std::memcpy(bytes + offset, data + at, n);
        at += n;
    }
}

sZevSet AnswerFromInput(const uint8_t* data, size_t size) {
    sZevSet rec = ZeroZevSet();
    uint8_t* bytes = ZevBytes(rec);
    if (size >= static_cast<size_t>(kZevSetSize)) {
        std::memcpy(bytes, data, kZevSetSize);
        ApplyPatches(bytes, data + kZevSetSize, size - kZevSetSize);
        return rec;
    }
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) bytes[items[i].flagOffset()] = 1;
    ApplyPatches(bytes, data, size);
    return rec;
}

bool SameText(const char* a, const char* b, size_t size) {
    const size_t n = strnlen(a, size);
    return n == strnlen(b, size) && std::memcmp(a, b, n) == 0;
}

// The text of a plain field, as the reader gives it back.
CString PlainText(const char* field, size_t size) {
    return CString(std::string(field, strnlen(field, size)).c_str());
}

// One setting line read back with the line parser of the item's kind gives the record's value.
void CheckRowGivesItem(const CString& row, const ZevSetItem& item, const uint8_t* sent) {
    const CString key(item.key);
    switch (item.kind) {
    case ZevItemKind::U8: {
        char got = 0;
        Check(ParseConfigByte(row, key, &got) == 1 && static_cast<uint8_t>(got) == sent[0]);
        return;
    }
    case ZevItemKind::U16: {
        short got = 0;
        Check(ParseConfigShort(row, key, &got) == 1 &&
              static_cast<uint16_t>(got) == reinterpret_cast<const ZevLe16*>(sent)->Get());
        return;
    }
    case ZevItemKind::U32: {
        int got = 0;
        Check(ParseConfigLong(row, key, &got) == 1 &&
              static_cast<uint32_t>(got) == reinterpret_cast<const ZevLe32*>(sent)->Get());
        return;
    }
    default: break;
    }
    CString value;
    Check(ParseConfigLine(row, key, &value) == 1);
    if (item.kind == ZevItemKind::Text) {
        if (IsPlain(reinterpret_cast<const char*>(sent), item.size)) {
            Check(value == PlainText(reinterpret_cast<const char*>(sent), item.size));
        }
    } else if (item.kind == ZevItemKind::IPv4) {
        uint8_t got[4] = {};
        Check(ParseIPv4ToBytes(value, got) == 1 && std::memcmp(got, sent, 4) == 0);
    } else if (item.kind == ZevItemKind::Mac) {
        uint8_t got[6] = {};
        Check(ParseMacText(value, got) == 1 && std::memcmp(got, sent, 6) == 0);
    } else {  // reserved1's list of bytes
        int got[10] = {};
        const int n = ParseIntList(value, 10, got, 10, L",", TRUE);
        for (int i = 0; i < 10; ++i) Check((i < n ? got[i] : 0) == sent[i]);
    }
}

// The dump written to a file and built into a write record gives the answer's login fields, values and flags.
void CheckFileRoundTrip(const CString& text, const sZevSet& received) {
    static const zf::fuzz::ScratchFile scratch("stm32dump");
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
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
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
}

// FNV-1a: which inputs take the whole way through a file.
uint32_t InputHash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int len = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    const sZevSet received = AnswerFromInput(data, size);
    const CString text = DescribeReceivedRecord(L"10.0.0.9", len, 1, 1, &received, nullptr);

    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    std::vector<std::string_view> expected = {"manufacturer", "unitName",  "headsNum",    "versionFW", "versionHW",
                                              "serialNum",    "reserved0", "stm32CpuUid", "uptime",    "passwdNeeded",
                                              "userName",     "passwd",    "newUserName", "newPasswd"};
    std::vector<const ZevSetItem*> flagged;
    for (int i = 0; i < count; ++i) {
        if (!ZevBytes(received)[items[i].flagOffset()]) continue;
        expected.push_back(items[i].key);
        flagged.push_back(&items[i]);
    }
    const std::string utf8 = zf::cp::EncodeUtf8(text.view());
    Check(SettingKeys(utf8) == expected);

    // Line by line: the rows line up with the keys just checked, unit information (9 rows) and login fields
    // (5 rows) first.
    const std::vector<CString> rows = SettingRows(text);
    Check(rows.size() == expected.size());
    constexpr size_t kLoginRow = 9;
    char passwdNeeded = 0;
    Check(ParseConfigByte(rows[kLoginRow], L"passwdNeeded", &passwdNeeded) == 1);
    Check(static_cast<uint8_t>(passwdNeeded) == received.passwdNeeded);
    const struct { const wchar_t* key; const char* sent; } logins[] = {
        {L"userName", received.userName}, {L"passwd", received.passwd},
        {L"newUserName", received.newUserName}, {L"newPasswd", received.newPasswd},
    };
    for (size_t i = 0; i < std::size(logins); ++i) {
        CString value;
        Check(ParseConfigLine(rows[kLoginRow + 1 + i], logins[i].key, &value) == 1);
        if (IsPlain(logins[i].sent, 10)) Check(value == PlainText(logins[i].sent, 10));
    }
    const size_t firstItemRow = kLoginRow + 1 + std::size(logins);
    for (size_t i = 0; i < flagged.size(); ++i) {
        CheckRowGivesItem(rows[firstItemRow + i], *flagged[i], ZevBytes(received) + flagged[i]->offset);
    }

    if (InputHash(data, size) % kFileRoundTripEvery == 0) CheckFileRoundTrip(text, received);
    return 0;
}
