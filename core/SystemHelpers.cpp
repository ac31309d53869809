#include "core/SystemHelpers.h"

#include "core/SysOut.h"
#include "platform/posix/Process.h"
#include "platform/posix/SystemPower.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/winapi/SystemError.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace {

// The priority SetCurrentThreadPriority read before its last change (one slot for all threads).
std::atomic<int> g_nSavedThreadPriority{THREAD_PRIORITY_NORMAL};

// What PlayClickSound remembers for its repeat mode. Callers on several threads overwrite each other's
// settings, as they may; the lock only keeps the text intact.
struct ClickSettings {
    std::mutex lock;
    int nMode = 1;
    CString szWavFile;
    int nMsgBeepType = -1;
    int nBeepFreq = -1;
    int nBeepDuration = -1;
};

ClickSettings& Click() {
    static ClickSettings settings;
    return settings;
}

const wchar_t* const kRestartQuestion =
    L"There Windows system is desktop Windows. Are you sure to restart? If not, it is necessary program close a run again.";
const wchar_t* const kShutDownQuestion =
    L"There Windows system is desktop Windows. Are you sure to turn off? If not, it is necessary program close a run again.";

} // namespace

void LogStartFailure(const wchar_t* pszFunction, const CString& szFile) {
    const DWORD err = GetLastError();
    WriteLnErrToLog(L"%s() - nepodarilo se spustit program \"%s\" (Err.kod: %i)!", pszFunction, szFile, static_cast<int>(err));
    SetLastError(err);
}

void ShowCursorForced(int nShow, HCURSOR hOldCursor, const wchar_t* pszStdCursor) {
    if (pszStdCursor) {
        if (hOldCursor) DestroyCursor(hOldCursor);
        const HCURSOR cursor = LoadCursor(nullptr, pszStdCursor);
        if (cursor) SetCursor(cursor);
    }
    if (nShow < 0) nShow = 1;
    if (nShow) {
        while (ShowCursor(TRUE) < 0) {
        }
    } else {
        while (ShowCursor(FALSE) >= 0) {
        }
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        SetCursor(nullptr);
    }
}

void SetStdCursorAndShow(const wchar_t* pszStdCursor) {
    SetCursor(LoadCursor(nullptr, pszStdCursor));
    ShowCursorForced(1, nullptr, nullptr);
}

void HideCursorForced() {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ShowCursorForced(0, nullptr, nullptr);
    SetCursor(nullptr);
}

void SetCurrentThreadPriority(int nPriority, int bRestore) {
    if (!bRestore) {
        g_nSavedThreadPriority = GetThreadPriority(GetCurrentThread());
        SetThreadPriority(GetCurrentThread(), nPriority);
    } else {
        SetThreadPriority(GetCurrentThread(), g_nSavedThreadPriority);
    }
}

void PlayClickSound(int nMode, const CString& szWavFile, int nMsgBeepType, int nBeepFreq, int nBeepDuration) {
    if (nMode == 1) nMode = 2;
    int mode, type, freq, duration;
    CString wav;
    {
        ClickSettings& s = Click();
        std::lock_guard<std::mutex> g(s.lock);
        if (nMode != -1) {
            s.nMode = nMode;
            s.szWavFile = szWavFile;
            s.nMsgBeepType = nMsgBeepType;
            s.nBeepFreq = nBeepFreq;
            s.nBeepDuration = nBeepDuration;
        }
        mode = s.nMode;
        wav = s.szWavFile;
        type = s.nMsgBeepType < 0 ? -1 : s.nMsgBeepType;
        freq = s.nBeepFreq < 0 ? -1 : s.nBeepFreq;
        duration = s.nBeepDuration < 0 ? -1 : s.nBeepDuration;
    }
    switch (mode) {
    case 1:
    case 2: PlayWavFile(wav.IsEmpty() ? CString(L"click.wav") : wav, 0); break;
    case 3: PlayWavFile(L"click-tua.wav", 0); break;
    case 4: PlayWavFile(L"click-tink.wav", 0); break;
    case 5: PlayWavFile(L"click-tock.wav", 0); break;
    case 6: PlayWavFile(L"click-mirbo.wav", 0); break;
    case 7: BeepOrDefault(freq, duration); break;
    case 8:
    case 9:
    case 10: MessageBeepOrDefault(type); break;
    default: break;
    }
}

void PlayWavFile(const CString&, int) {}

void MessageBeepOrDefault(int nType) { MessageBeep(static_cast<UINT>(nType < 0 ? 0 : nType)); }

void BeepOrDefault(int nFreq, int nDuration) {
    Beep(static_cast<DWORD>(nFreq < 0 ? 1000 : nFreq), static_cast<DWORD>(nDuration < 0 ? 100 : nDuration));
}

int GetTabletPCFlag(int* pnValue) {
    const int value = GetSystemMetrics(SM_TABLETPC);
    if (pnValue) *pnValue = value;
    return value;
}

void RestartWindows(int bForce, int /*bUnused*/) {
    const int tablet = GetTabletPCFlag(nullptr);
    if (!tablet && ShowLibraryMessageBox(kRestartQuestion, zf::msgbox::kYesNo | zf::msgbox::kIconQuestion) != zf::msgbox::kIdYes) return;
    // No privilege to enable here: systemd and polkit decide whether this user may restart.
    UINT flags = EWX_REBOOT;
    if (bForce == 1 || tablet) flags |= EWX_FORCE;
    ExitWindowsEx(flags, 0);
}

