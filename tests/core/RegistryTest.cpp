#include "core/Registry.h"

#include "platform/posix/FileIo.h"
#include "support/CStringListItems.h"
#include "support/ScopedEnv.h"
#include "support/StderrCapture.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Copied so the spawned child inherits this process's environment plus the store variable.
extern char** environ;

namespace {

using zf::test::Items;
using zf::test::ScopedEnv;

// Returns the whole file as bytes, or empty text when nothing can be read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_tmp.Path().empty());
        m_dir = m_tmp.Path();
        // No file exists here yet, and reads must not create it.
        m_store = m_dir + "/config/registry";
        zf::reg::SetRegistryStoreFile(m_store);
    }
    // Empty text restores the default location for the tests that follow.
    void TearDown() override { zf::reg::SetRegistryStoreFile(""); }

    static bool KeyExists(HKEY root, const wchar_t* key) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
        RegCloseKey(h);
        return true;
    }
    // Asks only for the size, with no data buffer; 0xFFFFFFFF stands for a missing key or value,
    // so it differs from a value of zero bytes.
    static DWORD StoredSize(HKEY root, const wchar_t* key, const wchar_t* value, DWORD* type = nullptr) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0xFFFFFFFFu;
        DWORD size = 0;
        const LSTATUS rc = RegQueryValueExW(h, value, nullptr, type, nullptr, &size);
        RegCloseKey(h);
        return rc == ERROR_SUCCESS ? size : 0xFFFFFFFFu;
    }
    // Writes arbitrary bytes and an arbitrary type through the raw API, bypassing the wrappers'
    // own checks.
    static void SetRaw(HKEY root, const wchar_t* key, const wchar_t* value, DWORD type, const std::vector<uint8_t>& bytes) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(h, value, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
        RegCloseKey(h);
    }

    zf::test::TempDir m_tmp;
    std::string m_dir;
    std::string m_store;
};

