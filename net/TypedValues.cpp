/*
 * Reads typed texts into numbers and bytes, each with a fixed fallback. The dotted IPv4 reader is
 * built on a small decimal scanner. A field reader and a classifier handle the four fields of an
 * address control, and thin wrappers read MACs through ParseMacText and comma lists through
 * ParseIntListIntoRange. The last function cuts a name to a UTF-8 byte budget. Nothing is kept
 * between calls, and each result depends only on the arguments.
 */
#include "net/TypedValues.h"

#include "core/TextHelpers.h"
#include "net/AddressText.h"
#include "platform/winapi/CodePage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One "%d" field of the runtime's formatted scan: white space, an optional sign, decimal digits. A value
// too large for any field saturates far above 255, so that a range test refuses it.
bool ScanDecimal(const CString& text, int& pos, long long& value) {
    while (text[pos] == L' ' || (text[pos] >= L'\t' && text[pos] <= L'\r')) ++pos;
    bool negative = false;
    // The sign is consumed even when no digit follows it, so "-x" leaves digits at 0 and the field
    // fails.
    if (text[pos] == L'+' || text[pos] == L'-') negative = text[pos++] == L'-';
    int digits = 0;
    long long v = 0;
    while (text[pos] >= L'0' && text[pos] <= L'9') {
        // Once v reaches LLONG_MAX / 100, later digits are still counted but not added. This keeps
        // v * 10 from overflowing and leaves a value far above 255.
        if (v < LLONG_MAX / 100) v = v * 10 + (text[pos] - L'0');
        ++pos;
        ++digits;
    }
    value = negative ? -v : v;
    return digits > 0;
}

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

bool ReadDottedIPv4Bytes(const CString& text, uint8_t* bytes) {
    long long v[4] = {};
    int pos = 0;
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
        // From the second number on, a dot must sit exactly where the previous digits ended. "1
        // .2.3.4" fails, while "1. 2.3.4" passes because the scanner skips blanks before digits.
        if (i > 0) ok = text[pos] == L'.' ? (++pos, true) : false;
        ok = ok && ScanDecimal(text, pos, v[i]) && v[i] >= 0 && v[i] <= 255;
    }
    if (bytes) {
        // On any failure all four bytes become 0, even those that were read successfully.
        for (int i = 0; i < 4; ++i) bytes[i] = ok ? static_cast<uint8_t>(v[i]) : 0;
    }
    return ok;
}

int ReadAddressField(const CString& text) {
    CString t(text);
    t.Trim();
    // Trimming first makes a field of blanks only count as blank (-1), the same as an empty one.
    if (t.IsEmpty()) return -1;
    long long value = 0;
    for (const wchar_t c : t.view()) {
        if (c < L'0' || c > L'9') return kNotAnAddressField;
        // value stays at or below INT_MAX, so value * 10 always fits in long long. "99999999999"
        // saturates to INT_MAX, and CheckTypedAddress reports it as OutOfRange, like any non-digit
        // text.
        value = std::min<long long>(value * 10 + (c - L'0'), kNotAnAddressField);
    }
    return static_cast<int>(value);
}

TypedAddress CheckTypedAddress(const std::array<int, 4>& fields) {
    // Blank is tested before range, so {-1, 300, 1, 1} gives Incomplete.
    if (std::any_of(fields.begin(), fields.end(), [](int f) { return f < 0; })) return TypedAddress::Incomplete;
    if (std::any_of(fields.begin(), fields.end(), [](int f) { return f > 255; })) return TypedAddress::OutOfRange;
    return TypedAddress::Complete;
}

bool ReadMacBytesOrNone(const CString& text, uint8_t* mac) {
    uint8_t read[6] = {};
    const bool ok = ParseMacText(text, read) != 0;
    if (mac) {
        for (int i = 0; i < 6; ++i) mac[i] = ok ? read[i] : 0xFF;
    }
    return ok;
}

int ReadByteList(const CString& text, uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return -1;
    std::vector<int> values(static_cast<size_t>(count), 0);
    const int n = ParseIntListIntoRange(text, values.data(), count, 0, 0, -1, FALSE, L',');
    // The vector starts at 0, so slots the parser leaves alone give 0. Masking keeps the low byte:
    // 300 becomes 44 and -1 becomes 255.
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(values[static_cast<size_t>(i)] & 0xFF);
    return n;
}

CString CutToUtf8Field(const CString& text, int fieldSize) {
    // Whole characters are measured one by one (a surrogate pair as one), so the sum is the size of the
    // start they make; the terminator takes one byte of the field.
    const std::wstring_view all = text.view();
    // The terminator's byte is taken off first. A fieldSize of 1, 0 or less leaves no room, so the
    // result is empty.
    const size_t room = fieldSize > 0 ? static_cast<size_t>(fieldSize - 1) : 0;
    size_t used = 0, end = 0;
    std::string encoded;
    while (end < all.size()) {
        // A high surrogate without a following low one, or a stray low one, is measured alone as
        // one unit.
        const size_t width = IsHighSurrogate(all[end]) && end + 1 < all.size() && IsLowSurrogate(all[end + 1]) ? 2 : 1;
        encoded.clear();
        zf::cp::AppendUtf8(all.substr(end, width), encoded);
        // Example with fieldSize 3 (room 2): in "aé", 'a' uses 1 byte, and 'é' would bring the
        // total to 3, so the cut gives "a".
        if (used + encoded.size() > room) break;
        used += encoded.size();
        end += width;
    }
    // When everything fits, the caller's text is returned unchanged rather than rebuilt from the
    // view.
    return end == all.size() ? text : CString(all.substr(0, end));
}
