/*
 * Tests the registry-driven helpers for the IrDA port and the dial-up connection name, and the
 * closing of a connection window reached through an interface. The fixture points the registry
 * store at a file in a fresh temporary directory before each test and clears it afterwards, so
 * each test starts with an empty registry. SetConnectionName writes the value that the name
 * helpers read. FakeWindow stands in for a window, so title matching and close requests can be
 * counted without a real one.
 */
#include "calc/WinCeHelpers.h"

#include "core/Registry.h"
#include "platform/winapi/RegistryStore.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <gtest/gtest.h>
#include <string>

namespace {

class WinCeHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        zf::reg::SetRegistryStoreFile(m_dir.File("registry"));
    }
    // Resetting the store file keeps later tests from reading this test's keys.
    void TearDown() override { zf::reg::SetRegistryStoreFile(""); }

    zf::test::TempDir m_dir;
};

// Creates the key when needed and stores the name as a string value. An assertion failure here
// returns only from this helper, not from the calling test.
void SetConnectionName(const wchar_t* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"ControlPanel\\Comm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto bytes = zf::reg::TextToRegBytes(name, false);
    ASSERT_EQ(RegSetValueExW(key, L"Cnct", 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Each step adds one registry piece and the error code falls. It is 255 with no IrDA key at all,
// with the last error set to file-not-found. It then drops to 253, 252, 250 and 249 as the lookup
// gets further along Linkage, Bind and the bound driver's Parms.
TEST_F(WinCeHelpers, IrdaPortFromEachPlaceAndEachFailure) {
    SetLastError(0);
    EXPECT_EQ(GetIrdaComPort(), 255);  // a machine without the keys
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, L"Comm\\IrDA", L"Other", 1), 1);
    EXPECT_EQ(GetIrdaComPort(), 253);  // no "Port" and no "Linkage"
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, L"Comm\\IrDA\\Linkage", L"Other", 1), 1);
    EXPECT_EQ(GetIrdaComPort(), 252);  // no "Bind"
    ASSERT_EQ(RegWriteMultiString(HKEY_LOCAL_MACHINE, L"Comm\\IrDA\\Linkage", L"Bind", L"Irsir1"), 1);
    EXPECT_EQ(GetIrdaComPort(), 250);  // the driver has no "Parms"
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, L"Comm\\Irsir1\\Parms", L"Other", 1), 1);
    EXPECT_EQ(GetIrdaComPort(), 249);  // and no "Port" there
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, L"Comm\\Irsir1\\Parms", L"Port", 0x103), 1);
    EXPECT_EQ(GetIrdaComPort(), 3);    // the driver's port, low byte
    ASSERT_EQ(RegWriteDword(HKEY_LOCAL_MACHINE, L"Comm\\IrDA", L"Port", 7), 1);
    EXPECT_EQ(GetIrdaComPort(), 7);    // the IrDA key's own port comes first
}

TEST_F(WinCeHelpers, ConnectionName) {
    // With no value stored the buffer keeps its contents, and a null buffer is accepted.
    wchar_t name[kConnectionNameChars];
    std::wcscpy(name, L"untouched");
    GetCurrentConnectionName(name);
    EXPECT_EQ(std::wstring(name), L"untouched");

    SetConnectionName(L"My ISP");
    GetCurrentConnectionName(name);
    EXPECT_EQ(std::wstring(name), L"My ISP");
    GetCurrentConnectionName(nullptr);
}

class FakeWindow : public IConnectionWindow {
public:
    explicit FakeWindow(std::wstring title, long closeResult = 1) : m_title(std::move(title)), m_closeResult(closeResult) {}
    // Copies at most capacity - 1 characters and always writes the terminator, so a caller that
    // passes a small buffer gets a cut title.
    int GetTitle(wchar_t* buffer, int capacity) const override {
        const int n = std::min<int>(static_cast<int>(m_title.size()), capacity - 1);
        std::wmemcpy(buffer, m_title.data(), static_cast<size_t>(n));
        buffer[n] = 0;
        return n;
    }
    // Counts each request and answers with the result given at construction.
    long SendCloseRequest() override {
        ++closeRequests;
        return m_closeResult;
    }
    int closeRequests = 0;

private:
    std::wstring m_title;
    long m_closeResult;
};

// CloseConnectionWindow answers 0 when it sent a close request and 1 when it left the window
// alone.
TEST_F(WinCeHelpers, ConnectionWindowIsClosedOnlyWhenItsTitleNamesTheConnection) {
    FakeWindow window(L"Connecting to My ISP...");
    EXPECT_EQ(CloseConnectionWindow(&window), 1);  // no connection name: nothing is closed
    SetConnectionName(L"");
    EXPECT_EQ(CloseConnectionWindow(&window), 1);  // an empty name would match every title
    EXPECT_EQ(window.closeRequests, 0);

    SetConnectionName(L"My ISP");
    EXPECT_EQ(CloseConnectionWindow(&window), 0);
    EXPECT_EQ(window.closeRequests, 1);
    FakeWindow other(L"Settings");
    EXPECT_EQ(CloseConnectionWindow(&other), 1);
    EXPECT_EQ(other.closeRequests, 0);
    // Only the title's first 49 characters count.
    FakeWindow longTitle(std::wstring(45, L'x') + L"My ISP");
    // The name spans characters 46 to 51 of this 51-character title, past the part that is read,
    // so this window is not closed.
    EXPECT_EQ(CloseConnectionWindow(&longTitle), 1);
    EXPECT_EQ(CloseConnectionWindow(nullptr), 1);

    // A close request that reports 0 is followed by a pause.
    FakeWindow slow(L"My ISP", 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseConnectionWindow(&slow), 0);
    // The pause is measured as at least 200 ms of steady-clock time around the call.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

    // This name is passed over even when the title matches it exactly.
    SetConnectionName(L"USB Socket Default");
    FakeWindow usb(L"USB Socket Default");
    EXPECT_EQ(CloseConnectionWindow(&usb), 1);
    EXPECT_EQ(usb.closeRequests, 0);

    SetConnectionName(std::wstring(2000, L'n').c_str());  // longer than any title: compared cut, never overrun
    FakeWindow plain(L"nnnn");
    EXPECT_EQ(CloseConnectionWindow(&plain), 1);
}

} // namespace
