// libFuzzer target for the parsers of what the devices' web service answers: the input, as UTF-8 text, is
// a raw header for the header parser and an answer body for the number reader. The session text must be
// terminated within its buffer, which sits between guard words.
#include "net/WebClientBase.h"
#include "platform/winapi/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = zf::cp::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    struct {
        wchar_t before = 0x5A5A;
        wchar_t session[CWebClientBase::kLineBufferChars + 1];
        wchar_t after = 0x5A5A;
    } guarded;
    guarded.session[0] = 0;
    const int result = CWebClientBase::ParseHtmlHeader(text.c_str(), guarded.session);
    if (guarded.before != 0x5A5A || guarded.after != 0x5A5A) __builtin_trap();
    if (result >= 0 && wcsnlen(guarded.session, CWebClientBase::kLineBufferChars + 1) > CWebClientBase::kLineBufferChars - 1)
        __builtin_trap();
    (void)CWebClientBase::ParseHtmlHeader(text.c_str(), nullptr);
    int number = 0;
    (void)CWebClientBase::ParseAnyNumber(text.c_str(), &number);
    (void)HeaderHasStatusOk(text.c_str());
    return 0;
}
