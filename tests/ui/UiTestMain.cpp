// The test program's main: one application object for all tests (the program's own kind), with offscreen
// windows on a desktop-sized screen (ZF_TEST_PLATFORM) unless a platform was chosen.
#include "ui/app/GuardedApplication.h"
#include "ui/services/QtUiHooks.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", ZF_TEST_PLATFORM, 0);
    CGuardedApplication app(argc, argv);
    QtUiHooksRegistration hooks;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
