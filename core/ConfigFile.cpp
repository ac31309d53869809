#include "core/ConfigFile.h"

#include "core/Paths.h"
#include "core/TextConversion.h"
#include "core/ValueText.h"
#include "platform/posix/FileIo.h"
#include "platform/posix/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool IsCommentOrEmpty(const CString& trimmedLine) {
    return trimmedLine.IsEmpty() || trimmedLine[0] == L';' || trimmedLine[0] == L'#';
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

// The file's text, one setting line after another to the line parser until it reports a match.
template <class LineParser>
int ScanConfigFile(const CString& szFile, LineParser parseLine) {
    std::string bytes;
    if (!zf::fs::ReadFileContent(zf::fs::ToNative(szFile.view()), &bytes) && bytes.empty()) return 0;
    // A NUL byte ends the text, as it ends the converted chunk.
    const CString text = Utf8ToCString(CStringA(bytes.c_str()));
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(L'\n', start);
        if (end < 0) end = text.GetLength();
        CString row = text.Mid(start, end - start);
        start = end + 1;
        row.Trim();
        if (IsCommentOrEmpty(row)) continue;
        if (parseLine(row)) return 1;
    }
    return 0;
}

template <class T, class LineFn>
int ReadTyped(const CString& szFile, const CString& szKey, T* pOut, LineFn lineFn) {
    return ScanConfigFile(szFile, [&](const CString& row) { return lineFn(row, szKey, pOut); });
}

} // namespace

int ParseConfigLine(CString szLine, CString szKey, CString* pszValue) {
    szLine.Trim();
    if (IsCommentOrEmpty(szLine)) return 0;
    const int eq = szLine.Find(L'=');
    CString key = eq < 0 ? CString() : szLine.Left(eq);
    CString value = eq < 0 ? szLine : szLine.Mid(eq + 1);
    key.Trim();
    if (key.CompareNoCase(szKey) != 0) return 0;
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

int CanReadConfigFile(CString szFile, CString* pszReason) {
    zf::fs::FileContentStatus status = zf::fs::FileContentStatus::Read;
    if (zf::fs::ReadFileContent(zf::fs::ToNative(szFile.view()), nullptr, &status)) return 1;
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

CString GetIniFilePath(CString szName) {
    std::vector<wchar_t> dir(kPathBufferChars, 0), program(kPathBufferChars, 0);
    const bool known = GetProgramDirectory(dir.data(), program.data(), nullptr) != 0;
    if (szName.IsEmpty()) {
        PathStripExtension(program.data());
        szName.Format(L"%s.ini", PathFileNamePart(program.data()));
    }
    return known ? JoinDirAndName(dir.data(), szName) : szName;
}
