// The program's application object on the Qt side: every event of the user-interface thread, and with it
// every slot, timer, queued call and event handler of the program, is delivered through its notify(), the
// last resort for what a handler lets out (memory that ran out above all): it stops there, is one error
// line in the log, that event counts as not handled, and the program goes on with the next one. The
// toolkit's widget and painting code is built without exceptions and skips its clean-ups when one passes
// through it, so the program's own handlers stop theirs before it gets there (ui/services/HandlerGuard.h).
#pragma once

#include <QApplication>

class CGuardedApplication : public QApplication {
public:
    CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};
