// The string classes every interface of the system uses: CString (wide text) and CStringA (8-bit text).
//
// They keep the desktop class library's behaviour that callers rely on: Mid/Left/Right clamp instead of
// throwing, Find returns -1, MakeUpper/MakeLower change only A-Z and a-z (the runtime's "C" locale), and
// Format has the platform's printf meanings (see Format.h). Wide characters are 32 bits here: sizes are
// always computed from the character type, never as "2 bytes per character".
#pragma once

#include "platform/winapi/CodePage.h"
#include "platform/winapi/Format.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

// Keeps one std::basic_string member that every method reads or rewrites, so a CStringT behaves as
// a value with the standard string's copying and ownership. Out-of-range indexes and counts are
// clamped or ignored rather than thrown. Null C-string arguments are read as the empty string
// through a shared static literal, and searches map std::string's npos to -1. Case changes and
// no-case comparisons go through one private A-Z folding helper, comparisons through an ordinal
// helper, formatting through the narrow or wide formatter chosen by character size, and width
// conversions through the ANSI code-page encoder or decoder.
template <class Ch>
class CStringT {
public:
    using XCHAR = Ch;
    using PCXSTR = const Ch*;
    using Str = std::basic_string<Ch>;
    using View = std::basic_string_view<Ch>;

    CStringT() = default;
    // A null pointer gives an empty string instead of constructing std::basic_string from null.
    CStringT(const Ch* s) : m_s(s ? s : EmptyLiteral()) {}
    // Takes exactly length characters, embedded NULs included; a null pointer or a length of zero
    // or less gives an empty string.
    CStringT(const Ch* s, int length) : m_s(s && length > 0 ? Str(s, static_cast<size_t>(length)) : Str()) {}
    // A repeat count of zero or less gives an empty string, so CStringT(L'x', -3) is empty.
    CStringT(Ch c, int repeat = 1) : m_s(repeat > 0 ? static_cast<size_t>(repeat) : 0, c) {}
    CStringT(const Str& s) : m_s(s) {}
    CStringT(Str&& s) : m_s(std::move(s)) {}
    explicit CStringT(View v) : m_s(v) {}
    // Conversions between the two widths go through the ANSI code page, as the class library's do.
    template <class Other>
        requires(!std::is_same_v<Other, Ch> && (std::is_same_v<Other, char> || std::is_same_v<Other, wchar_t>))
    explicit CStringT(const Other* s) : m_s(Cross(s ? std::basic_string_view<Other>(s) : std::basic_string_view<Other>())) {}
    // Converting from the other width uses the source's stored length, so text after an embedded
    // NUL is converted too, where the pointer constructor above stops at the first NUL.
    template <class Other>
        requires(!std::is_same_v<Other, Ch>)
    explicit CStringT(const CStringT<Other>& s) : m_s(Cross(std::basic_string_view<Other>(s.GetString(), static_cast<size_t>(s.GetLength())))) {}

    // Access
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    const Ch* GetString() const { return m_s.c_str(); }
    const Ch* c_str() const { return m_s.c_str(); }
    operator const Ch*() const { return m_s.c_str(); }
    const Str& str() const { return m_s; }
    Str& str() { return m_s; }
    View view() const { return m_s; }
    // Reading outside 0..length-1 returns the NUL character instead of failing; operator[] shares
    // this.
    Ch GetAt(int i) const { return i >= 0 && static_cast<size_t>(i) < m_s.size() ? m_s[static_cast<size_t>(i)] : Ch(0); }
    Ch operator[](int i) const { return GetAt(i); }
    // An index outside the string is ignored and nothing changes.
    void SetAt(int i, Ch c) { if (i >= 0 && static_cast<size_t>(i) < m_s.size()) m_s[static_cast<size_t>(i)] = c; }

