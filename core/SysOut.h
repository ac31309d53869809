// The process-wide logger and its twelve front ends.
//
// Every part of the system logs through WriteToLog and its siblings: a printf-style wide format (with the
// platform's meanings, see platform/winapi/Format.h: "%s" takes wide text) whose text gets a kind- and
// time-stamped prefix, e.g. "[Warning][09.12.26 9:05:07] ", and goes to the debugger output (standard
// error here, UTF-8, one write per line, lines of several threads never mixed). The front ends without
// "Ln" add no line break, so such a text runs on into the next line.
//
// The one logger is CSysOut::Instance(), also reachable as g_SysOut. It is built on first use or, at the
// latest, during static initialisation, and its memory is never released: at exit it only stops file
// output (StopLog: the end line, then the file is closed), so a thread or a static destructor that logs
// late still reaches the debugger output instead of a destroyed object. Code that may run before main (static constructors of
// other files) uses the front ends or CSysOut::Instance(), never g_SysOut, which is bound during static
// initialisation of the logger's own file.
#pragma once

#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CString.h"
#include "platform/winapi/CTime.h"

#include <cstdint>
#include <string>
#include <string_view>

enum SysOutKind : int {
    kLogPlain = 0,
    kLogWarning = 1,
    kLogImportant = 2,
    kLogError = 3,
    kLogDali = 4,   // lighting-bus traffic
    kLogForce = 5,  // written to the log file even while file output is off
};

// The settings of "log.ini" beside the program (see ReadLogIni).
struct LogIniSettings {
    int bLogToFile = 0;                 // no key sets it: the file log is never started at construction
    int bDeleteOldLogFiles = 0;
    int nHowManyOldLogFilesKeep = 0;    // below 1: delete every log and backup file of the folder
    int bEveryDayCreateNewLog = 0;
    int bAddDateToLogFileName = 0;
    int bMoveOldLogFilesToExtDisk = 0;
    int bFlushAfterEveryWrite = 0;
    int bAddMemInfoToLog = 0;           // read and kept; nothing uses it
    CString szMoveStatus = L"dosud neprovedeno";
};

// The logger. Its log file lies beside the program: "<base>.log", or "<base>_yymmdd.log" with dated names,
// where the base is the program file's name without extension, cut to 12 characters. The file is written
// in UTF-8 only while file output is on (StartLog) and for lines of kind 5; at construction the logger
// reads "log.ini" beside the program and keeps old logs as it asks:
//  - numbered: base.log becomes base_01.log, base_01.log base_02.log and so on, keeping the given
//    number of old logs;
//  - dated: the given number of newest dated logs stay;
//  - a count below 1: every log and backup of the program is deleted.
// Backups (".bak") of the program's logs go with every rotation. The program's logs and backups are
// "<base>.log" and "<base>_<digits>.log" (numbered or dated) and the same names with ".bak": no other
// file of the folder is ever deleted, whatever log.ini says. Rotation lists the folder once per extension
// and costs per file there, not per number up to the count to keep.
class CSysOut {
public:
    // Free disk space (MB) the log file's volume must have before the file is opened.
    static constexpr uint32_t kMinFreeSpaceMB = 500;

    // The logger of the running program (the program file from /proc/self/exe).
    CSysOut();
    // A logger for the given program file (it need not exist): log.ini, the log files and the
    // housekeeping all live in its folder. Empty: no folder, so no log.ini, no file and no housekeeping.
    explicit CSysOut(const CString& szProgramPath);
    CSysOut(const CSysOut&) = delete;
    CSysOut& operator=(const CSysOut&) = delete;
    virtual ~CSysOut();

    // The process-wide logger (see the file comment).
    static CSysOut& Instance();

    // Prefixes the text with the kind and the local time, sends the line to the debugger output and,
    // when file output is on (or for kind 5), to the log file. 1: debugger output only; 0: the line was
    // bound for the file and the file could not be opened or written; otherwise the file write's result.
    // Never throws.
    int WriteSysOut(LPCWSTR text, int kind);
    // The same for a text given as a view, a line break added when bNewLine (a line built beforehand
    // needs no copy of its own).
    int WriteSysOutLine(std::wstring_view text, bool bNewLine, int kind);

    // Starts file output (nMode non-zero: -1 keeps the kind filter, 1 or 2 sets it) or stops it (0).
    // bRenameOld turns an existing log into its ".bak" backup first; the log then starts with the start
    // line (after the text as a Force line, when given).
    void StartLog(int bRenameOld, int nMode, CString szText);
    // Ends file output: the end line with the running time (after the text as a Force line, when given)
    // when the start line was written, then the file is closed. The former switch, 0 when the file could
    // not be closed.
    int StopLog(CString szText);

    // ---- log.ini and names ----
    // A log.ini that exists but is no regular file of at most 1 MB is ignored whole: every setting keeps
    // its default, and the constructor writes a warning line with the reason. The file is read once:
    // pszIgnoredReason (may be null) gets, from that same read, why it was ignored, or is emptied when
    // there is none or it was read.
    static void ReadLogIni(CString szPath, LogIniSettings* pSettings, CString* pszIgnoredReason = nullptr);
    CString GetLogIniPath() const;
    void InitLogNames();
    void InitLogNamesFromApp();   // the program name with ".exe" as the base; no caller uses it
    // The current log name (dated with bAddDateToLogFileName) and its full path; either may be null.
    void BuildLogFilePath(CString* pszName, CString* pszPath);
    // The current log name ("%s_%s.log" / "%s.log", without extension when asked); appended to *pszDir
    // when given.
    CString BuildLogFileName(CString* pszDir, int bWithoutExtension);

