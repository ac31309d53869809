// The user interface's side of the library's platform hooks (platform/winapi/UiHooks.h), with Qt: the mouse
// cursor, sounds (every beep is the desktop's bell), message boxes, system metrics, the monitors' power,
// and the library's waits on the user-interface thread, during which the windows keep painting while
// no user input acts (ui/services/UiThreadWait.h). The application registers one object while its windows
// exist; calls from other threads are handed to the user-interface thread.
#pragma once

#include "platform/winapi/UiHooks.h"

class QtUiHooks : public CUiHooks {
public:
    void SetCursorShape(int nStdCursorId) override;
    void SetCursorVisible(bool bVisible) override;
    void MessageBeep(UINT uType) override;
    void Beep(DWORD dwFreq, DWORD dwDuration) override;
    int MessageBox(const CString& text, const CString& caption, UINT uType) override;
    int GetSystemMetrics(int nIndex) override;
    // Through the X display's power management; false where there is no X display.
    bool SetMonitorPower(bool bOn) override;
    void RunBlockingWait(const std::function<void()>& fnWait) override;
};

// Registers Qt's hooks for the lifetime of the object.
class QtUiHooksRegistration {
public:
    QtUiHooksRegistration();
    ~QtUiHooksRegistration();
    QtUiHooksRegistration(const QtUiHooksRegistration&) = delete;
    QtUiHooksRegistration& operator=(const QtUiHooksRegistration&) = delete;

private:
    QtUiHooks m_hooks;
    CUiHooks* m_previous;
};