    // Buffers: the buffer holds at least minLength characters plus a terminator; ReleaseBuffer(-1) takes
    // the length up to the first NUL.
    Ch* GetBuffer(int minLength = 0) {
        // Only grows: a smaller minLength keeps the current text and length, and added characters
        // are NULs from resize, with the string's own terminator after them.
        if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
        return m_s.data();
    }
    // Sets the length exactly, cutting or padding with NULs; a negative length empties the string.
    Ch* GetBufferSetLength(int length) { m_s.resize(length > 0 ? static_cast<size_t>(length) : 0); return m_s.data(); }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) {
            // Measures up to the first NUL written into the buffer; with no NUL written this is
            // the full current length.
            const size_t n = std::char_traits<Ch>::length(m_s.c_str());
            m_s.resize(n);
        } else if (static_cast<size_t>(newLength) < m_s.size()) {
            // An explicit length only shortens; a value at or above the current size leaves the
            // string as it is.
            m_s.resize(static_cast<size_t>(newLength));
        }
    }
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    // Only shortens; a negative length or one at or past the end changes nothing.
    void Truncate(int newLength) { if (newLength >= 0 && newLength < GetLength()) m_s.resize(static_cast<size_t>(newLength)); }
    void Preallocate(int n) { if (n > 0) m_s.reserve(static_cast<size_t>(n)); }

    // Assignment and concatenation
    CStringT& operator=(const Ch* s) { m_s = s ? s : EmptyLiteral(); return *this; }
    CStringT& operator=(Ch c) { m_s.assign(1, c); return *this; }
    CStringT& operator+=(const CStringT& s) { m_s += s.m_s; return *this; }
    // A null pointer appends nothing, as with Append below.
    CStringT& operator+=(const Ch* s) { if (s) m_s += s; return *this; }
    CStringT& operator+=(Ch c) { m_s.push_back(c); return *this; }
    void Append(const Ch* s) { if (s) m_s += s; }
    void Append(const Ch* s, int n) { if (s && n > 0) m_s.append(s, static_cast<size_t>(n)); }
    void AppendChar(Ch c) { m_s.push_back(c); }
    void SetString(const Ch* s) { *this = s; }
    // Copies n characters even past a NUL; a null pointer or n of zero or less empties the string.
    void SetString(const Ch* s, int n) { m_s.assign(s && n > 0 ? Str(s, static_cast<size_t>(n)) : Str()); }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.m_s + b.m_s); }
    // A null operand counts as empty on either side.
    friend CStringT operator+(const CStringT& a, const Ch* b) { return CStringT(a.m_s + (b ? b : EmptyLiteral())); }
    friend CStringT operator+(const Ch* a, const CStringT& b) { return CStringT(Str(a ? a : EmptyLiteral()) + b.m_s); }
    friend CStringT operator+(const CStringT& a, Ch b) { Str s = a.m_s; s.push_back(b); return CStringT(std::move(s)); }
    friend CStringT operator+(Ch a, const CStringT& b) { Str s(1, a); s += b.m_s; return CStringT(std::move(s)); }

    // Comparison: ordinal, and without case for A-Z only.
    int Compare(const Ch* s) const { return Ordinal(m_s, s ? s : EmptyLiteral()); }
    // Lowers copies of both sides first, so only A-Z and a-z match without case: "Ab" and "aB"
    // give 0, while letters outside ASCII compare by code.
    int CompareNoCase(const Ch* s) const { return Ordinal(Lower(m_s), Lower(Str(s ? s : EmptyLiteral()))); }
    int Collate(const Ch* s) const { return Compare(s); }
    int CollateNoCase(const Ch* s) const { return CompareNoCase(s); }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    // Goes through Compare, so comparing against a null pointer is the same as comparing against
    // an empty string.
    friend bool operator==(const CStringT& a, const Ch* b) { return a.Compare(b) == 0; }
    friend bool operator==(const Ch* a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator!=(const Ch* a, const CStringT& b) { return !(b == a); }
    // Orders by std::basic_string's own comparison, not by the Ordinal helper that Compare uses.
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_s < b.m_s; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return b.m_s < a.m_s; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return !(b.m_s < a.m_s); }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return !(a.m_s < b.m_s); }

    // Extraction: out-of-range arguments clamp.
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (count < 0) count = 0;
        // After clamping, a start at or past the end gives an empty string; substr then cuts count
        // down to what is left, so Mid(2, 100) of "abcd" is "cd".
        if (first >= GetLength()) return CStringT();
        return CStringT(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    }
    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const {
        if (count <= 0) return CStringT();
        // A count covering the whole string returns a copy of it.
        if (count >= GetLength()) return *this;
        return CStringT(m_s.substr(m_s.size() - static_cast<size_t>(count)));
    }
    CStringT SpanIncluding(const Ch* set) const {
        // The leading run made only of characters in set: empty when the first character is
        // outside the set, the whole string when every character is in it.
        const size_t n = m_s.find_first_not_of(set ? set : EmptyLiteral());
        return CStringT(n == Str::npos ? m_s : m_s.substr(0, n));
    }
    CStringT SpanExcluding(const Ch* set) const {
        // The leading run containing no character of set; with a null or empty set nothing is
        // found and the whole string is returned.
        const size_t n = m_s.find_first_of(set ? set : EmptyLiteral());
        return CStringT(n == Str::npos ? m_s : m_s.substr(0, n));
    }

    // Searching: -1 when not found or the start is out of range.
    int Find(Ch c, int start = 0) const { return Pos(start < 0 ? Str::npos : m_s.find(c, static_cast<size_t>(start))); }
    // A start equal to the length is allowed, so searching for an empty string there returns the
    // length.
    int Find(const Ch* s, int start = 0) const {
        if (!s || start < 0 || start > GetLength()) return -1;
        return Pos(m_s.find(s, static_cast<size_t>(start)));
    }
    // The last occurrence of c anywhere in the string.
    int ReverseFind(Ch c) const { return Pos(m_s.rfind(c)); }
    // A null set gives -1 without searching.
    int FindOneOf(const Ch* set) const { return set ? Pos(m_s.find_first_of(set)) : -1; }

    // Tokenize: the platform's semantics (leading delimiters skipped; pos becomes -1 at the end).
    CStringT Tokenize(const Ch* delims, int& pos) const {
        // A position that a previous call moved past the end, or -1, ends tokenizing here with an
        // empty token.
        if (pos < 0 || static_cast<size_t>(pos) >= m_s.size()) { pos = -1; return CStringT(); }
        if (!delims || !*delims) {  // no delimiters: the rest is one token
            CStringT rest = Mid(pos);
            // Past the length, so the following call takes the end branch above.
            pos = GetLength() + 1;
            return rest;
        }
        // Skips leading delimiters; if only delimiters remain there is no further token and pos
        // becomes -1.
        const size_t first = m_s.find_first_not_of(delims, static_cast<size_t>(pos));
        if (first == Str::npos) { pos = -1; return CStringT(); }
        size_t end = m_s.find_first_of(delims, first);
        if (end == Str::npos) end = m_s.size();
        // Resumes after the delimiter that ended the token. For "a,,b" with ",": the first call
        // returns "a" and pos 2; the next skips the second comma and returns "b" with pos 5; the
        // one after sets pos to -1.
        pos = static_cast<int>(end + 1);
        return CStringT(m_s.substr(first, end - first));
    }

    // Modification
    int Replace(Ch from, Ch to) {
        int n = 0;
        // Returns how many characters were replaced.
        for (Ch& c : m_s) if (c == from) { c = to; ++n; }
        return n;
    }
    int Replace(const Ch* from, const Ch* to) {
        // An empty or null search string replaces nothing, which also keeps the loop below from
        // matching at every position.
        if (!from || !*from) return 0;
        const Str f(from), t(to ? to : EmptyLiteral());
        int n = 0;
        // Each search restarts after the inserted text, so output of a replacement is never
        // matched again: replacing "a" with "aa" in "aa" gives "aaaa" and returns 2.
        for (size_t p = m_s.find(f); p != Str::npos; p = m_s.find(f, p + t.size())) { m_s.replace(p, f.size(), t); ++n; }
        return n;
    }
    int Remove(Ch c) {
        const size_t before = m_s.size();
        // Erase-remove drops every copy of c; the return is how many were removed.
        m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
        return static_cast<int>(before - m_s.size());
    }
    int Insert(int index, Ch c) { return Insert(index, Str(1, c).c_str()); }
    int Insert(int index, const Ch* s) {
        if (index < 0) index = 0;
        // The index is clamped to 0..length, so an out-of-range index prepends or appends; the new
        // length is returned.
        if (index > GetLength()) index = GetLength();
        if (s) m_s.insert(static_cast<size_t>(index), s);
        return GetLength();
    }
    int Delete(int index, int count = 1) {
        if (index < 0) index = 0;
        // erase cuts count down to the characters after index; an index at or past the end removes
        // nothing.
        if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
        return GetLength();
    }
    // Changes only a-z, leaving every other character, non-ASCII letters included, as it is.
    CStringT& MakeUpper() { for (Ch& c : m_s) if (c >= Ch('a') && c <= Ch('z')) c = static_cast<Ch>(c - Ch('a') + Ch('A')); return *this; }
    CStringT& MakeLower() { m_s = Lower(m_s); return *this; }
    CStringT& MakeReverse() { std::reverse(m_s.begin(), m_s.end()); return *this; }
    // Trims the right end first, then the left, both with the same set.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& Trim(Ch c) { return TrimRight(c).TrimLeft(c); }
    CStringT& Trim(const Ch* set) { return TrimRight(set).TrimLeft(set); }
    CStringT& TrimLeft() { return TrimLeft(Whitespace()); }
    CStringT& TrimLeft(Ch c) { const Ch set[2] = {c, 0}; return TrimLeft(set); }
    // When every character is in the set, find_first_not_of gives npos and the min turns it into
    // the full size, so the string becomes empty.
    CStringT& TrimLeft(const Ch* set) { if (set) m_s.erase(0, std::min(m_s.size(), m_s.find_first_not_of(set))); return *this; }
    CStringT& TrimRight() { return TrimRight(Whitespace()); }
    CStringT& TrimRight(Ch c) { const Ch set[2] = {c, 0}; return TrimRight(set); }
    CStringT& TrimRight(const Ch* set) {
        if (!set) return *this;
        const size_t p = m_s.find_last_not_of(set);
        // With no character outside the set p is npos and the whole string is erased; otherwise
        // everything after p goes.
        m_s.erase(p == Str::npos ? 0 : p + 1);
        return *this;
    }

    // Formatting with the platform's printf meanings.
    template <class... A>
    void Format(const Ch* format, const A&... args) { m_s = Fmt(format, args...); }
    // Appends the formatted text to the current contents instead of replacing them as Format does.
    template <class... A>
    void AppendFormat(const Ch* format, const A&... args) { m_s += Fmt(format, args...); }

