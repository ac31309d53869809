// CTabCtrl: a row of tabs (a QTabBar) without pages of its own; the dialog shows the page that belongs
// to a tab. Selecting a tab by code raises no selection-change notification; the user's choice does.
#pragma once

#include "ui/controls/SelChangeNotifier.h"
#include "ui/controls/Wnd.h"

#include <QTabBar>

class QStylePainter;

class CTabCtrl : public CWnd {
public:
    CTabCtrl() = default;
    explicit CTabCtrl(QWidget* widget) : CWnd(widget) {}

    int InsertItem(int index, const wchar_t* text);  // returns the new tab's index, -1 on failure
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // returns the previous selection, -1 on failure
    BOOL DeleteAllItems();
    // The area below the row of tabs, inside the frame, where the dialog shows a tab's page (in the
    // tab control's own coordinates).
    QRect GetDisplayRect() const;
};

// The widget behind CTabCtrl: the row of tabs on top of a framed area for the pages, which are its
// children. It reports the user's tab changes.
class TabBarWidget : public QTabBar, public SelChangeNotifier {
public:
    explicit TabBarWidget(QWidget* parent = nullptr);
    QRect DisplayRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The wheel goes on to the window, which scrolls where the screen is too small for it: the platform's
    // tab control takes no wheel, and over a page it would switch the page under the user's hand.
    void wheelEvent(QWheelEvent* event) override;

private:
    int RowHeight() const;
    void PaintTabRow(QStylePainter& painter);
};
