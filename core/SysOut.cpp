#include "core/SysOut.h"

#include "core/TimeLock.h"
#include "platform/posix/DebugOutput.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Lines written to the log file since the last flush; changed only under the logger lock.
int g_nSysOutWriteCount = 0;

constexpr int kFlushEvery = 1000;

bool WriteAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

void DebugReport(const CString& text) { OutputDebugStringW(text); }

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

CSysOut::CSysOut() {
    m_szLogIniPath = GetLogIniPath();
    // The settings of log.ini (and the old-log housekeeping they ask for) are not read yet: every
    // setting stays 0, so no file is touched at start-up.
    m_bLogEnabled = 0;
    m_nLogMode = 0;
    m_bFileOpen = 0;
    m_bError = 0;
    m_nLastDay = -1;
    m_hLogFile = -1;
    m_pLock = new CCriticalSection;
    InitLogNames();
    BuildLogFilePath(&m_szLogFileName, &m_szLogFilePath);
}

CSysOut::~CSysOut() {
    {
        std::lock_guard<CCriticalSection> g(*m_pLock);
        m_bLogEnabled = 0;
        CloseLogFile();
    }
    delete m_pLock;
    m_pLock = nullptr;
}

void CSysOut::ShutDownAtExit() {
    // The object itself stays: threads that still log get the debugger output.
    std::lock_guard<CCriticalSection> g(*m_pLock);
    m_bLogEnabled = 0;
    CloseLogFile();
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
    try {
        const CString copy(text);
        std::lock_guard<CCriticalSection> g(*m_pLock);
        const CTime now = GetCurrentTimeLocked();
        CString line = now.Format(PrefixPattern(kind));
        line += copy;
        OutputDebugStringW(line);

        if (m_bShutDown) return 1;
        if (m_bLogEnabled == 0 && kind != kLogForce) return 1;
        if (kind != kLogForce) {
            if (m_nLogMode == 1 && (kind < 1 || kind > 3)) return 1;
            if (m_nLogMode == 2 && kind != kLogDali) return 1;
        }
        if (m_sLogIni.bEveryDayCreateNewLog || m_sLogIni.bMoveOldLogFilesToExtDisk) {
            const int day = now.GetDay();
            if (day != m_nLastDay) {
                if (m_nLastDay >= 0) {
                    if (IsLogFileOpen()) CloseLogFile();
                    if (m_sLogIni.bMoveOldLogFilesToExtDisk) {
                        CString reason;
                        if (MoveOldLogFiles(&reason, 0)) m_sLogIni.szMoveStatus = L"OK";
                        else m_sLogIni.szMoveStatus = L"ERROR: " + reason;
                    }
                    if (m_sLogIni.bDeleteOldLogFiles && m_sLogIni.nHowManyOldLogFilesKeep > 0) RotateOldLogFiles();
                    BuildLogFilePath(&m_szLogFileName, &m_szLogFilePath);
                }
                m_nLastDay = day;
            }
        }
        if (!OpenLogFile()) return 0;
        return WriteSysOutBase(line);
    } catch (...) {
        return 0;  // out of memory: the line is lost, the logger unchanged
    }
}

int CSysOut::IsLogFileOpen() const { return m_hLogFile >= 0 && m_bFileOpen == 1 ? 1 : 0; }

int CSysOut::OpenLogFile() {
    if (m_bError || m_szLogFilePath.IsEmpty()) return 0;
    if (IsLogFileOpen()) return 1;
    // Too little space where the log goes: not now, but the next line tries again.
    struct statvfs vfs {};
    const std::string dir = zf::cp::EncodeUtf8(m_szLogDir.view());
    if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) == 0) {
        const unsigned long long freeMB = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize / (1024ULL * 1024ULL);
        if (freeMB < kMinFreeSpaceMB) return 0;
    }
    const std::string path = zf::cp::EncodeUtf8(m_szLogFilePath.view());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        CString report;
        report.Format(L"CSysOut::OpenLogFile() - chyba pri otevirani logovaciho souboru \"%s\" pro zapis!\n", m_szLogFilePath);
        DebugReport(report);
        m_bError = 1;
        m_bFileOpen = 0;
        return 0;
    }
    m_bError = 0;
    m_bFileOpen = 1;
    m_hLogFile = fd;
    return 1;
}

int CSysOut::WriteSysOutBase(LPCWSTR text) {
    if (!text) return 0;
    try {
        const std::string utf8 = zf::cp::EncodeUtf8(text);
        if (!WriteAll(m_hLogFile, utf8.data(), utf8.size())) {
            CString report;
            report.Format(L"CSysOut::WriteSysOutBase() - chyba pri zapisu do logovaciho souboru. Zapisovany text: \"%s\"\n", text);
            DebugReport(report);
            m_bError = 1;
            return 0;
        }
        if (m_sLogIni.bFlushAfterEveryWrite || ++g_nSysOutWriteCount >= kFlushEvery) {
            ::fdatasync(m_hLogFile);
            g_nSysOutWriteCount = 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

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

CString CSysOut::GetLogIniPath() const {
    CString dir = m_szProgramDir;
    if (dir.IsEmpty()) {
        char exe[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            const std::string_view path(exe, static_cast<size_t>(n));
            dir = CString(zf::cp::DecodeUtf8(path.substr(0, path.rfind('/'))));
        }
    }
    CString path;
    path.Format(L"%s/%s", dir, L"log.ini");
    return path;
}

void CSysOut::InitLogNames() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        m_bError = 1;  // no names: no log file for this run
        return;
    }
    const std::wstring path = zf::cp::DecodeUtf8(std::string_view(exe, static_cast<size_t>(n)));
    const size_t slash = path.rfind(L'/');
    m_szProgramDir = CString(path.substr(0, slash));
    m_szLogDir = m_szProgramDir;
    m_szExeName = CString(path.substr(slash + 1));
    const int dot = m_szExeName.ReverseFind(L'.');
    m_szLogBaseName = (dot > 0 ? m_szExeName.Left(dot) : m_szExeName).Left(12);
}

void CSysOut::BuildLogFilePath(CString* pszName, CString* pszPath) {
    CString name;
    if (m_sLogIni.bAddDateToLogFileName) {
        const CTime now = GetCurrentTimeLocked();
        CString stamp;
        stamp.Format(L"%02i%02i%02i", now.GetYear() % 100, now.GetMonth(), now.GetDay());
        name.Format(L"%s_%s.%s", m_szLogBaseName, stamp, L"log");
    } else {
        name.Format(L"%s.%s", m_szLogBaseName, L"log");
    }
    if (pszName) *pszName = name;
    if (pszPath) {
        *pszPath = m_szLogDir;
        if (!pszPath->IsEmpty() && pszPath->Right(1) != L"/") *pszPath += L'/';
        *pszPath += name;
    }
}

int CSysOut::RotateOldLogFiles() { return 0; }

int CSysOut::MoveOldLogFiles(CString* pszReason, int) {
    if (pszReason) pszReason->Empty();
    return 0;
}

int WriteSysOutText(const CString& text, int kind) { return CSysOut::Instance().WriteSysOut(text, kind); }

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
