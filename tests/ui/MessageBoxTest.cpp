/*
 * Checks that a message box set up by PrepareMessageBox shows its whole text. Each case builds and
 * shows the box, lets pending events run so the layout settles, then finds the text label by its
 * object name and compares the label's size with what its text needs and with the box's bounds.
 */
#include "ui/controls/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

namespace {

struct ShownBox {
    QMessageBox box;
    QLabel* label = nullptr;

    // Showing the box and processing events must come before the label lookup and any size check,
    // or the geometry is not laid out yet; label stays null when no such child exists.
    ShownBox(const wchar_t* text, unsigned type) {
        PrepareMessageBox(box, CString(text), CString(kAppTitle), type);
        box.show();
        QApplication::processEvents();
        label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    }
};

// The whole text is shown: the label is tall enough for its text at the width it got, and lies inside the box.
void ExpectWholeTextShown(const ShownBox& shown) {
    ASSERT_NE(shown.label, nullptr);
    const QLabel& label = *shown.label;
    // A wrapping label's needed height depends on its current width; a non-wrapping one needs its
    // size hint.
    const int needed = label.wordWrap() ? label.heightForWidth(label.width()) : label.sizeHint().height();
    EXPECT_GE(label.height(), needed) << label.text().toStdString();
    if (!label.wordWrap()) {
        EXPECT_GE(label.width(), QFontMetrics(label.font()).size(0, label.text()).width());
    }
    EXPECT_LE(label.geometry().right(), shown.box.width());
    EXPECT_LE(label.geometry().bottom(), shown.box.height());
}

TEST(MessageBox, ALongTextWrapsAndIsShownWhole) {
    const ShownBox shown(L"The new IP address 10.300.1.15 is not valid: each of its four numbers must be from 0 to 255.",
                         MB_OK | MB_ICONEXCLAMATION);
    ExpectWholeTextShown(shown);
    // Taller than one font line means the text wrapped.
    EXPECT_GT(shown.label->height(), QFontMetrics(shown.label->font()).height());  // more than one line
}

TEST(MessageBox, AShortTextStillLeavesRoomForTheCaption) {
    const ShownBox shown(L"OK!", MB_OK);
    ExpectWholeTextShown(shown);
    EXPECT_GE(shown.box.width(), QFontMetrics(shown.box.font()).horizontalAdvance(QStringLiteral("ZevlinFinder")) + 140);
}

TEST(MessageBox, TwoLineTextsKeepTheirLines) {
    const ShownBox shown(L"Sending OK!\n\nUse the Find button for a new search.", MB_OK | MB_ICONINFORMATION);
    ExpectWholeTextShown(shown);
}

}  // namespace
