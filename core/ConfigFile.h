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
// with an invalid value is passed over. Every getter reads the whole file again for its one key; a
// CConfigFile reads it once and answers any number of keys the same way.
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

#include "platform/posix/FileIo.h"
#include "platform/winapi/CString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A key = value file read once (the same files as the getters: regular, at most 1 MB, nothing waited
// for), for a reader of many keys: each of the getters above reads the whole file for its one key, which
// for a file near the bound, read for a hundred keys, took seconds. Every Get answers exactly as the
// getter of its name answers from the file as it was when it was read here, outputs included.
class CConfigFile {
public:
    explicit CConfigFile(const CString& szFile);

    // CanReadConfigFile's answer for the file as it was read here, with its reason.
    int IsRead(CString* pszReason) const;
    // How the read ended (which refusal, for a file that was not read).
    zf::fs::FileContentStatus Status() const { return m_status; }

    int GetString(const CString& szKey, CString* pszValue) const;
    int GetBool(const CString& szKey, int* pbValue) const;
    int GetInt(const CString& szKey, int* pnValue) const;
    int GetByte(const CString& szKey, char* pValue) const;
    int GetShort(const CString& szKey, short* pValue) const;
    int GetLong(const CString& szKey, int* pnValue) const;
    int GetFloat(const CString& szKey, float* pfValue) const;
    int GetInt64(const CString& szKey, int64_t* pnValue) const;

private:
    template <class T, class LineParser>
    int Answer(const CString& szKey, T* pOut, LineParser parseLine) const;
    std::wstring_view Row(size_t index) const;

    static constexpr size_t kNoRow = ~size_t{0};
    struct Place {
        size_t start, length;  // in the text
        size_t next;           // the next line whose key has the same hash, or kNoRow
    };
    struct Chain {
        size_t first, last;
    };
    zf::fs::FileContentStatus m_status = zf::fs::FileContentStatus::Read;
    CString m_szWhyNotRead;
    CString m_text;                                   // the file's text
    std::vector<Place> m_rows;                        // its setting lines, trimmed, in order
    std::unordered_map<size_t, Chain> m_chains;       // by the hash of a line's lower-cased key: its lines
};

// The program directory joined with szName; an empty name means the program's base name with ".ini".
CString GetIniFilePath(CString szName);
