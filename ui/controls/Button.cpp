/*
 * Reads and sets the check state of the Qt button that the wrapped widget is, choosing by type:
 * check box first, then radio button, then any other checkable button. A push button of its own
 * draws its text wrapped over several lines on top of the normally drawn button, which is painted
 * without text.
 */
#include "ui/controls/Button.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

int CButton::GetCheck() const {
    if (auto* box = qobject_cast<QCheckBox*>(m_widget.data())) {
        switch (box->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    if (auto* b = qobject_cast<QAbstractButton*>(m_widget.data())) {
        // A button that is not checkable always reads as unchecked.
        return b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    return BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (auto* box = qobject_cast<QCheckBox*>(m_widget.data())) {
        // The third state is for code only: a click still goes between checked and unchecked.
        box->setTristate(check == BST_INDETERMINATE);
        box->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        return;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(m_widget.data())) {
        // An exclusive group keeps one button checked; clearing by code lifts that for the moment.
        QButtonGroup* group = radio->group();
        const bool groupExclusive = group && group->exclusive();
        const bool autoExclusive = radio->autoExclusive();
        // Checking keeps exclusivity on, so the other buttons of the set are cleared as usual;
        // only clearing lifts it, and both flags go back to their earlier values afterwards.
        if (check != BST_CHECKED) {
            if (group) group->setExclusive(false);
            radio->setAutoExclusive(false);
        }
        radio->setChecked(check == BST_CHECKED);
        radio->setAutoExclusive(autoExclusive);
        if (group) group->setExclusive(groupExclusive);
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(m_widget.data())) {
        if (b->isCheckable()) b->setChecked(check == BST_CHECKED);
    }
}

void MultiLinePushButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    // The text is taken out so the style draws the frame and focus without it; it is drawn again
    // below with word wrap.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // The contents area is narrowed by 2 pixels on each side, so wrapped lines stay clear of the
    // frame.
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    // A disabled button takes the palette's disabled text colour.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text);
}
