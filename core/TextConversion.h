// Conversions between the system's wide text and the 8-bit encodings of files, sockets and the platform:
// UTF-8 (files, key = value files, TCP messages, web pages), the ANSI code page Windows-1250 (command
// scripts, narrow platform calls, the texts of received unit records) and code page 852 (console output);
// plus the small text helpers that sit beside them (diacritics, case, padding, one-line number texts).
//
// Results come in three kinds of delivery:
//  - task memory (CoTaskMemAlloc, platform/winapi/CoTaskMem.h), released by the caller with CoTaskMemFree;
//  - new[] buffers, released by the caller with delete[];
//  - CString / CStringA values.
// A "size" counts the terminator, a "count" does not. Sizes of 8-bit text are bytes; sizes of wide text are
// counted in UTF-16 code units (a character above U+FFFF counts two), because that is what the units, the
// files and the other end of every protocol see - never derived from sizeof(wchar_t).
//
// Nothing is rejected: what an encoding cannot hold becomes '?' (8-bit pages) and malformed UTF-8 becomes
// U+FFFD. Every conversion stops at the first NUL, as a terminated text does. A null input pointer gives an
// empty or null result, never a crash. Nothing here depends on the process locale.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/CoTaskMem.h"

#include <cstdint>

// ---- Task-memory family ------------------------------------------------------------------------------
// S_OK on success (a null input gives S_OK and a null result), E_OUTOFMEMORY when the buffer cannot be
// allocated, E_POINTER for a null result pointer; the result is null on every failure.

// ANSI text to wide text; the buffer holds one wide character per input byte plus the terminator.
HRESULT AnsiToWideCoTask(const char* pszA, wchar_t** ppszW);
// Wide text to ANSI text; the buffer holds at least two bytes per character plus two.
HRESULT WideToAnsiCoTask(const wchar_t* pszW, char** ppszA);
// Wide text to UTF-8; the buffer is exactly Utf8LengthOf bytes (terminator included).
HRESULT WideToUtf8CoTask(const wchar_t* pszW, char** ppszUtf8);

// One ANSI character as its UTF-16 code unit; 0 on failure.
uint16_t AnsiCharToWide(char ch);
// ANSI text to CString through task memory; "" on failure and for a null text.
CString AnsiToCStringCoTask(const char* pszA);
// Wide text to task-memory ANSI text; *pnCount (when given) receives its byte count without the
// terminator. Null on failure and for a null text; *pnCount is then not written.
char* WideToAnsiAlloc(const wchar_t* pszW, int* pnCount = nullptr);
// CString to task-memory UTF-8 text; null on failure.
char* WideToUtf8Alloc(const CString& text);

// ---- The class-library pair (the calling thread's ANSI code page) ---------------------------------------
CString AnsiToCStringAtl(const char* pszA);      // "" for a null text
CStringA CStringToAnsiAtl(const CString& text);
inline CString AnsiToCStr(const char* pszA) { return AnsiToCStringAtl(pszA); }
inline CStringA CStrToAnsi(const CString& text) { return CStringToAnsiAtl(text); }

// ---- CString family ----------------------------------------------------------------------------------
// UTF-8 form; *pnCount = bytes without the terminator ("" and 0 for an empty text).
CStringA CStringToUtf8(const CString& text, int* pnCount = nullptr);
// UTF-8 form, built in a buffer of max(UTF-8 size, 2 x UTF-16 length + 2) bytes; *pnCount = bytes without
// the terminator, *pnSize = that buffer size. An empty text gives "", count 0, size 2. A failed conversion
// gives "" and count -1.
CStringA CStringToUtf8Ex(const CString& text, int* pnCount = nullptr, int* pnSize = nullptr);
// new[] buffer of size + 1 bytes (size as CStringToUtf8Ex gives it) holding the UTF-8 text and its
// terminator; the outs as CStringToUtf8Ex. Null when the buffer cannot be allocated or the conversion
// failed (the outs are still written).
char* CStringToUtf8Alloc(const CString& text, int* pnCount = nullptr, int* pnSize = nullptr);
CString Utf8ToCString(const CStringA& utf8);
CString Utf8ToCStringExact(const CStringA& utf8);
CString WideToCString(const wchar_t* psz);       // "" for a null text
CStringA CStringToAnsiString(const CString& text);
CString AnsiToCString(const CStringA& ansi);
CStringA CStringToOem852(const CString& text);
CString Oem852ToCString(const CStringA& oem);

// ---- Size queries: terminator included, so an empty text gives 1; 0 = cannot be converted --------------
int Utf8LengthOf(const CString& text);           // bytes of the UTF-8 form
int WideLengthOfUtf8(const CStringA& utf8);      // UTF-16 units of the wide form
int AnsiLengthOf(const CString& text);           // bytes of the ANSI form
int WideLengthOfAnsi(const CStringA& ansi);      // UTF-16 units of the wide form

// ---- Diacritics and case -----------------------------------------------------------------------------
// Replaces the 48 Czech/Slovak/German accented letters of the library's table by their base letters; every
// other character stays. Returns the text length in characters (0 for a null text).
int StripDiacriticsInPlace(wchar_t* psz);
void StripDiacritics(CString* pText);            // null: nothing happens
// Case conversion changes only A-Z and a-z, whatever the process locale. The in-place forms return the
// text length in characters (0 for a null text).
int LowerCaseInPlace(wchar_t* psz);
CString LowerCaseCopy(const CString& text);
int UpperCaseInPlace(wchar_t* psz);
CString UpperCaseCopy(const CString& text);
inline wchar_t UpperCaseLetter(wchar_t ch) { return ch >= L'a' && ch <= L'z' ? static_cast<wchar_t>(ch - L'a' + L'A') : ch; }

// ---- Padding and one-line number texts ---------------------------------------------------------------
// Exactly n characters: the first n of the text, filled up with blanks; "" for n <= 0.
CString PadRightToLength(const CString& text, int n);
inline CString IntToCStr(int n) { CString s; s.Format(L"%i", n); return s; }
inline CString ULongToCStr(uint32_t n) { CString s; s.Format(L"%lu", n); return s; }
inline CString CStrAndInt(const CString& text, int n) { CString s; s.Format(L"%s%i", text, n); return s; }
