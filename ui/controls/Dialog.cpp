#include "ui/controls/Dialog.h"

#include "ui/controls/Button.h"
#include "ui/controls/DialogClientArea.h"
#include "ui/controls/Edit.h"
#include "ui/controls/IPAddressCtrl.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/QtText.h"
#include "ui/controls/TabCtrl.h"
#include "ui/controls/WheelNeedsFocus.h"
#include "ui/controls/WindowFrame.h"
#include "ui/services/HandlerGuard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>

// The window of a CDialog: routes keys, closing and the context menu to its owner.
class DialogWidget : public QDialog {
public:
    DialogWidget(CDialog* owner, QWidget* parent, bool child) : QDialog(parent), m_owner(owner), m_child(child) {}
    // The owner lets go of the window: it no longer reaches the owner, nor the owner it.
    void Detach() {
        if (m_owner) m_owner->m_widget = nullptr;
        m_owner = nullptr;
    }
    void FocusFirstTabStop() { focusNextChild(); }

    // A top-level dialog's controls lie in a client area that fills the window; a page has none.
    void SetClientArea(DialogClientArea* area) { m_clientArea = area; }
    QWidget* Client() { return m_clientArea ? m_clientArea->Surface() : this; }

    // Each time the window comes up it takes the template's size, or as much of it as its screen has
    // room for (the rest scrolls), so that it opens whole inside the screen's free area.
    void setVisible(bool visible) override {
        if (visible && !isVisible() && m_clientArea) SetFrameSize(this, m_clientArea->ClientSizeWithin(ClientRoomOnScreen(this)));
        QDialog::setVisible(visible);
    }

    void reject() override {
        if (m_child) return;  // a page is ended with the dialog around it, never by itself
        if (m_owner) {
            Cancel();  // the close box: QDialog::closeEvent() asks here
        } else {
            QDialog::reject();
        }
    }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);  // places a window shown for the first time over its parent
        // That placement goes by the client area, so a window as tall as the screen's free area would
        // show its caption above it (under a panel, or off the screen).
        if (m_clientArea && !event->spontaneous()) {
            const QRect frame = ExpectedFrameGeometry(this);
            if (!AvailableAreaFor(this).contains(frame)) PlaceFrame(this, frame.topLeft());
        }
    }

    void resizeEvent(QResizeEvent* event) override {
        if (m_clientArea) m_clientArea->setGeometry(rect());
        QDialog::resizeEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (m_child && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)) {
            event->ignore();  // on to the dialog around the page
            return;
        }
        if (!m_owner || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            QDialog::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
                button->click();
            } else {
                EnterKey();
            }
            return;
        case Qt::Key_Escape:
            Cancel();
            return;
        default:
            QDialog::keyPressEvent(event);
        }
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!m_owner || m_owner->m_systemMenu.empty()) {
            QDialog::contextMenuEvent(event);
            return;
        }
        // Not on this stack: the menu's own event loop runs the chosen command, and whatever goes in that
        // loop (this window, and the menu with it) must not take a part of this stack along.
        QPointer<QMenu> menu = new QMenu(this);
        for (const auto& item : m_owner->m_systemMenu) {
            QAction* action = menu->addAction(ToQString(item.text));
            action->setShortcut(item.shortcut);
            const unsigned command = item.command;
            CDialog* owner = m_owner;
            connect(action, &QAction::triggered, this, zf::ui::GuardedHandler(L"CDialog::OnSysCommand()", [owner, command] { owner->OnSysCommand(command, 0); }));
        }
        menu->exec(event->globalPos());
        delete menu.data();  // null when it went with this window
    }

private:
    // Enter, Escape and the close box are what the user started, as a click is: their handlers are guarded
    // as a click's are, and one cancelled by an exception tells the user so.
    void EnterKey() {
        CDialog* owner = m_owner;
        zf::ui::RunWindowHandler(L"CDialog::OnEnterKey()", [owner] { owner->OnEnterKey(); });
    }
    void Cancel() {
        CDialog* owner = m_owner;
        zf::ui::RunWindowHandler(L"CDialog::OnCancel()", [owner] { owner->OnCancel(); });
    }

    CDialog* m_owner;
    bool m_child;
    DialogClientArea* m_clientArea = nullptr;
};

