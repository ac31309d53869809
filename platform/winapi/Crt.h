// Number conversions of the desktop platform's C runtime, rebuilt so that they never depend on the
// process locale (the decimal point is always ".", blanks are the ASCII ones, digits are ASCII digits).
//
// The results follow that runtime, not glibc:
//  - the "to int" readers saturate: _wtoi("3000000000") is 2147483647 where glibc's atoi wraps;
//  - `long` there is 32 bits, so wcstol/strtol saturate at the 32-bit range and return int32_t here;
//  - a null text reads as 0 (the runtime's invalid-parameter path returns 0 as well).
// Leading blanks are space, tab, LF, VT, FF and CR.
//
// The names mirror the runtime's so that code reads like the calls it stands for; they live in
// zf::crt and are meant to be called qualified (zf::crt::_wtoi) — an unqualified call after a
// using-directive is ambiguous with glibc's own atoi/strtol, which fails to compile rather than silently
// picking the locale-dependent one.
//
// Float formatting lives in platform/winapi/Format.h (zf::fmt::FormatDouble, CString::Format), which is
// locale-independent as well; FormatFixed below is a shorthand for the common "%0.nf".
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace zf::crt {

// ---- whole-text integer readers: blanks, optional sign, decimal digits, 0 when there are none ----
int _wtoi(const wchar_t* text);                 // saturates at the 32-bit range
long long _wtoi64(const wchar_t* text);         // saturates at the 64-bit range
int32_t _wtol(const wchar_t* text);             // the platform's long: same as _wtoi
int atoi(const char* text);                     // saturates at the 32-bit range
int32_t atol(const char* text);
long long _atoi64(const char* text);

// ---- integer readers with a base (0 = by prefix: "0x" hex, leading "0" octal, else decimal) ----
// *end (when given) points past the last character used, or at the text itself when nothing was read.
// Out of range saturates (the unsigned forms: to the maximum; a "-" negates in unsigned arithmetic).
int32_t wcstol(const wchar_t* text, const wchar_t** end, int base);
uint32_t wcstoul(const wchar_t* text, const wchar_t** end, int base);
long long wcstoll(const wchar_t* text, const wchar_t** end, int base);      // also _wcstoi64
unsigned long long wcstoull(const wchar_t* text, const wchar_t** end, int base);  // also _wcstoui64
int32_t strtol(const char* text, const char** end, int base);
uint32_t strtoul(const char* text, const char** end, int base);
long long strtoll(const char* text, const char** end, int base);
unsigned long long strtoull(const char* text, const char** end, int base);

// ---- floating point: blanks, sign, digits with "." fraction, exponent, "inf"/"nan", hex floats ----
// Overflow gives +-HUGE_VAL; nothing readable gives 0.0 with *end at the text.
double wcstod(const wchar_t* text, const wchar_t** end);
double strtod(const char* text, const char** end);
double _wtof(const wchar_t* text);
double atof(const char* text);

// ---- the scanner's single conversions, as swscanf reads them ----
// Each skips leading blanks, reads at most `width` characters (0 = no limit) and returns the number of
// characters consumed, 0 when the conversion failed. Values saturate at the 64-bit range.
//  ScanInt:      "%i" — sign, then "0x"/"0X" hexadecimal, a leading "0" octal, else decimal.
//  ScanDecimal:  "%d"/"%u" — sign and decimal digits.
//  ScanHex:      "%x"/"%X" — sign, optional "0x", hexadecimal digits (the value wraps like strtoull).
//  ScanFloat:    "%f"/"%e"/"%g" — as wcstod.
size_t ScanInt(const wchar_t* text, long long* value, size_t width = 0);
size_t ScanDecimal(const wchar_t* text, long long* value, size_t width = 0);
size_t ScanHex(const wchar_t* text, unsigned long long* value, size_t width = 0);
size_t ScanFloat(const wchar_t* text, double* value, size_t width = 0);

// ---- a typed swscanf ----
// Supported directives: blanks (match any run of blanks), ordinary characters (must match), "%%",
// and "%[*][width][hh|h|l|ll|I64|L]c" with c one of d i u o x X f e g E G a n. A numeric argument's
// pointer type decides where the value goes (int, unsigned, 8/16/64-bit, float, double). Storing:
// "%d"/"%i" saturate to the target's range, "%u"/"%o"/"%x"/"%X" keep the low bits as the runtime does
// (so "%X" of "FFFFFFFF" into an int gives -1). The result is the number of values assigned, or -1 when
// the text ended before the first conversion (the runtime's EOF). Unsupported directives stop the scan.
struct ScanTarget {
    enum class Kind { I8, U8, I16, U16, I32, U32, I64, U64, F32, F64 } kind;
    void* p;
};
template <class T>
ScanTarget MakeScanTarget(T* p) {
    using K = ScanTarget::Kind;
    if constexpr (std::is_same_v<T, double>) return {K::F64, p};
    else if constexpr (std::is_same_v<T, float>) return {K::F32, p};
    else {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "scan targets are numbers");
        if constexpr (sizeof(T) == 1) return {std::is_signed_v<T> ? K::I8 : K::U8, p};
        else if constexpr (sizeof(T) == 2) return {std::is_signed_v<T> ? K::I16 : K::U16, p};
        else if constexpr (sizeof(T) == 4) return {std::is_signed_v<T> ? K::I32 : K::U32, p};
        else return {std::is_signed_v<T> ? K::I64 : K::U64, p};
    }
}
int ScanArgs(const wchar_t* text, const wchar_t* format, const ScanTarget* targets, size_t count);

template <class... T>
int swscanf(const wchar_t* text, const wchar_t* format, T*... targets) {
    if constexpr (sizeof...(T) == 0) {
        return ScanArgs(text, format, nullptr, 0);
    } else {
        const ScanTarget list[] = {MakeScanTarget(targets)...};
        return ScanArgs(text, format, list, sizeof...(T));
    }
}

// "%0.nf" of a double, "." as the decimal point; printf's rounding of the binary value (exact binary
// ties go to even: 2.5 with 0 decimals gives "2"). Negative decimals count as 0.
std::wstring FormatFixed(double value, int decimals);

// double to float without undefined behaviour: a finite value beyond the float range becomes +-infinity
// (what IEEE rounding gives; a plain conversion of such a value is undefined in C++).
float NarrowToFloat(double value);

// Blank test used by all readers above (ASCII space, \t \n \v \f \r).
inline bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

} // namespace zf::crt
