/*
 * Sends cursor, beep, message-box and system-metric calls to the CUiHooks object that SetUiHooks
 * installed. Without one, it falls back to a base CUiHooks that does nothing or gives a neutral
 * answer. The cursor handle and show counter live here, so the hooks hear only about changes.
 */
#include "platform/winapi/UiHooks.h"

#include "platform/posix/DebugOutput.h"

#include <atomic>

namespace {

// Never destroyed: a thread may still beep or set a cursor while static objects go at exit.
CUiHooks& SilentHooks() {
    static CUiHooks* const hooks = new CUiHooks;
    return *hooks;
}

// constinit makes these ready before dynamic initialization, so calls from other static
// constructors see null hooks and a zero count.
constinit std::atomic<CUiHooks*> g_hooks{nullptr};
constinit std::atomic<int> g_displayCount{0};
constinit std::atomic<HCURSOR> g_cursor{nullptr};

bool IsStandardCursorId(std::uintptr_t id) {
    return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651);
}

} // namespace

void CUiHooks::SetCursorShape(int) {}
void CUiHooks::SetCursorVisible(bool) {}
void CUiHooks::MessageBeep(UINT) {}
void CUiHooks::Beep(DWORD, DWORD) {}

int CUiHooks::MessageBox(const CString& text, const CString& caption, UINT uType) {
    // No user to ask: keep the text in the debugger output and take the answer that changes nothing.
    CString line;
    line.Format(L"[MessageBox] %s: %s\n", caption.IsEmpty() ? CString(L"ZevlinFinder") : caption, text);
    OutputDebugStringW(line);
    using namespace zf::msgbox;
    switch (uType & kTypeMask) {
    case kOk: return kIdOk;
    case kYesNo: return kIdNo;
    case kAbortRetryIgnore: return kIdAbort;
    default: return kIdCancel;
    }
}

int CUiHooks::GetSystemMetrics(int) { return 0; }
bool CUiHooks::SetMonitorPower(bool) { return false; }
void CUiHooks::RunBlockingWait(const std::function<void()>& fnWait) { fnWait(); }

CUiHooks* SetUiHooks(CUiHooks* pHooks) { return g_hooks.exchange(pHooks); }

CUiHooks& GetUiHooks() {
    CUiHooks* h = g_hooks.load();
    return h ? *h : SilentHooks();
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    const auto id = reinterpret_cast<std::uintptr_t>(lpCursorName);
    // Only the standard ids are accepted, and only with no instance. The id itself becomes the
    // handle, which SetCursor later passes to SetCursorShape as an int.
    if (hInstance || !IsStandardCursorId(id)) return nullptr;
    return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    const HCURSOR previous = g_cursor.exchange(hCursor);
    GetUiHooks().SetCursorShape(static_cast<int>(reinterpret_cast<std::uintptr_t>(hCursor)));
    return previous;
}

HCURSOR GetCursor() { return g_cursor.load(); }

int ShowCursor(BOOL bShow) {
    // The hooks hear only threshold crossings from a start of 0. Hiding from 0 gives -1 and hides
    // the cursor; showing again gives 0 and shows it. Deeper nesting only moves the count.
    const int count = bShow ? g_displayCount.fetch_add(1) + 1 : g_displayCount.fetch_sub(1) - 1;
    if (bShow && count == 0) GetUiHooks().SetCursorVisible(true);
    if (!bShow && count == -1) GetUiHooks().SetCursorVisible(false);
    return count;
}

BOOL DestroyCursor(HCURSOR hCursor) { return hCursor != nullptr; }

BOOL MessageBeep(UINT uType) {
    GetUiHooks().MessageBeep(uType);
    return TRUE;
}

BOOL Beep(DWORD dwFreq, DWORD dwDuration) {
    if (dwFreq < 37 || dwFreq > 32767) return FALSE;  // the platform's audible range
    GetUiHooks().Beep(dwFreq, dwDuration);
    return TRUE;
}

int ShowLibraryMessageBox(LPCWSTR lpszText, UINT nType) { return GetUiHooks().MessageBox(CString(lpszText), CString(), nType); }

int GetSystemMetrics(int nIndex) { return GetUiHooks().GetSystemMetrics(nIndex); }
