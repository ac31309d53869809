// Counts a widget's paints, for the dialog tests and the benchmark (both built with Qt; the rest of the test
// support needs no Qt): whether, and when, what a widget shows has reached the screen.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QWidget>

namespace zf::test {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    long paints = 0;
};

// Runs the user-interface thread's events until the widget has been painted after its first `before` paints;
// false when that does not happen within timeoutMs.
inline bool RunUntilPainted(const PaintCounter& counter, long before, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (counter.paints <= before) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace zf::test
