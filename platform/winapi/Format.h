// printf-style formatting with the desktop platform's meanings, type-safe.
//
// In a wide format "%s" and "%c" take wide text, "%S"/"%hs" narrow text; in a narrow format it is the
// other way round ("%ls"/"%ws" are always wide, "%hs" always narrow). The "l" length modifier is 32 bits,
// "ll" and "I64" are 64 bits, "h" 16 and "hh" 8 bits. Narrow text meets wide text through the ANSI code
// page. Numbers never depend on the process locale: the decimal point is always ".".
//
// Arguments are captured by type through variadic templates, so a string class works as an argument and
// an unsupported argument type does not compile. An argument that does not fit its conversion (text for
// "%i", a number for "%s") is written as "(?)" instead of reading garbage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace zf::fmt {

struct Arg {
    enum class Kind { Signed, Unsigned, Float, Wide, Narrow, WideChar, NarrowChar, Pointer };
    Kind kind;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const wchar_t* ws;
        const char* ns;
        const void* p;
    };
};

// Anything with c_str() and a wide or narrow character type (std::basic_string, our CStringT).
template <class T>
concept WideTextLike = requires(const T& t) {
    { t.c_str() } -> std::convertible_to<const wchar_t*>;
};
template <class T>
concept NarrowTextLike = requires(const T& t) {
    { t.c_str() } -> std::convertible_to<const char*>;
};

inline Arg MakeArg(bool v) { Arg a{Arg::Kind::Signed, {}}; a.i = v ? 1 : 0; return a; }
inline Arg MakeArg(char v) { Arg a{Arg::Kind::NarrowChar, {}}; a.i = static_cast<unsigned char>(v); return a; }
inline Arg MakeArg(wchar_t v) { Arg a{Arg::Kind::WideChar, {}}; a.i = static_cast<int64_t>(v); return a; }
inline Arg MakeArg(char16_t v) { Arg a{Arg::Kind::WideChar, {}}; a.i = v; return a; }
inline Arg MakeArg(double v) { Arg a{Arg::Kind::Float, {}}; a.d = v; return a; }
inline Arg MakeArg(float v) { return MakeArg(static_cast<double>(v)); }
inline Arg MakeArg(long double v) { return MakeArg(static_cast<double>(v)); }
inline Arg MakeArg(const wchar_t* v) { Arg a{Arg::Kind::Wide, {}}; a.ws = v; return a; }
inline Arg MakeArg(wchar_t* v) { return MakeArg(static_cast<const wchar_t*>(v)); }
inline Arg MakeArg(const char* v) { Arg a{Arg::Kind::Narrow, {}}; a.ns = v; return a; }
inline Arg MakeArg(char* v) { return MakeArg(static_cast<const char*>(v)); }
inline Arg MakeArg(const unsigned char* v) { return MakeArg(reinterpret_cast<const char*>(v)); }
inline Arg MakeArg(std::nullptr_t) { Arg a{Arg::Kind::Pointer, {}}; a.p = nullptr; return a; }

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char16_t>)
Arg MakeArg(T v) {
    Arg a{std::is_signed_v<T> ? Arg::Kind::Signed : Arg::Kind::Unsigned, {}};
    if constexpr (std::is_signed_v<T>) a.i = v; else a.u = v;
    return a;
}
template <class T>
    requires std::is_enum_v<T>
Arg MakeArg(T v) { return MakeArg(static_cast<std::underlying_type_t<T>>(v)); }

template <class T>
    requires(std::is_pointer_v<T> && !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char> &&
             !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, wchar_t> &&
             !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, unsigned char>)
Arg MakeArg(T v) { Arg a{Arg::Kind::Pointer, {}}; a.p = static_cast<const void*>(v); return a; }

template <WideTextLike T>
Arg MakeArg(const T& v) { return MakeArg(static_cast<const wchar_t*>(v.c_str())); }
template <NarrowTextLike T>
Arg MakeArg(const T& v) { return MakeArg(static_cast<const char*>(v.c_str())); }

// The engines. A null format gives an empty text.
std::wstring FormatWideArgs(const wchar_t* format, const Arg* args, size_t count);
std::string FormatNarrowArgs(const char* format, const Arg* args, size_t count);

template <class... A>
std::wstring FormatW(const wchar_t* format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return FormatWideArgs(format, nullptr, 0);
    } else {
        const Arg list[] = {MakeArg(args)...};
        return FormatWideArgs(format, list, sizeof...(A));
    }
}

template <class... A>
std::string FormatA(const char* format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return FormatNarrowArgs(format, nullptr, 0);
    } else {
        const Arg list[] = {MakeArg(args)...};
        return FormatNarrowArgs(format, list, sizeof...(A));
    }
}

// Locale-independent double formatting: conv is one of f F e E g G a A, flags as in printf ("-+ #0").
std::string FormatDouble(double value, char conv, int precision, std::string_view flags = {}, int width = 0);

} // namespace zf::fmt
