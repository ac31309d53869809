/*
 * Converts text between wide strings and byte encodings (the ANSI page, UTF-8 and code page 852)
 * through zf::cp::Encode and zf::cp::Decode, and adds accent stripping, case mapping and padding.
 * The conversions come in families. The task-memory family returns buffers from CoTaskMemAlloc,
 * which the caller frees with CoTaskMemFree. The CString family returns string objects, and the
 * size queries return lengths that include the terminator. The conversions read a CString only up
 * to its first NUL. A failure shows as E_FAIL, null, an empty string, 0 or -1, depending on the
 * family.
 */
#include "core/TextConversion.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <string_view>

namespace {

// A text as a terminated string sees it: up to the first NUL.
std::wstring_view UpToNul(const CString& text) { return std::wstring_view(text.c_str()); }
std::string_view UpToNul(const CStringA& text) { return std::string_view(text.c_str()); }

// Sizes above INT_MAX become INT_MAX, so the int counts handed back never wrap to a negative
// value.
int ClampToInt(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

// The bytes are returned whatever the outcome. A caller that must tell a failure apart passes ok
// and discards the result itself.
std::string Encode(std::wstring_view text, unsigned codePage, bool* ok = nullptr) {
    std::string out;
    const bool done = zf::cp::Encode(text, codePage, out);
    if (ok) *ok = done;
    return out;
}

std::wstring Decode(std::string_view bytes, unsigned codePage, bool* ok = nullptr) {
    std::wstring out;
    const bool done = zf::cp::Decode(bytes, codePage, out);
    if (ok) *ok = done;
    return out;
}

// Bytes of the text in the code page with a terminator; 0 when it cannot be converted.
int EncodedSize(const CString& text, unsigned codePage) {
    bool ok = false;
    const std::string bytes = Encode(UpToNul(text), codePage, &ok);
    return ok ? ClampToInt(bytes.size() + 1) : 0;
}

// UTF-16 units of the decoded text with a terminator; 0 when it cannot be converted.
int DecodedSize(const CStringA& bytes, unsigned codePage) {
    bool ok = false;
    const std::wstring wide = Decode(UpToNul(bytes), codePage, &ok);
    return ok ? ClampToInt(zf::cp::Utf16Length(wide) + 1) : 0;
}

// Copies the bytes and a terminator into a task-memory buffer of at least minBytes bytes (zero-filled).
template <class Ch>
HRESULT ToTaskMemory(std::basic_string_view<Ch> text, size_t minBytes, Ch** result) {
    // The buffer is the larger of minBytes and the text with its terminator, and everything past
    // the copied text is zero. For "ab" as char with minBytes 6, max(6, 3) gives 6 bytes: a, b and
    // four zeros.
    const size_t bytes = std::max(minBytes, (text.size() + 1) * sizeof(Ch));
    void* mem = CoTaskMemAlloc(bytes);
    if (!mem) return E_OUTOFMEMORY;
    std::memset(mem, 0, bytes);
    if (!text.empty()) std::memcpy(mem, text.data(), text.size() * sizeof(Ch));
    *result = static_cast<Ch*>(mem);
    return S_OK;
}

// A wide text encoded into a task-memory buffer, which keeps at least bytesPerChar bytes for each
// character and the terminator.
HRESULT EncodeToTaskMemory(const wchar_t* pszW, unsigned codePage, size_t bytesPerChar, char** result) {
    // A null result pointer is the only E_POINTER case. A null input succeeds with *result left
    // null, so callers must check the pointer as well as the HRESULT.
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!pszW) return S_OK;
    const size_t len = std::wcslen(pszW);
    bool ok = false;
    const std::string bytes = Encode(std::wstring_view(pszW, len), codePage, &ok);
    if (!ok) return E_FAIL;
    // The reserve is (len + 1) * bytesPerChar. With 2 bytes per character, L"abc" gets at least 8
    // bytes. With 0 it gets exactly the encoded bytes plus one terminator.
    return ToTaskMemory<char>(bytes, (len + 1) * bytesPerChar, result);
}

} // namespace

// ---- Task-memory family ------------------------------------------------------------------------------

HRESULT AnsiToWideCoTask(const char* pszA, wchar_t** ppszW) {
    if (!ppszW) return E_POINTER;
    *ppszW = nullptr;
    if (!pszA) return S_OK;
    const size_t len = std::strlen(pszA);
    bool ok = false;
    // Decoding fails with E_FAIL and no buffer, with *ppszW already set to null.
    const std::wstring wide = Decode(std::string_view(pszA, len), zf::cp::kAnsi, &ok);
    if (!ok) return E_FAIL;
    // One wide character per input byte: every byte of a single-byte page is one character.
    return ToTaskMemory<wchar_t>(wide, (len + 1) * sizeof(wchar_t), ppszW);
}

HRESULT WideToAnsiCoTask(const wchar_t* pszW, char** ppszA) {
    // Each wide character gets two bytes of room, so the buffer is never smaller than 2 * (length
    // + 1).
    return EncodeToTaskMemory(pszW, zf::cp::kAnsi, 2, ppszA);
}

