// libFuzzer target for the key = value reader: the input is a configuration file, read for keys of every
// type, plus its first line handed to the line parsers directly.
#include "core/ConfigFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/zf-fuzz-ini-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0) ::close(fd);
        return std::string(pattern);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const CString file(zf::cp::DecodeUtf8(path));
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
