// The port listener's status texts reach a Qt widget on the user-interface thread.
#include "UiTestSupport.h"

#include "ui/services/QueuedStatusWnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include <memory>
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

    // A widget that is gone when its text comes is passed over.
    auto gone = std::make_unique<QLabel>();
    CQueuedStatusWnd late(gone.get());
    std::thread([&] { late.SetWindowText(L"..."); }).join();
    gone.reset();
    QCoreApplication::processEvents();
}

} // namespace
