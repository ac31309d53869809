// The program's application object on the Qt side: every event of the user-interface thread, and with it
// every slot, timer, queued call and event handler of the program, is delivered through its notify(). No
// exception may pass through the toolkit, so one that a handler lets out (memory that ran out above all)
// stops there: it is one error line in the log, that event counts as not handled, and the program goes on
// with the next one.
#pragma once

#include <QApplication>

class CGuardedApplication : public QApplication {
public:
    CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};
