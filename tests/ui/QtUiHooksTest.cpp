// The library's cursor and message-box calls reach the Qt windows.
#include "UiTestSupport.h"

#include "core/SystemHelpers.h"
#include "ui/QtUiHooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include <thread>

namespace {

Qt::CursorShape Shape() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(QtUiHooks, CursorCallsChangeTheApplicationsCursor) {
    SetStdCursorAndShow(IDC_WAIT);
    EXPECT_EQ(Shape(), Qt::WaitCursor);
    SetStdCursorAndShow(IDC_WAIT);
    SetStdCursorAndShow(IDC_ARROW);  // one arrow ends any number of waits
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    HideCursorForced();
    EXPECT_EQ(Shape(), Qt::BlankCursor);
    SetStdCursorAndShow(IDC_ARROW);  // shows it again
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUiHooks, LibraryMessageBoxesGoThroughTheDialogLayer) {
    MessageBoxRecorder boxes;
    boxes.answers = {IDCANCEL};
    EXPECT_EQ(ShowLibraryMessageBox(L"Error writting to file!", zf::msgbox::kOk | zf::msgbox::kIconError), IDCANCEL);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = ShowLibraryMessageBox(L"from a worker", zf::msgbox::kOkCancel); });
    worker.join();
    EXPECT_EQ(fromWorker, IDOK);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ws(boxes.boxes[0].text), L"Error writting to file!");
    EXPECT_EQ(Ws(boxes.boxes[0].caption), L"ZevlinFinder");
    EXPECT_EQ(boxes.boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Ws(boxes.boxes[1].caption), L"ZevlinFinder");
}

} // namespace
