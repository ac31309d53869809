/*
 * Opens, reads, writes and closes POSIX file descriptors and builds whole-file, memory-record and
 * log-to-CSV helpers on top of the single-read and single-write helpers. Each failure goes through
 * NoteLastError, which turns errno into the platform error and the thread's last error, and is
 * then reported by a message box, a log line or an error text. ScopedFile owns only the
 * descriptors these helpers open themselves and closes them on every return path. Handles passed
 * in by callers are never closed here.
 */
#include "core/FileHelpers.h"

#include "core/SysOut.h"
#include "core/TextConversion.h"
#include "platform/posix/FileIo.h"
#include "platform/posix/FileSystem.h"
#include "platform/winapi/DebugTrace.h"
#include "platform/winapi/SystemError.h"
#include "platform/winapi/UiHooks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Upper bound of one text read; the stack buffer in ReadFromTextFile is one byte larger so a
// terminator always fits.
constexpr int kTextChunkBytes = 2047;
// 0x100000 is 1,048,576 bytes: the starting capacity of ReadWholeFile's buffer and the step by
// which it grows.
constexpr int kWholeFileGrowth = 0x100000;

// The thread's last error from errno, returned for the reports.
int NoteLastError() {
    // Must run right after the failing call, before anything else can overwrite errno.
    const DWORD err = zf::sys::ErrorFromErrno(errno);
    SetLastError(err);
    return static_cast<int>(err);
}

// Write-only; the file is created when absent and cut to zero length when present.
constexpr int kCreateAnew = O_WRONLY | O_CREAT | O_TRUNC;

int OpenNative(const CString& szPath, int flags) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec; mode 0644 is used only when
    // the file is created.
    return ::open(zf::fs::ToNative(szPath.view()).c_str(), flags | O_CLOEXEC, 0644);
}

// failureLog is a log format taking the path as its one %s. Returns 1 or 0.
int OpenFile(const CString& szPath, int* phFile, int flags, const wchar_t* failureLog) {
    const int fd = OpenNative(szPath, flags);
    // Written before the error check, so on failure the caller holds kInvalidFileHandle rather
    // than a stale value.
    if (phFile) *phFile = fd < 0 ? kInvalidFileHandle : fd;
    if (fd < 0) {
        NoteLastError();
        WriteErrToLog(failureLog, szPath);
        return 0;
    }
    // The caller asked for no handle: nothing may stay open.
    if (!phFile) ::close(fd);
    return 1;
}

// An error box naming the file, or the same text without it when no name is given.
void ShowFileError(const CString& szFileName, const wchar_t* withName, const wchar_t* withoutName) {
    CString text;
    if (szFileName.IsEmpty()) text = withoutName;
    else text.Format(withName, szFileName);
    ShowLibraryMessageBox(text, zf::msgbox::kOk | zf::msgbox::kIconError);
}

// withoutName takes only the error code (%i); withName takes the file name (%s) and then the code.
void ShowFileErrorCode(const CString& szFileName, int err, const wchar_t* withName, const wchar_t* withoutName) {
    CString text;
    if (szFileName.IsEmpty()) text.Format(withoutName, err);
    else text.Format(withName, szFileName, err);
    ShowLibraryMessageBox(text, zf::msgbox::kOk | zf::msgbox::kIconError);
}

// Closes a descriptor that this file opened itself, on every path out of a helper.
class ScopedFile {
public:
    ScopedFile() = default;
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    ~ScopedFile() { Close(); }
    // Gives OpenFile* helpers a place to store the descriptor; a descriptor already held there
    // would be overwritten without being closed, so use it only on an empty object.
    int* Out() { return &m_fd; }
    int Get() const { return m_fd; }
    // True when nothing is open. The member is made invalid even when close fails, so the
    // destructor never closes the same descriptor twice.
    bool Close() {
        if (m_fd < 0) return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = kInvalidFileHandle;
        return ok;
    }

private:
    int m_fd = kInvalidFileHandle;
};

