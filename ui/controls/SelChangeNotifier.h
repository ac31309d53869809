// The selection-change notification of a list-like widget: the user's changes raise it, changes made by
// code inside Quietly() do not (the dialogs set selections while filling themselves).
#pragma once

#include <QScopeGuard>

#include <functional>
#include <utility>

class SelChangeNotifier {
public:
    void SetSelChangeCallback(std::function<void()> cb) { m_onSelChange = std::move(cb); }
    // Runs a change made by code without notifying. A change that an exception cuts short (memory that ran
    // out in a fill) leaves the user's changes notified, as before it.
    template <class F>
    void Quietly(F&& f) {
        const auto restore = qScopeGuard([this, was = m_quiet] { m_quiet = was; });
        m_quiet = true;
        f();
    }

protected:
    // The widget's selection changed: notifies unless the change came from code.
    void NotifySelChange() {
        if (!m_quiet && m_onSelChange) m_onSelChange();
    }

private:
    std::function<void()> m_onSelChange;
    bool m_quiet = false;
};
