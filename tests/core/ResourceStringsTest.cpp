/*
 * Checks the lookup of resource strings by number and the readers built on it. The fixture
 * installs a small table of extra strings before each test and removes it afterwards, so each test
 * sees the program's own strings plus that table. Each reader's result, including the fallback
 * text for a number that is missing, is compared with a fixed expected string.
 */
#include "core/ResourceStrings.h"

#include "discovery/PrintCString.h"

#include <gtest/gtest.h>

namespace {

class ResourceStrings : public ::testing::Test {
protected:
    // Installing in SetUp and clearing in TearDown keeps the extra table from leaking into other
    // tests; the count passed is the array length, five.
    void SetUp() override { SetExtraResourceStrings(kExtra, static_cast<int>(std::size(kExtra))); }
    void TearDown() override { SetExtraResourceStrings(nullptr, 0); }
    static constexpr ResourceString kExtra[] = {
        {900, L"lower start"},
        {901, L"dir\\sub\\name_rest"},
        {902, L"a_b\\c"},
        {903, L"_x"},
        {904, L"plain"},
    };
};

TEST_F(ResourceStrings, TheProgramsOwnString) {
    // With the extra table cleared, 101 can only come from the program's own strings, and 900,
    // which exists only in the extra table, is no longer found.
    SetExtraResourceStrings(nullptr, 0);
    EXPECT_STREQ(FindResourceString(101), L"&About Zevlin Finder...");
    EXPECT_EQ(LoadResString(101), L"&About Zevlin Finder...");
    EXPECT_EQ(FindResourceString(900), nullptr);
}

TEST_F(ResourceStrings, ReadersAndTheirFallbacks) {
    struct Case { CString actual; const wchar_t* expected; };
    // Every case is evaluated while the array is built, after SetUp. Number 7 is unknown: the
    // suffix and prefix readers return its fallback text without adding anything, and the stem
    // reader gives an empty string for it and for -1.
    const Case cases[] = {
        {LoadResString(7), L"ID=7 n/a!"},
        {LoadResString(904), L"plain"},
        {LoadResStringWithSuffix(904, L"!"), L"plain!"},
        {LoadResStringWithSuffix(7, L"!"), L"ID=7 n/a!"},
        {LoadResStringWithPrefix(L">", 904), L">plain"},
        {LoadResStringWithPrefix(L">", 7), L"ID=7 n/a!"},
        {LoadNotifString(904), L"plain"},
        {LoadNotifString(8), L"Notif. ID=8 not found!"},
        {LoadResStringUpperFirst(900), L"Lower start"},
        {LoadResStringLowerFirst(101), L"&About Zevlin Finder..."},
        {LoadResStringLowerFirst(904), L"plain"},
        {LoadResStringUpperFirst(7), L"ID=7 n/a!"},
        {LoadResStringLowerFirst(7), L"iD=7 n/a!"},
        {LoadResStringStem(901), L"name"},
        {LoadResStringStem(902), L""},    // the "\" comes after the first "_"
        {LoadResStringStem(903), L""},
        {LoadResStringStem(904), L"plain"},
        {LoadResStringStem(7), L""},
        {LoadResStringStem(-1), L""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

} // namespace
