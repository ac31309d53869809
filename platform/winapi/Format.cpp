/*
 * Implements the printf-style engine behind FormatW and FormatA. Engine<Ch> walks the format once:
 * it copies plain text and "%%" directly, parses each conversion into a Conversion record, and
 * dispatches on the conversion letter. Each handler takes the next Arg in order, so a "*" width or
 * precision consumes its argument before the value it describes. A missing or mismatched argument
 * is written as "(?)". Integers, characters, text and pointers are built in the engine's own
 * character type and padded by Pad. Floating values go through FormatDouble, which runs snprintf
 * under a thread-local "C" locale.
 */
#include "platform/winapi/Format.h"

#include "platform/winapi/CodePage.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace zf::fmt {
namespace {

// A "C" locale object for the calling thread's float conversions, whatever the process locale is.
class CLocaleScope {
public:
    // uselocale returns the thread's previous locale, which is kept so the destructor can restore
    // it; the switch affects only the calling thread.
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t CLocale() {
        // Created once and never freed. If newlocale fails, loc is (locale_t)0, and uselocale(0)
        // only queries the current locale, so the thread keeps the locale it had.
        static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return loc;
    }
    locale_t m_old;
};

// One parsed conversion specification. conv stays 0 when the letter is missing or not recognised,
// and Run then copies the specification text literally.
struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    // -1 means no precision was given; a "." with no digits after it sets 0.
    int precision = -1;
    int bits = 32;         // integer width from the length modifier
    int textWidth = 0;     // 0: the format's own width, 1: narrow ("h"), 2: wide ("l", "w")
    char conv = 0;
};

template <class Ch>
class Engine {
public:
    using Str = std::basic_string<Ch>;
    // The format and the argument array are borrowed, not copied, so both must outlive Run.
    Engine(const Ch* f, const Arg* a, size_t n) : m_f(f), m_args(a), m_count(n) {}

    Str Run() {
        if (!m_f) return {};
        // Reserves the format length plus some slack; longer expansions simply reallocate.
        m_out.reserve(std::char_traits<Ch>::length(m_f) + 32);
        for (const Ch* p = m_f; *p;) {
            if (*p != Ch('%')) {
                // Plain text up to the next conversion in one piece.
                const Ch* q = p;
                while (*q && *q != Ch('%')) ++q;
                m_out.append(p, q);
                p = q;
                continue;
            }
            const Ch* start = p++;
            // "%%" writes one percent sign and consumes no argument.
            if (*p == Ch('%')) { m_out.push_back(Ch('%')); ++p; continue; }
            Conversion s;
            p = ParseConversion(p, s);
            if (!s.conv) {  // an incomplete or unknown conversion is copied as it stands
                m_out.append(start, p);
                continue;
            }
            Convert(s);
        }
        // Moving out leaves m_out empty; each entry point builds a fresh Engine for a single Run.
        return std::move(m_out);
    }

private:
    static bool IsDigit(Ch c) { return c >= Ch('0') && c <= Ch('9'); }

    // Hands out arguments strictly in order. Once all count arguments are used it returns null,
    // which a handler turns into "(?)" and NextInt turns into 0.
    const Arg* Next() { return m_next < m_count ? &m_args[m_next++] : nullptr; }

    // Reads a "*" width or precision. Characters and signed values are cast to int. Unsigned
    // values keep only their low 31 bits, so they never become negative: 0xFFFFFFFF gives
    // 0x7FFFFFFF. Any other kind, or a missing argument, gives 0.
    int NextInt() {
        const Arg* a = Next();
        if (!a) return 0;
        switch (a->kind) {
        case Arg::Kind::Signed: case Arg::Kind::WideChar: case Arg::Kind::NarrowChar: return static_cast<int>(a->i);
        case Arg::Kind::Unsigned: return static_cast<int>(a->u & 0x7FFFFFFF);
        default: return 0;
        }
    }

