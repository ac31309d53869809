/*
 * Implements the library's UI hooks with Qt, handing cursor and sound calls to the user-interface
 * thread through RunOnUiThread. The cursor state is two globals used only on that thread, a chosen
 * shape and a hidden flag, from which ApplyCursor derives the application's override cursor.
 * Message boxes get the application title when the caption is empty, and monitor power goes to the
 * X display named by DISPLAY. QtUiHooksRegistration installs one instance and puts the previous
 * hooks back when destroyed.
 */
#include "ui/services/QtUiHooks.h"

#include "ui/controls/MessageBox.h"
#include "ui/services/MonitorPower.h"
#include "ui/services/UiThreadWait.h"

#include <QApplication>
#include <QCursor>
#include <QStyle>

namespace {

bool g_cursorHidden = false;
Qt::CursorShape g_shape = Qt::ArrowCursor;

// Hidden wins over the shape, and the arrow means no override, so the override stack is popped
// empty; showing the cursor again after a wait cursor was set applies the wait shape, since
// g_shape was kept.
void ApplyCursor() {
    const Qt::CursorShape shape = g_cursorHidden ? Qt::BlankCursor : g_shape;
    if (shape == Qt::ArrowCursor) {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    } else if (QApplication::overrideCursor()) {
        QApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QApplication::setOverrideCursor(QCursor(shape));
    }
}

// Any id not listed becomes the arrow, which ApplyCursor turns into no override at all.
Qt::CursorShape ShapeOf(int id) {
    switch (id) {
    case 0: return Qt::BlankCursor;
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

void QtUiHooks::SetCursorShape(int nStdCursorId) {
    zf::ui::RunOnUiThread([nStdCursorId] {
        g_shape = ShapeOf(nStdCursorId);
        ApplyCursor();
    });
}

void QtUiHooks::SetCursorVisible(bool bVisible) {
    zf::ui::RunOnUiThread([bVisible] {
        g_cursorHidden = !bVisible;
        ApplyCursor();
    });
}

void QtUiHooks::MessageBeep(UINT) { zf::ui::RunOnUiThread([] { QApplication::beep(); }); }

void QtUiHooks::Beep(DWORD, DWORD) { zf::ui::RunOnUiThread([] { QApplication::beep(); }); }

int QtUiHooks::MessageBox(const CString& text, const CString& caption, UINT uType) {
    return MessageBoxWithCaption(text, caption.IsEmpty() ? CString(kAppTitle) : caption, uType);
}

int QtUiHooks::GetSystemMetrics(int) { return 0; }

// An unset DISPLAY gives an empty name, which SwitchDisplayPower treats as no display, so the
// result is false.
bool QtUiHooks::SetMonitorPower(bool bOn) { return SwitchDisplayPower(qgetenv("DISPLAY").toStdString(), bOn) != 0; }

void QtUiHooks::RunBlockingWait(const std::function<void()>& fnWait) { zf::ui::RunWaitKeepingPainted(fnWait); }

QtUiHooksRegistration::QtUiHooksRegistration() : m_previous(SetUiHooks(&m_hooks)) {}

QtUiHooksRegistration::~QtUiHooksRegistration() { SetUiHooks(m_previous); }
