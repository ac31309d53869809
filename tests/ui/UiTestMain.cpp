// The test program's main: one application object for all tests, with offscreen windows unless a
// platform was chosen.
#include "ui/services/QtUiHooks.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QtUiHooksRegistration hooks;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
