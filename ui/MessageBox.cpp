#include "ui/MessageBox.h"

#include "core/SysOut.h"
#include "ui/QtText.h"
#include "ui/UiThreadWait.h"
#include "ui/WindowFrame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <mutex>

namespace {

std::mutex& HandlerLock() {
    static std::mutex lock;
    return lock;
}

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

// Room a window frame takes in the caption bar for its icon and buttons.
constexpr int kCaptionButtonsWidth = 140;
// Room the box's icon takes beside its text.
constexpr int kIconColumnWidth = 60;

int ShowQtBox(const CString& text, const CString& caption, unsigned type) {
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(owner);
    // The box sizes itself to its text once and keeps that size.
    box.setWindowFlags(FixedDialogFrameFlags(owner != nullptr, false));
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    // Wide enough for its caption beside the frame's buttons, also with a short text: the box takes
    // the width its text label asks for.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setMinimumWidth(QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kCaptionButtonsWidth - kIconColumnWidth);
    }
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> g(HandlerLock());
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

int MessageBoxWithCaption(const CString& text, const CString& caption, unsigned type) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> g(HandlerLock());
        handler = Handler();
    }
    if (handler) return handler(text, caption, type);

    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication*>(app)) {
        // No windows to show it in: the text must not get lost.
        WriteLnWarnToLog(L"%s: %s", caption, text);
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
    // From another thread the box waits for the user-interface thread, and for the end of a wait that
    // thread is in (ui/UiThreadWait.h); when the application goes first, the answer is that of a box
    // closed without one.
    int answer = (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    zf::ui::RunOnUiThreadAndWait([&] { answer = ShowQtBox(text, caption, type); });
    return answer;
}

int AfxMessageBox(const wchar_t* text, unsigned type) { return MessageBoxWithCaption(CString(text), CString(kAppTitle), type); }
