/*
 * Wraps each event delivery in RunCatching: an escaping exception becomes one log line, and notify
 * returns false because the event was not handled.
 */
#include "ui/app/GuardedApplication.h"

#include "core/SysOut.h"
#include "platform/posix/RunCatching.h"

#include <QEvent>
#include <QMetaObject>

bool CGuardedApplication::notify(QObject* receiver, QEvent* event) {
    bool bHandled = false;
    zf::RunCatching([&] { bHandled = QApplication::notify(receiver, event); },
                    [&](const char* pszWhat) {
                        // Names that need no memory: the receiver's class and the event's type number.
                        const char* pszClass = receiver ? receiver->metaObject()->className() : "-";
                        // The line gives the exception's text, the event's type number (0 without
                        // an event) and the receiver's class ("-" without one).
                        WriteLnErrToLog(L"CZevlinFinderApp::notify() - vyjimka (%hs) pri udalosti %i pro %hs, udalost zahozena",
                                        pszWhat, event ? static_cast<int>(event->type()) : 0, pszClass);
                    });
    return bHandled;
}