TEST_F(Registry, TextValuesKeepThePlatformsSizes) {
    // Ten bytes without a terminator read back as exactly five characters.
    SetRaw(HKEY_CURRENT_USER, L"Software\\Test", L"Five", REG_SZ, {'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0});
    wchar_t buffer[kRegStringBufferChars];
    // Filled with '#' so a read that left out the terminator would show in the comparison.
    std::wmemset(buffer, L'#', kRegStringBufferChars);
    ASSERT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Five", buffer), 1);
    EXPECT_STREQ(buffer, L"ABCDE");

    // The 2048-byte limit: 1023 characters and the terminator fit, 1024 do not.
    const std::wstring fits(1023, L'x'), tooLong(1024, L'y');
    // 1023 characters and the terminator are 1024 units, which is 2048 bytes; 1024 characters
    // would need 2050.
    SetRaw(HKEY_CURRENT_USER, L"Software\\Test", L"Fits", REG_SZ, zf::reg::TextToRegBytes(fits, false));
    SetRaw(HKEY_CURRENT_USER, L"Software\\Test", L"Long", REG_SZ, zf::reg::TextToRegBytes(tooLong, false));
    CString text;
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Fits", &text), 1);
    EXPECT_EQ(text.str(), fits);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Long", buffer), 0);
    // A smaller buffer lowers the limit instead of being overrun.
    wchar_t small[6];
    // Count 5 cannot hold five characters and a terminator; count 6 can.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Five", small, 5), 0);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Five", small, 6), 1);
    EXPECT_STREQ(small, L"ABCDE");

    // An 11-character address as a multi-string is 26 bytes: the text and two zero characters.
    EXPECT_EQ(RegWriteMultiString(HKEY_LOCAL_MACHINE, L"Comm\\eth\\Parms\\TcpIp", L"IpAddress", L"192.168.1.1"), 1);
    DWORD type = 0;
    // (11 + 2) units of two bytes each make 26.
    EXPECT_EQ(StoredSize(HKEY_LOCAL_MACHINE, L"Comm\\eth\\Parms\\TcpIp", L"IpAddress", &type), 26u);
    EXPECT_EQ(type, REG_MULTI_SZ);
    // Characters beyond U+FFFF count two units, as the platform stores them.
    EXPECT_EQ(RegWriteMultiString(HKEY_CURRENT_USER, L"Software\\Test", L"Wide", L"\U0001F600"), 1);
    // The surrogate pair and two zeros are four units, 8 bytes; the read joins the pair back into
    // one wchar_t.
    EXPECT_EQ(StoredSize(HKEY_CURRENT_USER, L"Software\\Test", L"Wide"), 8u);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Test", L"Wide", &text), 1);
    EXPECT_EQ(text, L"\U0001F600");

    // The multi-string writer refuses a text that would overrun its 2049-unit buffer.
    const std::wstring limit(2047, L'z'), over(2048, L'z');
    EXPECT_EQ(RegWriteMultiString(HKEY_CURRENT_USER, L"Software\\Test", L"Limit", limit.c_str()), 1);
    // 2047 characters and two zeros are 2049 units, 4098 bytes; one more character would need 2050
    // units.
    EXPECT_EQ(StoredSize(HKEY_CURRENT_USER, L"Software\\Test", L"Limit"), 2049u * 2);
    EXPECT_EQ(RegWriteMultiString(HKEY_CURRENT_USER, L"Software\\Test", L"Over", over.c_str()), 0);
    // The refused write creates no value.
    EXPECT_EQ(StoredSize(HKEY_CURRENT_USER, L"Software\\Test", L"Over"), 0xFFFFFFFFu);
}

TEST_F(Registry, DwordsBinariesAndRemoval) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Count", 0x01020304u), 1);
    // Key and value names match without case.
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"SOFTWARE\\zevlin", L"COUNT", &v), 1);  // without case
    EXPECT_EQ(v, 0x01020304u);
    DWORD type = 0;
    EXPECT_EQ(StoredSize(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Count", &type), 4u);
    EXPECT_EQ(type, REG_DWORD);
    // The stored type is not compared; a longer value does not fit the 4-byte read.
    const BYTE two[2] = {0x11, 0x22};
    EXPECT_EQ(RegWriteBinary(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Two", two, 2), 1);
    v = 0xAABBCCDD;
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Two", &v), 1);
    // Only the two stored bytes are written into v, in memory order, so its upper half keeps
    // 0xAABB.
    EXPECT_EQ(v, 0xAABB2211u);
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Nothing", &v), 0);
    const BYTE hundred[100] = {1, 2, 3};
    EXPECT_EQ(RegWriteBinary(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob", hundred, 100), 1);
    // 100 bytes exceed the four of a DWORD, so the read fails.
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob", &v), 0);
    BYTE out[kRegReadLimitBytes] = {};
    DWORD size = 0;
    EXPECT_EQ(RegReadBinary(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob", out, &size), 1);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(out[2], 3);
    BYTE fifty[50];
    // An explicit limit of 50 bytes is below the stored 100, so the read returns 0; a null size
    // pointer is allowed.
    EXPECT_EQ(RegReadBinary(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob", fifty, &size, sizeof fifty), 0);
    EXPECT_EQ(RegReadBinary(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob", out, nullptr), 1);

    EXPECT_EQ(RegRemoveValue(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob"), 1);
    // A second removal finds nothing and returns 0; a missing key is reported, never created.
    EXPECT_EQ(RegRemoveValue(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Blob"), 0);
    EXPECT_EQ(RegRemoveValue(HKEY_CURRENT_USER, L"Software\\Missing", L"Blob"), 0);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Missing"));

    // Null arguments return 0 without touching anything.
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, nullptr, L"x", 1), 0);
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"k", nullptr, 1), 0);
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\Zevlin", L"Count", nullptr), 0);
    EXPECT_EQ(RegWriteBinary(HKEY_CURRENT_USER, L"k", L"v", nullptr, 3), 0);
    // The refused writes left no key k behind.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"k"));
}

// The store's file never grows beyond the 1 MB that is read back, whichever write would grow it: the
// largest write that fits is taken and reads back; one byte more is refused (0, the file unchanged, one
// error line) and everything stored before still reads.
TEST_F(Registry, AWriteThatWouldOutgrowTheStoreIsRefused) {
    const wchar_t* const key = L"Software\\Zevlin";
    // The size the store is read back with; the expected message states it as 1048576 bytes.
    const size_t limit = zf::fs::kMaxFileContentBytes;
    const auto fileSize = [&] {
        struct stat st {};
        // The size is 0 when the file does not exist.
        return ::stat(m_store.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : size_t{0};
    };
    const BYTE mac[6] = {0x02, 0x5a, 0x0a, 0x4d, 0x01, 0x14};
    // Starts every measurement from a store holding only the same three settings.
    const auto storeSettings = [&] {
        ::unlink(m_store.c_str());
        ASSERT_EQ(RegWriteDword(HKEY_CURRENT_USER, key, L"Port", 502), 1);
        ASSERT_EQ(RegWriteMultiString(HKEY_CURRENT_USER, key, L"Name", L"Hall North"), 1);
        ASSERT_EQ(RegWriteBinary(HKEY_CURRENT_USER, key, L"Mac", mac, sizeof mac), 1);
    };
    const auto expectSettings = [&](const char* when) {
        DWORD port = 0;
        EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, key, L"Port", &port), 1) << when;
        EXPECT_EQ(port, 502u) << when;
        CString name;
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, key, L"Name", &name), 1) << when;
        EXPECT_EQ(name, L"Hall North") << when;
        BYTE bytes[kRegReadLimitBytes] = {};
        DWORD size = 0;
        EXPECT_EQ(RegReadBinary(HKEY_CURRENT_USER, key, L"Mac", bytes, &size), 1) << when;
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(mac, mac + sizeof mac)) << when;
    };
    // A refused write: 0, the file as it was, one error line of the writer, the settings still there.
    const auto expectRefused = [&](const char* function, const wchar_t* value, const std::function<int()>& write) {
        // The file is compared byte for byte before and after the refused write.
        const std::string before = ReadFile(m_store);
        zf::test::StderrCapture err;
        EXPECT_EQ(write(), 0) << function;
        const std::string log = err.Finish();
        EXPECT_EQ(ReadFile(m_store), before) << function;
        EXPECT_EQ(StoredSize(HKEY_CURRENT_USER, key, value), 0xFFFFFFFFu) << function;
        EXPECT_NE(log.find(std::string(function) + "() - hodnota \""), std::string::npos) << log;
        EXPECT_NE(log.find("soubor registru by prerostl 1048576 B, ktere se daji nacist; zapis odmitnut, ulozene hodnoty zustavaji (Err.kod: 613)!\n"),
                  std::string::npos)
            << log;
        // find and rfind agree only when the marker appears at most once, and the message check
        // above requires one.
        EXPECT_EQ(log.find("[Error]"), log.rfind("[Error]")) << log;   // one line
        expectSettings(function);
    };

    // The largest binary value beside the settings, and one byte more; a value of 600,000 bytes (1.2 MB in
    // the file) is far beyond.
    storeSettings();
    const size_t settings = fileSize();
    std::vector<BYTE> blob(600000, 0xA5);
    // A zero-byte value adds only its name and type to the file.
    ASSERT_EQ(RegWriteBinary(HKEY_CURRENT_USER, key, L"Blob", blob.data(), 0), 1);
    const size_t emptyBlob = fileSize() - settings;   // its name and type: each byte then takes two
    ASSERT_EQ(RegRemoveValue(HKEY_CURRENT_USER, key, L"Blob"), 1);
    // Worked case: with settings of 200 bytes and an empty Blob of 20, (1048576 - 220) / 2 =
    // 524178 bytes fill the file exactly; an odd remainder leaves it one byte short, hence the
    // limit - 1 check.
    const size_t largest = (limit - settings - emptyBlob) / 2;
    const auto writeBlob = [&](const wchar_t* value, size_t size) {
        return RegWriteBinary(HKEY_CURRENT_USER, key, value, blob.data(), static_cast<DWORD>(size));
    };
    expectRefused("RegWriteBinary", L"Blob", [&] { return writeBlob(L"Blob", 600000); });
    expectRefused("RegWriteBinary", L"Blob", [&] { return writeBlob(L"Blob", largest + 1); });
    EXPECT_EQ(writeBlob(L"Blob", largest), 1);
    EXPECT_EQ(fileSize(), settings + emptyBlob + 2 * largest);
    EXPECT_GE(fileSize(), limit - 1);
    EXPECT_EQ(StoredSize(HKEY_CURRENT_USER, key, L"Blob"), largest);
    expectSettings("largest binary value");
    // Even an empty value no longer fits beside the largest blob.
    expectRefused("RegWriteBinary", L"Blob2", [&] { return writeBlob(L"Blob2", 0); });

    // Each writer at the exact boundary: a filler leaves room for exactly its write, then one byte less.
    const struct {
        const char* function;
        std::function<int()> write;   // of the value "V"
        std::function<void()> expectReadBack;
    } writers[] = {
        {"RegWriteBinary", [&] { return RegWriteBinary(HKEY_CURRENT_USER, key, L"V", mac, 3); },
         [&] {
             BYTE bytes[kRegReadLimitBytes] = {};
             DWORD size = 0;
             EXPECT_EQ(RegReadBinary(HKEY_CURRENT_USER, key, L"V", bytes, &size), 1);
             EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(mac, mac + 3));
         }},
        {"RegWriteMultiString", [&] { return RegWriteMultiString(HKEY_CURRENT_USER, key, L"V", L"10.0.0.7"); },
         [&] {
             CString text;
             EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, key, L"V", &text), 1);
             EXPECT_EQ(text, L"10.0.0.7");
         }},
        {"RegWriteDword", [&] { return RegWriteDword(HKEY_CURRENT_USER, key, L"V", 0xC0FFEEu); },
         [&] {
             DWORD v = 0;
             EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, key, L"V", &v), 1);
             EXPECT_EQ(v, 0xC0FFEEu);
         }},
    };
    // Each writer gets a fresh store and measures its own share, then a filler brings the file to
    // limit - share and, in a second round, to one byte above that.
    for (const auto& w : writers) {
        storeSettings();
        const size_t s0 = fileSize();
        ASSERT_EQ(w.write(), 1);
        const size_t share = fileSize() - s0;   // the write's own share of the file
        ASSERT_EQ(RegRemoveValue(HKEY_CURRENT_USER, key, L"V"), 1);
        // The filler: a name of one or two letters sets the parity, each of its bytes takes two.
        ASSERT_EQ(RegWriteBinary(HKEY_CURRENT_USER, key, L"F", blob.data(), 0), 1);
        // Room is what lies between the limit and the file holding an empty filler named F plus
        // the writer's share.
        const size_t room = limit - fileSize() - share;
        // Each filler byte adds two to the file, so an odd room needs a name one letter longer for
        // the single missing byte. Worked case: base 300 with an empty F and share 40 give room
        // 1048236, which is even; F gets 524118 bytes, the file is 1048536, and the write fills it
        // to 1048576.
        const std::wstring filler = room % 2 ? L"FF" : L"F";
        ASSERT_EQ(RegRemoveValue(HKEY_CURRENT_USER, key, L"F"), 1);
        ASSERT_EQ(RegWriteBinary(HKEY_CURRENT_USER, key, filler.c_str(), blob.data(), static_cast<DWORD>(room / 2)), 1);
        ASSERT_EQ(fileSize(), limit - share) << w.function;
        EXPECT_EQ(w.write(), 1) << w.function;
        EXPECT_EQ(fileSize(), limit) << w.function;
        w.expectReadBack();
        expectSettings(w.function);
        // One byte less room: the filler's name one letter longer.
        ASSERT_EQ(RegRemoveValue(HKEY_CURRENT_USER, key, L"V"), 1);
        ASSERT_EQ(RegRemoveValue(HKEY_CURRENT_USER, key, filler.c_str()), 1);
        // The longer name costs one byte, so the same write would now overshoot by one.
        ASSERT_EQ(RegWriteBinary(HKEY_CURRENT_USER, key, (filler + L"F").c_str(), blob.data(), static_cast<DWORD>(room / 2)), 1);
        ASSERT_EQ(fileSize(), limit - share + 1) << w.function;
        expectRefused(w.function, L"V", w.write);
    }
}

TEST_F(Registry, MissingKeysAreReportedNeverCreatedByReads) {
    DWORD v = 7;
    wchar_t buffer[kRegStringBufferChars];
    BYTE bytes[kRegReadLimitBytes];
    // Each read fails, leaves its output alone and creates nothing, neither a key nor the store
    // file.
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, L"Comm\\None\\Parms", L"Port", &v), 0);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, L"Comm\\None\\Parms", L"Port", buffer), 0);
    EXPECT_EQ(RegReadBinary(HKEY_LOCAL_MACHINE, L"Comm\\None\\Parms", L"Port", bytes, nullptr), 0);
    EXPECT_EQ(v, 7u);
    int count = 5;
    CStringList list;
    list.AddTail(L"stale");
    // Listing a missing key clears a stale count and list.
    RegListValueNames(HKEY_LOCAL_MACHINE, L"Comm\\None", &count, &list);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Comm\\None"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Comm"));
    struct stat st {};
    EXPECT_NE(::stat(m_store.c_str(), &st), 0) << "a read must not create the store";

    // Creating and opening stay distinct.
    HKEY h = nullptr;
    DWORD disposition = 0;
    // Opening a missing key fails and keeps the handle null, whereas creating it reports a new
    // key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A\\B", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(h);
    // Names compare without case, so this opens the key just made.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"a\\b", 0, nullptr, 0, KEY_READ, nullptr, &h, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    const BYTE one = 1;
    EXPECT_EQ(RegSetValueExW(h, L"x", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);  // opened for reading
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // A closed handle is invalid for any later call.
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(h, L"x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"A"));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A"), ERROR_ACCESS_DENIED);  // it has a sub-key
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"A\\B"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"A\\B"));
}

