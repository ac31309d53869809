// libFuzzer target for the configuration sent to an STM32 unit: any bytes as the key = value file, built
// into a write record. For any file: it is built exactly when the judgement of the file says it would be
// sent, and a refused one leaves record and address untouched; a built one writes only the login fields,
// the items and their flags, every flag is 0 or 1, every text field keeps its NUL after whole UTF-8
// characters, and the new address is the target's or the one the file gives (flagged, in the record).
#include "discovery/stm32/Stm32IniConfig.h"

#include "net/AddressText.h"
#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A text field: a NUL within it, and before the NUL bytes that read back as they are from UTF-8.
void CheckTextField(const uint8_t* field, size_t size) {
    const size_t n = strnlen(reinterpret_cast<const char*>(field), size);
    Check(n < size);
    const std::string bytes(reinterpret_cast<const char*>(field), n);
    Check(zf::cp::EncodeUtf8(zf::cp::DecodeUtf8(bytes)) == bytes);
    for (size_t i = n; i < size; ++i) Check(field[i] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zf::fuzz::ScratchFile scratch("stm32ini");
    scratch.Write(data, size);
    sZevSet rec = ZeroZevSet();
    CString newIP = L"untouched";
    const CString file(zf::cp::DecodeUtf8(scratch.Path()));
    const int built = BuildStm32WriteRecordFromIni(file, L"10.0.0.9", &rec, &newIP);
    Check(built == (JudgeStm32IniFile(file) == Stm32IniVerdict::Sendable ? 1 : 0));
    const uint8_t* bytes = ZevBytes(rec);
    if (!built) {
        for (int i = 0; i < kZevSetSize; ++i) Check(bytes[i] == 0);
        Check(newIP == L"untouched");
        return 0;
    }

    // Header, target, unit information and CRC are the sender's: untouched.
    for (int i = 0; i < 80; ++i) Check(bytes[i] == 0);
    for (int i = 324; i < kZevSetSize; ++i) Check(bytes[i] == 0);
    for (const char* login : {rec.userName, rec.passwd, rec.newUserName, rec.newPasswd})
        CheckTextField(reinterpret_cast<const uint8_t*>(login), 10);

    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) {
        const ZevSetItem& item = items[i];
        Check(bytes[item.flagOffset()] <= 1);
        if (item.kind == ZevItemKind::Text) CheckTextField(bytes + item.offset, item.size);
    }

    uint8_t parsed[4] = {};
    if (rec.ipDeviceAddressFlag) {
        Check(ParseIPv4ToBytes(newIP, parsed) == 1);
        Check(std::memcmp(parsed, rec.ipDeviceAddress, 4) == 0);
    } else {
        Check(newIP == L"10.0.0.9");
    }
    return 0;
}