// Writes the text as UTF-8 without terminator; *pnCount (may be null) gets its byte count. False (errno
// set by a failed write) when it could not be converted or written whole.
bool WriteUtf8Text(int fd, const CString& text, int* pnCount) {
    int count = 0;
    // unique_ptr<char[]> releases the converted bytes with delete[] on every path out.
    const std::unique_ptr<char[]> utf8(CStringToUtf8Alloc(text, &count));
    if (pnCount) *pnCount = count;
    // The count is checked before the cast so a negative value never becomes a huge size_t.
    return utf8 && count >= 0 && zf::fs::WriteAll(fd, utf8.get(), static_cast<size_t>(count));
}

// Releases ReadWholeFile's buffer with free(), matching the malloc/realloc that made it and the
// free() its callers are told to use.
struct FreeDeleter {
    void operator()(BYTE* p) const { std::free(p); }
};

// Characters from the start of a line to its line end (a trailing LF and a CR before it not counted).
int ContentLength(const CString& line) {
    // Example: "ab\r\n" gives 2, "ab\n" gives 2, "ab" gives 2.
    int n = line.GetLength();
    if (n > 0 && line[n - 1] == L'\n') --n;
    if (n > 0 && line[n - 1] == L'\r') --n;
    return n;
}

// The trimmed text between the end of a key and the start of the next one (both first occurrences), with
// quotes turned into blanks when asked.
CString ValueBetween(const CString& chunk, const wchar_t* key, const wchar_t* nextKey, bool unquote) {
    // Find gives -1 for a missing key, so callers check the keys with ContainsAll first. The
    // length runs up to the first occurrence of nextKey.
    const int start = chunk.Find(key) + static_cast<int>(std::wcslen(key));
    CString value = chunk.Mid(start, chunk.Find(nextKey) - start);
    if (unquote) value.Replace(L'"', L' ');
    return value.Trim();
}

// An empty list gives true; the scan stops at the first missing key.
bool ContainsAll(const CString& chunk, std::initializer_list<const wchar_t*> keys) {
    for (const wchar_t* key : keys) {
        if (chunk.Find(key) < 0) return false;
    }
    return true;
}

} // namespace

int OpenFileForWrite(CString szPath, int* phFile) {
    return OpenFile(szPath, phFile, kCreateAnew,
                    L"OpenFileForWrite() - chyba pri otevirani souboru \"%s\" pro zapis!\n");
}

int OpenFileForRead(CString szPath, int* phFile) {
    return OpenFile(szPath, phFile, O_RDONLY, L"OpenFileForRead() - chyba pri otevirani souboru \"%s\" pro cteni!\n");
}

void CloseFileHandle(int* phFile) {
    if (!phFile) {
        DebugTrace(L"CloseFileHandle() - the handle pointer is NULL!\n");
        return;
    }
    // Only a non-negative descriptor is closed, and the result of close is ignored. The pointed-to
    // handle is made invalid in either case.
    if (*phFile >= 0) ::close(*phFile);
    *phFile = kInvalidFileHandle;
}

int WriteToTextFile(int hFile, CString szText, int bFlush, int bShowError, CString szFileName) {
    if (!WriteUtf8Text(hFile, szText, nullptr)) {
        NoteLastError();
        if (bShowError) ShowFileError(szFileName, L"Error writting to file \"%s\"!", L"Error writting to file!");
        return 0;
    }
    // The fdatasync result is ignored; a flush failure does not change the result.
    if (bFlush) ::fdatasync(hFile);
    return 1;
}

int ReadFromTextFile(int hFile, CString* pszText, int* pnBytes, int bStripLf, int bShowError, CString szFileName) {
    // One byte beyond kTextChunkBytes holds the terminator written at index length.
    char buffer[kTextChunkBytes + 1];
    const long long n = zf::fs::ReadUpTo(hFile, buffer, kTextChunkBytes);
    if (n < 0) {
        const int err = NoteLastError();
        if (bShowError) {
            ShowFileErrorCode(szFileName, err, L"Error reading from file \"%s\" (error code: %i)!",
                              L"Error reading from file (error code: %i)!");
        } else {
            WriteErrToLog(L"ReadFromTextFile() - Error reading from file (error code: %i)!\n", err);
        }
        return 0;
    }
    int length = static_cast<int>(n);
    buffer[length] = 0;
    // Set before the LF is stripped, so the count includes it: "ab\n" gives *pnBytes 3 and the
    // text "ab".
    if (pnBytes) *pnBytes = length;
    if (bStripLf && length > 0 && buffer[length - 1] == '\n') buffer[--length] = 0;
    // CStringA stops at the first 0 byte, so bytes after an embedded zero are dropped from the
    // text.
    if (pszText) *pszText = Utf8ToCString(CStringA(buffer));
    return 1;
}

