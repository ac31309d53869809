// The logger's names, "log.ini" and the housekeeping of old log files.
#include "core/SysOut.h"

#include "core/ConfigFile.h"
#include "core/DateTime.h"
#include "core/Paths.h"
#include "platform/posix/DebugOutput.h"
#include "platform/winapi/Crt.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <map>

namespace {

const wchar_t kLogExtension[] = L"log";
const wchar_t kBackupExtension[] = L"bak";

void DebugReport(const CString& text) { OutputDebugStringW(text); }

// The directory of a program file: the text before its last "/" ("/" itself for a file in the root,
// "." for a bare name).
CString DirectoryOf(const CString& path) {
    const int slash = path.ReverseFind(L'/');
    if (slash > 0) return path.Left(slash);
    return slash == 0 ? CString(L"/") : CString(L".");
}

CString NumberedLogName(const CString& base, long long number) {
    CString name;
    name.Format(L"%s_%02I64d.%s", base, number, kLogExtension);
    return name;
}

bool IsDigits(const CString& text) {
    return !text.IsEmpty() && text.SpanIncluding(L"0123456789").GetLength() == text.GetLength();
}

// The program's own files of one extension in the log folder, as the masks find them (letter case aside):
// "<base>_<digits>.<ext>" (numbered and dated names, at least two digits) and, with bPlain, "<base>.<ext>".
// Other programs' files, or files that only begin like the base name, are never among them.
CStringList OwnLogFiles(const CString& dir, const CString& base, const wchar_t* extension, bool bPlain) {
    CStringList names, paths, own;
    ListFilesByMask(JoinDirAndName(dir, base + L"*." + extension), &names, &paths);
    const int suffix = 1 + static_cast<int>(std::wcslen(extension));
    POSITION pathPos = paths.GetHeadPosition();
    for (POSITION pos = names.GetHeadPosition(); pos;) {
        const CString& name = names.GetNext(pos);
        const CString& path = paths.GetNext(pathPos);
        const CString middle = name.Mid(base.GetLength(), name.GetLength() - base.GetLength() - suffix);
        const bool numbered = middle.GetLength() >= 3 && middle[0] == L'_' && IsDigits(middle.Mid(1));
        if (numbered || (bPlain && middle.IsEmpty())) own.AddTail(path);
    }
    return own;
}

// The numbered logs of the folder by number, each named exactly as the rotation names it ("%02i", letter
// case as it is): one listing, however large the numbers or the count to keep.
std::map<long long, CString> NumberedLogs(const CString& dir, const CString& base) {
    std::map<long long, CString> logs;
    CStringList names;
    ListFilesByMask(JoinDirAndName(dir, base + L"_*." + kLogExtension), &names, nullptr);
    for (const CString& name : names) {
        const CString digits = name.Mid(base.GetLength() + 1, name.GetLength() - base.GetLength() - 5);
        if (digits.GetLength() > 18 || !IsDigits(digits)) continue;
        const long long number = zf::crt::_wtoi64(digits);
        if (number >= 1 && name == NumberedLogName(base, number)) logs.emplace(number, JoinDirAndName(dir, name));
    }
    return logs;
}

int DeleteFiles(const CStringList& paths) {
    int deleted = 0;
    for (const CString& path : paths) {
        if (DeleteFileIfExists(path)) ++deleted;
    }
    return deleted;
}

} // namespace