TEST_F(Registry, ValueNamesAreListedInOrder) {
    // Written out of alphabetical order to show that the listing keeps first-written order.
    RegWriteDword(HKEY_CURRENT_USER, L"Software\\List", L"b", 1);
    RegWriteDword(HKEY_CURRENT_USER, L"Software\\List", L"a", 2);
    RegWriteMultiString(HKEY_CURRENT_USER, L"Software\\List", L"Name with = and [x]", L"t");
    RegWriteDword(HKEY_CURRENT_USER, L"Software\\List", L"B", 3);  // the same value as "b"
    RegWriteDword(HKEY_CURRENT_USER, L"Software\\List\\Sub", L"hidden", 4);
    int count = 0;
    CStringList list;
    RegListValueNames(HKEY_CURRENT_USER, L"Software\\List", &count, &list);
    EXPECT_EQ(count, 3);
    // B replaced b's value in place, so the name keeps its first spelling and position. Values of
    // the sub-key are not listed, and '=' and brackets in a name survive the file.
    EXPECT_EQ(Items(list), (std::vector<std::wstring>{L"b", L"a", L"Name with = and [x]"}));
    DWORD v = 0;
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\List", L"b", &v), 1);
    EXPECT_EQ(v, 3u);
    // A null handle or a null count pointer returns 0.
    EXPECT_EQ(QueryKeyValueNames(nullptr, &count, &list), 0);
    EXPECT_EQ(QueryKeyValueNames(HKEY_CURRENT_USER, nullptr, &list), 0);
    // A null count pointer is accepted by the listing.
    RegListValueNames(HKEY_CURRENT_USER, L"Software\\List", nullptr, &list);
}