int WriteToBinFile(int hFile, const void* pData, int nBytes, int* pnWritten, int bFlush, int bShowError, CString szFileName) {
    if (pnWritten) *pnWritten = 0;
    // Returns early with no report and with errno and the last error left untouched.
    if (!pData || nBytes < 0) return 0;
    if (!zf::fs::WriteAll(hFile, pData, static_cast<size_t>(nBytes))) {
        const int err = NoteLastError();
        if (bShowError) {
            ShowFileError(szFileName, L"Error writting bin.data to file \"%s\"!", L"Error writting bin.data to file!");
        } else {
            WriteErrToLog(L"WriteToBinFile() - Error writting to file \"%s\" (error code: %i)!\n", szFileName, err);
        }
        return 0;
    }
    if (bFlush) ::fdatasync(hFile);
    // Written only after the whole write succeeded; every failure path leaves the 0 set at the
    // start.
    if (pnWritten) *pnWritten = nBytes;
    return 1;
}

int ReadFromBinFile(int hFile, void* pBuffer, int nBytes, DWORD* pdwRead, int* pbEof, int bShowError, CString szFileName) {
    if (pdwRead) *pdwRead = 0;
    if (pbEof) *pbEof = 0;
    // A null buffer or a negative count is handled as a failed read with n = -1.
    const long long n = pBuffer && nBytes >= 0 ? zf::fs::ReadUpTo(hFile, pBuffer, static_cast<size_t>(nBytes)) : -1;
    if (n < 0) {
        // EINVAL gives the report a defined code instead of a leftover errno.
        if (!pBuffer || nBytes < 0) errno = EINVAL;
        const int err = NoteLastError();
        if (bShowError) {
            ShowFileErrorCode(szFileName, err, L"Error reading from file \"%s\" (error code: %i)!",
                              L"Error reading from file (error code: %i)!");
        } else {
            WriteErrToLog(L"ReadFromBinFile() - Error reading from file \"%s\" (error code: %i)!\n", szFileName, err);
        }
        return 0;
    }
    if (pdwRead) *pdwRead = static_cast<DWORD>(n);
    if (pbEof) *pbEof = n == 0 ? 1 : 0;
    return 1;
}