void CSysOut::ReadLogIni(CString szPath, LogIniSettings* pSettings, CString* pszIgnoredReason) {
    if (pszIgnoredReason) pszIgnoredReason->Empty();
    if (!pSettings) return;
    LogIniSettings& s = *pSettings;
    s = LogIniSettings();
    s.szMoveStatus = L"dosud neprovedeno";
    if (szPath.IsEmpty() || !FileExists(szPath)) return;
    // Read once for all its keys and for the verdict, so the settings and the warning line always speak
    // of the same file. One that is no file to read (a FIFO, a device, a directory, a huge file) is
    // ignored whole: the defaults hold, and the logger says why.
    const CConfigFile ini(szPath);
    if (!ini.IsRead(pszIgnoredReason)) return;
    ini.GetBool(L"DeleteOldLogFiles", &s.bDeleteOldLogFiles);
    if (!ini.GetInt(L"HowManyOldLogFilesKeep", &s.nHowManyOldLogFilesKeep)) {
        int days = 0;
        if (ini.GetInt(L"HowManyDaysOldLogKeeps", &days)) s.nHowManyOldLogFilesKeep = days;
    }
    if (ini.GetBool(L"EveryDayCreateNewLog", &s.bEveryDayCreateNewLog)) {
        ini.GetBool(L"AddDateToLogFileName", &s.bAddDateToLogFileName);
    } else {
        int divide = 0;
        if (ini.GetBool(L"DivideLogFilesAlongDate", &divide)) s.bEveryDayCreateNewLog = s.bAddDateToLogFileName = divide;
    }
    ini.GetBool(L"MoveOldLogFilesToExtDisk", &s.bMoveOldLogFilesToExtDisk);
    ini.GetBool(L"FlushAfterEveryWrite", &s.bFlushAfterEveryWrite);
    ini.GetBool(L"AddMemInfoToLog", &s.bAddMemInfoToLog);
}

CString CSysOut::GetLogIniPath() const {
    if (m_szProgramPath.IsEmpty()) return CString();
    CString path;
    path.Format(L"%s/%s", DirectoryOf(m_szProgramPath), L"log.ini");
    return path;
}

void CSysOut::InitLogNames() {
    if (m_szProgramPath.IsEmpty()) {
        m_bError = 1;  // no names: no log file and no housekeeping for this run
        return;
    }
    m_szProgramDir = DirectoryOf(m_szProgramPath);
    m_szLogDir = m_szProgramDir;
    m_szExeName = m_szProgramPath.Mid(m_szProgramPath.ReverseFind(L'/') + 1);
    const int dot = m_szExeName.ReverseFind(L'.');
    m_szLogBaseName = (dot > 0 ? m_szExeName.Left(dot) : m_szExeName).Left(12);
}

void CSysOut::InitLogNamesFromApp() {
    CString title = m_szProgramPath.Mid(m_szProgramPath.ReverseFind(L'/') + 1);
    const int dot = title.ReverseFind(L'.');
    if (dot > 0) title = title.Left(dot);
    m_szExeName.Format(L"%s.exe", title);
    m_szLogBaseName = m_szExeName.Left(12);
    m_szLogFileName.Format(L"%s.%s", m_szLogBaseName, kLogExtension);
}

CString CSysOut::BuildLogFileName(CString* pszDir, int bWithoutExtension) {
    const CString dot = bWithoutExtension ? L"" : L".";
    const CString extension = bWithoutExtension ? L"" : kLogExtension;
    CString name;
    if (m_sLogIni.bAddDateToLogFileName) {
        wchar_t stamp[kDateStampBufferChars];
        GetDateStampBuf(stamp, 1);
        name.Format(L"%s_%s%s%s", m_szLogBaseName, stamp, dot, extension);
    } else {
        name.Format(L"%s%s%s", m_szLogBaseName, dot, extension);
    }
    if (pszDir) AppendNameToDir(pszDir, name);
    return name;
}

void CSysOut::BuildLogFilePath(CString* pszName, CString* pszPath) {
    const CString name = BuildLogFileName(nullptr, 0);
    if (pszName) *pszName = name;
    if (pszPath) *pszPath = m_szLogDir.IsEmpty() ? CString() : JoinDirAndName(m_szLogDir, name);
}

