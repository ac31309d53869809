// The settings window and its pages as they are drawn, at their templates' sizes: the controls inside,
// every text drawn whole on empty ground (no frame line or other control under it), and a text longer
// than its field shown from its first character.
#include "SettingsWindowFixture.h"

#include <QImage>
#include <QLabel>
#include <QTabBar>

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
    void ShowTab(int index) {
        auto* tabs = Control<QTabBar>(S(), IDC_TAB_SETTINGS);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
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

} // namespace
