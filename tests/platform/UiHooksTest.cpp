/*
 * Checks the UI hooks layer in two modes. With no hooks registered, message boxes answer at once
 * with the negative or cancelling choice and write a line to stderr, and the tablet metric reads
 * 0. With a zf::test::RecordingUiHooks in scope, cursor, beep and wait calls are logged as strings
 * (read and cleared with Take()) and waits are counted. BlockingWait runs the callable on the
 * calling thread and hands back its result or exception either way.
 */
#include "platform/winapi/UiHooks.h"

#include "support/RecordingUiHooks.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Calls = std::vector<std::string>;

TEST(UiHooks, DefaultsAreSilentAndAnswerWithoutChangingAnything) {
    ASSERT_EQ(SetUiHooks(nullptr), nullptr);  // nothing registered in this program
    zf::test::StderrCapture capture;
    using namespace zf::msgbox;
    EXPECT_EQ(ShowLibraryMessageBox(L"Restart?", kYesNo | kIconQuestion), kIdNo);
    EXPECT_EQ(ShowLibraryMessageBox(L"Done", kOk), kIdOk);
    EXPECT_EQ(ShowLibraryMessageBox(L"Go on?", kOkCancel), kIdCancel);
    EXPECT_EQ(ShowLibraryMessageBox(L"Save?", kYesNoCancel), kIdCancel);
    EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
    EXPECT_TRUE(MessageBeep(0));
    const std::string out = capture.Finish();
    EXPECT_NE(out.find("[MessageBox] ZevlinFinder: Restart?\n"), std::string::npos) << out;
}

TEST(UiHooks, CursorCallsReachTheRegisteredHooksAndTheCounterDecidesVisibility) {
    zf::test::RecordingUiHooks hooks;
    // A cursor id the layer does not know loads nothing and reaches no hook, which is why the
    // recorded calls hold no entry for it.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(SetCursor(nullptr), wait);

    const int start = ShowCursor(TRUE) - 1;  // the counter is process-wide; work relative to it
    ASSERT_GE(start, 0);
    // Hides until the counter drops below zero; from a start of 0 the calls return 0, then -1, and
    // the loop stops with the cursor hidden.
    while (ShowCursor(FALSE) >= 0) {
    }
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // Only crossings of zero reach the hooks: however many hides ran, one "hidden" is recorded,
    // then one "visible" when ShowCursor(TRUE) brings -1 back to 0; GetCursor adds nothing.
    EXPECT_EQ(hooks.Take(), (Calls{"shape 32514", "shape 0", "hidden", "visible"}));

    EXPECT_TRUE(Beep(440, 20));
    EXPECT_FALSE(Beep(10, 20));  // below the audible range: refused as on the platform
    EXPECT_EQ(hooks.Take(), (Calls{"beep 440 20"}));
}

TEST(UiHooks, WaitsRunInPlaceByDefaultAndHandBackResultAndException) {
    ASSERT_EQ(SetUiHooks(nullptr), nullptr);
    const std::thread::id caller = std::this_thread::get_id();
    EXPECT_EQ(BlockingWait([] { return std::this_thread::get_id(); }), caller);
    int ran = 0;
    BlockingWait([&ran] { ++ran; });
    EXPECT_EQ(ran, 1);
    // The exception thrown inside the callable reaches the caller unchanged, so a wait can fail
    // like a direct call.
    EXPECT_THROW(BlockingWait([]() -> int { throw std::runtime_error("in the wait"); }), std::runtime_error);

    zf::test::RecordingUiHooks hooks;  // a user interface's hooks see every wait
    EXPECT_EQ(BlockingWait([] { return std::string("done"); }), "done");
    EXPECT_EQ(hooks.waits, 1);
}

} // namespace
