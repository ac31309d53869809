#include "core/ConfigFile.h"

#include "core/Paths.h"
#include "core/TextConversion.h"
#include "core/ValueText.h"
#include "platform/posix/FileIo.h"
#include "platform/posix/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The blanks that CString::Trim takes away.
constexpr std::wstring_view kBlanks = L" \t\n\r\v\f";

std::wstring_view Trimmed(std::wstring_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsCommentOrEmpty(std::wstring_view trimmedLine) {
    return trimmedLine.empty() || trimmedLine[0] == L';' || trimmedLine[0] == L'#';
}

// A setting line's key: the text before its first "=", trimmed; "" without "=".
std::wstring_view KeyOfLine(std::wstring_view trimmedLine) {
    const size_t eq = trimmedLine.find(L'=');
    return eq == std::wstring_view::npos ? std::wstring_view() : Trimmed(trimmedLine.substr(0, eq));
}

// Keys are compared as CString::CompareNoCase compares texts: A-Z as a-z, nothing else changed (and
// without its two lower-cased copies, which cost more than the rest of a line's parse).
wchar_t FoldedKeyChar(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameKey(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldedKeyChar(a[i]) != FoldedKeyChar(b[i])) return false;
    }
    return true;
}

// The hash of the key as SameKey compares it.
size_t FoldedKeyHash(std::wstring_view key, std::wstring* pFolded) {
    pFolded->assign(key);
    for (wchar_t& c : *pFolded) c = FoldedKeyChar(c);
    return std::hash<std::wstring>{}(*pFolded);
}

// Writes the parsed value, or the type's default for a line of another key; 1 for a valid match.
template <class T, class Parse>
int ParseTyped(const CString& szLine, const CString& szKey, T* pOut, T defaultValue, Parse parse) {
    CString value;
    T result = defaultValue;
    int valid = 0;
    if (ParseConfigLine(szLine, szKey, &value)) result = parse(value, &valid);
    if (pOut) *pOut = result;
    return valid;
}

// The file's bytes as the getters take them: all of a regular file of at most 1 MB, or what came before a
// read that failed; 1 only for the whole file, else *pszReason (may be null) = why not, for a log line.
// *pStatus (may be null) = how the read ended.
int ReadConfigBytes(const CString& szFile, std::string* pBytes, CString* pszReason, zf::fs::FileContentStatus* pStatus = nullptr) {
    zf::fs::FileContentStatus status = zf::fs::FileContentStatus::Read;
    const bool read = zf::fs::ReadFileContent(zf::fs::ToNative(szFile.view()), pBytes, &status);
    if (pStatus) *pStatus = status;
    if (read) return 1;
    const int err = errno;
    if (pszReason) {
        switch (status) {
        case zf::fs::FileContentStatus::NotRegular: *pszReason = L"neni to obycejny soubor"; break;
        case zf::fs::FileContentStatus::TooLarge:
            pszReason->Format(L"je vetsi nez %I64u B", static_cast<uint64_t>(zf::fs::kMaxFileContentBytes));
            break;
        case zf::fs::FileContentStatus::CannotOpen: pszReason->Format(L"nelze ho otevrit (Err.kod: %i)", err); break;
        default: pszReason->Format(L"nelze ho precist (Err.kod: %i)", err); break;
        }
    }
    return 0;
}

// The file's text: UTF-8, up to the first NUL byte, as the converted chunk ended there.
CString ConfigText(const std::string& bytes) { return Utf8ToCString(CStringA(bytes.c_str())); }

// The setting lines of the text, trimmed, one after another to onRow until it returns true (then 1).
template <class OnRow>
int ForEachSettingRow(std::wstring_view text, OnRow onRow) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view row = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (IsCommentOrEmpty(row)) continue;
        if (onRow(row)) return 1;
    }
    return 0;
}

// The file's setting lines to the line parser until it reports a match.
template <class LineParser>
int ScanConfigFile(const CString& szFile, LineParser parseLine) {
    std::string bytes;
    ReadConfigBytes(szFile, &bytes, nullptr);
    const CString text = ConfigText(bytes);
    return ForEachSettingRow(text.view(), [&](std::wstring_view row) { return parseLine(CString(row)); });
}

