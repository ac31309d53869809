// CIPAddressCtrl: the four-field IPv4 address control, on a widget of four small edits.
#pragma once

#include "ui/controls/Wnd.h"

#include <QFrame>

#include <array>
#include <functional>

class QLineEdit;

// The widget behind CIPAddressCtrl. Each field takes up to three digits and keeps what was typed (a
// number above 255 reads as 255 in the address); a "." or a third digit moves on to the next field. Every change of a field, typed or set by code, calls the
// change callback once.
class IPAddressWidget : public QFrame {
public:
    explicit IPAddressWidget(QWidget* parent = nullptr);

    // Four values; a blank field reads as 0. Returns the number of fields that are not blank.
    int GetAddress(std::array<int, 4>& fields) const;
    void SetAddress(const std::array<int, 4>& fields);
    void ClearAddress();
    bool IsBlank() const;
    // The four fields as typed: -1 for a blank field, numbers above 255 as they stand.
    void GetTypedFields(std::array<int, 4>& fields) const;
    // "a.b.c.d" with blank fields left empty; setting it parses up to four numbers.
    QString Text() const;
    void SetText(const QString& text);

    void SetChangeCallback(std::function<void()> callback) { m_onChange = std::move(callback); }
    QLineEdit* Field(int index) const { return m_fields[static_cast<size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // the frame, whole at every scale
    void changeEvent(QEvent* event) override;

private:
    void FieldEdited(int index);
    void SetFieldsQuietly(const std::array<QString, 4>& texts);

    std::array<QLineEdit*, 4> m_fields{};
    std::function<void()> m_onChange;
    bool m_setting = false;
};

class CIPAddressCtrl : public CWnd {
public:
    CIPAddressCtrl() = default;
    explicit CIPAddressCtrl(QWidget* widget) : CWnd(widget) {}

    // The address with the first octet in the most significant byte; returns the number of non-blank fields.
    int GetAddress(DWORD& address) const;
    int GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const;
    void SetAddress(DWORD address);
    void SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3);
    void ClearAddress();
    BOOL IsBlank() const;
    // The fields as the user typed them: -1 for a blank field, numbers above 255 not cut.
    void GetTypedFields(std::array<int, 4>& fields) const;

private:
    IPAddressWidget* Ip() const { return dynamic_cast<IPAddressWidget*>(m_widget.data()); }
};
