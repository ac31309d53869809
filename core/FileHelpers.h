// File helpers: opening and closing files, writing texts (as UTF-8) and binary data to an open file,
// reading text or binary chunks from it, reading and writing whole files, the last free-memory record of a
// memory log and the conversion of a log's lighting-bus ("[DALI]") lines into a CSV file.
//
// A file handle is a file descriptor; kInvalidFileHandle (-1) is none. The helpers never own the handles
// they are given; CloseFileHandle closes one and makes it invalid. Writes go on over partial writes.
// Failures are reported through the result and, as each function says, an error message box
// (ShowLibraryMessageBox), an error log line or an error text out; the platform error number in a report
// is the platform's (zf::sys::ErrorFromErrno), which also becomes the thread's last error. Nothing throws.
//
// Texts are written as UTF-8 without byte-order mark or terminator. Outputs given as pointers may be null.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

inline constexpr int kInvalidFileHandle = -1;

// 1 opened; 0 failed (with an error log line). *phFile gets the handle, invalid on failure. A file
// opened for writing is created anew.
int OpenFileForWrite(CString szPath, int* phFile);
int OpenFileForRead(CString szPath, int* phFile);
// Closes a valid handle and makes it invalid; a null pointer is reported to the debug trace.
void CloseFileHandle(int* phFile);

// The text as UTF-8; flushed to the disk with bFlush. Failure: with bShowError a message box naming the
// file (when a name is given); result 0.
int WriteToTextFile(int hFile, CString szText, int bFlush, int bShowError, CString szFileName);
// One read of at most 2047 bytes, converted from UTF-8 up to its first 0 byte; with bStripLf a line feed
// that ends the bytes read is dropped (a CR before it stays). *pnBytes = the bytes read (0 at the end of
// the file, which also succeeds). Failure: a message box (bShowError) or an error log line; result 0.
int ReadFromTextFile(int hFile, CString* pszText, int* pnBytes, int bStripLf, int bShowError, CString szFileName);
// 0 without a report for null data or a negative count. Failure: a message box (bShowError) or an
// error log line; *pnWritten = 0 and result 0.
int WriteToBinFile(int hFile, const void* pData, int nBytes, int* pnWritten, int bFlush, int bShowError, CString szFileName);
// Reads up to nBytes; *pbEof = 1 exactly when the read succeeded with 0 bytes. The result is the read's
// success; a failure is reported by a message box (bShowError) or an error log line.
int ReadFromBinFile(int hFile, void* pBuffer, int nBytes, DWORD* pdwRead, int* pbEof, int bShowError, CString szFileName);

// The whole file in a new C-heap buffer (release it with free()) holding its bytes and one 0 byte after
// them; *pnLength = the number of bytes. On failure *a_ppData = null, *pnLength = the bytes read so far,
// *pszError = the reason, result 0.
int ReadWholeFile(CString szPath, BYTE** a_ppData, int* pnLength, CString* pszError);
// Writes the bytes to a file created anew; *pnWritten = the bytes written. Null data or no bytes: no
// file, result 0.
int WriteWholeFile(CString szPath, const void* a_pData, int a_dwBytesLen, int* pnWritten, CString* pszError);
// Writes the text as UTF-8 to a file created anew; with bShowError each failure (open, write, close)
// shows a message box. An empty path gives 0 without a report.
int SaveTextFile(CString szPath, CString szText, int bShowError, int* pnWritten);

// The last "<FailSave ... />" record of a memory log, older or newer form: date-time, free memory (with
// " B" or " KB"), available page file and change of free memory ("n/a" when the record has none). The
// outs are written only on success.
int ReadFreeMemRecord(CString szPath, CString* pszDateTime, CString* pszFreeMem, CString* pszAvailPgFile,
                      CString* pszChangeFreeMem);
// Writes the log's lines that begin with "[DALI]" (with bOnlyInfo only those containing "-i-") to a CSV
// file created anew, without that prefix and with ";" at the columns 18, 24, 29, 38 and 46 where the line
// has characters there before its line end. 1 converted, 0 when a file cannot be opened, read or written.
int ConvertDaliLogToCsv(CString szLogPath, CString szCsvPath, int bOnlyInfo);