    const Ch* ParseConversion(const Ch* p, Conversion& s) {
        // Flags may repeat and come in any order; the loop stops at the first character that is
        // not a flag.
        for (;; ++p) {
            if (*p == Ch('-')) s.left = true;
            else if (*p == Ch('+')) s.plus = true;
            else if (*p == Ch(' ')) s.space = true;
            else if (*p == Ch('#')) s.alt = true;
            else if (*p == Ch('0')) s.zero = true;
            else break;
        }
        if (*p == Ch('*')) {
            int w = NextInt();
            // A negative "*" width means left-justify at its magnitude. INT32_MIN has no positive
            // counterpart, so it becomes 0.
            if (w < 0) { s.left = true; w = w == INT32_MIN ? 0 : -w; }
            s.width = w;
            ++p;
        } else {
            // The width is clamped after each digit, so a long run cannot overflow int. For
            // "%9999999d" the value grows 9, 99 … 999999, is clamped to 100000, and stays there.
            while (IsDigit(*p)) { s.width = Clamp(s.width * 10 + (*p - Ch('0'))); ++p; }
        }
        if (*p == Ch('.')) {
            ++p;
            s.precision = 0;
            // A negative "*" precision counts as no precision at all.
            if (*p == Ch('*')) { int pr = NextInt(); s.precision = pr < 0 ? -1 : pr; ++p; }
            else while (IsDigit(*p)) { s.precision = Clamp(s.precision * 10 + (*p - Ch('0'))); ++p; }
        }
        // Length modifiers with the 64-bit platform's sizes: "l" stays 32 bits, "I"/"z"/"t"/"j" are 64.
        if (*p == Ch('h')) { ++p; s.bits = 16; s.textWidth = 1; if (*p == Ch('h')) { ++p; s.bits = 8; } }
        else if (*p == Ch('l')) { ++p; s.textWidth = 2; if (*p == Ch('l')) { ++p; s.bits = 64; } }
        else if (*p == Ch('w')) { ++p; s.textWidth = 2; }
        else if (*p == Ch('L')) { ++p; }
        else if (*p == Ch('I')) {
            ++p;
            // p[1] is read only after p[0] has matched a digit, so the terminator is never passed.
            // A bare "I" with no digits after it means 64 bits.
            if (p[0] == Ch('6') && p[1] == Ch('4')) { p += 2; s.bits = 64; }
            else if (p[0] == Ch('3') && p[1] == Ch('2')) { p += 2; s.bits = 32; }
            else s.bits = 64;
        } else if (*p == Ch('z') || *p == Ch('j') || *p == Ch('t')) { ++p; s.bits = 64; }
        // When nothing matches, conv stays 0 and p is left on the unrecognised character. For
        // example, "%5q" copies "%5" literally, and the next loop pass handles "q" as plain text.
        switch (*p) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'c': case 'C': case 's': case 'S':
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': case 'p': case 'n':
            s.conv = static_cast<char>(*p);
            ++p;
            break;
        default:
            break;
        }
        return p;
    }

    static int Clamp(int v) { return v > 100000 ? 100000 : v; }

    // Fits body into s.width. Nothing is added if the body is already wide enough. Otherwise
    // spaces go after it (left), zeros go between the first signLen characters and the rest
    // (zero), or spaces go before it. With width 6 and zero set, body "0x1f" and signLen 2 give
    // "0x001f".
    void Pad(std::basic_string_view<Ch> body, const Conversion& s, size_t signLen = 0) {
        const size_t w = static_cast<size_t>(s.width);
        if (body.size() >= w) { m_out += body; return; }
        const size_t fill = w - body.size();
        if (s.left) { m_out += body; m_out.append(fill, Ch(' ')); }
        else if (s.zero) { m_out += body.substr(0, signLen); m_out.append(fill, Ch('0')); m_out += body.substr(signLen); }
        else { m_out.append(fill, Ch(' ')); m_out += body; }
    }

    // Marker for a missing argument, or for one whose kind does not suit the conversion.
    void Bad() { AppendAscii("(?)"); }

    void AppendAscii(std::string_view a) { for (char c : a) m_out.push_back(static_cast<Ch>(c)); }

    static Str FromAscii(std::string_view a) { return Str(a.begin(), a.end()); }

    void Convert(const Conversion& s) {
        switch (s.conv) {
        case 'n': Next(); return;  // never write through a pointer taken from the arguments
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': Integer(s); return;
        case 'c': case 'C': Character(s); return;
        case 's': case 'S': Text(s); return;
        case 'p': Pointer(s); return;
        // The remaining letters that ParseConversion accepts are e E f F g G a A, and all of them
        // land here.
        default: Floating(s); return;
        }
    }

    void Integer(const Conversion& s) {
        const Arg* a = Next();
        // Characters are accepted here and print as their code; floating and text arguments are
        // not.
        if (!a || a->kind == Arg::Kind::Float || a->kind == Arg::Kind::Wide || a->kind == Arg::Kind::Narrow) { Bad(); return; }
        uint64_t raw = a->kind == Arg::Kind::Unsigned || a->kind == Arg::Kind::Pointer ? a->u : static_cast<uint64_t>(a->i);
        // A pointer prints the numeric value of its address.
        if (a->kind == Arg::Kind::Pointer) raw = reinterpret_cast<uintptr_t>(a->p);
        // Keeps only the length modifier's bits. For example, "%hd" with -1 keeps 0xFFFF, and "%u"
        // with -1 at 32 bits prints 4294967295.
        const uint64_t mask = s.bits == 64 ? ~0ULL : ((1ULL << s.bits) - 1);
        raw &= mask;
        bool negative = false;
        uint64_t mag = raw;
        if (s.conv == 'd' || s.conv == 'i') {
            const uint64_t signBit = 1ULL << (s.bits - 1);
            // The sign is the top bit inside the mask, and the magnitude is the two's complement
            // within the mask. For -1 at 16 bits, raw is 0xFFFF, bit 0x8000 is set, and (~0xFFFF +
            // 1) & 0xFFFF gives 1.
            if (raw & signBit) { negative = true; mag = (~raw + 1) & mask; }
        }
        const unsigned base = s.conv == 'o' ? 8 : (s.conv == 'x' || s.conv == 'X') ? 16 : 10;
        const char* digits = s.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        // Digits backwards into a small buffer; a precision beyond it takes the long way.
        Ch small[72];
        std::basic_string<Ch> large;
        const size_t want = s.precision > 0 ? static_cast<size_t>(s.precision) : 0;
        Ch* end = small + sizeof small / sizeof small[0];
        // Up to 60 precision zeros, plus a sign and a prefix, fit in 72 characters. A precision of
        // 61 or more switches to a heap buffer of want + 72 zeros.
        if (want + 4 > 64) {
            large.assign(want + 72, Ch('0'));
            end = large.data() + large.size();
        }
        Ch* p = end;
        for (uint64_t v = mag; v; v /= base) *--p = static_cast<Ch>(digits[v % base]);
        // Zero with no precision prints "0". With precision 0 it prints no digits at all: p stays
        // at end.
        if (s.precision < 0 && p == end) *--p = Ch('0');
        while (s.precision >= 0 && static_cast<size_t>(end - p) < want) *--p = Ch('0');
        // With "#" and "o", a leading zero is added only when the digits do not already start with
        // one.
        if (s.alt && base == 8 && (p == end || *p != Ch('0'))) *--p = Ch('0');
        size_t signLen = 0;
        // Writes text in front of the digits and counts it in signLen, so zero padding lands after
        // the sign or "0x".
        auto prepend = [&](const char* text) {
            const size_t n = std::char_traits<char>::length(text);
            for (size_t i = n; i > 0; --i) *--p = static_cast<Ch>(text[i - 1]);
            signLen += n;
        };
        // "0x"/"0X" is added only for a nonzero value. d and i never use base 16, so the prefix
        // never meets a sign.
        if (s.alt && mag != 0 && base == 16) prepend(s.conv == 'X' ? "0X" : "0x");
        if (negative) prepend("-");
        else if ((s.conv == 'd' || s.conv == 'i') && s.plus) prepend("+");
        else if ((s.conv == 'd' || s.conv == 'i') && s.space) prepend(" ");
        Conversion padConv = s;
        // A precision turns off zero padding: "%08.3d" with 5 gives five spaces then "005".
        if (s.precision >= 0) padConv.zero = false;
        Pad(std::basic_string_view<Ch>(p, static_cast<size_t>(end - p)), padConv, signLen);
    }

    void Character(const Conversion& s) {
        const Arg* a = Next();
        if (!a || a->kind == Arg::Kind::Float || a->kind == Arg::Kind::Wide || a->kind == Arg::Kind::Narrow ||
            a->kind == Arg::Kind::Pointer) { Bad(); return; }
        const bool narrowArg = WantsNarrow(s);
        const int64_t code = a->kind == Arg::Kind::Unsigned ? static_cast<int64_t>(a->u) : a->i;
        Str body;
        if (narrowArg) {
            // A narrow character goes through the ANSI code page.
            const char c = static_cast<char>(code & 0xFF);
            // In a narrow engine this Convert is a plain copy of the low byte; in a wide engine
            // that byte is decoded.
            body = Convert(std::string_view(&c, 1));
        } else {
            // The code is masked to 16 bits when the result is narrow and to 21 bits when it is
            // wide, before Convert.
            const wchar_t wc = static_cast<wchar_t>(code & (sizeof(Ch) == 1 ? 0xFFFF : 0x1FFFFF));
            body = Convert(std::wstring_view(&wc, 1));
        }
        Conversion t = s;
        // Characters and text are always padded with spaces, never zeros.
        t.zero = false;
        Pad(body, t);
    }

    // Whether "%s"/"%c" in this engine with this modifier takes a narrow argument.
    static bool WantsNarrow(const Conversion& s) {
        // An "h" or an "l"/"w" modifier decides on its own; the letter's case counts only when
        // there is no modifier.
        if (s.textWidth == 1) return true;
        if (s.textWidth == 2) return false;
        const bool upper = s.conv == 'S' || s.conv == 'C';
        return sizeof(Ch) == 1 ? !upper : upper;
    }

    // The Convert overloads return the engine's string type. A view of the same width is copied;
    // the other width goes through cp::DecodeAnsi or cp::EncodeAnsi.
    static Str Convert(std::string_view narrow) {
        if constexpr (sizeof(Ch) == 1) return Str(narrow);
        else return cp::DecodeAnsi(narrow);
    }
    static Str Convert(std::wstring_view wide) {
        if constexpr (sizeof(Ch) == 1) return cp::EncodeAnsi(wide);
        else return Str(wide);
    }

    void Text(const Conversion& s) {
        const Arg* a = Next();
        if (!a) { Bad(); return; }
        Str body;
        // The argument's own type decides how it is read; the conversion only documents the caller's intent.
        if (a->kind == Arg::Kind::Wide) {
            if (!a->ws) body = FromAscii("(null)");
            else {
                std::wstring_view v(a->ws);
                // Precision cuts the source text in its own code units, before any conversion.
                if (s.precision >= 0 && v.size() > static_cast<size_t>(s.precision)) v = v.substr(0, static_cast<size_t>(s.precision));
                if constexpr (sizeof(Ch) != 1) {
                    // Wide text into a wide result: no conversion, no copy on the way.
                    Conversion t = s;
                    t.zero = false;
                    Pad(v, t);
                    return;
                }
                body = Convert(v);
            }
        } else if (a->kind == Arg::Kind::Narrow) {
            if (!a->ns) body = FromAscii("(null)");
            else {
                std::string_view v(a->ns);
                if (s.precision >= 0 && v.size() > static_cast<size_t>(s.precision)) v = v.substr(0, static_cast<size_t>(s.precision));
                body = Convert(v);
            }
        } else if (a->kind == Arg::Kind::Pointer && a->p == nullptr) {
            body = FromAscii("(null)");
        } else {
            Bad();
            return;
        }
        Conversion t = s;
        t.zero = false;
        Pad(body, t);
    }

    void Pointer(const Conversion& s) {
        const Arg* a = Next();
        if (!a || a->kind == Arg::Kind::Float) { Bad(); return; }
        // Any kind except Float is accepted. Non-pointer kinds print the 64 bits held in the value
        // field.
        const uint64_t v = a->kind == Arg::Kind::Pointer ? reinterpret_cast<uintptr_t>(a->p) : a->u;
        char buf[17];
        // Always 16 uppercase hex digits, zero-filled; buf holds those 16 plus the terminator.
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(v));
        Conversion t = s;
        t.zero = false;
        Pad(FromAscii(buf), t);
    }

    void Floating(const Conversion& s) {
        const Arg* a = Next();
        // Integers are converted to double. Characters, text and pointers go to "(?)" in the
        // switch below.
        if (!a) { Bad(); return; }
        double v = 0;
        switch (a->kind) {
        case Arg::Kind::Float: v = a->d; break;
        case Arg::Kind::Signed: v = static_cast<double>(a->i); break;
        case Arg::Kind::Unsigned: v = static_cast<double>(a->u); break;
        default: Bad(); return;
        }
        // The flags are rebuilt as text and the width is passed along, so snprintf pads the number
        // itself instead of Pad.
        std::string flags;
        if (s.left) flags += '-';
        if (s.plus) flags += '+';
        if (s.space) flags += ' ';
        if (s.alt) flags += '#';
        if (s.zero) flags += '0';
        m_out += FromAscii(FormatDouble(v, s.conv, s.precision, flags, s.width));
    }

    const Ch* m_f;
    const Arg* m_args;
    size_t m_count;
    // Index of the next argument to hand out.
    size_t m_next = 0;
    Str m_out;
};

} // namespace

