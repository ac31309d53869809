#include "ui/controls/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A frame beyond this on any side is no window manager's border: it is the window placed inside
// another one, or a value not known yet.
constexpr int kLargestFrameSide = 100;

const QString kLifterName = QStringLiteral("zf_size_limit_lifter");

// The caption and borders of a usual desktop, for when no shown window tells the real ones.
const QMargins kGuessedFrame(5, 35, 5, 5);

// The frame around a shown window; null margins when it is not shown or its frame is not known.
// Asked of the window system's window each time: the widget's own frame geometry is a copy taken at its
// last move or resize, and stays without a frame when the window manager framed the window only after
// the window's last configuration had arrived.
QMargins ShownFrameMargins(const QWidget* window) {
    if (!window || !window->isVisible() || !window->windowHandle()) return QMargins();
    const QMargins frame = window->windowHandle()->frameMargins();
    const auto plausible = [](int side) { return side >= 0 && side <= kLargestFrameSide; };
    const bool bAllPlausible = plausible(frame.left()) && plausible(frame.top()) && plausible(frame.right()) && plausible(frame.bottom());
    return bAllPlausible ? frame : QMargins();
}

// Lets the window's own handling of each event after which it may fix its size run first, then lifts
// the upper limit again. While a compositor holds the window maximised or full screen, the window's
// handling of a layout request does not run at all: shrinking the window to its own size then would be
// the very protocol error this guards against.
class SizeLimitLifter : public QObject {
public:
    explicit SizeLimitLifter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || m_bInOwnHandling) return false;
        if (event->type() != QEvent::Show && event->type() != QEvent::LayoutRequest) return false;
        const bool sizedByCompositor = m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (event->type() == QEvent::LayoutRequest && sizedByCompositor) return true;  // its layout has had it
        m_bInOwnHandling = true;
        static_cast<QObject*>(m_window)->event(event);
        m_bInOwnHandling = false;
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return true;
    }

private:
    QWidget* m_window;
    bool m_bInOwnHandling = false;
};

} // namespace

bool WindowSystemKeepsFixedSizes() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void SetFrameSize(QWidget* window, const QSize& size) {
    if (WindowSystemKeepsFixedSizes()) {
        window->setFixedSize(size);
        return;
    }
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
}

void LetFrameGrow(QWidget* window) {
    if (WindowSystemKeepsFixedSizes() || window->findChild<QObject*>(kLifterName, Qt::FindDirectChildrenOnly)) return;
    auto* lifter = new SizeLimitLifter(window);
    lifter->setObjectName(kLifterName);
    window->installEventFilter(lifter);
}

QMargins ExpectedFrameMargins(const QWidget* window) {
    if (const QMargins own = ShownFrameMargins(window); !own.isNull()) return own;
    if (window && window->parentWidget()) {
        if (const QMargins parent = ShownFrameMargins(window->parentWidget()->window()); !parent.isNull()) return parent;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window) continue;
        if (const QMargins frame = ShownFrameMargins(other); !frame.isNull()) return frame;
    }
    return kGuessedFrame;
}

QRect AvailableAreaFor(const QWidget* window) {
    const QWidget* placedBy = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen* screen = placedBy->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QSize ClientRoomOnScreen(const QWidget* window) {
    const QMargins frame = ExpectedFrameMargins(window);
    const QSize available = AvailableAreaFor(window).size();
    return QSize(std::max(1, available.width() - frame.left() - frame.right()),
                 std::max(1, available.height() - frame.top() - frame.bottom()));
}

QRect ExpectedFrameGeometry(const QWidget* window) { return window->geometry().marginsAdded(ExpectedFrameMargins(window)); }

void PlaceFrame(QWidget* window, const QPoint& topLeft) {
    // A program's move would end the state (Qt forgets it on any change of the geometry), while the
    // window system keeps the window as it is.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QMargins frame = ExpectedFrameMargins(window);
    const QSize outer = window->size().grownBy(frame);
    const QRect area = AvailableAreaFor(window);
    const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - outer.height()));
    // The client area's geometry: before the frame is reported, a position given as the frame's would
    // place the client area there.
    window->setGeometry(QRect(QPoint(x + frame.left(), y + frame.top()), window->size()));
}
