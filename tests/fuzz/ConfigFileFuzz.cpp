// libFuzzer target for the key = value reader: the input is a configuration file, read for keys of every
// type, and the whole input handed to the line parsers as one line.
#include "core/ConfigFile.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zf::fuzz::ScratchFile scratch("ini");
    scratch.Write(data, size);
    const CString file(zf::cp::DecodeUtf8(scratch.Path()));
    CString text;
    int n = 0;
    char b = 0;
    short s = 0;
    float f = 0;
    for (const wchar_t* key : {L"port", L"", L"name", L"a = b"}) {
        (void)ReadConfigString(file, key, &text);
        (void)ReadConfigBool(file, key, &n);
        (void)ReadConfigInt(file, key, &n);
        (void)ReadConfigByte(file, key, &b);
        (void)ReadConfigShort(file, key, &s);
        (void)ReadConfigLong(file, key, &n);
        (void)ReadConfigFloat(file, key, &f);
    }
    const CString line(zf::cp::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    (void)ParseConfigLine(line, L"port", &text);
    (void)ParseConfigFloat(line, L"port", nullptr);
    return 0;
}