void CSysOut::RenameLogFileW() {
    if (IsLogFileOpen() || m_szLogFilePath.IsEmpty() || !FileExistsW(m_szLogFilePath)) return;
    const int dot = m_szLogFileName.ReverseFind(L'.');
    CString backupName;
    backupName.Format(L"%s.%s", dot >= 0 ? m_szLogFileName.Left(dot) : m_szLogFileName, kBackupExtension);
    const CString backup = JoinDirAndName(m_szLogDir, backupName);
    if (FileExistsW(backup) && !DeleteFileIfExistsW(backup)) {
        CString report;
        report.Format(L"CSysOut::RenameLogFileW() - chyba pri snaze smazat stary logovaci soubor: %s\n", backup);
        DebugReport(report);
    }
    if (!MoveOrRenameFileW(m_szLogFilePath, backup)) {
        CString report;
        report.Format(L"CSysOut::RenameLogFileW() - chyba pri snaze prejmenovat logovaci soubor \"%s\" na \"%s\".\n",
                      m_szLogFilePath, backup);
        DebugReport(report);
    }
}

int CSysOut::RotateOldLogFiles() {
    const int keep = m_sLogIni.nHowManyOldLogFilesKeep;
    if (IsLogFileOpen() || keep < 1) return 0;
    // Without names the masks below would be taken against the working directory.
    if (m_szLogDir.IsEmpty() || m_szLogBaseName.IsEmpty()) return 0;
    const CString& dir = m_szLogDir;
    const CString& base = m_szLogBaseName;
    if (m_sLogIni.bAddDateToLogFileName) {
        CStringList paths = OwnLogFiles(dir, base, kLogExtension, false);
        SortStringList(&paths);  // yymmdd stamps: oldest first
        const int count = paths.GetCount();
        int toDelete = std::max(count - keep, 0), deleted = 0;
        for (const CString& path : paths) {
            if (toDelete-- <= 0) break;
            if (DeleteFileIfExists(path)) ++deleted;
        }
        DeleteFiles(OwnLogFiles(dir, base, kBackupExtension, false));
        return count - deleted;
    }
    // Number n moves to n + 1, highest first, for the logs there are; those from the count to ten above
    // it go first, so at most the count remain. Only existing files cost anything.
    std::map<long long, CString> logs = NumberedLogs(dir, base);
    for (auto it = logs.lower_bound(keep); it != logs.end() && it->first <= keep + 10LL;) {
        DeleteFileIfExists(it->second);
        it = logs.erase(it);
    }
    int renamed = 0;
    for (auto it = std::make_reverse_iterator(logs.lower_bound(keep)); it != logs.rend(); ++it) {
        if (MoveOrRenameFile(it->second, JoinDirAndName(dir, NumberedLogName(base, it->first + 1)))) ++renamed;
    }
    CString current;
    current.Format(L"%s.%s", base, kLogExtension);
    current = JoinDirAndName(dir, current);
    if (FileExists(current) && MoveOrRenameFile(current, JoinDirAndName(dir, NumberedLogName(base, 1)))) ++renamed;
    DeleteFiles(OwnLogFiles(dir, base, kBackupExtension, false));
    return renamed;
}

// Only the program's own logs and backups: other programs' files in the folder stay whatever log.ini says.
int CSysOut::DeleteAllLogFiles() {
    if (IsLogFileOpen() || m_szLogDir.IsEmpty() || m_szLogBaseName.IsEmpty()) return 0;
    return DeleteFiles(OwnLogFiles(m_szLogDir, m_szLogBaseName, kLogExtension, true)) +
           DeleteFiles(OwnLogFiles(m_szLogDir, m_szLogBaseName, kBackupExtension, true));
}

int CSysOut::DeleteAllLogFilesW() { return DeleteAllLogFiles(); }

int CSysOut::DeleteLogFileAndBak() {
    if (IsLogFileOpen()) CloseLogFile();
    if (m_szLogFilePath.IsEmpty()) return 0;
    const int dot = m_szLogFilePath.ReverseFind(L'.');
    const int slash = m_szLogFilePath.ReverseFind(L'/');
    const CString backup = (dot > slash ? m_szLogFilePath.Left(dot) : m_szLogFilePath) + L"." + kBackupExtension;
    int deleted = 0;
    for (const CString& path : {m_szLogFilePath, backup})
        if (FileExists(path) && DeleteFileIfExists(path)) ++deleted;
    return deleted;
}

int CSysOut::MoveOldLogFiles(CString* pszReason, int) {
    if (pszReason) pszReason->Empty();
    return 0;
}
