/*
 * Switches the application-wide override cursor between the wait cursor and none, and reports
 * whether the wait cursor is up.
 */
#include "ui/UiCursor.h"

#include <QApplication>
#include <QCursor>
#include <QThread>

void SetUiCursor(UiCursor cursor) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return;  // cursors belong to the UI thread
    if (cursor == UiCursor::Wait) {
        // Changing the existing override instead of pushing another keeps repeated wait requests
        // from deepening the stack.
        if (QApplication::overrideCursor()) {
            QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        } else {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

bool IsWaitCursorShown() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
