// The port listener's status texts reach a Qt widget on the user-interface thread.
#include "UiTestSupport.h"

#include "ui/services/QueuedStatusWnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <string>
#include <thread>

namespace {

TEST(QueuedStatusWnd, TextsFromAnotherThreadAreShownOnTheGuiThread) {
    QLabel label;
    CQueuedStatusWnd status(&label);
    std::thread listener([&] {
        status.SetWindowText(L"listen on port 40130...");
        status.SetWindowText(L"127.0.0.1:40130");
    });
    listener.join();
    EXPECT_EQ(label.text(), QString());  // not before the user-interface thread takes it
    QCoreApplication::processEvents();
    EXPECT_EQ(label.text(), QStringLiteral("127.0.0.1:40130"));

    // Texts that come faster than the user-interface thread takes them: only the latest is shown.
    QLineEdit edit;
    int shown = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++shown; });
    CQueuedStatusWnd burst(&edit);
    std::thread([&] {
        for (int i = 0; i < 1000; ++i) burst.SetWindowText(CString(L"10.0.0.1:") + CString(std::to_wstring(i).c_str()));
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("10.0.0.1:999"));
    EXPECT_EQ(shown, 1);
    burst.SetWindowText(L"next");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("next"));

    // A widget that is gone when its text comes is passed over.
    auto gone = std::make_unique<QLabel>();
    CQueuedStatusWnd late(gone.get());
    std::thread([&] { late.SetWindowText(L"..."); }).join();
    gone.reset();
    QCoreApplication::processEvents();
}

} // namespace
