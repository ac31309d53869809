#include "core/SysOut.h"

#include "core/MemoryDiskStatus.h"
#include "core/TimeLock.h"
#include "platform/posix/DebugOutput.h"
#include "platform/posix/FileIo.h"
#include "platform/posix/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Lines written to log files since the last flush; changed only under the logger lock.
int g_nSysOutWriteCount = 0;

constexpr int kFlushEvery = 1000;

void DebugReport(const CString& text) { OutputDebugStringW(text); }

// The running program's file, as the kernel knows it.
CString RunningProgramPath() { return CString(zf::fs::FromNative(zf::fs::RunningProgramFile())); }

} // namespace

// Bound during static initialisation of this file, which also makes sure the logger exists before
// main even when nothing logged earlier.
CSysOut& g_SysOut = CSysOut::Instance();

CSysOut& CSysOut::Instance() {
    static CSysOut* const instance = [] {
        CSysOut* created = new CSysOut;
        // Registered right after construction, so at exit it runs before the exit work of every static
        // object built earlier (the time lock needs none) and after that of objects built later.
        std::atexit([] { Instance().ShutDownAtExit(); });
        return created;
    }();
    return *instance;
}

CSysOut::CSysOut() : m_szProgramPath(RunningProgramPath()) { Construct(); }

CSysOut::CSysOut(const CString& szProgramPath) : m_szProgramPath(szProgramPath) { Construct(); }

// Nothing here may log through the front ends: the process-wide logger is being built. Its one line, on
// a log.ini that was ignored, it writes itself.
void CSysOut::Construct() {
    m_szLogIniPath = GetLogIniPath();
    CString szIgnored;
    ReadLogIni(m_szLogIniPath, &m_sLogIni, &szIgnored);
    m_bLogEnabled = 0;
    m_nLogMode = 0;
    m_bFileOpen = 0;
    m_bError = 0;
    m_nLastDay = -1;
    m_hLogFile = -1;
    m_pLock = new CCriticalSection;
    InitLogNames();
    BuildLogFilePath(&m_szLogFileName, &m_szLogFilePath);
    if (m_sLogIni.bDeleteOldLogFiles) {
        if (m_sLogIni.nHowManyOldLogFilesKeep > 0) RotateOldLogFiles();
        else DeleteAllLogFiles();
    }
    if (m_sLogIni.bLogToFile) StartLog(1, -1, CString());
    if (!szIgnored.IsEmpty()) {
        CString line;
        line.Format(L"CSysOut::CSysOut() - soubor \"%s\" se ignoruje, logger zustava u vychozich nastaveni: %s\n", m_szLogIniPath,
                    szIgnored);
        WriteSysOut(line, kLogWarning);
    }
}

CSysOut::~CSysOut() {
    StopLog(CString());
    delete m_pLock;
    m_pLock = nullptr;
}

void CSysOut::ShutDownAtExit() {
    // The object itself stays: threads that still log get the debugger output.
    std::lock_guard<CCriticalSection> g(*m_pLock);
    StopLog(CString());
    m_bShutDown = true;
}

const wchar_t* CSysOut::PrefixPattern(int kind) {
    static const wchar_t* const patterns[] = {
        L"[%d.%m.%y %#H:%M:%S] ",           L"[Warning][%d.%m.%y %#H:%M:%S] ", L"[Important][%d.%m.%y %#H:%M:%S] ",
        L"[Error][%d.%m.%y %#H:%M:%S] ",    L"[DALI][%d.%m.%y %#H:%M:%S] ",    L"[Force][%d.%m.%y %#H:%M:%S] ",
    };
    return kind >= 0 && kind <= 5 ? patterns[kind] : L"[Unknown][%d.%m.%y %#H:%M:%S] ";
}

int CSysOut::WriteSysOut(LPCWSTR text, int kind) {
    return WriteSysOutLine(text ? std::wstring_view(text) : std::wstring_view(), false, kind);
}

