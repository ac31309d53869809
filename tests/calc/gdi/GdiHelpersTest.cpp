/*
 * Tests the drawing helpers that wrap Qt fonts, widgets and images behind window, font, static and
 * bitmap classes. The fixture builds a widget, attaches it to a CWnd and creates a 10-point font,
 * and most tests measure or fit text against that pair. Failures show up as zero results with
 * outputs left unwritten, which the tests detect by seeding outputs with -1. Bitmap tests follow
 * an image from a file on disk into a picture control and then free it. Drawing tests check the
 * raster operations pixel by pixel.
 */
#include "calc/gdi/GdiHelpers.h"

#include "discovery/PrintCString.h"
#include "support/CStringListItems.h"
#include "support/TempDir.h"
#include "ui/controls/Static.h"
#include "ui/controls/Wnd.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace {

class GdiHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        m_widget = std::make_unique<QWidget>();
        m_window.Attach(m_widget.get());
        CreateFontByPoints(&m_font, L"Liberation Sans", 10, 0);
    }

    // Members are destroyed in reverse order, so the widget outlives the CWnd attached to it.
    std::unique_ptr<QWidget> m_widget;
    CWnd m_window;
    CFont m_font;
};

TEST_F(GdiHelpers, FontsAreCreatedOnce) {
    ASSERT_TRUE(m_font.HasHandle());
    EXPECT_EQ(m_font.GetQFont()->family(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(m_font.GetQFont()->pointSizeF(), 10.0);
    // A font that already has a handle is left as it is, and the face, size and weight of the
    // second call are ignored.
    CreateFontByPoints(&m_font, L"Liberation Mono", 20, 1);  // exists already: unchanged
    EXPECT_EQ(m_font.GetQFont()->family(), "Liberation Sans");
    EXPECT_FALSE(m_font.GetQFont()->bold());

    CFont bold;
    CreateFontByPoints(&bold, CString(L'x', 40), 12, 1);
    ASSERT_TRUE(bold.HasHandle());
    // A 40-character face name comes back as 31 characters.
    EXPECT_EQ(bold.GetQFont()->family().size(), 31);  // face names are cut
    EXPECT_TRUE(bold.GetQFont()->bold());
    // A null font is accepted.
    CreateFontByPoints(nullptr, L"Liberation Sans", 10, 0);
}

TEST_F(GdiHelpers, TextExtentsNeedAWindowAndAFont) {
    int width = -1, height = -1;
    // The return value is the width, which is also written to the optional width output.
    const int w = GetTextExtentWithFont(&m_window, L"Hello", &m_font, &width, &height);
    EXPECT_GT(w, 0);
    EXPECT_EQ(width, w);
    EXPECT_GT(height, 0);
    EXPECT_GT(GetTextExtentWithFont(&m_window, L"Hello, world", &m_font), w);

    CWnd noHandle;
    CFont notCreated;
    width = height = -1;
    // A window with no widget, a font never created, empty text or null arguments all give 0 and
    // leave both outputs at -1.
    EXPECT_EQ(GetTextExtentWithFont(&noHandle, L"Hello", &m_font, &width, &height), 0);
    EXPECT_EQ(GetTextExtentWithFont(&m_window, L"Hello", &notCreated, &width, &height), 0);
    EXPECT_EQ(GetTextExtentWithFont(&m_window, L"", &m_font, &width, &height), 0);
    EXPECT_EQ(GetTextExtentWithFont(nullptr, L"Hello", nullptr, &width, &height), 0);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);

    EXPECT_GT(GetTextWidth(&m_window, L"Hello"), 0);
    EXPECT_EQ(GetTextWidth(&m_window, L""), 0);
    EXPECT_EQ(GetTextWidth(&noHandle, L"Hello"), 0);

    int extra = -1;
    // Returns a positive value and writes a positive extra figure when the window and font are
    // usable. Otherwise it returns 0 and leaves the output untouched.
    EXPECT_GT(GetFontMetrics(&m_window, &m_font, &extra), 0);
    EXPECT_GT(extra, 0);
    extra = -1;
    EXPECT_EQ(GetFontMetrics(&noHandle, &m_font, &extra), 0);
    EXPECT_EQ(GetFontMetrics(&m_window, &notCreated, &extra), 0);
    EXPECT_EQ(extra, -1);
}

TEST_F(GdiHelpers, FittingTextToAPixelWidth) {
    // FitTextToPixelWidth takes the text, a character count to pad to, a pixel width, and the
    // window and font used for measuring.
    EXPECT_EQ(FitTextToPixelWidth(L"", 0, 500, &m_window, &m_font), L"");
    CWnd noHandle;
    // Without a usable window the text cannot be measured, and it comes back with a leading @.
    EXPECT_EQ(FitTextToPixelWidth(L"abc", 0, 500, &noHandle, &m_font), L"@abc");
    EXPECT_EQ(FitTextToPixelWidth(L"abc", 5, 500, &noHandle, &m_font), L"@abc  ");   // padded first
    // A width of 1 pixel is reached at once, so the text is cut to the three characters asked for.
    EXPECT_EQ(FitTextToPixelWidth(L"abcdef", 3, 1, &m_window, &m_font), L"abc");    // cut, width reached
    const int wide = GetTextExtentWithFont(&m_window, L"abc", &m_font);
    EXPECT_EQ(FitTextToPixelWidth(L"abc", 0, wide, &m_window, &m_font), L"abc");

    // At three times the width of "abc", blanks are appended until the text reaches the target
    // width. The checks below confirm that the result reaches it and that one character fewer
    // falls short, so no surplus blank is added.
    const CString fitted = FitTextToPixelWidth(L"abc", 0, wide * 3, &m_window, &m_font);
    EXPECT_TRUE(fitted.Left(3) == L"abc" && fitted.Mid(3).Trim().IsEmpty()) << fitted.GetString();
    EXPECT_GE(GetTextExtentWithFont(&m_window, fitted, &m_font), wide * 3);
    EXPECT_LT(GetTextExtentWithFont(&m_window, fitted.Left(fitted.GetLength() - 1), &m_font), wide * 3);
}

TEST(GdiFitting, WideningEndsWhenABlankAddsNoWidth) {
    // This measure ignores blanks, so "ab" and "ab " both measure 20. The first blank adds
    // nothing, and widening stops with that one blank kept.
    const auto blanksAreEmpty = [](const CString& s) { return 10 * CString(s).Trim().GetLength(); };
    EXPECT_EQ(zf::gdi::WidenToPixelWidth(L"ab", 100, blanksAreEmpty), L"ab ");
    const auto growing = [](const CString& s) { return s.GetLength(); };
    // Here each character is one pixel, so a width of 5 is reached at "ab" plus three blanks.
    EXPECT_EQ(zf::gdi::WidenToPixelWidth(L"ab", 5, growing), L"ab   ");
    // A width that is never reached stops after kMaxFitBlanks blanks.
    EXPECT_EQ(zf::gdi::WidenToPixelWidth(L"ab", 1 << 30, growing).GetLength(), 2 + zf::gdi::kMaxFitBlanks);
}

TEST_F(GdiHelpers, ScreenSizeWithAndWithoutAWindow) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    int w = -1, h = -1, wmm = -1, hmm = -1;
    // Without a window the size comes from the primary screen, and the physical size in
    // millimetres is written as 0.
    EXPECT_EQ(GetScreenSize(nullptr, &w, &h, &wmm, &hmm), 1);
    EXPECT_EQ(w, screen.width());
    EXPECT_EQ(h, screen.height());
    EXPECT_EQ(wmm, 0);
    EXPECT_EQ(hmm, 0);

    w = h = -1;
    wmm = hmm = -1;
    EXPECT_EQ(GetScreenSize(nullptr, nullptr, nullptr, &wmm, &hmm), 1);  // only the asked outputs
    EXPECT_EQ(wmm, 0);
    EXPECT_EQ(hmm, 0);
    EXPECT_EQ(w, -1);

    // With a window, the millimetres come from the widget's screen, rounded.
    EXPECT_EQ(GetScreenSize(&m_window, &w, &h, &wmm, &hmm), 1);
    EXPECT_EQ(w, screen.width());
    EXPECT_EQ(h, screen.height());
    EXPECT_EQ(wmm, qRound(m_widget->screen()->physicalSize().width()));
    EXPECT_EQ(hmm, qRound(m_widget->screen()->physicalSize().height()));
}

