// What the library asks of the user interface without depending on it: the mouse cursor, sounds,
// message boxes, a few system metrics, the monitors' power and its long waits.
//
// The library calls the platform-style functions below; they act through one process-wide CUiHooks
// object. Until the dialog layer registers its own (SetUiHooks), silent defaults serve: cursor and sound
// calls do nothing, a message box writes its text to the debugger output and answers as if the user
// cancelled (No for a Yes/No question), metrics are 0, the monitors cannot be switched and a wait just
// waits.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

using HWND = void*;
using HINSTANCE = void*;
using HCURSOR = struct HCURSOR__*;

inline LPCWSTR MAKEINTRESOURCEW(unsigned id) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id)); }

// Standard cursor ids (LoadCursor with no module).
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline LPCWSTR const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline LPCWSTR const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline LPCWSTR const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline LPCWSTR const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
inline LPCWSTR const IDC_HELP = MAKEINTRESOURCEW(32651);

// Message-box types and answers, with the platform's values (MB_YESNO, IDYES, ...). The dialog layer
// has its own names for the same numbers; these are the library's.
namespace zf::msgbox {
constexpr UINT kOk = 0x0, kOkCancel = 0x1, kAbortRetryIgnore = 0x2, kYesNoCancel = 0x3, kYesNo = 0x4, kRetryCancel = 0x5;
constexpr UINT kIconError = 0x10, kIconQuestion = 0x20, kIconWarning = 0x30, kIconInformation = 0x40;
constexpr UINT kTypeMask = 0xF;
constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7;
} // namespace zf::msgbox

constexpr int SM_TABLETPC = 86;

// The hooks a user interface implements. Every method may be called from any thread; an
// implementation hands GUI work to its GUI thread itself.
class CUiHooks {
public:
    virtual ~CUiHooks() = default;

    // Show the standard cursor of that id (32512 arrow, 32514 wait, ...); 0 means no cursor at all.
    virtual void SetCursorShape(int nStdCursorId);
    // The cursor display counter crossed 0: the cursor becomes visible or hidden.
    virtual void SetCursorVisible(bool bVisible);
    // The sound of a message-box type (an icon value of zf::msgbox; 0 the default sound).
    virtual void MessageBeep(UINT uType);
    // A tone of dwFreq Hz for dwDuration ms; returns when it has sounded.
    virtual void Beep(DWORD dwFreq, DWORD dwDuration);
    // A modal message box (type and answer: zf::msgbox values). An empty caption means the
    // application's title.
    virtual int MessageBox(const CString& text, const CString& caption, UINT uType);
    virtual int GetSystemMetrics(int nIndex);
    // Switch the monitors on or off; false when this cannot be done.
    virtual bool SetMonitorPower(bool bOn);
    // Runs fnWait, a step that blocks the calling thread for a while (a pause, a wait for a worker's
    // event, exchanges with units over the network), and returns once it has returned; an exception it
    // throws comes out here. The operations that call this block the user-interface thread on purpose
    // (the user gets the result when it is there, and nothing else happens meanwhile), so an
    // implementation may keep the windows painted during the wait on that thread, but must let no user
    // input act and no handler of the program run before fnWait has returned. On every other thread,
    // and by default, fnWait simply runs here.
    virtual void RunBlockingWait(const std::function<void()>& fnWait);
};

// Registers the user interface's hooks (null: the silent defaults again); returns the previous ones.
// The caller keeps the object alive until it unregisters it.
CUiHooks* SetUiHooks(CUiHooks* pHooks);
CUiHooks& GetUiHooks();

// Platform-style cursor calls. The display counter is process-wide and starts at 0 (visible while it
// is 0 or more).
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);  // standard ids only; null otherwise
HCURSOR SetCursor(HCURSOR hCursor);                              // returns the previous cursor
HCURSOR GetCursor();
int ShowCursor(BOOL bShow);                                      // returns the new display count
BOOL DestroyCursor(HCURSOR hCursor);                             // shared standard cursors stay
inline HCURSOR LoadCursor(HINSTANCE hInstance, LPCWSTR lpCursorName) { return LoadCursorW(hInstance, lpCursorName); }

BOOL MessageBeep(UINT uType);
BOOL Beep(DWORD dwFreq, DWORD dwDuration);
// A message box the library shows (the caption is the application's title); the answer of the hooks.
int ShowLibraryMessageBox(LPCWSTR lpszText, UINT nType);
int GetSystemMetrics(int nIndex);

// Runs fnWait through the hooks' RunBlockingWait and gives back what it returns. Every long wait of the
// operations that the user interface calls and waits for goes through here.
template <class F>
auto BlockingWait(F&& fnWait) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
        GetUiHooks().RunBlockingWait([&fnWait] { fnWait(); });
    } else {
        std::optional<Result> result;
        GetUiHooks().RunBlockingWait([&fnWait, &result] { result.emplace(fnWait()); });
        return std::move(*result);
    }
}
