/*
 * Reimplements the runtime's number readers and a typed scanf on two cores. ReadInt collects
 * blanks, sign, base prefix and digits into an IntRead without judging range; ToSigned and
 * ToUnsigned then clamp the magnitude to the caller's type, and the Store helpers write it through
 * a ScanTarget. ReadFloat hands an ASCII copy of the text to strtod_l with a "C" locale created
 * once. ScanArgs walks a format string, skipping blanks, calling these readers for each conversion
 * and counting the values assigned.
 */
#include "platform/winapi/Crt.h"

#include "platform/winapi/Format.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <type_traits>

namespace zf::crt {
namespace {

// The "C" locale object: strtod_l with it reads "." whatever setlocale() made the process locale.
locale_t CLocale() {
    // Created on first use and never freed, so every later call reuses the same locale object.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

template <class Ch>
int DigitValue(Ch c) {
    // Non-digits give 99, which fails the "< base" test for every base up to 36; 'z' gives 35.
    if (c >= Ch('0') && c <= Ch('9')) return static_cast<int>(c - Ch('0'));
    if (c >= Ch('a') && c <= Ch('z')) return static_cast<int>(c - Ch('a')) + 10;
    if (c >= Ch('A') && c <= Ch('Z')) return static_cast<int>(c - Ch('A')) + 10;
    return 99;
}

struct IntRead {
    bool ok = false;        // at least one digit
    bool negative = false;
    bool overflow = false;  // the magnitude did not fit 64 bits
    uint64_t magnitude = 0;
    size_t used = 0;        // characters consumed from the start of the text, blanks included
};

// Reads blanks, a sign, an optional base prefix and digits. width limits the characters after the
// blanks (0 = no limit), as a scanf field width does.
template <class Ch>
IntRead ReadInt(const Ch* s, int base, size_t width) {
    IntRead r;
    // An invalid base returns a result that is not ok, with used 0, so nothing is consumed.
    if (!s || base < 0 || base == 1 || base > 36) return r;
    size_t i = 0;
    while (IsBlank(s[i])) ++i;
    // The width counts from the first character after the blanks, and at() reads as a terminator
    // past it. Example: width 3 on "  -123" gives limit 5, reads '-', '1', '2', and returns
    // magnitude 12, used 5.
    const size_t limit = width ? i + width : std::numeric_limits<size_t>::max();
    auto at = [&](size_t k) -> Ch { return k < limit ? s[k] : Ch(0); };
    if (at(i) == Ch('+') || at(i) == Ch('-')) {
        r.negative = at(i) == Ch('-');
        ++i;
    }
    // The prefix is taken only when a hex digit follows, so "0xg" under base 0 reads just "0" as
    // octal, and used stops before the 'x'.
    if ((base == 0 || base == 16) && at(i) == Ch('0') && (at(i + 1) == Ch('x') || at(i + 1) == Ch('X')) &&
        DigitValue(at(i + 2)) < 16) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        base = at(i) == Ch('0') ? 8 : 10;
    }
    // magnitude > max/base means the multiply would overflow; otherwise the second test checks the
    // add.
    const uint64_t maxBeforeMul = std::numeric_limits<uint64_t>::max() / static_cast<uint64_t>(base);
    size_t digits = 0;
    for (int d; (d = DigitValue(at(i))) < base; ++i, ++digits) {
        // After an overflow the remaining digits are still consumed, so used covers the whole
        // digit run.
        if (r.overflow) continue;
        const uint64_t ud = static_cast<uint64_t>(d);
        if (r.magnitude > maxBeforeMul || r.magnitude * static_cast<uint64_t>(base) > std::numeric_limits<uint64_t>::max() - ud) {
            r.overflow = true;
        } else {
            r.magnitude = r.magnitude * static_cast<uint64_t>(base) + ud;
        }
    }
    // With no digits, a fresh IntRead discards any sign or prefix read, so used is 0 and *end
    // points at the text.
    if (digits == 0) return IntRead{};
    r.ok = true;
    r.used = i;
    return r;
}

// The value clamped to [lo, hi] (hi >= 0 > lo).
long long ToSigned(const IntRead& r, long long lo, long long hi) {
    if (!r.ok) return 0;
    if (r.negative) {
        // |lo| is computed without signed overflow: for lo = -2^63, -(lo+1) is 2^63-1, and adding
        // 1 gives 2^63; a magnitude equal to the limit returns lo, which is the same value.
        const uint64_t limit = static_cast<uint64_t>(-(lo + 1)) + 1u;
        if (r.overflow || r.magnitude >= limit) return lo;
        return -static_cast<long long>(r.magnitude);
    }
    if (r.overflow || r.magnitude > static_cast<uint64_t>(hi)) return hi;
    return static_cast<long long>(r.magnitude);
}

// strtoul's rule: an out-of-range magnitude gives the maximum; a "-" negates in unsigned arithmetic.
uint64_t ToUnsigned(const IntRead& r, uint64_t hi) {
    if (!r.ok) return 0;
    if (r.overflow || r.magnitude > hi) return hi;
    // Range is checked before negation: "-1" into 32 bits gives 0xFFFFFFFF, and "-5000000000"
    // gives the maximum 0xFFFFFFFF.
    return r.negative ? (0u - r.magnitude) & hi : r.magnitude;
}

template <class Ch>
void SetEnd(const Ch* text, const Ch** end, size_t used) {
    // A null text leaves *end null.
    if (end) *end = text ? text + used : text;
}

// Floats: the ASCII prefix of the text is handed to strtod_l in the "C" locale; anything outside ASCII
// ends a number anyway, so positions map one to one.
double ReadFloat(const char* s, size_t width, size_t* used) {
    *used = 0;
    if (!s) return 0.0;
    std::string copy;
    const char* src = s;
    // With a width, blanks plus at most width characters are copied, so strtod_l cannot read past
    // the field; positions in the copy match those in s.
    if (width) {
        size_t i = 0;
        while (IsBlank(s[i])) ++i;
        copy.assign(s, i);
        for (size_t k = 0; k < width && s[i + k]; ++k) copy.push_back(s[i + k]);
        src = copy.c_str();
    }
    char* end = nullptr;
    // strtod_l may set ERANGE on overflow; restoring errno leaves it as the caller had it.
    const int savedErrno = errno;
    const double v = strtod_l(src, &end, CLocale());
    errno = savedErrno;
    *used = static_cast<size_t>(end - src);
    return v;
}

double ReadFloat(const wchar_t* s, size_t width, size_t* used) {
    *used = 0;
    if (!s) return 0.0;
    std::string narrow;
    size_t i = 0;
    while (IsBlank(s[i])) narrow.push_back(static_cast<char>(s[i++]));
    // Copying stops at the first non-ASCII character or NUL; the blanks are copied too, so used
    // counts from the start of s.
    for (size_t k = 0; (!width || k < width) && s[i + k] > 0 && s[i + k] < 0x80; ++k) narrow.push_back(static_cast<char>(s[i + k]));
    return ReadFloat(narrow.c_str(), 0, used);
}

// The strtol family: the integer at the start of text as T, out-of-range values clamped as the C
// library does (signed ones saturate; unsigned ones saturate too, and a "-" negates modulo 2^N), with
// *end set just after what was read.
template <class T, class Ch>
T ParseInt(const Ch* text, const std::type_identity_t<Ch>** end, int base) {
    const IntRead r = ReadInt(text, base, 0);
    SetEnd(text, end, r.used);
    if constexpr (std::is_signed_v<T>) {
        return static_cast<T>(ToSigned(r, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else {
        return static_cast<T>(ToUnsigned(r, std::numeric_limits<T>::max()));
    }
}

// The strtod family in the "C" locale, with *end set just after what was read.
template <class Ch>
double ParseFloat(const Ch* text, const std::type_identity_t<Ch>** end) {
    size_t used = 0;
    const double v = ReadFloat(text, 0, &used);
    SetEnd(text, end, used);
    return v;
}

} // namespace

// Base 10: "0x10" reads as 0 and "010" as 10.
int _wtoi(const wchar_t* text) { return ParseInt<int>(text, nullptr, 10); }
long long _wtoi64(const wchar_t* text) { return ParseInt<long long>(text, nullptr, 10); }
int32_t _wtol(const wchar_t* text) { return _wtoi(text); }
int atoi(const char* text) { return ParseInt<int>(text, nullptr, 10); }
int32_t atol(const char* text) { return atoi(text); }
long long _atoi64(const char* text) { return ParseInt<long long>(text, nullptr, 10); }

// 32-bit results: "3000000000" saturates to 2147483647.
int32_t wcstol(const wchar_t* text, const wchar_t** end, int base) { return ParseInt<int32_t>(text, end, base); }
uint32_t wcstoul(const wchar_t* text, const wchar_t** end, int base) { return ParseInt<uint32_t>(text, end, base); }
long long wcstoll(const wchar_t* text, const wchar_t** end, int base) { return ParseInt<long long>(text, end, base); }
unsigned long long wcstoull(const wchar_t* text, const wchar_t** end, int base) {
    return ParseInt<unsigned long long>(text, end, base);
}
int32_t strtol(const char* text, const char** end, int base) { return ParseInt<int32_t>(text, end, base); }
uint32_t strtoul(const char* text, const char** end, int base) { return ParseInt<uint32_t>(text, end, base); }
long long strtoll(const char* text, const char** end, int base) { return ParseInt<long long>(text, end, base); }
unsigned long long strtoull(const char* text, const char** end, int base) {
    return ParseInt<unsigned long long>(text, end, base);
}

double wcstod(const wchar_t* text, const wchar_t** end) { return ParseFloat(text, end); }
double strtod(const char* text, const char** end) { return ParseFloat(text, end); }
double _wtof(const wchar_t* text) { return wcstod(text, nullptr); }
double atof(const char* text) { return strtod(text, nullptr); }

size_t ScanInt(const wchar_t* text, long long* value, size_t width) {
    const IntRead r = ReadInt(text, 0, width);
    // value is written only on success; the count returned includes the skipped blanks.
    if (value && r.ok) *value = ToSigned(r, LLONG_MIN, LLONG_MAX);
    return r.used;
}
size_t ScanDecimal(const wchar_t* text, long long* value, size_t width) {
    const IntRead r = ReadInt(text, 10, width);
    if (value && r.ok) *value = ToSigned(r, LLONG_MIN, LLONG_MAX);
    return r.used;
}
size_t ScanHex(const wchar_t* text, unsigned long long* value, size_t width) {
    const IntRead r = ReadInt(text, 16, width);
    // ULLONG_MAX as the bound: "-1" gives all ones.
    if (value && r.ok) *value = ToUnsigned(r, ULLONG_MAX);
    return r.used;
}
size_t ScanFloat(const wchar_t* text, double* value, size_t width) {
    size_t used = 0;
    const double v = ReadFloat(text, width, &used);
    // Left untouched when nothing was read.
    if (value && used) *value = v;
    return used;
}

namespace {

template <class T>
void StoreSigned(void* p, long long v) {
    const long long lo = static_cast<long long>(std::numeric_limits<T>::min());
    const long long hi = static_cast<long long>(std::numeric_limits<T>::max());
    *static_cast<T*>(p) = static_cast<T>(v < lo ? lo : v > hi ? hi : v);
}

// Signed conversions ("%d", "%i"): saturate into signed targets, keep the low bits in unsigned ones.
void StoreFromSigned(const ScanTarget& t, long long v) {
    using K = ScanTarget::Kind;
    switch (t.kind) {
    case K::I8: StoreSigned<int8_t>(t.p, v); break;
    case K::I16: StoreSigned<int16_t>(t.p, v); break;
    case K::I32: StoreSigned<int32_t>(t.p, v); break;
    case K::I64: *static_cast<int64_t*>(t.p) = v; break;
    // Conversion to an unsigned type keeps the low bits: -1 into uint8_t stores 255.
    case K::U8: *static_cast<uint8_t*>(t.p) = static_cast<uint8_t>(v); break;
    case K::U16: *static_cast<uint16_t*>(t.p) = static_cast<uint16_t>(v); break;
    case K::U32: *static_cast<uint32_t*>(t.p) = static_cast<uint32_t>(v); break;
    case K::U64: *static_cast<uint64_t*>(t.p) = static_cast<uint64_t>(v); break;
    case K::F32: case K::F64: break;
    }
}

// Unsigned conversions ("%u", "%o", "%x"): the low bits of the value, whatever the target's sign.
void StoreFromUnsigned(const ScanTarget& t, unsigned long long v) {
    using K = ScanTarget::Kind;
    switch (t.kind) {
    // Goes through the unsigned type of the same width, so 0xFF stores -1 into an int8_t.
    case K::I8: *static_cast<int8_t*>(t.p) = static_cast<int8_t>(static_cast<uint8_t>(v)); break;
    case K::I16: *static_cast<int16_t*>(t.p) = static_cast<int16_t>(static_cast<uint16_t>(v)); break;
    case K::I32: *static_cast<int32_t*>(t.p) = static_cast<int32_t>(static_cast<uint32_t>(v)); break;
    case K::I64: *static_cast<int64_t*>(t.p) = static_cast<int64_t>(v); break;
    case K::U8: *static_cast<uint8_t*>(t.p) = static_cast<uint8_t>(v); break;
    case K::U16: *static_cast<uint16_t*>(t.p) = static_cast<uint16_t>(v); break;
    case K::U32: *static_cast<uint32_t*>(t.p) = static_cast<uint32_t>(v); break;
    case K::U64: *static_cast<uint64_t*>(t.p) = v; break;
    case K::F32: case K::F64: break;
    }
}

bool IsFloatTarget(const ScanTarget& t) { return t.kind == ScanTarget::Kind::F32 || t.kind == ScanTarget::Kind::F64; }

} // namespace

int ScanArgs(const wchar_t* text, const wchar_t* format, const ScanTarget* targets, size_t count) {
    if (!text || !format) return -1;
    const wchar_t* s = text;
    const wchar_t* f = format;
    size_t next = 0;
    int assigned = 0;
    // Set only after a non-%n conversion matches; until then, running out of input returns -1.
    bool converted = false;  // a conversion has been attempted and matched (for the EOF rule)
    auto inputEnded = [&]() { return !converted ? -1 : assigned; };

    while (*f) {
        if (IsBlank(*f)) {
            while (IsBlank(*f)) ++f;
            while (IsBlank(*s)) ++s;
            continue;
        }
        if (*f != L'%') {
            // Input ending at a literal falls under the EOF rule.
            if (*s == 0) return inputEnded();
            if (*s != *f) return assigned;
            ++s;
            ++f;
            continue;
        }
        ++f;
        if (*f == L'%') {
            while (IsBlank(*s)) ++s;
            if (*s == 0) return inputEnded();
            if (*s != L'%') return assigned;
            ++s;
            ++f;
            continue;
        }
        const bool suppress = *f == L'*';
        if (suppress) ++f;
        size_t width = 0;
        while (*f >= L'0' && *f <= L'9') {
            width = width * 10 + static_cast<size_t>(*f - L'0');
            // The cap keeps the accumulated width from overflowing size_t.
            if (width > 100000) width = 100000;
            ++f;
        }
        // Length modifiers only say what the runtime would store into; the pointer type decides here.
        for (;;) {
            if (*f == L'h' || *f == L'l' || *f == L'L' || *f == L'j' || *f == L'z' || *f == L't' || *f == L'q') {
                ++f;
            } else if (*f == L'I' && ((f[1] == L'6' && f[2] == L'4') || (f[1] == L'3' && f[2] == L'2'))) {
                f += 3;
            } else {
                break;
            }
        }
        const wchar_t conv = *f;
        if (conv == 0) return assigned;
        ++f;
        const ScanTarget* target = nullptr;
        if (!suppress) {
            // A conversion with no target left stops the scan with what was assigned so far.
            if (next >= count) return assigned;  // more conversions than arguments
            target = &targets[next];
        }
        if (conv == L'n') {
            if (target) {
                if (IsFloatTarget(*target)) return assigned;
                // Stores the characters consumed so far without skipping blanks; it uses up a
                // target but does not count as assigned and does not set converted.
                StoreFromSigned(*target, static_cast<long long>(s - text));
                ++next;
            }
            continue;
        }
        while (IsBlank(*s)) ++s;
        if (*s == 0) return inputEnded();
        switch (conv) {
        case L'd': case L'i': {
            // Blanks were already skipped here, so the width counts from the sign or the first
            // digit.
            const IntRead r = ReadInt(s, conv == L'i' ? 0 : 10, width);
            if (!r.ok) return assigned;
            s += r.used;
            if (target) {
                if (IsFloatTarget(*target)) return assigned;
                StoreFromSigned(*target, ToSigned(r, LLONG_MIN, LLONG_MAX));
            }
            break;
        }
        case L'u': case L'o': case L'x': case L'X': {
            const IntRead r = ReadInt(s, conv == L'u' ? 10 : conv == L'o' ? 8 : 16, width);
            if (!r.ok) return assigned;
            s += r.used;
            if (target) {
                if (IsFloatTarget(*target)) return assigned;
                StoreFromUnsigned(*target, ToUnsigned(r, ULLONG_MAX));
            }
            break;
        }
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
            size_t used = 0;
            const double v = ReadFloat(s, width, &used);
            if (!used) return assigned;
            s += used;
            if (target) {
                if (target->kind == ScanTarget::Kind::F64) *static_cast<double*>(target->p) = v;
                else if (target->kind == ScanTarget::Kind::F32) *static_cast<float*>(target->p) = NarrowToFloat(v);
                else return assigned;
            }
            break;
        }
        default:
            return assigned;  // %s, %c, %[ ... are not offered: no unbounded text copies
        }
        // Suppressed conversions count for the EOF rule too: "%*d %d" on "5" returns 0, not -1.
        converted = true;
        if (target) {
            ++next;
            ++assigned;
        }
    }
    return assigned;
}

float NarrowToFloat(double value) {
    // Above FLT_MAX the IEEE conversion rounds to FLT_MAX up to the midpoint 2^128 - 2^103, then to infinity.
    constexpr double kMidpoint = 0x1.ffffffp+127;
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    if (value > static_cast<double>(kMax)) return value < kMidpoint ? kMax : kInf;
    if (value < -static_cast<double>(kMax)) return value > -kMidpoint ? -kMax : -kInf;
    // Values within the range, and NaN (every comparison above is false), convert directly.
    return static_cast<float>(value);
}

std::wstring FormatFixed(double value, int decimals) {
    const std::string s = zf::fmt::FormatDouble(value, 'f', decimals < 0 ? 0 : decimals);
    // Widens each char into one wchar_t.
    return std::wstring(s.begin(), s.end());
}

} // namespace zf::crt