HRESULT WideToUtf8CoTask(const wchar_t* pszW, char** ppszUtf8) {
    // A reserve of 0 sizes the buffer to the encoded bytes plus the terminator only. An empty text
    // still gets one zero byte.
    return EncodeToTaskMemory(pszW, zf::cp::kUtf8, 0, ppszUtf8);
}

uint16_t AnsiCharToWide(char ch) {
    const char text[2] = {ch, 0};
    wchar_t* wide = nullptr;
    if (FAILED(AnsiToWideCoTask(text, &wide)) || !wide) return 0;
    // Only the low 16 bits of the first unit are kept. A failed conversion gives 0, as does the
    // NUL character, whose text decodes to an empty string.
    const uint16_t unit = static_cast<uint16_t>(static_cast<uint32_t>(wide[0]) & 0xFFFFu);
    CoTaskMemFree(wide);
    return unit;
}

CString AnsiToCStringCoTask(const char* pszA) {
    wchar_t* wide = nullptr;
    if (FAILED(AnsiToWideCoTask(pszA, &wide)) || !wide) return CString();
    CString result(wide);
    CoTaskMemFree(wide);
    return result;
}

char* WideToAnsiAlloc(const wchar_t* pszW, int* pnCount) {
    if (!pszW) return nullptr;
    char* ansi = nullptr;
    if (FAILED(WideToAnsiCoTask(pszW, &ansi)) || !ansi) return nullptr;
    // The count is the strlen of the result, not the buffer size. It is left untouched when null
    // is returned.
    if (pnCount) *pnCount = ClampToInt(std::strlen(ansi));
    return ansi;
}

char* WideToUtf8Alloc(const CString& text) {
    char* utf8 = nullptr;
    if (FAILED(WideToUtf8CoTask(text.c_str(), &utf8))) return nullptr;
    return utf8;
}

// ---- The class-library pair --------------------------------------------------------------------------

CString AnsiToCStringAtl(const char* pszA) {
    if (!pszA) return CString();
    return CString(Decode(std::string_view(pszA), zf::cp::kAnsi));
}

CStringA CStringToAnsiAtl(const CString& text) { return CStringA(Encode(UpToNul(text), zf::cp::kAnsi)); }

// ---- CString family ----------------------------------------------------------------------------------

CStringA CStringToUtf8(const CString& text, int* pnCount) {
    bool ok = false;
    std::string utf8 = Encode(UpToNul(text), zf::cp::kUtf8, &ok);
    // A failure gives an empty string and a count of 0, the same as an empty input. The Ex form
    // reports -1 instead.
    if (!ok) utf8.clear();
    if (pnCount) *pnCount = ClampToInt(utf8.size());
    return CStringA(std::move(utf8));
}

CStringA CStringToUtf8Ex(const CString& text, int* pnCount, int* pnSize) {
    bool ok = false;
    std::string utf8 = Encode(UpToNul(text), zf::cp::kUtf8, &ok);
    // The buffer is at least as large as the wide text's own UTF-16 buffer; callers that pass the size on
    // rely on that room.
    const size_t wideBytes = 2 * zf::cp::Utf16Length(text.view()) + 2;
    // For L"ab", the encoding gives 2 bytes and wideBytes is 2*2+2 = 6, so size is 6. wideBytes
    // measures the whole text through view(), including anything after an embedded NUL.
    const size_t size = std::max(utf8.size() + 1, wideBytes);
    int count = ClampToInt(utf8.size());
    if (!ok) {
        utf8.clear();
        count = -1;
    }
    if (pnCount) *pnCount = count;
    if (pnSize) *pnSize = ClampToInt(size);
    return CStringA(std::move(utf8));
}

char* CStringToUtf8Alloc(const CString& text, int* pnCount, int* pnSize) {
    int count = 0;
    int size = 0;
    const CStringA utf8 = CStringToUtf8Ex(text, &count, &size);
    if (pnCount) *pnCount = count;
    if (pnSize) *pnSize = size;
    // A failed conversion has no length to copy with.
    if (count < 0 || size < 1 || count >= size) return nullptr;
    // The buffer is size + 1 bytes and zero-initialised. Only count bytes are copied, so for L"ab"
    // it holds 7 bytes with "ab" first. The caller frees it with delete[].
    const size_t bytes = static_cast<size_t>(size) + 1;
    char* buffer = new (std::nothrow) char[bytes]();
    if (!buffer) return nullptr;
    std::memcpy(buffer, utf8.c_str(), static_cast<size_t>(count));
    buffer[count] = '\0';
    return buffer;
}

CString Utf8ToCString(const CStringA& utf8) { return CString(Decode(UpToNul(utf8), zf::cp::kUtf8)); }

// It behaves exactly like Utf8ToCString.
CString Utf8ToCStringExact(const CStringA& utf8) { return Utf8ToCString(utf8); }

