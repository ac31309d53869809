/*
 * Finds the handheld platform's IrDA port and current connection name in the registry, and uses
 * that name to decide whether to close a window. GetIrdaComPort first tries "Port" under
 * "Comm\IrDA". Otherwise it follows the driver named in "Bind" to that driver's "Parms" key,
 * closing each key before the next is opened. Each failing step returns its own code through Fail,
 * which also stores the registry status as the thread's last error. CloseConnectionWindow reads
 * the title through IConnectionWindow and compares it with the name from GetCurrentConnectionName.
 */
#include "calc/WinCeHelpers.h"

#include "core/Registry.h"
#include "core/ValueConversion.h"
#include "platform/posix/ThreadHelpers.h"
#include "platform/winapi/RegistryStore.h"

#include <cwchar>
#include <vector>

namespace {

// The failure codes of GetIrdaComPort's steps.
enum IrdaStep : uint8_t {
    kCloseLastKey = 248,
    kReadDriverPort = 249,
    kOpenDriverParms = 250,
    kReadBind = 251,
    kSizeOfBind = 252,
    kOpenLinkage = 253,
    kCloseIrdaKey = 254,
    kOpenIrdaKey = 255,
};

// The status goes into the last error, so a caller that gets the step code can still read why the
// call failed.
uint8_t Fail(LSTATUS rc, IrdaStep step) {
    SetLastError(static_cast<DWORD>(rc));
    return step;
}

// The "Port" value as 4 bytes.
LSTATUS ReadPort(HKEY key, DWORD* port) {
    DWORD size = sizeof(*port);
    BYTE bytes[sizeof(DWORD)] = {};
    const LSTATUS rc = RegQueryValueExW(key, L"Port", nullptr, nullptr, bytes, &size);
    // port is written only on success; a value shorter than four bytes leaves the missing bytes
    // zero.
    if (rc == ERROR_SUCCESS) *port = ComposeUInt32(bytes[3], bytes[2], bytes[1], bytes[0]);
    return rc;
}

uint8_t CloseAndReturnPort(HKEY key, DWORD port) {
    const LSTATUS rc = RegCloseKey(key);
    // Only the low byte is returned, so a Port of 0x103 gives 3. A failing close replaces the port
    // with code 248.
    return rc == ERROR_SUCCESS ? static_cast<uint8_t>(port & 0xFFu) : Fail(rc, kCloseLastKey);
}

constexpr int kTitleReadChars = 49;    // characters of the title compared
constexpr int kShortTextChars = 80;    // title and connection name as compared
constexpr const wchar_t* kNeverClosedConnection = L"USB Socket Default";

} // namespace

uint8_t GetIrdaComPort() {
    HKEY irda = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Comm\\IrDA", 0, KEY_READ, &irda);
    if (rc != ERROR_SUCCESS) return Fail(rc, kOpenIrdaKey);
    DWORD port = 0;
    if (ReadPort(irda, &port) == ERROR_SUCCESS) return CloseAndReturnPort(irda, port);

    rc = RegCloseKey(irda);
    if (rc != ERROR_SUCCESS) return Fail(rc, kCloseIrdaKey);
    HKEY linkage = nullptr;
    rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Comm\\IrDA\\Linkage", 0, KEY_READ, &linkage);
    if (rc != ERROR_SUCCESS) return Fail(rc, kOpenLinkage);
    DWORD size = 0;
    // The first query passes no buffer and only learns the size in bytes; the second reads into a
    // buffer of exactly that size. linkage is closed on every path.
    rc = RegQueryValueExW(linkage, L"Bind", nullptr, nullptr, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
        RegCloseKey(linkage);
        return Fail(rc, kSizeOfBind);
    }
    std::vector<BYTE> bind(size);
    rc = RegQueryValueExW(linkage, L"Bind", nullptr, nullptr, bind.data(), &size);
    RegCloseKey(linkage);
    if (rc != ERROR_SUCCESS) return Fail(rc, kReadBind);

    CString driverKey;
    driverKey.Format(L"Comm\\%s\\Parms", zf::reg::RegBytesToText(bind.data(), size).c_str());
    HKEY parms = nullptr;
    rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, driverKey, 0, KEY_READ, &parms);
    if (rc != ERROR_SUCCESS) return Fail(rc, kOpenDriverParms);
    rc = ReadPort(parms, &port);
    if (rc != ERROR_SUCCESS) {
        RegCloseKey(parms);
        return Fail(rc, kReadDriverPort);
    }
    return CloseAndReturnPort(parms, port);
}

void GetCurrentConnectionName(wchar_t* out) {
    if (!out) return;
    // Reads into a temporary, so out changes only when the read succeeds; out must hold
    // kConnectionNameChars characters.
    std::vector<wchar_t> name(kConnectionNameChars, 0);
    if (RegReadString(HKEY_CURRENT_USER, L"ControlPanel\\Comm", L"Cnct", name.data(), kConnectionNameChars))
        std::wcscpy(out, name.data());
}

int CloseConnectionWindow(IConnectionWindow* window) {
    if (!window) return 1;
    wchar_t title[kShortTextChars] = {};
    // A capacity of 50 reads at most 49 characters into the 80-wide buffer; the last element is
    // zeroed as a guard.
    window->GetTitle(title, kTitleReadChars + 1);
    title[kShortTextChars - 1] = 0;
    std::vector<wchar_t> name(kConnectionNameChars, 0);
    GetCurrentConnectionName(name.data());
    // Only as much of the name as the comparison ever held; an empty name is contained in every title
    // and would close any window.
    name[kShortTextChars - 1] = 0;
    if (name[0] == 0 || std::wcscmp(name.data(), kNeverClosedConnection) == 0) return 1;
    if (!std::wcsstr(title, name.data())) return 1;
    // It waits only when the request's result is 0, and reports 0 whether or not the window
    // actually closed.
    if (window->SendCloseRequest() == 0) Sleep(200);
    return 0;
}