template <class T, class LineFn>
int ReadTyped(const CString& szFile, const CString& szKey, T* pOut, LineFn lineFn) {
    return ScanConfigFile(szFile, [&](const CString& row) { return lineFn(row, szKey, pOut); });
}

} // namespace

int ParseConfigLine(CString szLine, CString szKey, CString* pszValue) {
    szLine.Trim();
    if (IsCommentOrEmpty(szLine.view())) return 0;
    // The asked key is taken up to a NUL, as a C text.
    if (!SameKey(KeyOfLine(szLine.view()), szKey.GetString())) return 0;
    const int eq = szLine.Find(L'=');
    CString value = eq < 0 ? szLine : szLine.Mid(eq + 1);
    if (pszValue) *pszValue = value.Trim();
    return 1;
}

int ParseConfigBool(CString szLine, CString szKey, int* pbValue) {
    return ParseTyped<int>(szLine, szKey, pbValue, 0, [](const CString& v, int* valid) {
        const wchar_t c = v.GetAt(0);
        *valid = 1;
        if (c == L'1' || c == L'a' || c == L'y' || c == L't') return 1;
        if (c != L'0' && c != L'n' && c != L'f') *valid = 0;
        return 0;
    });
}

int ParseConfigInt(CString szLine, CString szKey, int* pnValue) {
    return ParseTyped<int>(szLine, szKey, pnValue, -1, [](const CString& v, int* valid) { return ParseIntText(v, valid); });
}

int ParseConfigByte(CString szLine, CString szKey, char* pValue) {
    return ParseTyped<char>(szLine, szKey, pValue, 0, [](const CString& v, int* valid) {
        return static_cast<char>(static_cast<uint8_t>(ParseIntText(v, valid)));
    });
}

int ParseConfigShort(CString szLine, CString szKey, short* pValue) {
    return ParseTyped<short>(szLine, szKey, pValue, 0, [](const CString& v, int* valid) {
        return static_cast<short>(static_cast<uint16_t>(ParseIntText(v, valid)));
    });
}

int ParseConfigLong(CString szLine, CString szKey, int* pnValue) {
    return ParseTyped<int>(szLine, szKey, pnValue, 0, [](const CString& v, int* valid) { return ParseInt64Text(v, nullptr, valid); });
}

int ParseConfigFloat(CString szLine, CString szKey, float* pfValue) {
    return ParseTyped<float>(szLine, szKey, pfValue, -1.0f, [](const CString& v, int* valid) { return ParseFloatText(v, valid); });
}

int ParseConfigInt64(CString szLine, CString szKey, int64_t* pnValue) {
    return ParseTyped<int64_t>(szLine, szKey, pnValue, -1, [](const CString& v, int* valid) {
        int64_t value = -1;
        ParseInt64Text(v, &value, valid);
        return value;
    });
}

int ReadConfigString(CString szFile, CString szKey, CString* pszValue) {
    return ReadTyped(szFile, szKey, pszValue, ParseConfigLine);
}
int ReadConfigBool(CString szFile, CString szKey, int* pbValue) { return ReadTyped(szFile, szKey, pbValue, ParseConfigBool); }
int ReadConfigInt(CString szFile, CString szKey, int* pnValue) { return ReadTyped(szFile, szKey, pnValue, ParseConfigInt); }
int ReadConfigByte(CString szFile, CString szKey, char* pValue) { return ReadTyped(szFile, szKey, pValue, ParseConfigByte); }
int ReadConfigShort(CString szFile, CString szKey, short* pValue) { return ReadTyped(szFile, szKey, pValue, ParseConfigShort); }
int ReadConfigLong(CString szFile, CString szKey, int* pnValue) { return ReadTyped(szFile, szKey, pnValue, ParseConfigLong); }
int ReadConfigFloat(CString szFile, CString szKey, float* pfValue) { return ReadTyped(szFile, szKey, pfValue, ParseConfigFloat); }
int ReadConfigInt64(CString szFile, CString szKey, int64_t* pnValue) { return ReadTyped(szFile, szKey, pnValue, ParseConfigInt64); }

int CanReadConfigFile(CString szFile, CString* pszReason) { return ReadConfigBytes(szFile, nullptr, pszReason); }

