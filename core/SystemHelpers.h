// Small wrappers of operating-system services: the mouse cursor, the calling thread's priority, click
// sounds and beeps, restarting or shutting down the machine, the program's command line, starting
// programs and documents, finding a menu item by its text, stopping a worker thread and the monitors'
// power.
//
// The cursor and sound calls act through the user interface's hooks (platform/winapi/UiHooks.h) and do nothing
// until the dialog layer registers them.
#pragma once

#include "platform/winapi/CMenu.h"
#include "platform/winapi/CString.h"
#include "platform/winapi/Handle.h"
#include "platform/winapi/UiHooks.h"
#include "platform/posix/WorkerThread.h"

#include <concepts>

// Cursor (user-interface thread). pszStdCursor is a standard cursor id such as IDC_WAIT, or null.
void ShowCursorForced(int nShow, HCURSOR hOldCursor, const wchar_t* pszStdCursor);
void SetStdCursorAndShow(const wchar_t* pszStdCursor);
void HideCursorForced();

// Thread priority: with bRestore 0 saves the calling thread's priority in the one process-wide slot and
// sets nPriority; with bRestore set, sets the saved priority again.
void SetCurrentThreadPriority(int nPriority, int bRestore);

// Sounds. Modes: -1 repeat the remembered mode and settings, 0 none, 1 (taken as 2) to 6 WAV files
// (silent: PlayWavFile plays nothing), 7 beep, 8 to 10 message beep, others none; any mode but -1 is
// remembered together with the four settings.
void PlayClickSound(int nMode, const CString& szWavFile, int nMsgBeepType, int nBeepFreq, int nBeepDuration);
void PlayWavFile(const CString& szFile, int nFlags);
void MessageBeepOrDefault(int nType);             // a negative type: 0
void BeepOrDefault(int nFreq, int nDuration);     // negative: 1000 Hz, 100 ms

// System.
int GetTabletPCFlag(int* pnValue);
// Asks the user first (unless a Tablet PC), then asks the system to restart (forced when bForce is 1
// or on a Tablet PC).
void RestartWindows(int bForce, int bUnused);
// Asks (unless bNoQuestion) with szQuestion or the default question, then asks the system to power off.
void ShutDownWindows(int bNoQuestion, const CString& szQuestion);
int SetMonitorPower(int bOn);
// Argument nIndex of the program's command line (0: the program as it was started); empty when out of
// range or unreadable.
CString GetCommandLineArg(int nIndex);

// Starting programs (see platform/posix/Process.h for how a file is found and started). A start that fails
// logs one error line naming the program with the system's error, which GetLastError() still holds after it.
// Starts and, when nWaitMs >= 0, waits for the process nWaitMs ms (0: without limit); 1 when started.
int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int nWaitMs);
// Starts hidden in pszDirectory without waiting; *phProcess (may be null) receives the process handle,
// which the caller then closes. 1 when started.
int RunProgramEx(const wchar_t* pszFile, const wchar_t* pszParameters, const wchar_t* pszDirectory, int bNoAsync,
                 HANDLE* phProcess);
// Runs szFile hidden (elevated when bElevated) and waits nWaitMs ms (negative: without limit). 1 only
// when the process ended within the wait. A process still running after a positive wait is ended with
// everything it started (its process group), so no script outlives its caller's wait.
int RunHiddenAndWait(const CString& szFile, int nWaitMs, int bElevated);
// The error line of a start that failed: "<pszFunction>() - ..." naming szFile with GetLastError(), which
// still holds that error afterwards.
void LogStartFailure(const wchar_t* pszFunction, const CString& szFile);

// Position of the first item whose whole text equals pszText (case-sensitive), -1 when none or when
// pMenu is null or not a menu.
int FindMenuItemByText(CMenu* pMenu, const wchar_t* pszText);

// Stops a worker thread and disposes of its object. The thread is asked to end (its loop gets the quit
// message) and waited for nWaitMs ms (negative: 1200). A thread that ends is logged as ended
// ("skoncilo dobrovolne"); one that never ran as "skoncilo samo". There is no safe way to kill a thread
// here: one that does not end in time is logged ("neodstreleno") and left running, and its object is
// never deleted (it is left to the thread). Unless bKeepObject is set, an ended thread's object is deleted
// when it does not delete itself (m_bAutoDelete 0) and *ppThread becomes null in every case. An object that
// deletes itself is waited for by its thread id, since it may be gone as soon as its thread ends.
void StopWorkerThread(CWinThread** ppThread, const CString& szCaller, const CString& szThreadName, int nWaitMs,
                      int bKeepObject);

// The same for a pointer to a derived worker class.
template <class T>
    requires(std::derived_from<T, CWinThread> && !std::same_as<T, CWinThread>)
void StopWorkerThread(T** ppThread, const CString& szCaller, const CString& szThreadName, int nWaitMs, int bKeepObject) {
    if (!ppThread) return;
    CWinThread* base = *ppThread;
    StopWorkerThread(&base, szCaller, szThreadName, nWaitMs, bKeepObject);
    if (!base) *ppThread = nullptr;
}