TEST(GdiBitmapFiles, ListedWithOrWithoutATrailingSlash) {
    zf::test::TempDir dir;
    // Only a.BMP and b.bmp should count. The match ignores letter case, d.bmp.txt has another
    // ending and sub.bmp is a directory.
    for (const char* name : {"b.bmp", "a.BMP", "c.png", "d.bmp.txt"}) dir.Write(name, "x");
    std::filesystem::create_directory(dir.File("sub.bmp"));
    const CString folder(dir.Path().c_str());
    for (const CString& f : {folder, folder + L"/", folder + L"\\"}) {
        CStringList list;
        list.AddTail(L"old");
        // Each call drops the old entry and lists the names in the order the expectation shows.
        // The folder works with no separator, with a slash or with a backslash.
        EXPECT_EQ(ListBmpFiles(&list, f), 2) << f.GetString();
        EXPECT_EQ(zf::test::Items(list), (std::vector<std::wstring>{L"a.BMP", L"b.bmp"}));
    }
    // A null list or a missing folder gives 0.
    EXPECT_EQ(ListBmpFiles(nullptr, folder), 0);
    CStringList none;
    EXPECT_EQ(ListBmpFiles(&none, folder + L"/missing"), 0);
}

TEST(GdiBitmaps, LoadedIntoAPictureControlAndFreed) {
    zf::test::TempDir dir;
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string path = dir.File("red.bmp");
    ASSERT_TRUE(red.save(QString::fromStdString(path), "BMP"));

    QLabel label;
    CStatic picture(&label);
    // The 4 × 3 image is scaled to the 8 × 6 asked for, and the label shows a pixmap of that size.
    CBitmap* bitmap = LoadBitmapIntoStatic(&picture, 0, CString(path.c_str()), 8, 6);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetImage().size(), QSize(8, 6));  // scaled to the size asked
    EXPECT_EQ(bitmap->GetImage().pixelColor(4, 3), QColor(Qt::red));
    EXPECT_EQ(label.pixmap().size(), QSize(8, 6));
    // FreeBitmap answers 1 and nulls the pointer when it frees. A pointer that is already null
    // gives 0, while a null pointer-to-pointer gives 1.
    EXPECT_EQ(FreeBitmap(&bitmap), 1);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(FreeBitmap(&bitmap), 0);
    EXPECT_EQ(FreeBitmap(nullptr), 1);

    // Nothing to load (a missing file, or a resource id): the striped placeholder, 100 × 100 by default.
    for (unsigned resource : {0u, 129u}) {
        // Sizes of -1 ask for the default 100 × 100.
        CBitmap* placeholder = LoadBitmapIntoStatic(&picture, resource, L"/nonexistent.bmp", -1, -1);
        ASSERT_NE(placeholder, nullptr);
        const QImage& image = placeholder->GetImage();
        EXPECT_EQ(image.size(), QSize(100, 100));
        // 0x66: each byte's bits 01100110 from the left, 0 black and 1 white.
        const bool white[8] = {false, true, true, false, false, true, true, false};
        for (int x = 0; x < 16; ++x) EXPECT_EQ(image.pixelColor(x, 7) == QColor(Qt::white), white[x % 8]) << x;
        EXPECT_EQ(FreeBitmap(&placeholder), 1);
    }

    // A null control, or one whose widget is a plain QWidget rather than a label, gives no bitmap.
    EXPECT_EQ(LoadBitmapIntoStatic(nullptr, 0, CString(path.c_str()), 8, 6), nullptr);
    QWidget notAPicture;
    CStatic plain(&notAPicture);
    EXPECT_EQ(LoadBitmapIntoStatic(&plain, 0, CString(path.c_str()), 8, 6), nullptr);
}