TEST_F(Registry, AdapterSettings) {
    CString ip = L"-", mask = L"-", gateway = L"-", dns = L"-";
    int dhcp = -1;
    // Nothing is stored yet, so the result is 0 and every output is untouched.
    EXPECT_EQ(ReadAdapterTcpIpSettings(&ip, &dhcp, L"NE20001", &mask, &gateway, &dns), 0);
    EXPECT_EQ(ip, L"-");
    EXPECT_EQ(dhcp, -1);

    EXPECT_EQ(WriteAdapterTcpIpSettings(L"10.1.2.3", 1, L"NE20001", L"255.0.0.0", L"10.0.0.1", L"10.0.0.2"), 1);
    int count = 0;
    CStringList names;
    RegListValueNames(HKEY_LOCAL_MACHINE, L"Comm\\NE20001\\Parms\\TcpIp", &count, &names);
    // With DHCP on, only EnableDHCP is written, not the address values.
    EXPECT_EQ(Items(names), std::vector<std::wstring>{L"EnableDHCP"});
    EXPECT_EQ(ReadAdapterTcpIpSettings(&ip, &dhcp, L"NE20001", &mask, &gateway, &dns), 0);  // no address yet

    // Empty strings leave the stored value alone: the next write changes the address, mask and DNS
    // but keeps the gateway.
    EXPECT_EQ(WriteAdapterTcpIpSettings(L"10.1.2.3", 0, L"NE20001", L"255.0.0.0", L"10.0.0.1", L""), 1);
    EXPECT_EQ(WriteAdapterTcpIpSettings(L"10.1.2.4", 0, L"NE20001", L"255.255.0.0", L"", L"10.0.0.9"), 1);
    ASSERT_EQ(ReadAdapterTcpIpSettings(&ip, &dhcp, L"NE20001", &mask, &gateway, &dns), 1);
    EXPECT_EQ(ip, L"10.1.2.4");
    EXPECT_EQ(dhcp, 0);
    EXPECT_EQ(mask, L"255.255.0.0");
    EXPECT_EQ(gateway, L"10.0.0.1");  // the empty gateway left it alone
    EXPECT_EQ(dns, L"10.0.0.9");
    RegRemoveValue(HKEY_LOCAL_MACHINE, L"Comm\\NE20001\\Parms\\TcpIp", L"DNS");
    ASSERT_EQ(ReadAdapterTcpIpSettings(&ip, &dhcp, L"NE20001", nullptr, nullptr, &dns), 1);
    EXPECT_EQ(dns, L"0.0.0.0");
    // An empty, null or 3000-character adapter name is refused.
    EXPECT_EQ(ReadAdapterTcpIpSettings(&ip, &dhcp, L"", &mask, &gateway, &dns), 0);
    EXPECT_EQ(WriteAdapterTcpIpSettings(L"1.2.3.4", 0, nullptr, L"", L"", L""), 0);
    EXPECT_EQ(WriteAdapterTcpIpSettings(L"1.2.3.4", 0, std::wstring(3000, L'a').c_str(), L"", L"", L""), 0);
}

