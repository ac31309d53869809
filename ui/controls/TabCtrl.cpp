#include "ui/controls/TabCtrl.h"

#include "ui/controls/QtText.h"
#include "ui/controls/WholePixelFrame.h"

#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

TabBarWidget::TabBarWidget(QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);  // the pages' frame is drawn instead
    setExpanding(false);
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        NotifySelChange();
    });
}

namespace {
TabBarWidget* Tabs(const QPointer<QWidget>& w) { return dynamic_cast<TabBarWidget*>(w.data()); }
} // namespace

int CTabCtrl::InsertItem(int index, const wchar_t* text) {
    TabBarWidget* t = Tabs(m_widget);
    if (!t || index < 0) return -1;
    int at = -1;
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

int TabBarWidget::RowHeight() const { return count() > 0 ? tabRect(0).bottom() + 1 : QTabBar::sizeHint().height(); }

QRect TabBarWidget::DisplayRect() const {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 1;
    return QRect(0, RowHeight(), width(), height() - RowHeight()).adjusted(frame, frame, -frame, -frame);
}

void TabBarWidget::wheelEvent(QWheelEvent* event) { event->ignore(); }

void TabBarWidget::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame pane;
    pane.initFrom(this);
    pane.rect = QRect(0, RowHeight() - 1, width(), height() - RowHeight() + 1);
    pane.shape = shape();
    pane.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    pane.tabBarSize = QSize(width(), RowHeight());
    DrawOnWholePixels(painter, pane.rect, [&](const QRect& rect) {
        pane.rect = rect;
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
    });
    PaintTabRow(painter);
}

// The style draws the selected tab on down to the bar's bottom edge, and this bar is as tall as the whole
// control: the tab would cover the top of its page. So the tabs are drawn into their own row only, reaching
// just over the pane's top line as a selected tab should, the selected one last, over its neighbours.
void TabBarWidget::PaintTabRow(QStylePainter& painter) {
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    QRegion row(0, 0, width(), RowHeight() + std::max(overlap, 1));
    // The scroll buttons of a row too long for the bar draw themselves; no tab shows through them.
    for (const QToolButton* button : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->isVisible()) row -= button->geometry();
    }
    painter.setClipRegion(row);
    const auto paintTab = [&](int index) {
        QStyleOptionTab tab;
        initStyleOption(&tab, index);
        if (!(tab.state & QStyle::State_Enabled)) tab.palette.setCurrentColorGroup(QPalette::Disabled);
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    };
    for (int i = 0; i < count(); ++i) {
        if (i != currentIndex() && isTabVisible(i)) paintTab(i);
    }
    if (currentIndex() >= 0) paintTab(currentIndex());
}

QRect CTabCtrl::GetDisplayRect() const { return Tabs(m_widget) ? Tabs(m_widget)->DisplayRect() : QRect(); }
