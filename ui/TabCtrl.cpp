/*
 * Carries out CTabCtrl's item calls on the TabBarWidget behind the wrapped widget pointer, and
 * each call returns its failure value when that widget is missing. Changes made by code run inside
 * the bar's Quietly, which keeps its quiet flag set while they happen.
 */
#include "ui/TabCtrl.h"

#include "ui/QtText.h"

TabBarWidget::TabBarWidget(QWidget* parent) : QTabBar(parent) {
    setDrawBase(true);
    setExpanding(false);
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        NotifySelChange();
    });
}

namespace {
// dynamic_cast gives null both for a deleted widget (the QPointer is then null) and for one that
// is not a TabBarWidget.
TabBarWidget* Tabs(const QPointer<QWidget>& w) { return dynamic_cast<TabBarWidget*>(w.data()); }
} // namespace

int CTabCtrl::InsertItem(int index, const wchar_t* text) {
    TabBarWidget* t = Tabs(m_widget);
    if (!t || index < 0) return -1;
    int at = -1;
    // An index past the end appends: with three tabs, index 10 inserts at 3.
    t->Quietly([&] { at = t->insertTab(std::min(index, t->count()), ToQString(text)); });
    return at;
}

int CTabCtrl::GetItemCount() const { return Tabs(m_widget) ? Tabs(m_widget)->count() : 0; }

int CTabCtrl::GetCurSel() const { return Tabs(m_widget) ? Tabs(m_widget)->currentIndex() : -1; }

int CTabCtrl::SetCurSel(int index) {
    TabBarWidget* t = Tabs(m_widget);
    if (!t || index < 0 || index >= t->count()) return -1;
    const int previous = t->currentIndex();
    t->Quietly([&] { t->setCurrentIndex(index); });
    return previous;
}

BOOL CTabCtrl::DeleteAllItems() {
    TabBarWidget* t = Tabs(m_widget);
    if (!t) return FALSE;
    t->Quietly([&] {
        while (t->count() > 0) t->removeTab(t->count() - 1);
    });
    return TRUE;
}