private:
    // One static NUL character per character type, read in place of null arguments.
    static const Ch* EmptyLiteral() { static const Ch e[1] = {0}; return e; }
    static const Ch* Whitespace() {
        static const Ch ws[] = {Ch(' '), Ch('\t'), Ch('\n'), Ch('\r'), Ch('\v'), Ch('\f'), 0};
        return ws;
    }
    // Converts npos to -1 and any other position to int.
    static int Pos(size_t p) { return p == Str::npos ? -1 : static_cast<int>(p); }
    static Str Lower(Str s) { for (Ch& c : s) if (c >= Ch('A') && c <= Ch('Z')) c = static_cast<Ch>(c - Ch('A') + Ch('a')); return s; }
    // Compares code units as unsigned values, so a unit above the signed range sorts after ASCII;
    // a string that is a prefix of the other sorts first, as "ab" before "abc".
    static int Ordinal(const Str& a, const Str& b) {
        using U = std::make_unsigned_t<Ch>;
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            if (static_cast<U>(a[i]) != static_cast<U>(b[i])) return static_cast<U>(a[i]) < static_cast<U>(b[i]) ? -1 : 1;
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    template <class... A>
    static Str Fmt(const Ch* format, const A&... args) {
        // Picked at compile time by character size: the 8-bit formatter for CStringA, the wide one
        // for CString.
        if constexpr (sizeof(Ch) == 1) return zf::fmt::FormatA(format, args...);
        else return zf::fmt::FormatW(format, args...);
    }
    // Narrow-to-wide decoding through the ANSI code page; only the wide string has this overload.
    static Str Cross(std::string_view narrow) requires(sizeof(Ch) != 1) { return zf::cp::DecodeAnsi(narrow); }
    // Wide-to-narrow encoding through the ANSI code page; only the 8-bit string has this overload.
    static Str Cross(std::wstring_view wide) requires(sizeof(Ch) == 1) { return zf::cp::EncodeAnsi(wide); }

    // The only state: its size is the string's length, and NULs may be stored inside it.
    Str m_s;
};

using CString = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CStringW = CString;

// Windows-style aliases the library's interfaces are written with.
using LPCTSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCSTR = const char*;
using LPSTR = char*;
using TCHAR = wchar_t;
using WCHAR = wchar_t;
using BOOL = int;
using BYTE = unsigned char;
using WORD = unsigned short;
using DWORD = unsigned int;
using UINT = unsigned int;
using LONG = int;
using ULONG = unsigned int;
using INT64 = long long;
using UINT64 = unsigned long long;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef _T
#define _T(x) L##x
#endif
