/*
 * Builds the IPv4 address control from four three-digit line edits separated by dot labels inside
 * one sunken frame. Typing a third digit, a period or a comma moves the focus to the next field.
 * Every read goes through the fields' texts: a number above 255 reads as 255, and a blank field
 * reads as 0. Writes by code go through SetFieldsQuietly, which fills all four fields and then
 * calls the change callback once. CIPAddressCtrl finds the widget on each call and packs the four
 * values into a DWORD or four BYTEs.
 */
#include "ui/controls/IPAddressCtrl.h"

#include "net/TypedValues.h"
#include "ui/controls/QtText.h"
#include "ui/controls/WholePixelFrame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QStringList>

IPAddressWidget::IPAddressWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setFrame(false);
        // The validator lets any three digits through, up to 999, so a number above 255 can be
        // typed and stays visible.
        field->setValidator(new QIntValidator(0, 999, field));
        field->installEventFilter(this);
        m_fields[static_cast<size_t>(i)] = field;
        layout->addWidget(field, 1);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
        // The captured index tells FieldEdited which of the four fields changed.
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString&) { FieldEdited(i); });
    }
    // Focusing the whole control puts the focus in the first field.
    setFocusProxy(m_fields[0]);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void IPAddressWidget::FieldEdited(int index) {
    if (m_setting) return;
    // A number above 255 stays as typed, so that whoever reads the address can see and refuse it;
    // the byte readers give 255 for it.
    QLineEdit* field = m_fields[static_cast<size_t>(index)];
    // Only a user typing in a focused field moves on, and the last field has no next field. For
    // example, typing "192" in field 0 focuses field 1 and selects its text, so the next digits
    // replace it.
    if (field->hasFocus() && field->text().size() == 3 && index < 3) {
        m_fields[static_cast<size_t>(index + 1)]->setFocus();
        m_fields[static_cast<size_t>(index + 1)]->selectAll();
    }
    if (m_onChange) m_onChange();
}

bool IPAddressWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 3; ++i) {
            // In fields 0 to 2 a period or comma is always swallowed, but it moves on only from a
            // field that is not blank. In the last field this filter does not take the key.
            if (watched == m_fields[static_cast<size_t>(i)] && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)) {
                if (!m_fields[static_cast<size_t>(i)]->text().isEmpty()) {
                    m_fields[static_cast<size_t>(i + 1)]->setFocus();
                    m_fields[static_cast<size_t>(i + 1)]->selectAll();
                }
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void IPAddressWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    DrawOnWholePixels(painter, frame.rect, [&](const QRect& rect) {
        frame.rect = rect;
        style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);
    });
}

void IPAddressWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled control fills with the window colour instead of the base colour of an
        // editable field.
        setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
    }
    QFrame::changeEvent(event);
}

int IPAddressWidget::GetAddress(std::array<int, 4>& fields) const {
    int filled = 0;
    for (size_t i = 0; i < 4; ++i) {
        const QString t = m_fields[i]->text();
        // For example, "300" gives 255 and counts as filled, while "" gives 0 and does not count.
        fields[i] = t.isEmpty() ? 0 : std::min(255, t.toInt());
        if (!t.isEmpty()) ++filled;
    }
    return filled;
}

void IPAddressWidget::SetFieldsQuietly(const std::array<QString, 4>& texts) {
    // While m_setting is set, FieldEdited returns at once for each setText: no focus jump happens
    // and no callback runs four times.
    m_setting = true;
    for (size_t i = 0; i < 4; ++i) m_fields[i]->setText(texts[i]);
    m_setting = false;
    if (m_onChange) m_onChange();
}

void IPAddressWidget::SetAddress(const std::array<int, 4>& fields) {
    std::array<QString, 4> texts;
    // Only the low byte is kept, so 256 shows as 0 and -1 shows as 255.
    for (size_t i = 0; i < 4; ++i) texts[i] = QString::number(fields[i] & 0xFF);
    SetFieldsQuietly(texts);
}

// A default array holds four empty strings, which blanks every field.
void IPAddressWidget::ClearAddress() { SetFieldsQuietly({}); }

void IPAddressWidget::GetTypedFields(std::array<int, 4>& fields) const {
    for (size_t i = 0; i < 4; ++i) fields[i] = ReadAddressField(FromQString(m_fields[i]->text()));
}

bool IPAddressWidget::IsBlank() const {
    for (QLineEdit* f : m_fields) {
        if (!f->text().isEmpty()) return false;
    }
    return true;
}

QString IPAddressWidget::Text() const {
    QStringList parts;
    for (QLineEdit* f : m_fields) parts << f->text();
    // Blank fields leave empty parts, so fields "10", "", "0" and "1" give "10..0.1".
    return parts.join(QLatin1Char('.'));
}

void IPAddressWidget::SetText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    std::array<QString, 4> texts;
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        // "10.0.300.x" sets 10, 0, 255 and a blank field. A negative or non-numeric part leaves
        // its field blank, parts after the fourth are ignored, and missing parts stay blank.
        if (ok && v >= 0) texts[static_cast<size_t>(i)] = QString::number(std::min(v, 255));
    }
    SetFieldsQuietly(texts);
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
    std::array<int, 4> f{};
    // Without a widget the count is 0 and every octet is 0.
    const int n = Ip() ? Ip()->GetAddress(f) : 0;
    address = (static_cast<DWORD>(f[0]) << 24) | (static_cast<DWORD>(f[1]) << 16) | (static_cast<DWORD>(f[2]) << 8) |
              static_cast<DWORD>(f[3]);
    return n;
}

int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
    std::array<int, 4> f{};
    const int n = Ip() ? Ip()->GetAddress(f) : 0;
    f0 = static_cast<BYTE>(f[0]);
    f1 = static_cast<BYTE>(f[1]);
    f2 = static_cast<BYTE>(f[2]);
    f3 = static_cast<BYTE>(f[3]);
    return n;
}

void CIPAddressCtrl::SetAddress(DWORD address) {
    // Each cast to BYTE keeps the low eight bits of its shifted value, one octet per argument.
    SetAddress(static_cast<BYTE>(address >> 24), static_cast<BYTE>(address >> 16), static_cast<BYTE>(address >> 8),
               static_cast<BYTE>(address));
}

void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
    if (Ip()) Ip()->SetAddress({f0, f1, f2, f3});
}

void CIPAddressCtrl::ClearAddress() {
    if (Ip()) Ip()->ClearAddress();
}

void CIPAddressCtrl::GetTypedFields(std::array<int, 4>& fields) const {
    // Presetting -1 makes a missing widget read as four blank fields.
    fields = {-1, -1, -1, -1};
    if (Ip()) Ip()->GetTypedFields(fields);
}

// A missing widget counts as blank.
BOOL CIPAddressCtrl::IsBlank() const { return !Ip() || Ip()->IsBlank() ? TRUE : FALSE; }