TEST_F(Registry, ForeignFileIsNeverOverwritten) {
    ::mkdir((m_dir + "/config").c_str(), 0700);
    // A file not in the store's format makes writes refuse rather than replace it, and reads find
    // nothing.
    std::ofstream(m_store) << "something else\n";
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"Software\\X", L"v", 1), 0);
    DWORD v = 0;
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\X", L"v", &v), 0);
    EXPECT_EQ(ReadFile(m_store), "something else\n");
}

TEST_F(Registry, AStoreThatCannotBeReadIsNeitherUsedNorReplaced) {
    // A directory where the store's file should be: it opens, but reading it fails.
    ::mkdir((m_dir + "/config").c_str(), 0700);
    ASSERT_EQ(::mkdir(m_store.c_str(), 0700), 0);
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"Software\\X", L"v", 1), 0);
    DWORD v = 0;
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\X", L"v", &v), 0);
    struct stat st {};
    ASSERT_EQ(::stat(m_store.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Registry, ThreadsWritingTogetherLoseNothing) {
    std::vector<std::thread> threads;
    // Four threads write 25 distinct names each; all 100 must survive, so no write may drop
    // another's result.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) {
                CString name;
                name.Format(L"t%i-%i", t, i);
                RegWriteDword(HKEY_CURRENT_USER, L"Software\\Threads", name, static_cast<DWORD>(t * 100 + i));
            }
        });
    }
    for (std::thread& th : threads) th.join();
    int count = 0;
    CStringList names;
    RegListValueNames(HKEY_CURRENT_USER, L"Software\\Threads", &count, &names);
    EXPECT_EQ(count, 100);
}