int CSysOut::WriteSysOutLine(std::wstring_view text, bool bNewLine, int kind) {
    try {
        std::lock_guard<CCriticalSection> g(*m_pLock);
        const CTime now = GetCurrentTimeLocked();
        if (now.GetTime() != m_nPrefixTime || kind != m_nPrefixKind) {
            m_szPrefix = now.Format(PrefixPattern(kind));
            m_nPrefixTime = now.GetTime();
            m_nPrefixKind = kind;
        }
        const std::wstring_view lineEnd = bNewLine ? std::wstring_view(L"\n") : std::wstring_view();
        // The pieces go out as they are; the line is joined only when the file needs it too.
        zf::debug::OutputDebugPieces({m_szPrefix.view(), text, lineEnd});

        if (m_bShutDown) return 1;
        if (m_bLogEnabled == 0 && kind != kLogForce) return 1;
        if (kind != kLogForce) {
            if (m_nLogMode == 1 && (kind < 1 || kind > 3)) return 1;
            if (m_nLogMode == 2 && kind != kLogDali) return 1;
        }
        if (m_sLogIni.bEveryDayCreateNewLog || m_sLogIni.bMoveOldLogFilesToExtDisk) HandleNewDay(now);
        if (!OpenLogFile()) return 0;
        CString line = m_szPrefix;
        line.Append(text.data(), static_cast<int>(text.size()));
        line.Append(lineEnd.data(), static_cast<int>(lineEnd.size()));
        return WriteSysOutBase(line);
    } catch (...) {
        return 0;  // out of memory: the line is lost, the logger unchanged
    }
}

// A line bound for the file on another day of the month than the last one closes the log, moves and
// rotates old logs as log.ini asks and builds the name again (a dated name takes the new date).
void CSysOut::HandleNewDay(const CTime& now) {
    const int day = now.GetDay();
    if (day == m_nLastDay) return;
    if (m_nLastDay >= 0) {
        if (IsLogFileOpen()) CloseLogFile();
        if (m_sLogIni.bMoveOldLogFilesToExtDisk) {
            CString reason;
            if (MoveOldLogFiles(&reason, 0)) m_sLogIni.szMoveStatus = L"OK";
            else m_sLogIni.szMoveStatus = L"ERROR: " + reason;
        }
        if (m_sLogIni.bDeleteOldLogFiles && m_sLogIni.nHowManyOldLogFilesKeep > 0) RotateOldLogFiles();
        const CString previousPath = m_szLogFilePath;
        BuildLogFilePath(&m_szLogFileName, &m_szLogFilePath);
        // The same name (no date in it): opening it anew would wipe the previous day's lines unless the
        // rotation has moved them away, so they are kept and the new day's lines follow them.
        m_bAppendOnOpen = m_szLogFilePath == previousPath;
    }
    m_nLastDay = day;
}

int CSysOut::IsLogFileOpen() const { return m_hLogFile >= 0 && m_bFileOpen == 1 ? 1 : 0; }

int CSysOut::OpenLogFile() {
    if (m_bError || m_szLogFilePath.IsEmpty()) return 0;
    if (IsLogFileOpen()) return 1;
    // Too little space on the log folder's volume: not now, but the next line tries again. A folder
    // whose volume cannot be asked is left to the creation below, which reports it.
    uint32_t freeMB = 0;
    if (GetDiskFreeSpaceMB(m_szLogDir, &freeMB, nullptr) && freeMB < kMinFreeSpaceMB) return 0;
    const std::string path = zf::cp::EncodeUtf8(m_szLogFilePath.view());
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (m_bAppendOnOpen ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        CString report;
        report.Format(L"CSysOut::OpenLogFile() - chyba pri otevirani logovaciho souboru \"%s\" pro zapis!\n", m_szLogFilePath);
        DebugReport(report);
        m_bError = 1;
        m_bFileOpen = 0;
        return 0;
    }
    m_bAppendOnOpen = false;
    m_bError = 0;
    m_bFileOpen = 1;
    m_hLogFile = fd;
    return 1;
}

int CSysOut::WriteUtf8(LPCWSTR text, const std::string& utf8, bool alwaysFlush) {
    if (!zf::fs::WriteAll(m_hLogFile, utf8.data(), utf8.size())) {
        CString report;
        report.Format(L"CSysOut::WriteSysOutBase() - chyba pri zapisu do logovaciho souboru. Zapisovany text: \"%s\"\n", text);
        DebugReport(report);
        m_bError = 1;
        return 0;
    }
    if (alwaysFlush || m_sLogIni.bFlushAfterEveryWrite || ++g_nSysOutWriteCount >= kFlushEvery) {
        ::fdatasync(m_hLogFile);
        g_nSysOutWriteCount = 0;
    }
    return 1;
}

int CSysOut::WriteSysOutBase(LPCWSTR text) {
    if (!text) return 0;
    try {
        return WriteUtf8(text, zf::cp::EncodeUtf8(text), false);
    } catch (...) {
        return 0;
    }
}