CConfigFile::CConfigFile(const CString& szFile) {
    std::string bytes;
    ReadConfigBytes(szFile, &bytes, &m_szWhyNotRead, &m_status);
    m_text = ConfigText(bytes);
    const std::wstring_view text = m_text.view();
    // Lines are kept as places in the text and keys as hashes, each line linked to the next of its hash:
    // a file near the bound has a hundred thousand lines, maybe as many keys, and copies of them or a
    // container for each key cost more than the rest of the read.
    std::wstring key;
    ForEachSettingRow(text, [&](std::wstring_view row) {
        const size_t index = m_rows.size();
        m_rows.push_back({static_cast<size_t>(row.data() - text.data()), row.size(), kNoRow});
        const auto [chain, added] = m_chains.try_emplace(FoldedKeyHash(KeyOfLine(row), &key), Chain{index, index});
        if (!added) m_rows[std::exchange(chain->second.last, index)].next = index;
        return false;
    });
}

std::wstring_view CConfigFile::Row(size_t index) const { return m_text.view().substr(m_rows[index].start, m_rows[index].length); }

int CConfigFile::IsRead(CString* pszReason) const {
    if (m_status == zf::fs::FileContentStatus::Read) return 1;
    if (pszReason) *pszReason = m_szWhyNotRead;
    return 0;
}

// The getter's scan without reading again: the lines of the key, in order, go to the line parser until one
// is valid; none valid, the output gets what the scan's last setting line writes (the invalid value of that
// line when it has the key, else the type's default); no setting line at all, nothing.
template <class T, class LineParser>
int CConfigFile::Answer(const CString& szKey, T* pOut, LineParser parseLine) const {
    // The line parser takes the key up to a NUL.
    std::wstring key;
    const size_t hash = FoldedKeyHash(szKey.GetString(), &key);
    // A line whose key only shares the hash is refused by the line parser, and what it writes is
    // written over below.
    const auto chain = m_chains.find(hash);
    for (size_t i = chain == m_chains.end() ? kNoRow : chain->second.first; i != kNoRow; i = m_rows[i].next) {
        if (parseLine(CString(Row(i)), szKey, pOut)) return 1;
    }
    if (m_rows.empty()) return 0;
    // A line of another key writes the type's default whatever it says, and so does an empty one, which
    // costs nothing to parse.
    const std::wstring_view last = Row(m_rows.size() - 1);
    const bool lastHasKey = SameKey(KeyOfLine(last), key);
    parseLine(lastHasKey ? CString(last) : CString(), szKey, pOut);
    return 0;
}

int CConfigFile::GetString(const CString& szKey, CString* pszValue) const { return Answer(szKey, pszValue, ParseConfigLine); }
int CConfigFile::GetBool(const CString& szKey, int* pbValue) const { return Answer(szKey, pbValue, ParseConfigBool); }
int CConfigFile::GetInt(const CString& szKey, int* pnValue) const { return Answer(szKey, pnValue, ParseConfigInt); }
int CConfigFile::GetByte(const CString& szKey, char* pValue) const { return Answer(szKey, pValue, ParseConfigByte); }
int CConfigFile::GetShort(const CString& szKey, short* pValue) const { return Answer(szKey, pValue, ParseConfigShort); }
int CConfigFile::GetLong(const CString& szKey, int* pnValue) const { return Answer(szKey, pnValue, ParseConfigLong); }
int CConfigFile::GetFloat(const CString& szKey, float* pfValue) const { return Answer(szKey, pfValue, ParseConfigFloat); }
int CConfigFile::GetInt64(const CString& szKey, int64_t* pnValue) const { return Answer(szKey, pnValue, ParseConfigInt64); }

CString GetIniFilePath(CString szName) {
    std::vector<wchar_t> dir(kPathBufferChars, 0), program(kPathBufferChars, 0);
    const bool known = GetProgramDirectory(dir.data(), program.data(), nullptr) != 0;
    if (szName.IsEmpty()) {
        PathStripExtension(program.data());
        szName.Format(L"%s.ini", PathFileNamePart(program.data()));
    }
    return known ? JoinDirAndName(dir.data(), szName) : szName;
}