// Reports an edit's loss of the keyboard focus.
class FocusLossFilter : public QObject {
public:
    FocusLossFilter(QObject* parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) m_handler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

CDialog::CDialog(const DlgTemplate& dialogTemplate, CWnd* parent) : m_template(dialogTemplate), m_parent(parent) {}

CDialog::~CDialog() {
    if (auto* w = static_cast<DialogWidget*>(GetDialog())) {
        w->Detach();
        delete w;
    }
}

QDialog* CDialog::GetDialog() const { return static_cast<QDialog*>(m_widget.data()); }

QWidget* CDialog::GetClientArea() const {
    auto* w = static_cast<DialogWidget*>(GetDialog());
    return w ? w->Client() : nullptr;
}

QRect CDialog::MapDialogRect(int x, int y, int cx, int cy) const {
    auto mx = [this](int v) { return (v * m_baseX + 2) / 4; };
    auto my = [this](int v) { return (v * m_baseY + 4) / 8; };
    return QRect(mx(x), my(y), mx(cx), my(cy));
}

void CDialog::BuildWindow(QWidget* parentWidget) {
    m_systemMenu.clear();  // each window gets its own menu
    auto* dialog = new DialogWidget(this, parentWidget, m_template.style & kDlgChild);
    m_widget = dialog;
    dialog->setObjectName(ControlObjectName(m_template.id));

    m_font = QApplication::font();
    if (m_template.fontFace) m_font.setFamilies({ToQString(m_template.fontFace), QApplication::font().family()});
    if (m_template.pointSize > 0) m_font.setPointSize(m_template.pointSize);
    dialog->setFont(m_font);
    const QFontMetrics metrics(m_font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = std::max(1, (metrics.horizontalAdvance(letters) / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());

    const unsigned style = m_template.style;
    const bool child = style & kDlgChild;
    dialog->setWindowFlags(child ? Qt::WindowFlags(Qt::Widget) : FixedDialogFrameFlags(parentWidget != nullptr, style & kDlgMinimizeBox));
    dialog->setSizeGripEnabled(false);
    dialog->setWindowTitle(ToQString(m_template.caption));
    // The controls stay where the template puts them: a window of another size only shows empty space
    // beside them or scrolls them, so the frame keeps the template's size where the window system
    // lets it (WindowFrame.h).
    const QRect client = MapDialogRect(0, 0, m_template.cx, m_template.cy);
    if (child) {
        dialog->resize(client.size());
    } else {
        dialog->SetClientArea(new DialogClientArea(dialog, client.size()));
        SetFrameSize(dialog, client.size());
    }

    std::vector<QWidget*> tabOrder;
    QButtonGroup* radioGroup = nullptr;
    for (const DlgControl& control : m_template.controls) BuildControl(control, tabOrder, radioGroup);
    for (size_t i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

}

void CDialog::BuildControl(const DlgControl& c, std::vector<QWidget*>& tabOrder, QButtonGroup*& radioGroup) {
    QWidget* parent = GetClientArea();
    const QString text = ToQString(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
    case CtlKind::Static: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(!(c.style & kCtlNoWrap));
        Qt::Alignment align = Qt::AlignTop;
        align |= c.style & kCtlRight ? Qt::AlignRight : c.style & kCtlCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        label->setAlignment(align);
        if (c.style & kCtlBorder) {
            // The text starts right inside the border, as in a box of one line's height it must:
            // the indent a framed label adds by default would push it onto the bottom border.
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setIndent(0);
            label->setMargin(1);
        }
        w = label;
        break;
    }
    case CtlKind::Edit: {
        auto* edit = new QLineEdit(text, parent);
        edit->setFrame(c.style & kCtlBorder);
        edit->setReadOnly(c.style & kCtlReadOnly);
        if (c.style & kCtlPassword) edit->setEchoMode(QLineEdit::Password);
        if (c.style & kCtlRight) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ShowTextFromItsStart(edit);
        w = edit;
        break;
    }
    case CtlKind::PushButton: {
        QPushButton* button = c.style & kCtlMultiLine ? new MultiLinePushButton(text, parent) : new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setDefault(c.style & kCtlDefault);
        w = button;
        break;
    }
    case CtlKind::CheckBox:
        w = new QCheckBox(text, parent);
        if (c.style & kCtlLeftText) w->setLayoutDirection(Qt::RightToLeft);
        break;
    case CtlKind::RadioButton: {
        auto* radio = new QRadioButton(text, parent);
        radio->setAutoExclusive(false);
        if (!radioGroup || (c.style & kCtlGroup)) {
            radioGroup = new QButtonGroup(parent);
            radioGroup->setExclusive(true);
        }
        radioGroup->addButton(radio);
        w = radio;
        break;
    }
    case CtlKind::GroupBox:
        w = new QGroupBox(text, parent);
        break;
    case CtlKind::ListBox: {
        auto* list = new ListBoxWidget(parent);
        list->setFrameStyle(c.style & kCtlBorder ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
        w = list;
        break;
    }
    case CtlKind::ComboDropDown:
    case CtlKind::ComboDropList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(c.kind == CtlKind::ComboDropDown);
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (combo->isEditable()) combo->setCompleter(nullptr);  // what is typed stays as typed
        combo->setCurrentIndex(-1);
        ShowTextFromItsStart(combo);
        w = combo;
        break;
    }
    case CtlKind::IPAddress:
        w = new IPAddressWidget(parent);
        break;
    case CtlKind::Tab:
        w = new TabBarWidget(parent);
        break;
    }
    if (c.kind != CtlKind::RadioButton && c.kind != CtlKind::GroupBox && c.kind != CtlKind::Static) radioGroup = nullptr;

    if (c.id > 0 && c.id != 0xFFFF) w->setObjectName(ControlObjectName(c.id));
    QRect r = MapDialogRect(c.x, c.y, c.cx, c.cy);
    if (c.kind == CtlKind::ComboDropDown || c.kind == CtlKind::ComboDropList) {
        r.setHeight(std::min(r.height(), w->sizeHint().height()));  // the template's height is the open list's
    }
    w->setGeometry(r);
    if (c.kind == CtlKind::IPAddress) {
        // The four fields take the focus, in order; the frame around them never does.
        w->setFocusPolicy(Qt::NoFocus);
        for (int i = 0; i < 4; ++i) {
            QWidget* field = static_cast<IPAddressWidget*>(w)->Field(i);
            field->setFocusPolicy(c.style & kCtlTabStop ? Qt::StrongFocus : Qt::ClickFocus);
            if (c.style & kCtlTabStop) tabOrder.push_back(field);
        }
    } else if (c.kind != CtlKind::Static && c.kind != CtlKind::GroupBox) {
        if (c.style & kCtlTabStop) {
            w->setFocusPolicy(Qt::StrongFocus);
            tabOrder.push_back(w);
        } else {
            w->setFocusPolicy(Qt::ClickFocus);
        }
    }
    // None of the focus policies above lets the wheel give the focus, so a value control without it
    // leaves the wheel to the window.
    WheelNeedsFocus::InstallOnValueControl(w);
    if (c.style & kCtlDisabled) w->setEnabled(false);
    if (c.style & kCtlHidden) w->hide();
}

BOOL CDialog::Create(CWnd* parent) {
    if (HasWindow()) return FALSE;
    if (parent) m_parent = parent;
    BuildWindow(m_parent ? m_parent->GetWidget() : nullptr);
    DoDataExchange();
    BindNotifications();
    if (OnInitDialog()) {
        // The platform focuses the first tab stop when the initialisation leaves that to it.
        static_cast<DialogWidget*>(GetDialog())->FocusFirstTabStop();
    }
    return TRUE;
}

int CDialog::DoModal() {
    if (!HasWindow()) Create(m_parent);
    QDialog* dialog = GetDialog();
    const int result = dialog->exec();
    DestroyWindow();
    return result;
}

void CDialog::DestroyWindow() {
    // At once, not later: the window's handlers refer to this object, which may be gone by then.
    if (auto* w = static_cast<DialogWidget*>(GetDialog())) {
        w->Detach();
        delete w;
    }
}

void CDialog::DestroyWindowFromHandler() {
    auto* w = static_cast<DialogWidget*>(GetDialog());
    if (!w) return;
    for (DialogWidget* page : w->findChildren<DialogWidget*>()) page->Detach();
    w->Detach();
    w->hide();
    w->deleteLater();  // the handler that called this still runs in one of its widgets
}

void CDialog::EndDialog(int result) {
    if (QDialog* d = GetDialog()) d->done(result);
}

void CDialog::AppendSystemMenuItem(unsigned command, const wchar_t* text, const QKeySequence& shortcut) {
    m_systemMenu.push_back({command, CString(text), shortcut});
    if (QDialog* d = GetDialog(); d && !shortcut.isEmpty()) {
        auto* s = new QShortcut(shortcut, d);
        QObject::connect(s, &QShortcut::activated, d, zf::ui::GuardedHandler(L"CDialog::OnSysCommand()", [this, command] { OnSysCommand(command, 0); }));
    }
}

void CDialog::OnSysCommand(unsigned, long long) {}

void CDialog::BindNotifications() {
    OnNotify(IDOK, Notify::Clicked, [this] { OnOK(); });
    OnNotify(IDCANCEL, Notify::Clicked, [this] { OnCancel(); });
}

void CDialog::OnNotify(int id, Notify code, std::function<void()> handler) {
    QWidget* w = GetDlgItem(id).GetWidget();
    if (!w) return;
    // Nothing the handler lets out may pass through the toolkit.
    handler = zf::ui::GuardedHandler(L"CDialog::OnNotify()", std::move(handler));
    switch (code) {
    case Notify::Clicked:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) QObject::connect(b, &QAbstractButton::clicked, w, [handler] { handler(); });
        break;
    case Notify::SelChange:
        if (auto* l = dynamic_cast<ListBoxWidget*>(w)) {
            l->SetSelChangeCallback(handler);
        } else if (auto* t = dynamic_cast<TabBarWidget*>(w)) {
            t->SetSelChangeCallback(handler);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            QObject::connect(cb, &QComboBox::activated, w, [handler](int) { handler(); });
        }
        break;
    case Notify::DblClk:
        if (auto* l = dynamic_cast<ListBoxWidget*>(w)) l->SetDblClkCallback(handler);
        break;
    case Notify::Change:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QObject::connect(e, &QLineEdit::textChanged, w, [handler](const QString&) { handler(); });
        } else if (auto* ip = dynamic_cast<IPAddressWidget*>(w)) {
            ip->SetChangeCallback(handler);
        }
        break;
    case Notify::EditChange:
        if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit()) {
            QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, w, [handler](const QString&) { handler(); });
        }
        break;
    case Notify::KillFocus:
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->installEventFilter(new FocusLossFilter(e, std::move(handler)));
        break;
    }
}
