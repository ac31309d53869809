/*
 * Implements the list box on a QListWidget subclass. The subclass reports selection changes
 * through SelChangeNotifier and left double clicks through a callback. Each CListBox call looks up
 * the widget again, returns LB_ERR when it is missing or the index is out of range, and wraps
 * changes made by code in Quietly so they raise no notification.
 */
#include "ui/controls/ListBox.h"

#include "ui/controls/QtText.h"

#include <QEvent>
#include <QMouseEvent>

ListBoxWidget::ListBoxWidget(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt emits this for changes made by code as well, and NotifySelChange drops those made inside
    // Quietly.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        NotifySelChange();
    });
}

bool ListBoxWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The first click of the pair already selected the line under the pointer.
            const bool handled = QListWidget::viewportEvent(event);
            if (m_onDblClk) m_onDblClk();
            return handled;
        }
    }
    return QListWidget::viewportEvent(event);
}

namespace {
ListBoxWidget* List(const QPointer<QWidget>& w) { return dynamic_cast<ListBoxWidget*>(w.data()); }
} // namespace

int CListBox::GetCount() const { return List(m_widget) ? List(m_widget)->count() : 0; }

int CListBox::GetCurSel() const {
    ListBoxWidget* l = List(m_widget);
    if (!l) return LB_ERR;
    const QList<QListWidgetItem*> selected = l->selectedItems();
    // In single selection at most one item is selected.
    return selected.isEmpty() ? LB_ERR : l->row(selected.first());
}

int CListBox::SetCurSel(int index) {
    ListBoxWidget* l = List(m_widget);
    if (!l) return LB_ERR;
    int result = LB_ERR;
    l->Quietly([&] {
        // Any out-of-range index clears both the selection and the current row.
        if (index < 0 || index >= l->count()) {
            l->clearSelection();
            l->setCurrentRow(-1);
        } else {
            l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            l->scrollToItem(l->item(index));
            result = index;
        }
    });
    // Only -1 counts as success when clearing. With three lines, SetCurSel(5) clears the selection
    // and returns LB_ERR.
    return index == -1 ? 0 : result;
}

int CListBox::AddString(const wchar_t* text) { return InsertString(-1, text); }

void CListBox::AddStrings(const QStringList& lines) {
    if (ListBoxWidget* l = List(m_widget)) l->Quietly([&] { l->addItems(lines); });
}

int CListBox::InsertString(int index, const wchar_t* text) {
    ListBoxWidget* l = List(m_widget);
    // An index equal to the count appends, and any negative index appends too.
    if (!l || index > l->count()) return LB_ERR;
    const int at = index < 0 ? l->count() : index;
    l->Quietly([&] { l->insertItem(at, ToQString(text)); });
    return at;
}

int CListBox::DeleteString(int index) {
    ListBoxWidget* l = List(m_widget);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    // takeItem hands over the removed item, which is freed here.
    l->Quietly([&] { delete l->takeItem(index); });
    return l->count();
}

void CListBox::ResetContent() {
    if (ListBoxWidget* l = List(m_widget)) l->Quietly([&] { l->clear(); });
}

void CListBox::SetRedraw(BOOL bRedraw) {
    if (m_widget) m_widget->setUpdatesEnabled(bRedraw != FALSE);
}

int CListBox::GetText(int index, CString& text) const {
    ListBoxWidget* l = List(m_widget);
    if (!l || index < 0 || index >= l->count()) return LB_ERR;
    text = FromQString(l->item(index)->text());
    return text.GetLength();
}

CString CListBox::GetText(int index) const {
    CString t;
    // A bad index leaves the text empty.
    GetText(index, t);
    return t;
}

int CListBox::GetTextLen(int index) const {
    CString t;
    // The length, or LB_ERR for a bad index.
    return GetText(index, t);
}
