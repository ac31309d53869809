// The settings window and its pages as they are drawn, at their templates' sizes: the controls inside,
// every text drawn whole on empty ground (no frame line or other control under it), and a text longer
// than its field shown from its first character.
#include "SettingsWindowFixture.h"

#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QtMath>

#include <vector>

namespace {

using namespace settings_window;

// The smallest rectangle inside `within` where the two images differ; empty when they do not.
QRect Difference(const QImage& a, const QImage& b, const QRect& within) {
    QRect found;
    const QRect r = within & a.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// Whether every pixel of the rectangle has one colour.
bool OfOneColour(const QImage& image, const QRect& rect) {
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixel(x, y) != image.pixel(r.topLeft())) return false;
        }
    }
    return true;
}

QImage Drawn(QWidget* w) { return w->grab().toImage(); }

// The window as a screen at this scale shows it (as QT_SCALE_FACTOR gives it): each widget drawn clipped to
// its rectangle rounded to whole device pixels.
QImage DrawnAt(QWidget* w, qreal ratio) {
    QImage image((QSizeF(w->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    w->render(&image);
    return image;
}

// One side of a frame, in the window's logical coordinates: the line x = at (vertical) or y = at, from
// `from` to `to`; inward is +1 where the frame's inside lies at greater coordinates (left, top), else -1.
struct FrameSide {
    const char* name;
    bool bVertical;
    int inward;
    qreal at, from, to;
};

std::vector<FrameSide> SidesOf(const QRectF& r) {
    return {{"left", true, 1, r.left(), r.top(), r.bottom()},
            {"top", false, 1, r.top(), r.left(), r.right()},
            {"right", true, -1, r.right(), r.top(), r.bottom()},
            {"bottom", false, -1, r.bottom(), r.left(), r.right()}};
}

// Whether the side shows the frame's colour along its whole length (its corners left out): at each device
// pixel along it, a pixel of that colour lies on the side's place, or up to two logical pixels inside it.
::testing::AssertionResult Whole(const QImage& image, const FrameSide& side, QRgb colour) {
    const qreal ratio = image.devicePixelRatio();
    const int at = qRound(side.at * ratio), depth = qCeil(2 * ratio), corner = qCeil(3 * ratio);
    for (int along = qRound(side.from * ratio) + corner; along < qRound(side.to * ratio) - corner; ++along) {
        bool bFound = false;
        for (int k = -1; k <= depth && !bFound; ++k) {
            const int across = at + side.inward * k;
            const QPoint p = side.bVertical ? QPoint(across, along) : QPoint(along, across);
            bFound = image.rect().contains(p) && image.pixel(p) == colour;
        }
        if (!bFound) return ::testing::AssertionFailure() << side.name << " side broken at device pixel " << along;
    }
    return ::testing::AssertionSuccess();
}

class SettingsLayoutTest : public SettingsWindowTest {
protected:
    // The window and its five pages, each with its template's size.
    struct Surface {
        CDialog* dialog;
        int cx, cy;
    };
    std::vector<Surface> Surfaces() {
        std::vector<Surface> all{{&S(), 405, 440}};
        for (CStm32SettingsPage* page : Pages()) all.push_back({page, 380, 310});
        return all;
    }

    // Whether the control shows the text of its line edit from the first character: drawn with the whole
    // text, it looks where the first word is drawn as it looks with the first word alone.
    ::testing::AssertionResult ShowsItsStart(QWidget* control, QLineEdit* edit) {
        const QString text = edit->text();
        const QImage whole = Drawn(control);
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        edit->setText(text.left(space > 0 ? space : 4));
        const QImage firstWord = Drawn(control);
        edit->setText(QString());
        const QImage empty = Drawn(control);
        edit->setText(text);
        const QRect ink = Difference(firstWord, empty, firstWord.rect());
        if (ink.isEmpty()) return ::testing::AssertionFailure() << "no text drawn";
        const QRect differs = Difference(whole, firstWord, QRect(0, 0, ink.right() + 1, whole.height()));
        if (!differs.isEmpty()) {
            return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" differs from its first word at x "
                                                 << differs.left() << " to " << differs.right();
        }
        return ::testing::AssertionSuccess();
    }
    QLineEdit* LineEditOf(CStm32SettingsPage& page, int id) {
        QWidget* w = page.GetDlgItem(id).GetWidget();
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    }
};

TEST_F(SettingsLayoutTest, EveryPageKeepsItsTemplateSizeAndDrawsEveryTextWholeOnEmptyGround) {
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    Click(IDC_BUTTON_DEFAULTS_HALVINA);  // every field filled
    int tab = 0;
    for (const Surface& s : Surfaces()) {
        QWidget* surface = s.dialog->GetDialog();
        if (surface != Window()) ShowTab(tab++);
        ASSERT_TRUE(surface->isVisible());
        // The window has its template's size, and so has the surface of its controls, which fills it; a
        // page fills the tabs' display area, which has room for the page's template, and is looked at in
        // the size of that.
        const QSize templateSize = s.dialog->MapDialogRect(0, 0, s.cx, s.cy).size();
        if (surface == Window()) {
            EXPECT_EQ(surface->size(), templateSize);
            QWidget* controls = s.dialog->GetClientArea();
            EXPECT_EQ(QRect(controls->mapTo(surface, QPoint(0, 0)), controls->size()), surface->rect());
            surface = controls;
        } else {
            EXPECT_EQ(s.dialog->GetClientArea(), surface);
            EXPECT_GE(surface->width(), templateSize.width());
            EXPECT_GE(surface->height(), templateSize.height());
            surface->resize(templateSize);
        }
        for (QWidget* w : surface->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w->isHidden()) continue;
            const std::string name = w->objectName().toStdString();
            EXPECT_TRUE(surface->rect().contains(w->geometry())) << name;
            auto* label = qobject_cast<QLabel*>(w);
            if (!label || label->text().isEmpty()) continue;
            const std::string text = label->text().toStdString();
            // Whole: the box is as large as its text needs.
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name << " " << text;
            } else {
                EXPECT_LE(label->sizeHint().width(), label->width()) << name << " " << text;
            }
            // On empty ground: where the text is drawn, the surface without it has one colour.
            const QImage with = Drawn(surface);
            label->hide();
            const QImage without = Drawn(surface);
            label->show();
            const QRect ink = Difference(with, without, label->geometry());
            ASSERT_FALSE(ink.isEmpty()) << name << " " << text;
            EXPECT_TRUE(OfOneColour(without, ink.adjusted(-1, -1, 1, 1))) << name << " \"" << text << "\" at " << ink.x() << ","
                                                                          << ink.y() << " " << ink.width() << "x" << ink.height();
        }
    }
}

TEST_F(SettingsLayoutTest, TextsLongerThanTheirFieldsShowFromTheirFirstCharacter) {
    sZevSet answer = KnownAnswer("Halvoria");
    answer.systemCommand = '2', answer.systemCommandFlag = 1;  // "Factory reset Keep net"
    const ZevlinInfo unit = UnitWith(answer, kIP, 1);
    Open({unit});
    CStm32SettingsPage& serial = S().m_pageSerial;
    CStm32SettingsPage& service = S().m_pageService;
    CStm32SettingsPage& basic = S().m_pageBasic;

    // Shown from the unit's record, set by a preset (both heads), chosen from a list, typed and left.
    ShowTab(4);
    EXPECT_EQ(Text(service, 5011), L"Factory reset Keep net");
    EXPECT_TRUE(ShowsItsStart(service.GetDlgItem(5011).GetWidget(), LineEditOf(service, 5011)));

    ShowTab(3);
    Click(IDC_BUTTON_DEFAULTS_QUORVEL);
    for (int id : {4072, 4073}) {
        EXPECT_EQ(Text(serial, id), L"RS-485 Half-Duplex") << id;
        EXPECT_TRUE(ShowsItsStart(serial.GetDlgItem(id).GetWidget(), LineEditOf(serial, id))) << id;
    }

    ShowTab(4);
    S().ShowForDevice(&unit);
    QApplication::setActiveWindow(Window());
    QWidget* command = service.GetDlgItem(5011).GetWidget();
    command->setFocus();
    Choose(service, 5011, 3);
    service.GetDlgItem(5016).GetWidget()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ShowsItsStart(command, LineEditOf(service, 5011)));

    ShowTab(0);
    QLineEdit* name = LineEditOf(basic, 1303);
    name->setFocus();
    QTest::keyClicks(name, " in the second floor's east wing, left cabinet");
    basic.GetDlgItem(3003).GetWidget()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ShowsItsStart(name, name));
}