TEST(GdiBitmaps, DrawnWithARasterOperation) {
    CBitmap bitmap;
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(QColor(0x0F, 0xF0, 0x00));
    ASSERT_TRUE(bitmap.Attach(source));
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(QColor(0xF0, 0x0F, 0x00));
    {
        // The painter lives in its own block, so it is finished with the image before the pixels
        // are read.
        QPainter dc(&target);
        // SRCCOPY at (1, 1) covers pixels 1 to 2 in both directions, and SRCPAINT at (2, 2) then
        // covers 2 to 3. So (3, 3) gets only the OR: F0|0F and 0F|F0 give FF in red and green.
        EXPECT_NE(DrawBitmapAt(&dc, 1, 1, &bitmap, SRCCOPY), 0);
        EXPECT_NE(DrawBitmapAt(&dc, 2, 2, &bitmap, SRCPAINT), 0);
        // An unknown raster code, a null or empty bitmap, or a null painter draws nothing and
        // gives 0, so (0, 0) keeps the target colour.
        EXPECT_EQ(DrawBitmapAt(&dc, 0, 0, &bitmap, 0x12345678), 0);
        EXPECT_EQ(DrawBitmapAt(&dc, 0, 0, nullptr, SRCCOPY), 0);
        CBitmap empty;
        EXPECT_EQ(DrawBitmapAt(&dc, 0, 0, &empty, SRCCOPY), 0);
    }
    EXPECT_EQ(DrawBitmapAt(nullptr, 0, 0, &bitmap, SRCCOPY), 0);
    EXPECT_EQ(target.pixelColor(0, 0), QColor(0xF0, 0x0F, 0x00));
    EXPECT_EQ(target.pixelColor(1, 1), QColor(0x0F, 0xF0, 0x00));
    EXPECT_EQ(target.pixelColor(3, 3), QColor(0xFF, 0xFF, 0x00));  // OR of source and target
}

} // namespace
