// User-interface hooks that record every call, registered for the lifetime of the object; the waits that
// pass through them are counted apart (and run in place).
#pragma once

#include "platform/winapi/UiHooks.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace zf::test {

// Installs itself as the process's UI hooks on construction and puts back whatever hooks were
// there on destruction, so nested instances must end in reverse order of creation. Each visible
// effect becomes a short text line under a mutex, drained by Take(). Message boxes return the
// preset answer, and blocking waits are only counted and run on the calling thread.
class RecordingUiHooks : public CUiHooks {
public:
    RecordingUiHooks() { m_previous = SetUiHooks(this); }
    ~RecordingUiHooks() override { SetUiHooks(m_previous); }

    void SetCursorShape(int id) override { Note("shape " + std::to_string(id)); }
    void SetCursorVisible(bool visible) override { Note(visible ? "visible" : "hidden"); }
    void MessageBeep(UINT type) override { Note("msgbeep " + std::to_string(type)); }
    void Beep(DWORD freq, DWORD ms) override { Note("beep " + std::to_string(freq) + " " + std::to_string(ms)); }
    int MessageBox(const CString& text, const CString&, UINT type) override {
        Note("box " + std::to_string(type) + " " + zf::cp::EncodeUtf8(text.view()));
        return answer;
    }
    // Only SM_TABLETPC is answered, from tablet; every other metric reads as 0, and the query is
    // not recorded.
    int GetSystemMetrics(int index) override { return index == SM_TABLETPC ? tablet : 0; }
    bool SetMonitorPower(bool on) override {
        Note(on ? "monitor on" : "monitor off");
        return true;
    }

    // Counted before fnWait runs, so a wait that never returns still shows in waits.
    void RunBlockingWait(const std::function<void()>& fnWait) override {
        ++waits;
        fnWait();
    }

    // Swaps the recorded list out under the lock, so each call returns only what happened since
    // the previous Take.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<std::string> out;
        out.swap(m_calls);
        return out;
    }

    int answer = zf::msgbox::kIdYes;
    int tablet = 0;
    std::atomic<int> waits{0};

private:
    void Note(std::string s) {
        std::lock_guard<std::mutex> g(m_lock);
        m_calls.push_back(std::move(s));
    }
    std::mutex m_lock;
    std::vector<std::string> m_calls;
    CUiHooks* m_previous = nullptr;
};

} // namespace zf::test