CString WideToCString(const wchar_t* psz) { return psz ? CString(psz) : CString(); }

CStringA CStringToAnsiString(const CString& text) { return CStringA(Encode(UpToNul(text), zf::cp::kAnsi)); }

CString AnsiToCString(const CStringA& ansi) { return CString(Decode(UpToNul(ansi), zf::cp::kAnsi)); }

CStringA CStringToOem852(const CString& text) { return CStringA(Encode(UpToNul(text), zf::cp::kOem852)); }

CString Oem852ToCString(const CStringA& oem) { return CString(Decode(UpToNul(oem), zf::cp::kOem852)); }

// ---- Size queries ------------------------------------------------------------------------------------

int Utf8LengthOf(const CString& text) { return EncodedSize(text, zf::cp::kUtf8); }

int WideLengthOfUtf8(const CStringA& utf8) { return DecodedSize(utf8, zf::cp::kUtf8); }

int AnsiLengthOf(const CString& text) { return EncodedSize(text, zf::cp::kAnsi); }

int WideLengthOfAnsi(const CStringA& ansi) { return DecodedSize(ansi, zf::cp::kAnsi); }

// ---- Diacritics and case -----------------------------------------------------------------------------

namespace {

// The accented letters the table knows: each capital with its small letter and their base letter.
struct Accented {
    wchar_t capital;
    wchar_t small;
    wchar_t base;  // the capital's base letter; the small letter's is its lower case
};
// The lookup is linear over these pairs. A character not listed, accented or not, passes through
// unchanged.
constexpr Accented kAccented[] = {
    {0x00C1, 0x00E1, L'A'}, {0x00C4, 0x00E4, L'A'}, {0x00C9, 0x00E9, L'E'}, {0x00CB, 0x00EB, L'E'},
    {0x011A, 0x011B, L'E'}, {0x00CD, 0x00ED, L'I'}, {0x00CF, 0x00EF, L'I'}, {0x00D3, 0x00F3, L'O'},
    {0x00D6, 0x00F6, L'O'}, {0x00DA, 0x00FA, L'U'}, {0x00DC, 0x00FC, L'U'}, {0x016E, 0x016F, L'U'},
    {0x00DD, 0x00FD, L'Y'}, {0x0178, 0x00FF, L'Y'}, {0x010C, 0x010D, L'C'}, {0x010E, 0x010F, L'D'},
    {0x0139, 0x013A, L'L'}, {0x013D, 0x013E, L'L'}, {0x0147, 0x0148, L'N'}, {0x0154, 0x0155, L'R'},
    {0x0158, 0x0159, L'R'}, {0x0160, 0x0161, L'S'}, {0x0164, 0x0165, L'T'}, {0x017D, 0x017E, L'Z'},
};

// Only the ASCII capitals A to Z change. LowerCaseInPlace therefore leaves accented capitals as
// they are, while LowerCaseCopy goes through MakeLower.
wchar_t LowerLetter(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch; }

wchar_t BaseLetter(wchar_t ch) {
    for (const Accented& a : kAccented) {
        if (ch == a.capital) return a.base;
        // A small letter maps to the lower case of its pair's base. The pair whose base is 'A'
        // turns its small letter into 'a'.
        if (ch == a.small) return LowerLetter(a.base);
    }
    return ch;
}

template <class F>
int MapInPlace(wchar_t* psz, F map) {
    if (!psz) return 0;
    size_t n = 0;
    // The mapping stops at the first NUL. The return value is the number of characters mapped,
    // that is, the string's length.
    for (; psz[n]; ++n) psz[n] = map(psz[n]);
    return ClampToInt(n);
}

} // namespace

int StripDiacriticsInPlace(wchar_t* psz) { return MapInPlace(psz, BaseLetter); }

void StripDiacritics(CString* pText) {
    if (!pText) return;
    // Every element of the stored text is mapped, including any past an embedded NUL, unlike
    // StripDiacriticsInPlace, which stops at the first NUL.
    for (wchar_t& ch : pText->str()) ch = BaseLetter(ch);
}

int LowerCaseInPlace(wchar_t* psz) { return MapInPlace(psz, LowerLetter); }

CString LowerCaseCopy(const CString& text) {
    CString copy(text);
    copy.MakeLower();
    return copy;
}

int UpperCaseInPlace(wchar_t* psz) { return MapInPlace(psz, UpperCaseLetter); }

CString UpperCaseCopy(const CString& text) {
    CString copy(text);
    copy.MakeUpper();
    return copy;
}

// ---- Padding -----------------------------------------------------------------------------------------

CString PadRightToLength(const CString& text, int n) {
    // The result is always exactly n characters: it is cut or filled with spaces. "abc" with n = 5
    // gives "abc  ", and with n = 2 gives "ab". An n of zero or less gives an empty string.
    if (n <= 0) return CString();
    CString result = text.Left(n);
    const int missing = n - result.GetLength();
    if (missing > 0) result += CString(L' ', missing);
    return result;
}