TEST(RegistryLocation, DefaultsToTheUsersConfigDirectory) {
    // ScopedEnv restores both variables at the end.
    ScopedEnv xdg("XDG_CONFIG_HOME"), home("HOME");
    zf::reg::SetRegistryStoreFile("");
    ::setenv("XDG_CONFIG_HOME", "/tmp/zf-xdg", 1);
    // An absolute XDG_CONFIG_HOME is used as the base.
    EXPECT_EQ(zf::reg::RegistryStoreFile(), "/tmp/zf-xdg/ZevlinFinder/registry");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/tmp/zf-home", 1);
    // Without it, the base is $HOME/.config.
    EXPECT_EQ(zf::reg::RegistryStoreFile(), "/tmp/zf-home/.config/ZevlinFinder/registry");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the convention says
    EXPECT_EQ(zf::reg::RegistryStoreFile(), "/tmp/zf-home/.config/ZevlinFinder/registry");
    // An explicit file overrides both, and empty text returns to the default.
    zf::reg::SetRegistryStoreFile("/tmp/elsewhere/reg");
    EXPECT_EQ(zf::reg::RegistryStoreFile(), "/tmp/elsewhere/reg");
    zf::reg::SetRegistryStoreFile("");
}

// ---- a second process shares the store ----

constexpr char kChildStoreVariable[] = "ZF_REGISTRY_CHILD_STORE";