int ReadWholeFile(CString szPath, BYTE** a_ppData, int* pnLength, CString* pszError) {
    // An empty error text leaves the caller's *pszError as it was; length reports the bytes read
    // before the failure.
    const auto fail = [&](const CString& error, int length) {
        if (pszError && !error.IsEmpty()) *pszError = error;
        if (a_ppData) *a_ppData = nullptr;
        if (pnLength) *pnLength = length;
        return 0;
    };
    if (!a_ppData) return fail(L"a_ppData is NULL!", 0);
    ScopedFile file;
    if (!OpenFileForRead(szPath, file.Out())) {
        CString error;
        error.Format(L"Error opening file \"%s\"!", szPath);
        return fail(error, 0);
    }
    struct stat st {};
    // If fstat fails, size is -1, so the final length comparison fails.
    const long long size = ::fstat(file.Get(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    int capacity = kWholeFileGrowth;
    int length = 0;
    // One byte beyond the capacity is kept free for the trailing 0.
    std::unique_ptr<BYTE, FreeDeleter> buffer(static_cast<BYTE*>(std::malloc(static_cast<size_t>(capacity) + 1)));
    if (!buffer) return fail(CString(), 0);
    bool eof = false;
    while (!eof) {
        DWORD read = 0;
        int atEnd = 0;
        // Reads into the space left in the buffer. Failures only go to the log (FALSE), and the
        // error text for the caller is built here.
        if (!ReadFromBinFile(file.Get(), buffer.get() + length, capacity - length, &read, &atEnd, FALSE, CString())) {
            CString error;
            error.Format(L"Error reading from file \"%s\" for read!", szPath);
            return fail(error, length);
        }
        // Only a 0-byte read ends the loop; a read that fills the buffer leads to another read
        // after growing it.
        eof = atEnd != 0;
        length += static_cast<int>(read);
        if (length == capacity) {
            // Keeps capacity + 1 within int before growing by another 1 MiB.
            if (capacity > INT_MAX - 1 - kWholeFileGrowth) return fail(CString(), length);
            capacity += kWholeFileGrowth;
            BYTE* grown = static_cast<BYTE*>(std::realloc(buffer.get(), static_cast<size_t>(capacity) + 1));
            if (!grown) return fail(CString(), length);
            (void)buffer.release();
            buffer.reset(grown);
        }
    }
    file.Close();
    // The bytes read must equal the size fstat reported. Example: a 3-byte file reads 3 bytes,
    // then 0 bytes, and length 3 equals size 3. A file that changed during the read gives 0 with
    // no error text.
    if (length != size) return fail(CString(), length);
    // Writes the terminator into the reserved extra byte.
    buffer.get()[length] = 0;
    *a_ppData = buffer.release();
    if (pnLength) *pnLength = length;
    return 1;
}

int WriteWholeFile(CString szPath, const void* a_pData, int a_dwBytesLen, int* pnWritten, CString* pszError) {
    if (pnWritten) *pnWritten = 0;
    CString error;
    if (!a_pData || a_dwBytesLen <= 0) {
        error = L"a_pData is NULL or a_dwBytesLen is 0!";
    } else {
        ScopedFile file;
        if (!OpenFileForWrite(szPath, file.Out())) {
            error.Format(L"Error opening file \"%s\" for write!", szPath);
        } else if (!WriteToBinFile(file.Get(), a_pData, a_dwBytesLen, pnWritten, FALSE, FALSE, szPath)) {  // its error line names the file
            error.Format(L"Error writting from file \"%s\"!", szPath);
        } else if (!file.Close()) {
            // Data the kernel could not put away shows only at the close.
            NoteLastError();
            // A failed close means the bytes cannot be counted as stored, so the written count is
            // taken back to 0.
            if (pnWritten) *pnWritten = 0;
            error.Format(L"Error writting from file \"%s\"!", szPath);
        }
    }
    if (error.IsEmpty()) return 1;
    if (pszError) *pszError = error;
    return 0;
}

int SaveTextFile(CString szPath, CString szText, int bShowError, int* pnWritten) {
    if (szPath.IsEmpty()) return 0;
    const auto report = [&](const wchar_t* format) {
        if (!bShowError) return 0;
        CString text;
        text.Format(format, szPath);
        ShowLibraryMessageBox(text, zf::msgbox::kOk | zf::msgbox::kIconError);
        return 0;
    };
    ScopedFile file;
    // Opened here rather than by OpenFileForWrite: a failure is the message box's alone, not a log line.
    const int fd = OpenNative(szPath, kCreateAnew);
    *file.Out() = fd;
    // The descriptor is already held by file, so a later failure path still closes it.
    if (fd < 0) {
        NoteLastError();
        return report(L"Error opening file \"%s\" for write!");
    }
    int count = 0;
    if (!WriteUtf8Text(fd, szText, &count)) {
        NoteLastError();
        return report(L"Error writting to file \"%s\"!");
    }
    if (!file.Close()) {
        NoteLastError();
        return report(L"Error closing file \"%s\"!");
    }
    // The count is in UTF-8 bytes, not characters, and is reported only on full success.
    if (pnWritten) *pnWritten = count;
    return 1;
}

int ReadFreeMemRecord(CString szPath, CString* pszDateTime, CString* pszFreeMem, CString* pszAvailPgFile,
                      CString* pszChangeFreeMem) {
    ScopedFile file;
    // The file is read in chunks of at most 2047 bytes. Reading stops at the first chunk that
    // contains "<FailSave", or at the end of the file, where the chunk is empty and the key checks
    // below give 0. All keys of the record must lie in that one chunk.
    if (!OpenFileForRead(szPath, file.Out())) return 0;
    CString chunk;
    for (;;) {
        int bytes = 0;
        if (!ReadFromTextFile(file.Get(), &chunk, &bytes, TRUE, FALSE, CString())) return 0;
        if (bytes == 0 || chunk.Find(L"<FailSave") >= 0) break;
    }
    file.Close();
    CString dateTime, freeMem, availPgFile = L"n/a", changeFreeMem = L"n/a";
    // "InKB" at index 1 or later selects the newer form. Anything else is read as the older form
    // with "FreeMemory=" and "B/>".
    if (chunk.Find(L"InKB") >= 1) {
        if (!ContainsAll(chunk, {L"<FailSave", L"DateTime=", L"FreeMemInKB=", L"AvailPgFile=", L"ChangeFreeMem=", L"/>"})) return 0;
        dateTime = ValueBetween(chunk, L"DateTime=", L"FreeMemInKB=", true);
        // In the newer form quotes become blanks and are trimmed away, so FreeMemInKB="512" gives
        // "512 KB".
        freeMem = ValueBetween(chunk, L"FreeMemInKB=", L"AvailPgFile=", true) + L" KB";
        availPgFile = ValueBetween(chunk, L"AvailPgFile=", L"ChangeFreeMem=", true);
        changeFreeMem = ValueBetween(chunk, L"ChangeFreeMem=", L"/>", true);
    } else {
        if (!ContainsAll(chunk, {L"<FailSave", L"DateTime=", L"FreeMemory=", L"B/>"})) return 0;
        dateTime = ValueBetween(chunk, L"DateTime=", L"FreeMemory=", false);
        freeMem = ValueBetween(chunk, L"FreeMemory=", L"B/>", false) + L" B";
    }
    if (pszDateTime) *pszDateTime = dateTime;
    if (pszFreeMem) *pszFreeMem = freeMem;
    if (pszAvailPgFile) *pszAvailPgFile = availPgFile;
    if (pszChangeFreeMem) *pszChangeFreeMem = changeFreeMem;
    return 1;
}

int ConvertDaliLogToCsv(CString szLogPath, CString szCsvPath, int bOnlyInfo) {
    // Indexes into the line after the 6-character "[DALI]" prefix is dropped.
    static constexpr int kColumns[] = {18, 24, 29, 38, 46};
    ScopedFile log, csv;
    // If the log cannot be opened, no CSV file is created. If the CSV cannot be opened, the log is
    // closed by its ScopedFile.
    if (!OpenFileForRead(szLogPath, log.Out()) || !OpenFileForWrite(szCsvPath, csv.Out())) return 0;
    CString pending;
    for (;;) {
        CString chunk;
        int bytes = 0;
        if (!ReadFromTextFile(log.Get(), &chunk, &bytes, FALSE, FALSE, CString())) return 0;
        // A chunk with no line feed at all gets one, so the text held in pending and a last line
        // without line end are still written. At the end of the file the empty chunk becomes "\n",
        // which flushes pending.
        if (chunk.Find(L'\n') < 0) chunk += L'\n';
        pending += chunk;
        for (int lf = pending.Find(L'\n'); lf >= 0; lf = pending.Find(L'\n')) {
            CString line = pending.Left(lf + 1);
            pending = pending.Mid(lf + 1);
            // Find must be 0: the prefix has to start the line.
            if (line.Find(L"[DALI]") != 0) continue;
            if (bOnlyInfo && line.Find(L"-i-") < 0) continue;
            line = line.Mid(6);
            const int content = ContentLength(line);
            for (const int column : kColumns) {
                // Characters are replaced, not inserted, and only before the line end, so CR and
                // LF stay. Example: with 20 content characters only column 18 becomes ';'.
                if (column < content) line.SetAt(column, L';');
            }
            if (!WriteToTextFile(csv.Get(), line, FALSE, FALSE, CString())) return 0;
        }
        if (bytes == 0) break;
    }
    // The result depends on whether the CSV file closed without error.
    return csv.Close() ? 1 : 0;
}
