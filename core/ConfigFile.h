// Key = value configuration files ("log.ini", the configuration sent to a unit).
//
// Format: UTF-8 without byte-order mark; lines end with LF (a CR before it, and blanks and tabs around a
// line, are trimmed). Empty lines and lines whose first character is ";" or "#" are comments. Any other
// line is a setting: the key is the trimmed text before the first "=", the value the trimmed text after
// it (it may contain "=" itself); a line without "=" has an empty key and matches no named key. There
// are no sections. Keys are compared without regard to letter case (A-Z only). The last line counts
// whether a line feed ends it or not.
//
// The first line whose key matches and whose value is valid for the asked type wins; a matching line
// with an invalid value is passed over. Every getter reads the whole file again for its one key.
//
// Typed values, the parser and what a line that is not the key writes into the output:
//   Bool   first character 1 a y t -> 1, 0 n f -> 0 (case counts)     0
//   Int    ParseIntText                                              -1
//   Byte   ParseIntText, low 8 bits                                   0
//   Short  ParseIntText, low 16 bits                                  0
//   Long   ParseInt64Text, low 32 bits                                0
//   Int64  ParseInt64Text, the whole value (for range tests)         -1
//   Float  ParseFloatText                                            -1.0
// A matching line with an invalid value writes the parser's result for it (-1 for the numbers, 0 for the
// boolean). Texts are written only on a match.
//
// Outputs may be null (the result is still computed). Nothing here reports or logs anything: a file that
// cannot be opened gives 0 for every key, with the output untouched. Only regular files of at most
// zf::fs::kMaxFileContentBytes (1 MB) are read: a directory, FIFO, device or larger file counts as one
// that cannot be opened, and nothing waits for it.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// ---- one line ----
// 0 for an empty or comment line and for another key (value untouched); 1 when the key matches, and
// then *pszValue = the trimmed value.
int ParseConfigLine(CString szLine, CString szKey, CString* pszValue);
// 1 only when the key matched and the value was valid; the output always gets the value or the default.
int ParseConfigBool(CString szLine, CString szKey, int* pbValue);
int ParseConfigInt(CString szLine, CString szKey, int* pnValue);
int ParseConfigByte(CString szLine, CString szKey, char* pValue);
int ParseConfigShort(CString szLine, CString szKey, short* pValue);
int ParseConfigLong(CString szLine, CString szKey, int* pnValue);
int ParseConfigFloat(CString szLine, CString szKey, float* pfValue);
int ParseConfigInt64(CString szLine, CString szKey, int64_t* pnValue);

// ---- a whole file ----
// 1 when a line with the key and a valid value was found. After 0 the output holds what the last
// setting line examined wrote (see the table above).
int ReadConfigString(CString szFile, CString szKey, CString* pszValue);
int ReadConfigBool(CString szFile, CString szKey, int* pbValue);
int ReadConfigInt(CString szFile, CString szKey, int* pnValue);
int ReadConfigByte(CString szFile, CString szKey, char* pValue);
int ReadConfigShort(CString szFile, CString szKey, short* pValue);
int ReadConfigLong(CString szFile, CString szKey, int* pnValue);
int ReadConfigFloat(CString szFile, CString szKey, float* pfValue);
int ReadConfigInt64(CString szFile, CString szKey, int64_t* pnValue);

// 1 when the file is one the getters read (a regular file of at most 1 MB that can be read whole); else 0
// and *pszReason (may be null) = why not, as a log line can end with it.
int CanReadConfigFile(CString szFile, CString* pszReason);

// The program directory joined with szName; an empty name means the program's base name with ".ini".
CString GetIniFilePath(CString szName);