// Runs only as the child of StoreSurvivesARestartAndIsSharedBetweenProcesses.
TEST(RegistryChild, ReadsWhatTheParentWroteAndWritesConcurrently) {
    // Set only in the environment the parent passes, so a normal run skips this test.
    const char* store = std::getenv(kChildStoreVariable);
    if (!store) GTEST_SKIP() << "runs only as the child of the cross-process test";
    zf::reg::SetRegistryStoreFile(store);
    DWORD v = 0;
    ASSERT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\Shared", L"FromParent", &v), 1);
    EXPECT_EQ(v, 1234u);
    CString text;
    ASSERT_EQ(RegReadString(HKEY_CURRENT_USER, L"Software\\Shared", L"Text", &text), 1);
    EXPECT_EQ(text, L"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd");
    for (int i = 0; i < 30; ++i) {
        CString name;
        name.Format(L"child-%i", i);
        ASSERT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"Software\\Shared", name, static_cast<DWORD>(i)), 1);
    }
}

TEST_F(Registry, StoreSurvivesARestartAndIsSharedBetweenProcesses) {
    ASSERT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"Software\\Shared", L"FromParent", 1234), 1);
    ASSERT_EQ(RegWriteMultiString(HKEY_CURRENT_USER, L"Software\\Shared", L"Text", L"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd"), 1);

    std::vector<std::string> env;
    // The child gets this environment plus the variable naming the store.
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kChildStoreVariable) + "=" + m_store);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    // Re-runs this test binary with a filter that selects only the child test.
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=RegistryChild.*";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
    for (int i = 0; i < 30; ++i) {  // meanwhile this process writes too
        CString name;
        name.Format(L"parent-%i", i);
        ASSERT_EQ(RegWriteDword(HKEY_CURRENT_USER, L"Software\\Shared", name, static_cast<DWORD>(i)), 1);
    }
    int status = 0;
    // Exit status 0 means every child assertion passed, including the reads of the parent's
    // values.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child process's checks failed";

    int count = 0;
    CStringList names;
    RegListValueNames(HKEY_CURRENT_USER, L"Software\\Shared", &count, &names);
    // 62 = 2 parent settings + 30 parent names + 30 child names, so no concurrent write was lost.
    EXPECT_EQ(count, 62);
    DWORD v = 0;
    EXPECT_EQ(RegReadDword(HKEY_CURRENT_USER, L"Software\\Shared", L"child-29", &v), 1);
    EXPECT_EQ(v, 29u);
}

// ---- the default browser ----

