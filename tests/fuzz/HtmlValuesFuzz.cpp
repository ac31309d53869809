// libFuzzer target for the scanners of the units' web pages: the input, as UTF-8 text, is a page; its text
// up to the first '|' (when there is one) is also the input name looked for, so names that occur in the
// page are reached. A value found must be a piece of the page.
#include "net/HtmlValues.h"
#include "platform/winapi/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString page(zf::cp::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    const int bar = page.Find(L'|');
    const CString name = bar >= 0 ? page.Left(bar) : CString(L"v01DeviceName");
    for (int bNoValueIsEmpty : {0, 1}) {
        CString value;
        if (GetHtmlInputValue(page, name, &value, bNoValueIsEmpty) == 1 && !value.IsEmpty() && page.Find(value) < 0)
            __builtin_trap();
    }
    CString title;
    if (GetHtmlTitle(page, &title) == 1 && title.GetLength() > page.GetLength()) __builtin_trap();
    return 0;
}
