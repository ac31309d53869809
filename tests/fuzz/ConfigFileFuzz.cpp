// libFuzzer target for the key = value reader: the input is a configuration file, read for keys of every
// type, and the whole input handed to the line parsers as one line. The file read once (CConfigFile) must
// answer every key as the getter that reads the file for it does: result and output.
#include "core/ConfigFile.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Both outputs start from the same value; after the same result they hold the same bytes.
template <class T, class PerKey, class Once>
void CheckSameAnswer(PerKey perKey, Once once, T start) {
    T a = start, b = start;
    Check(perKey(&a) == once(&b));
    Check(std::memcmp(&a, &b, sizeof a) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zf::fuzz::ScratchFile scratch("ini");
    scratch.Write(data, size);
    const CString file(zf::cp::DecodeUtf8(scratch.Path()));
    const CConfigFile copy(file);
    CString text;
    for (const wchar_t* key : {L"port", L"", L"name", L"a = b", L"P"}) {
        CString perKey = L"start", once = L"start";
        Check(ReadConfigString(file, key, &perKey) == copy.GetString(key, &once));
        Check(perKey == once);
        CheckSameAnswer([&](int* v) { return ReadConfigBool(file, key, v); }, [&](int* v) { return copy.GetBool(key, v); }, 7);
        CheckSameAnswer([&](int* v) { return ReadConfigInt(file, key, v); }, [&](int* v) { return copy.GetInt(key, v); }, 7);
        CheckSameAnswer([&](char* v) { return ReadConfigByte(file, key, v); }, [&](char* v) { return copy.GetByte(key, v); }, 'x');
        CheckSameAnswer([&](short* v) { return ReadConfigShort(file, key, v); }, [&](short* v) { return copy.GetShort(key, v); },
                        short{7});
        CheckSameAnswer([&](int* v) { return ReadConfigLong(file, key, v); }, [&](int* v) { return copy.GetLong(key, v); }, 7);
        CheckSameAnswer([&](float* v) { return ReadConfigFloat(file, key, v); }, [&](float* v) { return copy.GetFloat(key, v); },
                        7.5f);
        CheckSameAnswer([&](int64_t* v) { return ReadConfigInt64(file, key, v); },
                        [&](int64_t* v) { return copy.GetInt64(key, v); }, int64_t{7});
    }
    const CString line(zf::cp::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    (void)ParseConfigLine(line, L"port", &text);
    (void)ParseConfigFloat(line, L"port", nullptr);
    return 0;
}
