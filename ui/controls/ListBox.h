// CListBox: a single-selection list box (a QListWidget). Setting the selection by code raises no
// selection-change notification; the user's selection does. A double click anywhere in the list box,
// on a line or not, raises the double-click notification.
#pragma once

#include "ui/controls/SelChangeNotifier.h"
#include "ui/controls/Wnd.h"

#include <QListWidget>

#include <functional>

class CListBox : public CWnd {
public:
    static constexpr int LB_ERR = -1;

    CListBox() = default;
    explicit CListBox(QWidget* widget) : CWnd(widget) {}

    int GetCount() const;
    int GetCurSel() const;  // LB_ERR (-1) when no line is selected
    int SetCurSel(int index);  // -1 clears the selection
    int AddString(const wchar_t* text);  // returns the new line's index
    // Appends the lines in one insertion: far cheaper than line by line for thousands of them.
    void AddStrings(const QStringList& lines);
    int InsertString(int index, const wchar_t* text);  // -1 appends
    int DeleteString(int index);  // returns the remaining count
    void ResetContent();
    int GetText(int index, CString& text) const;  // the text length, LB_ERR for a bad index
    CString GetText(int index) const;
    int GetTextLen(int index) const;
    // FALSE holds the list box's repainting; TRUE lets it repaint again, all of it once.
    void SetRedraw(BOOL bRedraw);
};

// The widget behind CListBox; it reports the user's selection changes and double clicks.
class ListBoxWidget : public QListWidget, public SelChangeNotifier {
public:
    explicit ListBoxWidget(QWidget* parent = nullptr);

    void SetDblClkCallback(std::function<void()> cb) { m_onDblClk = std::move(cb); }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    std::function<void()> m_onDblClk;
};
