// CTabCtrl: a row of tabs (a QTabBar) without pages of its own; the dialog shows the page that belongs
// to a tab. Selecting a tab by code raises no selection-change notification; the user's choice does.
#pragma once

#include "ui/Wnd.h"

#include <QTabBar>

#include <functional>

class CTabCtrl : public CWnd {
public:
    CTabCtrl() = default;
    explicit CTabCtrl(QWidget* widget) : CWnd(widget) {}

    int InsertItem(int index, const wchar_t* text);  // returns the new tab's index, -1 on failure
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // returns the previous selection, -1 on failure
    BOOL DeleteAllItems();
};

class TabBarWidget : public QTabBar {
public:
    explicit TabBarWidget(QWidget* parent = nullptr);
    void SetSelChangeCallback(std::function<void()> cb) { m_onSelChange = std::move(cb); }
    template <class F>
    void Quietly(F&& f) {
        const bool was = m_quiet;
        m_quiet = true;
        f();
        m_quiet = was;
    }

private:
    std::function<void()> m_onSelChange;
    bool m_quiet = false;
};