void ShutDownWindows(int bNoQuestion, const CString& szQuestion) {
    if (!bNoQuestion) {
        const CString question = szQuestion.IsEmpty() ? CString(kShutDownQuestion) : szQuestion;
        if (ShowLibraryMessageBox(question, zf::msgbox::kYesNo | zf::msgbox::kIconQuestion) != zf::msgbox::kIdYes) return;
    }
    ExitWindowsEx(EWX_SHUTDOWN, 0);
}

int SetMonitorPower(int bOn) { return GetUiHooks().SetMonitorPower(bOn != 0) ? 1 : 0; }

CString GetCommandLineArg(int nIndex) {
    if (nIndex < 0) return CString();
    try {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        if (!in) return CString();
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The arguments, each ended by a NUL.
        size_t start = 0;
        for (int i = 0; start < all.size(); ++i) {
            size_t end = all.find('\0', start);
            if (end == std::string::npos) end = all.size();
            if (i == nIndex) return CString(zf::cp::DecodeUtf8(std::string_view(all).substr(start, end - start)));
            start = end + 1;
        }
    } catch (...) {
    }
    return CString();
}

int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int nWaitMs) {
    zf::proc::LaunchRequest request;
    request.file = pszFile;
    request.parameters = pszParameters;
    const HANDLE process = zf::proc::Launch(request);
    if (!process) {
        LogStartFailure(L"RunProgram", request.file);
        return 0;
    }
    // The program is the user's: a wait that runs out leaves it running.
    if (nWaitMs >= 0) WaitForSingleObject(process, nWaitMs == 0 ? INFINITE : static_cast<DWORD>(nWaitMs));
    CloseHandle(process);
    return 1;
}

int RunProgramEx(const wchar_t* pszFile, const wchar_t* pszParameters, const wchar_t* pszDirectory, int /*bNoAsync*/,
                 HANDLE* phProcess) {
    // The start is complete when Launch returns, so "no async" needs nothing extra.
    zf::proc::LaunchRequest request;
    request.file = pszFile;
    request.parameters = pszParameters;
    request.directory = pszDirectory;
    request.hidden = true;
    const HANDLE process = zf::proc::Launch(request);
    if (!process) LogStartFailure(L"RunProgramEx", request.file);
    if (phProcess) *phProcess = process;
    else if (process) CloseHandle(process);
    return process ? 1 : 0;
}

int RunHiddenAndWait(const CString& szFile, int nWaitMs, int bElevated) {
    zf::proc::LaunchRequest request;
    request.file = szFile;
    request.verb = bElevated ? zf::proc::Verb::RunAs : zf::proc::Verb::Open;
    request.hidden = true;
    const HANDLE process = zf::proc::Launch(request);
    if (!process) {
        LogStartFailure(L"RunHiddenAndWait", request.file);
        return 0;
    }
    const DWORD wait = WaitForSingleObject(process, nWaitMs < 0 ? INFINITE : static_cast<DWORD>(nWaitMs));
    if (wait != WAIT_OBJECT_0 && nWaitMs > 0) {
        // The scripts this runs write fixed-named files; one left running would collide with the next
        // call. End it with everything it started and reap it.
        zf::proc::KillProcessGroup(process);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    return wait == WAIT_OBJECT_0 ? 1 : 0;
}

int FindMenuItemByText(CMenu* pMenu, const wchar_t* pszText) {
    if (!pMenu || !pMenu->IsMenu() || !pszText) return -1;
    const UINT count = pMenu->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i) {
        CString text;
        if (pMenu->GetMenuString(i, text, MF_BYPOSITION) > 0 && text == pszText) return static_cast<int>(i);
    }
    return -1;
}

void StopWorkerThread(CWinThread** ppThread, const CString& szCaller, const CString& szThreadName, int nWaitMs,
                      int bKeepObject) {
    if (!ppThread || !*ppThread) return;
    CWinThread* thread = *ppThread;
    const DWORD wait = nWaitMs < 0 ? 1200u : static_cast<DWORD>(nWaitMs);
    const BOOL autoDelete = thread->m_bAutoDelete;
    const DWORD id = thread->m_nThreadID;

    bool ended = true;
    if (id == 0) {
        WriteToLog(L"%s - vlakno %s (id: %0X) skoncilo samo.\n", szCaller, szThreadName, id);
    } else {
        // Ask the loop to end (a thread that is not a loop has been told by its owner's own flag), then
        // give it the time to do so.
        thread->PostThreadMessage(WM_QUIT, 0);
        // An object that deletes itself may be gone as soon as its thread ends: wait by the thread's id.
        const BOOL bEnded = autoDelete ? CWorkerThread::WaitForThreadIdEnd(id, wait) : thread->WaitForThreadEnd(wait);
        if (bEnded) {
            WriteToLog(L"%s - vlakno %s (id: %0X) skoncilo dobrovolne.\n", szCaller, szThreadName, id);
        } else {
            ended = false;
            WriteToLog(L"%s - vlakno %s (id: %0X) %sodstreleno.\n", szCaller, szThreadName, id, L"ne");
            WriteWarnToLog(L"%s - vlakno %s (id: %0X) nelze bezpecne ukoncit: bezi dal, jeho objekt se nemaze.\n",
                           szCaller, szThreadName, id);
        }
    }
    if (!bKeepObject) {
        // An object whose thread still runs is still in use by it: it is never deleted here.
        if (ended && !autoDelete) delete thread;
        *ppThread = nullptr;
    }
}