int CSysOut::WriteSysOutBaseFlushed(LPCWSTR text) {
    if (!text) {
        DebugReport(L"CSysOut::WriteSysOutBaseFlushed() - assertion: no text\n");
        return 0;
    }
    try {
        return WriteUtf8(text, zf::cp::EncodeUtf8(text), true);
    } catch (...) {
        return 0;
    }
}

int CSysOut::GetWritesSinceFlush() { return g_nSysOutWriteCount; }

int CSysOut::CloseLogFile() {
    if (m_bFileOpen == 0) return 1;
    m_bFileOpen = 0;
    int result = 1;
    if (::close(m_hLogFile) != 0) {
        DebugReport(L"CSysOut::CloseLogFile() - soubor logu se nepodarilo uzavrit!");
        result = 0;
    }
    m_bError = result ? 0 : 1;
    m_hLogFile = -1;
    return result;
}

void CSysOut::WriteLogHeaderFooter(int bStart, CString szText) {
    if (!szText.IsEmpty()) WriteSysOut(szText, kLogForce);
    CString line;
    if (bStart) {
        m_tStart = GetCurrentTimeLocked();
        line.Format(L"--- Logovaci soubor programu  \"%s\"; start %s ---\n\n", m_szExeName,
                    m_tStart.Format(L"%#d.%#m.%Y v %#H:%M:%S"));
    } else {
        const CTime end = GetCurrentTimeLocked();
        line.Format(L"\n--- Logovaci soubor programu \"%s\"; konec %s (%s) ---\n", m_szExeName,
                    end.Format(L"%#d.%#m.%Y v %#H:%M:%S"),
                    (end - m_tStart).Format(L"celkovy cas spusteni (d:hh:mm:ss): %D:%H:%M:%S"));
    }
    if (OpenLogFile() && WriteSysOutBase(line)) m_bHeaderWritten = 1;
}

void CSysOut::StartLog(int bRenameOld, int nMode, CString szText) {
    std::lock_guard<CCriticalSection> g(*m_pLock);
    if (bRenameOld) {
        if (m_bLogEnabled) {
            m_bLogEnabled = 0;
            CloseLogFile();
        }
        RenameLogFileW();
    }
    m_bHeaderWritten = 0;
    if (nMode >= 0) m_nLogMode = nMode;
    m_bLogEnabled = nMode != 0 ? 1 : 0;
    if (m_bLogEnabled) WriteLogHeaderFooter(1, szText);
}

int CSysOut::StopLog(CString szText) {
    std::lock_guard<CCriticalSection> g(*m_pLock);
    int wasEnabled = m_bLogEnabled;
    m_bLogEnabled = 0;
    if (IsLogFileOpen() && m_bHeaderWritten) WriteLogHeaderFooter(0, szText);
    CloseLogFile();
    if (m_hLogFile >= 0) wasEnabled = 0;
    return wasEnabled;
}

int WriteSysOutText(const CString& text, int kind) { return CSysOut::Instance().WriteSysOut(text, kind); }

int WriteLnTextToLog(int kind, std::wstring_view text) {
    // "%s" ends a text at its first NUL.
    const size_t end = text.find(L'\0');
    return CSysOut::Instance().WriteSysOutLine(text.substr(0, end), true, kind);
}

namespace zf::log_detail {

int Emit(const char* frontEnd, int kind, bool newLine, bool reportToLog, const wchar_t* format,
         const zf::fmt::Arg* args, size_t count) noexcept {
    try {
        std::wstring text = zf::fmt::FormatWideArgs(format, args, count);
        if (newLine) text.push_back(L'\n');
        return CSysOut::Instance().WriteSysOut(text.c_str(), kind);
    } catch (...) {
        // Memory is short: build the report on the stack and write it as it is.
        static const char kTail[] = "() - nepodarilo se alokovat dyn. pamet pro logovaci vypis!\n";
        char report[160];
        const size_t nameLength = std::min(std::strlen(frontEnd), sizeof report - sizeof kTail);
        std::memcpy(report, frontEnd, nameLength);
        std::memcpy(report + nameLength, kTail, sizeof kTail);
        zf::debug::WriteRaw(report, nameLength + sizeof kTail - 1);
        if (reportToLog) {
            try {
                CSysOut::Instance().WriteSysOut(zf::cp::DecodeAnsi(std::string_view(report, nameLength + sizeof kTail - 1)).c_str(), kLogError);
            } catch (...) {
            }
        }
        return 0;
    }
}

} // namespace zf::log_detail