// Builds a format of the form "%<flags>*.*<conv>" and passes width and precision as arguments.
// Unknown flag characters are dropped and an unknown conv becomes "f". Precision defaults to 6 and
// is capped at 1000; width is capped at 100000.
std::string FormatDouble(double value, char conv, int precision, std::string_view flags, int width) {
    std::string f = "%";
    for (char c : flags) {
        if (c == '-' || c == '+' || c == ' ' || c == '#' || c == '0') f += c;
    }
    f += "*.*";
    switch (conv) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': f += conv; break;
    default: f += 'f'; break;
    }
    if (precision < 0) precision = 6;
    if (precision > 1000) precision = 1000;
    if (width > 100000) width = 100000;
    CLocaleScope c;
    // The first snprintf only measures. The second writes into a buffer one character longer for
    // the terminator, which resize then drops. A negative result gives an empty string.
    const int n = std::snprintf(nullptr, 0, f.c_str(), width, precision, value);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), f.c_str(), width, precision, value);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::wstring FormatWideArgs(const wchar_t* format, const Arg* args, size_t count) {
    // Each call builds a fresh Engine over the borrowed format and arguments.
    return Engine<wchar_t>(format, args, count).Run();
}

std::string FormatNarrowArgs(const char* format, const Arg* args, size_t count) {
    return Engine<char>(format, args, count).Run();
}

} // namespace zf::fmt