    // ---- the file stage: all of it runs with m_pLock held (through WriteSysOut, StartLog, StopLog) or
    // before other threads can reach the object ----
    int IsLogFileOpen() const;
    int OpenLogFile();
    int WriteSysOutBase(LPCWSTR text);
    int WriteSysOutBaseFlushed(LPCWSTR text);  // flushed after every write; no caller uses it
    int CloseLogFile();
    void WriteLogHeaderFooter(int bStart, CString szText);
    void RenameLogFileW();

    // ---- housekeeping (the log file must be closed; nothing happens without names) ----
    // Files kept (dated names) or moved up one number (numbered names); 0 when nothing was done.
    int RotateOldLogFiles();
    int DeleteAllLogFiles();    // every log and backup of the program in the log folder; the number deleted
    int DeleteAllLogFilesW();
    int DeleteLogFileAndBak();  // closes the log and deletes it and its backup; no caller uses it
    // There is no external disk to move old logs to: always 0 (not moved) with an empty reason.
    int MoveOldLogFiles(CString* pszReason, int nUnused);

    // Lines written to log files since the last flush (process-wide, as the flush rule counts them).
    static int GetWritesSinceFlush();

    // Members, as the logger's tests and its file stage use them.
    CString m_szProgramDir;
    CString m_szExeName;
    int m_nLogMode = 0;     // file filter: 0 every kind, 1 kinds 1-3, 2 kind 4 (kind 5 always passes)
    int m_bLogEnabled = 0;  // file output switch
    CString m_szLogFileName;
    CString m_szLogIniPath;
    CString m_szLogDir;
    CString m_szLogFilePath;
    CString m_szLogBaseName;
    LogIniSettings m_sLogIni;
    int m_bError = 0;       // once set, the file is never opened again
    int m_bFileOpen = 0;
    int m_hLogFile = -1;    // descriptor of the open log file, -1 none
    int m_bHeaderWritten = 0;
    CTime m_tStart;
    int m_nLastDay = -1;    // day of the month of the last line bound for the file
    CCriticalSection* m_pLock = nullptr;

private:
    static const wchar_t* PrefixPattern(int kind);
    void Construct();
    void HandleNewDay(const CTime& now);
    int WriteUtf8(LPCWSTR text, const std::string& utf8, bool alwaysFlush);
    void ShutDownAtExit();

    CString m_szProgramPath;        // the program file the names are built from
    bool m_bAppendOnOpen = false;   // the next open keeps what the file holds (same name after a day change)
    bool m_bShutDown = false;       // the process is exiting: debugger output only
    // The last prefix made, for its second and kind (under m_pLock): a burst of lines formats it once.
    std::int64_t m_nPrefixTime = -1;
    int m_nPrefixKind = -1;
    CString m_szPrefix;
};

// The process-wide logger (CSysOut::Instance()); see the file comment for when it is bound.
extern CSysOut& g_SysOut;

// Hands one formatted text to the process-wide logger; the logger's WriteSysOut result.
int WriteSysOutText(const CString& text, int kind);
// Writes a line built beforehand as it is (its text up to a NUL, as "%s" takes it), with the kind's
// prefix and a line break: what WriteLnToLog(L"%s", text) and its siblings write, without the formatting,
// for lines written for every received datagram. The logger's WriteSysOut result.
int WriteLnTextToLog(int kind, std::wstring_view text);

namespace zf::log_detail {
// Formats the text and hands it to the logger; never throws. When memory for the text runs out, the
// report "<frontEnd>() - nepodarilo se alokovat ..." goes to the debugger output (and, with
// reportToLog, to the logger as an error line) and the result is 0.
int Emit(const char* frontEnd, int kind, bool newLine, bool reportToLog, const wchar_t* format,
         const zf::fmt::Arg* args, size_t count) noexcept;

template <class... A>
int Write(const char* frontEnd, int kind, bool newLine, bool reportToLog, const wchar_t* format, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return Emit(frontEnd, kind, newLine, reportToLog, format, nullptr, 0);
    } else {
        const zf::fmt::Arg list[] = {zf::fmt::MakeArg(args)...};
        return Emit(frontEnd, kind, newLine, reportToLog, format, list, sizeof...(A));
    }
}
} // namespace zf::log_detail

template <class... A> int WriteToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteToLog", kLogPlain, false, false, f, a...); }
template <class... A> int WriteWarnToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteWarnToLog", kLogWarning, false, false, f, a...); }
template <class... A> int WriteImportToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteImportToLog", kLogImportant, false, false, f, a...); }
template <class... A> int WriteErrToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteErrToLog", kLogError, false, false, f, a...); }
template <class... A> int WriteToDaliLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteToDaliLog", kLogDali, false, false, f, a...); }
template <class... A> int WriteForceToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteForceToLog", kLogForce, false, false, f, a...); }
template <class... A> int WriteLnToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteLnToLog", kLogPlain, true, false, f, a...); }
template <class... A> int WriteLnWarnToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteLnWarnToLog", kLogWarning, true, false, f, a...); }
template <class... A> int WriteLnImportToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteLnImportToLog", kLogImportant, true, false, f, a...); }
template <class... A> int WriteLnErrToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteLnErrToLog", kLogError, true, false, f, a...); }
template <class... A> int WriteLnToDaliLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteLnToDaliLog", kLogDali, true, false, f, a...); }
template <class... A> int WriteLnForceToLog(const wchar_t* f, const A&... a) { return zf::log_detail::Write("WriteLnForceToLog", kLogForce, true, false, f, a...); }
// The kind is the caller's; a kind outside 0 to 5 gets the "[Unknown]" prefix.
template <class... A> int WriteToLogBase_pokus(int kind, int bAddNewLine, const wchar_t* f, const A&... a) {
    return zf::log_detail::Write("WriteToLogBase_pokus", kind, bAddNewLine != 0, true, f, a...);
}
