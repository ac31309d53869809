// libFuzzer target for the code-page conversions: the input as bytes in each 8-bit encoding (UTF-8, the
// ANSI code page 1250, code page 852) and, four bytes at a time, as wide characters of any value. It goes
// through the codecs and the text-conversion functions built on them: sizes must agree with the results,
// single-byte pages must give back the very bytes, and UTF-8 must be stable after one round.
#include "core/TextConversion.h"
#include "platform/winapi/CodePage.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

using zf::fuzz::Check;

namespace {

// True for code points up to U+10FFFF outside the surrogates D800 to DFFF. For example, 0xD800 and
// 0x110000 both fail, and such values are expected to come back as U+FFFD.
bool IsScalarValue(wchar_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

void CheckCodecs(std::string_view bytes) {
    std::wstring wide;
    Check(zf::cp::Decode(bytes, zf::cp::kUtf8, wide));
    bool replaced = false;
    for (const wchar_t c : wide) {
        Check(IsScalarValue(c));
        replaced = replaced || c == 0xFFFD;
    }
    // Each character, a replacement included, comes from at least one byte, so the decoded text is
    // never longer than the input.
    Check(wide.size() <= bytes.size());
    const std::string utf8 = zf::cp::EncodeUtf8(wide);
    // Only input decoded without U+FFFD must re-encode to the same bytes; a replaced malformed
    // sequence is written differently.
    if (!replaced) Check(utf8 == bytes);
    // After one round the text is stable: decoding the re-encoded bytes gives the same characters.
    Check(zf::cp::DecodeUtf8(utf8) == wide);
    // Code points above U+FFFF take two UTF-16 units, so the length is at least the character
    // count.
    Check(zf::cp::Utf16Length(wide) >= wide.size());

    for (const unsigned page : {zf::cp::kAnsi, zf::cp::kOem852}) {
        std::wstring text;
        std::string back;
        // The single-byte pages map each byte to exactly one character and back, so the lengths
        // agree and the bytes return.
        Check(zf::cp::Decode(bytes, page, text) && text.size() == bytes.size());
        Check(zf::cp::Encode(text, page, back) && back == bytes);
    }
    std::wstring none;
    // Code page 437 must be refused: Decode fails and leaves the output empty.
    Check(!zf::cp::Decode(bytes, 437, none) && none.empty());
}

void CheckWideCodecs(std::wstring_view wide) {
    const std::wstring back = zf::cp::DecodeUtf8(zf::cp::EncodeUtf8(wide));
    Check(back.size() == wide.size());
    // Each non-scalar value turns into exactly one U+FFFD, which keeps the sizes equal.
    for (size_t i = 0; i < wide.size(); ++i) Check(back[i] == (IsScalarValue(wide[i]) ? wide[i] : wchar_t(0xFFFD)));
    for (const unsigned page : {zf::cp::kAnsi, zf::cp::kOem852}) {
        const std::string narrow = [&] { std::string s; zf::cp::Encode(wide, page, s); return s; }();
        Check(narrow.size() == wide.size());
        std::wstring again;
        zf::cp::Decode(narrow, page, again);
        // A character must survive the round trip unless the page wrote '?' for it.
        for (size_t i = 0; i < wide.size(); ++i) Check(again[i] == wide[i] || narrow[i] == '?');
    }
}

// The functions over terminated 8-bit texts.
void CheckNarrowText(const std::string& narrow) {
    // strlen stops at the first embedded NUL, so len counts only the prefix that the c_str-based
    // functions see.
    const size_t len = std::strlen(narrow.c_str());
    wchar_t* wide = nullptr;
    Check(AnsiToWideCoTask(narrow.c_str(), &wide) == S_OK && wide && std::wcslen(wide) == len);
    Check(CString(wide) == AnsiToCStringCoTask(narrow.c_str()));
    Check(CString(wide) == AnsiToCStringAtl(narrow.c_str()));
    CoTaskMemFree(wide);
    if (len > 0) Check(AnsiCharToWide(narrow[0]) == (AnsiToCStringAtl(narrow.c_str())[0] & 0xFFFF));

    const CStringA a(narrow.c_str());
    Check(AnsiToCString(a).GetLength() == static_cast<int>(len));
    Check(CStringToAnsiString(AnsiToCString(a)) == a);
    Check(CStringToOem852(Oem852ToCString(a)) == a);
    // The wide length counts the terminating NUL, hence len + 1.
    Check(WideLengthOfAnsi(a) == static_cast<int>(len) + 1);
    const CString fromUtf8 = Utf8ToCString(a);
    Check(fromUtf8 == Utf8ToCStringExact(a));
    // The UTF-8 wide length counts UTF-16 units plus the NUL, so a supplementary character counts
    // twice.
    Check(WideLengthOfUtf8(a) == static_cast<int>(zf::cp::Utf16Length(fromUtf8.view())) + 1);
}

// The functions over wide texts.
void CheckWideText(const CString& text) {
    const int len = static_cast<int>(std::wcslen(text.c_str()));
    char* ansi = nullptr;
    Check(WideToAnsiCoTask(text.c_str(), &ansi) == S_OK && ansi && std::strlen(ansi) == static_cast<size_t>(len));
    CoTaskMemFree(ansi);
    int count = -9;
    ansi = WideToAnsiAlloc(text.c_str(), &count);
    // WideToAnsiAlloc reports the length without the NUL, while AnsiLengthOf includes it: for a
    // 3-character text, count is 3 and AnsiLengthOf is 4.
    Check(ansi && count == len && AnsiLengthOf(text) == len + 1);
    Check(CStringA(ansi) == CStringToAnsiAtl(text));
    CoTaskMemFree(ansi);

    char* utf8 = WideToUtf8Alloc(text);
    Check(utf8 && static_cast<int>(std::strlen(utf8)) + 1 == Utf8LengthOf(text));
    int size = 0;
    const CStringA viaCString = CStringToUtf8(text, &count);
    Check(viaCString == CStringA(utf8) && count == viaCString.GetLength());
    CoTaskMemFree(utf8);
    const CStringA ex = CStringToUtf8Ex(text, &count, &size);
    // size must exceed count, leaving at least one byte for the NUL.
    Check(ex == viaCString && count >= 0 && size > count);
    char* buffer = CStringToUtf8Alloc(text, &count, &size);
    Check(buffer && std::strlen(buffer) == static_cast<size_t>(count) && CStringA(buffer) == viaCString);
    // Unlike the CoTask buffers above, this one is released with delete[].
    delete[] buffer;
    std::wstring expected(text.c_str());
    // Characters that are not scalar values come back from the UTF-8 round trip as U+FFFD.
    for (wchar_t& c : expected) c = IsScalarValue(c) ? c : wchar_t(0xFFFD);
    Check(Utf8ToCString(viaCString).view() == expected);

    std::wstring copy(text.view());
    Check(StripDiacriticsInPlace(copy.data()) == len);
    Check(LowerCaseInPlace(copy.data()) == len && UpperCaseInPlace(copy.data()) == len);
    CString stripped(text);
    StripDiacritics(&stripped);
    Check(stripped.GetLength() == text.GetLength());
    Check(UpperCaseCopy(LowerCaseCopy(text)) == UpperCaseCopy(text));
    // The target length is len modulo 37, so a 40-character text must come back 3 characters long.
    Check(PadRightToLength(text, len % 37).GetLength() == len % 37);
    Check(WideToCString(text.c_str()) == CString(text.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = zf::fuzz::Bytes(data, size);
    CheckCodecs(bytes);
    CheckNarrowText(std::string(bytes));

    // Only whole wide characters are taken: with a 4-byte wchar_t and 10 input bytes, two
    // characters come from the first 8 bytes and the last 2 bytes are dropped.
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
    CheckWideCodecs(wide);
    // Wide text is checked twice, first as raw characters of any value and then as the input
    // decoded from UTF-8.
    CheckWideText(CString(wide));
    CheckWideText(zf::fuzz::Utf8Text(data, size));
    return 0;
}
