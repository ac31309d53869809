/*
 * Wraps the registry store in functions that return 1 or 0. Each call opens its key through an
 * OpenKey, which closes the handle when it leaves scope. Values move as raw bytes through
 * ReadBytes or WriteBytes and are converted to or from DWORDs and texts around them. Every read is
 * capped in size, so a value over the cap fails instead of being cut short. The adapter functions
 * use those readers and writers under the one key path AdapterKey builds, and the browser lookup
 * reads the http command before trying programs found on PATH.
 */
#include "core/Registry.h"

#include "core/SysOut.h"
#include "core/SystemHelpers.h"
#include "platform/winapi/CodePage.h"
#include "platform/posix/FileIo.h"
#include "platform/posix/FileSystem.h"
#include "platform/posix/Process.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// A key handle that is closed when it goes.
class OpenKey {
public:
    // Starts empty; Out() hands the API the slot to fill, and the destructor closes only a handle
    // that was actually opened. Copying is deleted so one handle is never closed twice.
    OpenKey() = default;
    ~OpenKey() { if (m_key) RegCloseKey(m_key); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Read access only, and RegOpenKeyExW never creates the key, so a missing path is a failed read.
bool OpenForReading(HKEY root, const wchar_t* key, OpenKey* out) {
    return RegOpenKeyExW(root, key, 0, KEY_READ, out->Out()) == ERROR_SUCCESS;
}

// RegCreateKeyExW creates any missing part of the path. The raw status is returned so WriteBytes
// can put it in its log line.
LSTATUS OpenForWriting(HKEY root, const wchar_t* key, OpenKey* out) {
    return RegCreateKeyExW(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out->Out(), nullptr);
}

// Reads at most `limit` bytes of a value; false when it is missing or larger.
bool ReadBytes(HKEY root, const wchar_t* key, const wchar_t* value, DWORD limit, std::vector<uint8_t>* bytes) {
    OpenKey k;
    if (!OpenForReading(root, key, &k)) return false;
    // The buffer is sized to the limit and size goes in as the capacity. On success it comes back
    // as the value's real length, which the resize below trims to.
    bytes->assign(limit, 0);
    DWORD size = limit;
    // A value longer than the limit gets a non-success status rather than a partial copy, so it
    // fails here.
    if (RegQueryValueExW(k.Get(), value, nullptr, nullptr, bytes->data(), &size) != ERROR_SUCCESS) return false;
    bytes->resize(size);
    return true;
}

// A write that fails leaves the store as it was and says why in the log, under the caller's name.
bool WriteBytes(const wchar_t* pszFunction, HKEY root, const wchar_t* key, const wchar_t* value, DWORD type, const BYTE* data,
                DWORD size) {
    OpenKey k;
    LSTATUS rc = OpenForWriting(root, key, &k);
    if (rc == ERROR_SUCCESS) rc = RegSetValueExW(k.Get(), value, 0, type, data, size);
    if (rc == ERROR_SUCCESS) return true;
    // The quota status gets its own line naming the value's size and the store's readable maximum;
    // every other status gets a generic line with the code.
    if (rc == ERROR_REGISTRY_QUOTA_LIMIT) {
        WriteLnErrToLog(L"%s() - hodnota \"%s\" (%lu B) se do klice \"%s\" nevejde, soubor registru by prerostl %lu B, ktere se daji nacist; zapis odmitnut, ulozene hodnoty zustavaji (Err.kod: %i)!",
                        pszFunction, value, static_cast<unsigned long>(size), key,
                        static_cast<unsigned long>(zf::fs::kMaxFileContentBytes), static_cast<int>(rc));
    } else {
        WriteLnErrToLog(L"%s() - nepodarilo se zapsat hodnotu \"%s\" do klice \"%s\" registru (Err.kod: %i)!", pszFunction, value,
                        key, static_cast<int>(rc));
    }
    return false;
}

// "Comm\%s\Parms\TcpIp", kept within the 2048-character buffer the key path is built in.
bool AdapterKey(const wchar_t* adapter, CString* key) {
    // A null or empty adapter name fails before any key path is built.
    if (!adapter || !*adapter) return false;
    key->Format(L"Comm\\%s\\Parms\\TcpIp", adapter);
    return key->GetLength() < 2048;
}

} // namespace

int RegReadDword(HKEY root, const wchar_t* key, const wchar_t* value, DWORD* result) {
    if (!key || !value || !result) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadBytes(root, key, value, 4, &bytes)) return 0;
    // The value's bytes replace the low bytes of the caller's DWORD, as a 4-byte read into it does.
    uint32_t v = *result;
    // Example: a stored 2-byte value 0x34,0x12 read into *result = 0xAABBCCDD clears and refills
    // only bytes 0 and 1, giving 0xAABB1234.
    for (size_t i = 0; i < bytes.size(); ++i) {
        v &= ~(0xFFu << (8 * i));
        v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    *result = v;
    return 1;
}

int RegReadString(HKEY root, const wchar_t* key, const wchar_t* value, wchar_t* buffer, int capacity) {
    if (!key || !value || !buffer || capacity < 1) return 0;
    // A buffer smaller than the usual one lowers the limit so that the text always fits.
    const DWORD limit = std::min<DWORD>(kRegReadLimitBytes, static_cast<DWORD>(capacity - 1) * 2u);
    std::vector<uint8_t> bytes;
    if (!ReadBytes(root, key, value, limit, &bytes)) return 0;
    const std::wstring text = zf::reg::RegBytesToText(bytes.data(), bytes.size());
    std::wmemcpy(buffer, text.c_str(), text.size());
    buffer[text.size()] = 0;
    return 1;
}

int RegReadString(HKEY root, const wchar_t* key, const wchar_t* value, CString* text) {
    if (!text) return 0;
    // A stack-free buffer of the default capacity, so the CString form reads the same 2048-byte
    // limit.
    std::vector<wchar_t> buffer(kRegStringBufferChars, 0);
    if (!RegReadString(root, key, value, buffer.data(), kRegStringBufferChars)) return 0;
    *text = buffer.data();
    return 1;
}

int RegReadBinary(HKEY root, const wchar_t* key, const wchar_t* value, BYTE* data, DWORD* size, DWORD capacity) {
    if (!key || !value || !data) return 0;
    std::vector<uint8_t> bytes;
    // The smaller of the caller's capacity and the global limit decides, so data is never written
    // past capacity.
    if (!ReadBytes(root, key, value, std::min(kRegReadLimitBytes, capacity), &bytes)) return 0;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    if (size) *size = static_cast<DWORD>(bytes.size());
    return 1;
}

int RegWriteDword(HKEY root, const wchar_t* key, const wchar_t* value, DWORD data) {
    if (!key || !value) return 0;
    // Little-endian byte order, matching what RegReadDword reassembles.
    const BYTE bytes[4] = {static_cast<BYTE>(data), static_cast<BYTE>(data >> 8), static_cast<BYTE>(data >> 16),
                           static_cast<BYTE>(data >> 24)};
    return WriteBytes(L"RegWriteDword", root, key, value, REG_DWORD, bytes, 4) ? 1 : 0;
}

int RegWriteMultiString(HKEY root, const wchar_t* key, const wchar_t* value, const wchar_t* text) {
    if (!key || !value || !text) return 0;
    // The text and its two terminators must fit the 2049-unit buffer the value is built in.
    if (zf::cp::Utf16Length(text) >= 2048) return 0;
    const std::vector<uint8_t> bytes = zf::reg::TextToRegBytes(text, true);
    return WriteBytes(L"RegWriteMultiString", root, key, value, REG_MULTI_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) ? 1 : 0;
}

int RegWriteBinary(HKEY root, const wchar_t* key, const wchar_t* value, const BYTE* data, DWORD size) {
    if (!key || !value || !data) return 0;
    return WriteBytes(L"RegWriteBinary", root, key, value, REG_BINARY, data, size) ? 1 : 0;
}

int RegRemoveValue(HKEY root, const wchar_t* key, const wchar_t* value) {
    if (!key || !value) return 0;
    OpenKey k;
    // Opens with full access and without creating, so a missing key returns 0 just like a missing
    // value.
    if (RegOpenKeyExW(root, key, 0, KEY_ALL_ACCESS, k.Out()) != ERROR_SUCCESS) return 0;
    return RegDeleteValueW(k.Get(), value) == ERROR_SUCCESS ? 1 : 0;
}

void RegListValueNames(HKEY root, const wchar_t* key, int* count, CStringList* list) {
    if (!key || !count || !list) return;
    *count = 0;
    list->RemoveAll();
    OpenKey k;
    if (OpenForReading(root, key, &k)) QueryKeyValueNames(k.Get(), count, list);
}

int QueryKeyValueNames(HKEY key, int* count, CStringList* list) {
    if (!count || !list) return 0;
    DWORD values = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    // Returns 1 with *count untouched; RegListValueNames has already set it to 0.
    if (values == 0) return 1;
    *count = static_cast<int>(values);
    // 16384 characters holds the longest value name the registry allows plus its terminator.
    std::vector<wchar_t> name(16384, 0);
    for (DWORD i = 0; i < values; ++i) {
        // chars is reset each pass because RegEnumValueW overwrites it with the name's length,
        // without the terminator.
        DWORD chars = static_cast<DWORD>(name.size());
        // A failed entry is skipped, so the list can end up shorter than *count.
        if (RegEnumValueW(key, i, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            list->AddTail(CString(name.data(), static_cast<int>(chars)));
        }
    }
    return 1;
}

int ReadAdapterTcpIpSettings(CString* ip, int* dhcp, const wchar_t* adapter, CString* mask, CString* gateway, CString* dns) {
    CString key;
    if (!AdapterKey(adapter, &key)) return 0;
    CString address;
    DWORD enable = 0;
    // Both required values are read before any output is written, so a failure leaves ip and dhcp
    // untouched.
    if (!RegReadString(HKEY_LOCAL_MACHINE, key, L"IpAddress", &address)) return 0;
    if (!RegReadDword(HKEY_LOCAL_MACHINE, key, L"EnableDHCP", &enable)) return 0;
    if (ip) *ip = address;  // a multi-string's first text: the read stops at its terminator
    if (dhcp) *dhcp = enable != 0 ? 1 : 0;
    const struct { CString* out; const wchar_t* name; } extras[] = {
        {mask, L"Subnetmask"}, {gateway, L"DefaultGateway"}, {dns, L"DNS"}};
    for (const auto& e : extras) {
        if (e.out && !RegReadString(HKEY_LOCAL_MACHINE, key, e.name, e.out)) *e.out = L"0.0.0.0";
    }
    return 1;
}

int WriteAdapterTcpIpSettings(const wchar_t* ip, int dhcp, const wchar_t* adapter, const wchar_t* mask,
                              const wchar_t* gateway, const wchar_t* dns) {
    CString key;
    if (!AdapterKey(adapter, &key)) return 0;
    // EnableDHCP is written first. With DHCP on, the stored address values are left as they are.
    if (!RegWriteDword(HKEY_LOCAL_MACHINE, key, L"EnableDHCP", dhcp ? 1u : 0u)) return 0;
    if (dhcp) return 1;
    const struct { const wchar_t* text; const wchar_t* name; } items[] = {
        {ip, L"IpAddress"}, {mask, L"Subnetmask"}, {gateway, L"DefaultGateway"}, {dns, L"DNS"}};
    int ok = 1;
    // Null or empty texts are skipped. A failed write does not stop the others, but the result
    // becomes 0.
    for (const auto& item : items) {
        if (item.text && *item.text && !RegWriteMultiString(HKEY_LOCAL_MACHINE, key, item.name, item.text)) ok = 0;
    }
    return ok;
}

int ExtractBrowserPathFromCommand(const CString& command, CString* path) {
    // Example: for "\"C:\\Prog\\b.exe\" -url %1" the match is at 10, Left(14) gives the quoted
    // path without its closing quote, and replacing and trimming the quote leaves C:\Prog\b.exe.
    const int at = command.Find(L".exe\"");
    if (at < 0) return 0;
    CString p = command.Left(at + 4);
    p.Replace(L'"', L' ');
    p.Trim();
    if (path) *path = p;
    return 1;
}

int GetDefaultBrowserPath(CString* path) {
    CString command;
    if (RegReadString(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", L"", &command) &&
        ExtractBrowserPathFromCommand(command, path)) {
        return 1;
    }
    // The desktop's own notion of the default browser, then the system's (Debian's alternative).
    for (const char* name : {"xdg-open", "x-www-browser"}) {
        const std::string program = zf::proc::FindOnPath(name);
        if (program.empty()) continue;
        if (path) *path = CString(zf::fs::FromNative(program));
        return 1;
    }
    return 0;
}

int OpenUrlInDefaultBrowser(const CString& url) {
    CString browser = L"firefox";
    // The result is ignored on purpose: a failed lookup leaves "firefox" in place.
    GetDefaultBrowserPath(&browser);
    // The URL is passed as one UTF-8 argument, so spaces in it do not split it.
    const HANDLE process = zf::proc::LaunchDetached(zf::fs::ToNative(browser.view()), {zf::cp::EncodeUtf8(url.view())});
    if (!process) {
        LogStartFailure(L"OpenUrlInDefaultBrowser", browser);
        return 0;
    }
    CloseHandle(process);  // the browser is the user's now; it is still reaped when it ends
    return 1;
}