TEST_F(SettingsLayoutTest, FramesAreWholeAtFractionalScales) {
    // At 1.25 and 1.5 many controls begin inside a device pixel, which their parent keeps: a frame drawn
    // there lost its left and top side.
    Open({UnitWith(KnownAnswer("Halvoria"), kIP, 1)});
    struct Framed {
        QWidget* window;
        QWidget* control;
    };
    std::vector<Framed> framed = {{main->GetDialog(), main->GetDlgItem(IDC_IPADDRESS_NEWIP).GetWidget()}};
    for (int id : {1311, 1313, 1315, 1317}) framed.push_back({Window(), S().m_pageBasic.GetDlgItem(id).GetWidget()});
    auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
    for (const Framed& f : framed) ASSERT_NE(f.control, nullptr);
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        for (const Framed& f : framed) {
            // The frame's colour: as a screen at scale 1 shows it, where the frame is whole.
            const QRect r(f.control->mapTo(f.window, QPoint(0, 0)), f.control->size());
            const QRgb colour = DrawnAt(f.window, 1).pixel(r.left(), r.center().y());
            const QImage image = DrawnAt(f.window, ratio);
            for (const FrameSide& side : SidesOf(QRectF(r.topLeft(), r.size()))) {
                EXPECT_TRUE(Whole(image, side, colour)) << "control " << CWnd(f.control).GetDlgCtrlID();
            }
        }
        // The tabs' pane: below the row of tabs, and on top beside the tabs (the selected tab opens into
        // the pane).
        const QPoint origin = tabs->mapTo(Window(), QPoint(0, 0));
        const int rowBottom = origin.y() + tabs->tabRect(0).bottom() + 1;
        const QRectF pane(origin.x(), rowBottom - 1, tabs->width(), tabs->height() - (rowBottom - 1 - origin.y()));
        const QRgb colour = DrawnAt(Window(), 1).pixel(origin.x(), qRound(pane.center().y()));
        const QImage image = DrawnAt(Window(), ratio);
        for (FrameSide side : SidesOf(pane)) {
            if (side.bVertical) side.from = rowBottom + 2;
            else if (side.at == pane.top()) side.from = origin.x() + tabs->tabRect(tabs->count() - 1).right() + 2;
            EXPECT_TRUE(Whole(image, side, colour)) << "tab pane";
        }
    }
}

} // namespace
