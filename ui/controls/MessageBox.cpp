#include "ui/controls/MessageBox.h"

#include "core/SysOut.h"
#include "ui/controls/QtText.h"
#include "ui/services/UiThreadWait.h"
#include "ui/controls/WindowFrame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSpacerItem>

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

// The answer of a box that ends without a button pressed (or is never shown): OK for a box that offers
// nothing else, Cancel otherwise.
int AnswerWithoutChoice(unsigned type) { return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL; }

int ShowQtBox(const CString& text, const CString& caption, unsigned type) {
    // On the heap, not on this stack: the box's own event loop may delete the window it belongs to, and
    // the box with it; exec() then ends as if the box had been closed without an answer.
    const QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    const auto deleteBox = qScopeGuard([&box] { delete box.data(); });  // null when it went with its window
    PrepareMessageBox(*box, text, caption, type);
    switch (box->exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return AnswerWithoutChoice(type);
    }
}

} // namespace

void PrepareMessageBox(QMessageBox& box, const CString& text, const CString& caption, unsigned type) {
    // The box sizes itself to its text and keeps that size, where the window system lets it.
    box.setWindowFlags(FixedDialogFrameFlags(box.parentWidget() != nullptr, false));
    LetFrameGrow(&box);
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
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
    // Wide enough for its caption beside the frame's buttons, also with a short text. An empty row of
    // that width under everything else does it: the box measures its layout when it sizes itself, while
    // its text keeps its own width and still wraps when long (a minimum width on the text label would
    // make the box measure that instead and cut a long text). Added last: icon and buttons rebuild the
    // layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int captionWidth = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kCaptionButtonsWidth;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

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
        return AnswerWithoutChoice(type);
    }
    // From another thread the box waits for the user-interface thread, and for the end of a wait that
    // thread is in (ui/services/UiThreadWait.h); when the application goes first, the answer is that of a box
    // closed without one.
    int answer = AnswerWithoutChoice(type);
    zf::ui::RunOnUiThreadAndWait([&] { answer = ShowQtBox(text, caption, type); });
    return answer;
}

int AfxMessageBox(const wchar_t* text, unsigned type) { return MessageBoxWithCaption(CString(text), CString(kAppTitle), type); }