class Browser : public Registry {
protected:
    // PATH holds only the empty bin directory, so only programs faked there can be found; m_path
    // restores PATH after the test.
    void SetUp() override {
        Registry::SetUp();
        m_bin = m_dir + "/bin";
        ASSERT_EQ(::mkdir(m_bin.c_str(), 0755), 0);
        ::setenv("PATH", m_bin.c_str(), 1);
    }
    // Writes a shell script that records its arguments in name.args, first to a temporary file
    // that is then moved, so the reader never sees half a file.
    void FakeProgram(const std::string& name) {
        const std::string path = m_bin + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$*\" > \"" << m_dir << "/" << name << ".args.tmp\"\n/bin/mv \"" << m_dir
                            << "/" << name << ".args.tmp\" \"" << m_dir << "/" << name << ".args\"\n";
        ::chmod(path.c_str(), 0755);
    }
    // Polls every 20 ms for up to 500 rounds, 10 seconds in all, since the program may finish
    // after the call returns.
    std::string WaitForArgs(const std::string& name) {
        const std::string file = m_dir + "/" + name + ".args";
        for (int i = 0; i < 500; ++i) {
            struct stat st {};
            if (::stat(file.c_str(), &st) == 0) return ReadFile(file);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "(never started)";
    }

    ScopedEnv m_path{"PATH"};
    std::string m_bin;
};

TEST_F(Browser, RegisteredCommandGivesTheBarePath) {
    CString path = L"unchanged";
    // A quoted program path is returned without its quotes or arguments.
    EXPECT_EQ(ExtractBrowserPathFromCommand(L"\"C:\\Program Files\\Web\\browser.exe\" -osint -url \"%1\"", &path), 1);
    EXPECT_EQ(path, L"C:\\Program Files\\Web\\browser.exe");
    path = L"unchanged";
    // These two forms return 0 and leave the output as it was.
    EXPECT_EQ(ExtractBrowserPathFromCommand(L"\"C:\\Web\\BROWSER.EXE\" %1", &path), 0);
    EXPECT_EQ(ExtractBrowserPathFromCommand(L"C:\\Web\\browser.exe %1", &path), 0);
    EXPECT_EQ(path, L"unchanged");

    // The registered open command for http gives the path when present.
    SetRaw(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", L"", REG_SZ,
           zf::reg::TextToRegBytes(L"\"/opt/web/web.exe\" \"%1\"", false));
    EXPECT_EQ(GetDefaultBrowserPath(&path), 1);
    EXPECT_EQ(path, L"/opt/web/web.exe");
    // An empty registered command and no desktop opener: 0 and the path untouched.
    SetRaw(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", L"", REG_SZ, zf::reg::TextToRegBytes(L"", false));
    path = L"unchanged";
    EXPECT_EQ(GetDefaultBrowserPath(&path), 0);
    EXPECT_EQ(path, L"unchanged");
}

TEST_F(Browser, DesktopOpenerShowsTheUnitsPage) {
    FakeProgram("xdg-open");
    FakeProgram("firefox");
    CString path;
    ASSERT_EQ(GetDefaultBrowserPath(&path), 1);
    // The opener found on PATH is reported by its full path.
    EXPECT_EQ(path.str(), std::wstring(m_bin.begin(), m_bin.end()) + L"/xdg-open");
    EXPECT_EQ(OpenUrlInDefaultBrowser(L"http://192.0.2.7"), 1);
    // The URL arrives as the only argument.
    EXPECT_EQ(WaitForArgs("xdg-open"), "http://192.0.2.7");
}

// Debian's default-browser alternative serves where the desktop has no opener; the opener comes first.
TEST_F(Browser, TheSystemsDefaultBrowserComesAfterTheDesktopOpener) {
    FakeProgram("x-www-browser");
    FakeProgram("firefox");
    CString path;
    ASSERT_EQ(GetDefaultBrowserPath(&path), 1);
    // With no desktop opener, the system's default-browser program is used.
    EXPECT_EQ(path.str(), std::wstring(m_bin.begin(), m_bin.end()) + L"/x-www-browser");
    EXPECT_EQ(OpenUrlInDefaultBrowser(L"http://192.0.2.6"), 1);
    EXPECT_EQ(WaitForArgs("x-www-browser"), "http://192.0.2.6");
    // Once the opener appears, it is preferred.
    FakeProgram("xdg-open");
    ASSERT_EQ(GetDefaultBrowserPath(&path), 1);
    EXPECT_EQ(path.str(), std::wstring(m_bin.begin(), m_bin.end()) + L"/xdg-open");
}

TEST_F(Browser, FirefoxIsTheLastResort) {
    FakeProgram("firefox");
    CString path = L"unchanged";
    // The last-resort program is not reported as the default browser, yet opening a URL still
    // starts it.
    EXPECT_EQ(GetDefaultBrowserPath(&path), 0);
    EXPECT_EQ(OpenUrlInDefaultBrowser(L"http://192.0.2.8"), 1);
    EXPECT_EQ(WaitForArgs("firefox"), "http://192.0.2.8");
    ::unlink((m_bin + "/firefox").c_str());
    // No browser at all: the log says which program could not be started and why.
    zf::test::StderrCapture log;
    EXPECT_EQ(OpenUrlInDefaultBrowser(L"http://192.0.2.9"), 0);
    const std::string text = log.Finish();
    // The failure is logged as an error that names the program.
    EXPECT_NE(text.find("[Error]"), std::string::npos) << text;
    EXPECT_NE(text.find("OpenUrlInDefaultBrowser() - nepodarilo se spustit program \"firefox\" (Err.kod: 2)!\n"), std::string::npos) << text;
}

} // namespace
