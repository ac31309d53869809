#include "ui/controls/Edit.h"

#include <QLineEdit>

void CEdit::SetLimitText(int maxChars) {
    if (auto* e = qobject_cast<QLineEdit*>(m_widget.data())) e->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* e = qobject_cast<QLineEdit*>(m_widget.data())) e->setReadOnly(readOnly != 0);
}
