// Seeds for fuzz_stm32_ini_config: whole configuration files as technicians keep them, written into the
// folder named by the only argument (scripts/fuzz.sh runs this before the target). Every key of the record
// with a valid value; the same saved on Windows with comments, keys in other letter case, values given
// twice and values no item takes; and the dump of a unit's answer, which serves as a configuration too.
// Mutated one byte at a time from two or three settings, the fuzzer seldom builds a file of many keys.
#include "discovery/stm32/Stm32IniConfig.h"

#include "core/TextConversion.h"
#include "SeedFiles.h"

#include <string>

namespace {

// A value each kind of item takes.
const char* ValidValue(ZevItemKind kind) {
    switch (kind) {
    case ZevItemKind::Text: return "Hall north";
    case ZevItemKind::IPv4: return "192.168.1.77";
    case ZevItemKind::Mac: return "00-1A-2B-3C-4D-5E";
    case ZevItemKind::U8: return "1";
    case ZevItemKind::U16: return "10001";
    case ZevItemKind::U32: return "115200";
    case ZevItemKind::Bytes: return "1,2,3";
    }
    return "";
}

// A value of the right shape that the item does not take (out of range, or not parsed); a text takes any,
// even none.
const char* RefusedValue(ZevItemKind kind) {
    switch (kind) {
    case ZevItemKind::Text: return "";
    case ZevItemKind::IPv4: return "192.168.1.300";
    case ZevItemKind::Mac: return "00:1A";
    case ZevItemKind::U8: return "256";
    case ZevItemKind::U16: return "70000";
    case ZevItemKind::U32: return "4294967296";
    case ZevItemKind::Bytes: return "1,300";
    }
    return "";
}

const char* const kLogin = "passwdNeeded = 1\nuserName = admin\npasswd = secret\nnewUserName = eva\nnewPasswd = \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\n";

std::string EveryKey() {
    std::string text = kLogin;
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) text += std::string(items[i].key) + " = " + ValidValue(items[i].kind) + "\n";
    return text;
}

// Saved on Windows and edited by hand: a comment above each section, keys in upper case, each item first
// with a value it does not take, then with one it takes.
std::string HandEdited() {
    std::string text = "; configuration of the hall's converter\r\n[Zevlin]\r\n";
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) {
        std::string key = items[i].key;
        if (i % 3 == 0) {
            text += "# " + key + "\r\n";
            for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        text += "\t" + key + "=" + RefusedValue(items[i].kind) + "\r\n";
        text += key + " = " + ValidValue(items[i].kind) + " \r\n";
    }
    return text;
}

// What the worker dumps for an answer with every item flagged.
std::string Dump() {
    sZevSet rec = ZeroZevSet();
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) {
        const ZevSetItem& item = items[i];
        uint8_t* field = ZevBytes(rec) + item.offset;
        // A text of letters up to its NUL; numbers and addresses of bytes that differ from item to item.
        for (int b = 0; b < item.size; ++b) {
            if (item.kind != ZevItemKind::Text) field[b] = static_cast<uint8_t>(i + b + 1);
            else if (b + 1 < item.size) field[b] = static_cast<uint8_t>('a' + b % 26);
        }
        ZevBytes(rec)[item.flagOffset()] = 1;
    }
    return zf::cp::EncodeUtf8(DescribeReceivedRecord(L"192.168.1.77", kZevSetSize, 1, 1, &rec, nullptr).view());
}

bool WriteSeed(const std::string& dir, const char* name, const std::string& text) {
    return zf::fuzz::WriteSeedFile(dir, name, text.data(), text.size());
}

} // namespace

int main(int argc, char** argv) {
    return zf::fuzz::RunSeedGenerator(argc, argv, [](const std::string& dir) {
        return WriteSeed(dir, "every-key.ini", EveryKey()) && WriteSeed(dir, "hand-edited.ini", HandEdited()) &&
               WriteSeed(dir, "dump.ini", Dump());
    });
}
