/*
 * Checks the text form of a registry store. It has a fixed first line, bracketed key lines whose
 * parts are separated by backslashes, and name=type:hex value lines whose names and parts are
 * percent-escaped. Parsing is lenient. It drops malformed lines and any value that comes before a
 * valid key. It merges keys that differ only in case. For a repeated value name, the last spelling
 * and data win but keep the first one's place. Formatting writes a canonical text that parses back
 * to the same store.
 */
#include "platform/winapi/RegistryStoreText.h"

#include <gtest/gtest.h>

#include <string>

using zf::reg::StoreData;

namespace {

// The header must be exactly this first line. A leading byte order mark or a different version
// number makes the parse fail.
const std::string kFirst = "ZevlinFinder registry 1\n";

// Whether or not the parse succeeds, the store is returned, and a failure is recorded on the
// calling test.
StoreData Parsed(const std::string& text) {
    StoreData store;
    EXPECT_TRUE(zf::reg::ParseRegistryStoreText(text, &store)) << text;
    return store;
}

} // namespace

TEST(RegistryStoreText, ReadsKeysAndValuesLenientlyAndWritesThemBack) {
    // The doubled backslash gives no empty part, and the CRLF ending is tolerated. The later
    // lowercase key line reopens the same key.
    const StoreData store = Parsed(kFirst +
                                   "stray=4:01000000\n"               // before any key: dropped
                                   "[HKEY_CURRENT_USER\\\\Software\\Zf]\r\n"
                                   "Port=4:2a000000\n"
                                   "No%20type=:00\n"                  // skipped: no type
                                   "Odd=3:abc\n"                      // skipped: half a byte
                                   "Bad%zz=3:00\n"                    // skipped: broken escape
                                   "port=4:2b000000\n"                // the same name: the last wins, first place
                                   "Empty%3D=1:\n"
                                   "[unclosed\n"
                                   "lost=1:00\n"                      // after a key line that is none
                                   "[hkey_current_user\\software\\ZF]\n"
                                   "Name=1:41000000\n");
    // Both key lines fold into a single key, which keeps the spelling of its first key line.
    ASSERT_EQ(store.keys.size(), 1u);
    const zf::reg::StoreKey& key = store.keys[0];
    EXPECT_EQ(key.parts, (std::vector<std::wstring>{L"HKEY_CURRENT_USER", L"Software", L"Zf"}));
    ASSERT_EQ(key.values.size(), 3u);
    EXPECT_EQ(key.values[0].name, L"port");
    EXPECT_EQ(key.values[0].type, 4u);
    EXPECT_EQ(key.values[0].data, (std::vector<uint8_t>{0x2b, 0, 0, 0}));
    // %3D decodes to '=' and the empty hex gives empty data.
    EXPECT_EQ(key.values[1].name, L"Empty=");
    EXPECT_TRUE(key.values[1].data.empty());
    EXPECT_EQ(key.values[2].name, L"Name");

    // The output has a blank line before each key, single backslashes, and the merged value in its
    // first place. The '=' inside a name is escaped again.
    EXPECT_EQ(zf::reg::FormatRegistryStoreText(store), kFirst +
                                                           "\n[HKEY_CURRENT_USER\\Software\\Zf]\n"
                                                           "port=4:2b000000\n"
                                                           "Empty%3D=1:\n"
                                                           "Name=1:41000000\n");
}

TEST(RegistryStoreText, OnlyAStoreIsRead) {
    StoreData store;
    // Empty text counts as a valid, empty store.
    EXPECT_TRUE(zf::reg::ParseRegistryStoreText("", &store));
    EXPECT_TRUE(store.keys.empty());
    for (const char* text : {"[a]\nx=1:00\n", "\xEF\xBB\xBFZevlinFinder registry 1\n", "ZevlinFinder registry 2\n"}) {
        EXPECT_FALSE(zf::reg::ParseRegistryStoreText(text, &store)) << text;
    }
}

TEST(RegistryStoreText, NamesWithEveryKindOfCharacterComeBackTheSame) {
    StoreData store;
    // These key parts contain a backslash, '=', brackets, '%', a space and a non-ASCII letter.
    // Each must survive escaping.
    store.keys.push_back({{L"HKEY_USERS", L"a\\b", L"=[x]% \u010D"}, {}});
    store.keys.back().values.push_back({L"back\\slash\n=", 3, {0, 255}});
    // A key with no values is still written and read back as a key.
    store.keys.push_back({{L"HKEY_USERS", L"a", L"b"}, {}});
    const std::string text = zf::reg::FormatRegistryStoreText(store);
    // Non-ASCII characters are written as percent-escaped UTF-8 bytes.
    EXPECT_NE(text.find("[HKEY_USERS\\a%5Cb\\%3D%5Bx%5D%25%20%C4%8D]"), std::string::npos) << text;

    const StoreData again = Parsed(text);
    ASSERT_EQ(again.keys.size(), 2u);
    EXPECT_EQ(again.keys[0].parts, store.keys[0].parts);
    EXPECT_EQ(again.keys[1].parts, store.keys[1].parts);
    ASSERT_EQ(again.keys[0].values.size(), 1u);
    // A newline and a backslash inside a value name survive the round trip.
    EXPECT_EQ(again.keys[0].values[0].name, L"back\\slash\n=");
    EXPECT_EQ(again.keys[0].values[0].data, (std::vector<uint8_t>{0, 255}));
    // A name written before backslashes were escaped reads the same.
    EXPECT_EQ(Parsed(kFirst + "[k]\nback\\slash=1:\n").keys[0].values[0].name, L"back\\slash");
}
