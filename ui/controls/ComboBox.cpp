/*
 * Carries out CComboBox's calls on the QComboBox behind the wrapped widget pointer. When that
 * widget is gone or is not a combo box, readers return 0, CB_ERR or an empty text, and writers do
 * nothing or return CB_ERR. Indexes outside 0 to count−1 are refused, except that insertion also
 * takes count, and any negative index appends.
 */
#include "ui/controls/ComboBox.h"

#include "ui/controls/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {
QComboBox* Combo(const QPointer<QWidget>& w) { return qobject_cast<QComboBox*>(w.data()); }
} // namespace

int CComboBox::GetCount() const { return Combo(m_widget) ? Combo(m_widget)->count() : 0; }

int CComboBox::GetCurSel() const { return Combo(m_widget) ? Combo(m_widget)->currentIndex() : CB_ERR; }

int CComboBox::SetCurSel(int index) {
    QComboBox* c = Combo(m_widget);
    if (!c) return CB_ERR;
    // Any placeholder text is dropped first, so a cleared selection shows an empty box.
    if (!c->isEditable()) c->setPlaceholderText(QString());
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

int CComboBox::AddString(const wchar_t* text) { return InsertString(-1, text); }

int CComboBox::InsertString(int index, const wchar_t* text) {
    QComboBox* c = Combo(m_widget);
    if (!c || index > c->count()) return CB_ERR;
    const int at = index < 0 ? c->count() : index;
    const int keep = c->currentIndex();
    // Each new item starts with data 0.
    c->insertItem(at, ToQString(text), QVariant::fromValue<qulonglong>(0));
    // A drop-down list selects its first item when it gets one; the platform's does not.
    if (keep < 0 && c->currentIndex() >= 0) c->setCurrentIndex(-1);
    return at;
}

int CComboBox::DeleteString(int index) {
    QComboBox* c = Combo(m_widget);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    c->removeItem(index);
    // Returns the number of items left after the removal.
    return c->count();
}

void CComboBox::ResetContent() {
    if (QComboBox* c = Combo(m_widget)) c->clear();
}

void CComboBox::GetLBText(int index, CString& text) const { text = GetLBText(index); }

CString CComboBox::GetLBText(int index) const {
    QComboBox* c = Combo(m_widget);
    if (!c || index < 0 || index >= c->count()) return CString();
    return FromQString(c->itemText(index));
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    QComboBox* c = Combo(m_widget);
    if (!c || index < 0 || index >= c->count()) return 0;
    // The data is stored as qulonglong and cut to DWORD_PTR on the way out.
    return static_cast<DWORD_PTR>(c->itemData(index).toULongLong());
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    QComboBox* c = Combo(m_widget);
    if (!c || index < 0 || index >= c->count()) return CB_ERR;
    c->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

int CComboBox::SetDroppedWidth(int width) {
    QComboBox* c = Combo(m_widget);
    if (!c) return CB_ERR;
    c->view()->setMinimumWidth(width);
    return width;
}

int CComboBox::GetDroppedWidth() const {
    QComboBox* c = Combo(m_widget);
    // The list opens at least as wide as the box, so the larger of the two widths is reported.
    return c ? std::max(c->view()->minimumWidth(), c->width()) : CB_ERR;
}
