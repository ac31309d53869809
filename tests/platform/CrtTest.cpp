/*
 * Checks the zf::crt number readers and writers against the platform runtime's rules: whole-text
 * integer readers clamp at their type's limits, base readers take prefixes and a 32-bit long,
 * float readers and the scanner read a decimal point. Most checks run inside InBothLocales, and
 * must give the same results in every locale it sets, so no result may depend on the process
 * locale.
 */
#include "platform/winapi/Crt.h"

#include "support/CommaDecimalLocale.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace crt = zf::crt;

namespace {

TEST(Crt, WholeTextIntegerReadersSaturateLikeThePlatform) {
    // i32 is what _wtoi and atoi must give for the text, i64 what _wtoi64 and _atoi64 must give.
    struct Case { const wchar_t* text; int i32; long long i64; };
    // Leading blanks and one sign are skipped, reading stops at the first non-digit, no hex prefix
    // is taken, and out-of-range values clamp: 3000000000 gives INT_MAX from the 32-bit readers
    // but reads exactly in 64 bits.
    const Case cases[] = {
        {L"42", 42, 42},
        {L"  \t-17xyz", -17, -17},
        {L"+8", 8, 8},
        {L"", 0, 0},
        {L"abc", 0, 0},
        {L"- 5", 0, 0},
        {L"0x1A", 0, 0},
        {L"007", 7, 7},
        {L"1.9", 1, 1},
        {L"3000000000", INT_MAX, 3000000000LL},
        {L"-3000000000", INT_MIN, -3000000000LL},
        {L"2147483647", INT_MAX, 2147483647LL},
        {L"-2147483648", INT_MIN, -2147483648LL},
        {L"99999999999999999999999", INT_MAX, LLONG_MAX},
        {L"-99999999999999999999999", INT_MIN, LLONG_MIN},
        {L"-9223372036854775808", INT_MIN, LLONG_MIN},
    };
    InBothLocales([&] {
        for (const Case& c : cases) {
            EXPECT_EQ(crt::_wtoi(c.text), c.i32) << c.text;
            EXPECT_EQ(crt::_wtoi64(c.text), c.i64) << c.text;
            // Each wide character is copied to one char; every case text is ASCII, so the narrow
            // text matches.
            const std::string narrow(c.text, c.text + std::wcslen(c.text));
            EXPECT_EQ(crt::atoi(narrow.c_str()), c.i32) << narrow;
            EXPECT_EQ(crt::_atoi64(narrow.c_str()), c.i64) << narrow;
        }
        // A null text reads as 0.
        EXPECT_EQ(crt::_wtoi(nullptr), 0);
        EXPECT_EQ(crt::atoi(nullptr), 0);
    });
}

TEST(Crt, BaseReadersFollowPrefixesAndThePlatformsLongWidth) {
    // used is how many characters the reader consumed, measured through its end pointer.
    struct Case { const wchar_t* text; int base; long long value; size_t used; };
    // Base 0 picks 16 after 0x, 8 after a leading 0, else 10; an invalid base (1) or no digits
    // consume nothing; 4294967296 overflows the 32-bit long and clamps to INT32_MAX yet still
    // consumes all its digits.
    const Case cases[] = {
        {L"0x1F", 0, 31, 4}, {L"017", 0, 15, 3}, {L"19", 0, 19, 2}, {L" -0x10", 0, -16, 6},
        {L"0x", 0, 0, 1},        // "0" read, the "x" is left
        {L"0xG", 16, 0, 1},
        {L"ff", 16, 255, 2}, {L"0XfF", 16, 255, 4}, {L"777", 8, 511, 3}, {L"8", 8, 0, 0},
        {L"zz", 36, 1295, 2}, {L"101", 2, 5, 3}, {L"12", 1, 0, 0}, {L"", 10, 0, 0},
        {L"4294967296", 10, INT32_MAX, 10}, {L"-4294967296", 10, INT32_MIN, 11},
    };
    for (const Case& c : cases) {
        const wchar_t* end = nullptr;
        EXPECT_EQ(crt::wcstol(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
        const std::string narrow(c.text, c.text + std::wcslen(c.text));
        const char* nend = nullptr;
        EXPECT_EQ(crt::strtol(narrow.c_str(), &nend, c.base), c.value) << narrow;
        EXPECT_EQ(static_cast<size_t>(nend - narrow.c_str()), c.used) << narrow;
    }
    // -1 read unsigned wraps to 4294967295 in 32 bits, and overflow clamps to that same value.
    EXPECT_EQ(crt::wcstoul(L"-1", nullptr, 10), 4294967295u);
    EXPECT_EQ(crt::wcstoul(L"4294967296", nullptr, 10), 4294967295u);
    EXPECT_EQ(crt::wcstoul(L"0xFFFFFFFF", nullptr, 0), 4294967295u);
    EXPECT_EQ(crt::wcstoll(L"5000000000", nullptr, 10), 5000000000LL);
    EXPECT_EQ(crt::wcstoull(L"-1", nullptr, 10), ULLONG_MAX);
    EXPECT_EQ(crt::strtoul("0x", nullptr, 16), 0u);
}

TEST(Crt, FloatReadersUseAPointInEveryLocale) {
    struct Case { const wchar_t* text; double value; size_t used; };
    // Reading stops at a comma in every locale (1,5 reads 1), an exponent with no digits is left
    // unread (1e reads 1), and hex floats are taken, 0x1p3 being 8.
    const Case cases[] = {
        {L"1.5", 1.5, 3}, {L"  -2.25e2x", -225.0, 9}, {L"1,5", 1.0, 1}, {L".5", 0.5, 2},
        {L"abc", 0.0, 0}, {L"", 0.0, 0}, {L"1e", 1.0, 1}, {L"0x1p3", 8.0, 5}, {L"+7.", 7.0, 3},
        {L"1.5\u00e9", 1.5, 3},
    };
    InBothLocales([&] {
        for (const Case& c : cases) {
            const wchar_t* end = nullptr;
            EXPECT_EQ(crt::wcstod(c.text, &end), c.value) << c.text;
            EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
            EXPECT_EQ(crt::_wtof(c.text), c.value) << c.text;
        }
        EXPECT_EQ(crt::atof("3.75"), 3.75);
        // Overflow gives infinity, and nan is read as a NaN.
        EXPECT_TRUE(std::isinf(crt::atof("1e999")));
        EXPECT_TRUE(std::isnan(crt::_wtof(L"nan")));
        EXPECT_EQ(crt::FormatFixed(1.5, 3), L"1.500");
        EXPECT_EQ(crt::FormatFixed(-0.125, 2), L"-0.12");  // an exact binary tie goes to even, as printf
        // A negative precision writes no decimals.
        EXPECT_EQ(crt::FormatFixed(2.0, -1), L"2");
    });
}

TEST(Crt, ScannerReadsAsTheRuntimesScanfDoes) {
    InBothLocales([] {
        int a = -9, b = -9, c = -9, d = -9;
        EXPECT_EQ(crt::swscanf(L"192.168.0.010", L"%i.%i.%i.%i", &a, &b, &c, &d), 4);
        EXPECT_EQ(a, 192); EXPECT_EQ(b, 168); EXPECT_EQ(c, 0); EXPECT_EQ(d, 8);  // "010" is octal
        EXPECT_EQ(crt::swscanf(L"0x10.-3", L"%i.%i", &a, &b), 2);
        EXPECT_EQ(a, 16); EXPECT_EQ(b, -3);
        EXPECT_EQ(crt::swscanf(L"1.x", L"%i.%i", &a, &b), 1);
        // -1 when the input ends before the first conversion, even after only blanks; 0 when the
        // first conversion fails.
        EXPECT_EQ(crt::swscanf(L"", L"%i", &a), -1);
        EXPECT_EQ(crt::swscanf(L"   ", L"%i", &a), -1);
        EXPECT_EQ(crt::swscanf(L"abc", L"%i%%", &a), 0);
        a = 0;
        EXPECT_EQ(crt::swscanf(L"50", L"%i%%", &a), 1);  // the trailing "%%" need not match
        EXPECT_EQ(a, 50);
        // Overflow under %i clamps to INT_MAX.
        EXPECT_EQ(crt::swscanf(L"99999999999", L"%i", &a), 1);
        EXPECT_EQ(a, INT_MAX);
        unsigned char byte = 0;
        // Width 2 limits %X to two hex digits, 7f, leaving the E unread.
        EXPECT_EQ(crt::swscanf(L"7fE", L"%02X", &byte), 1);
        EXPECT_EQ(byte, 0x7F);
        // FFFFFFFF under %X stores the 32-bit pattern, which as an int is -1.
        EXPECT_EQ(crt::swscanf(L"FFFFFFFF", L"%X", &a), 1);
        EXPECT_EQ(a, -1);
        EXPECT_EQ(crt::swscanf(L"G1", L"%X", &a), 0);
        float f = 0;
        double g = 0;
        // A %% between conversions must match a literal percent sign; %f fills a float, %lf a
        // double.
        EXPECT_EQ(crt::swscanf(L"2.5% 1.25", L"%f%% %lf", &f, &g), 2);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(g, 1.25);
        int n = 0;
        // %*i reads without storing and is not counted, %n stores the characters consumed so far
        // (4, after the blank skips the space), so the result is 0.
        EXPECT_EQ(crt::swscanf(L" 12 ab", L"%*i %n", &n), 0);
        EXPECT_EQ(n, 4);
        EXPECT_EQ(crt::swscanf(L"5 6", L"%i %i", &a), 1);  // more conversions than targets: stop
        EXPECT_EQ(crt::swscanf(L"5", L"%s", &a), 0);       // text conversions are not offered
        long long v = 0;
        // ScanInt returns the characters consumed, 5 for the blank, sign and 010, and reads 010 as
        // octal, giving -8.
        EXPECT_EQ(crt::ScanInt(L" -010z", &v), 5u);
        EXPECT_EQ(v, -8);
        EXPECT_EQ(crt::ScanInt(L"x", &v), 0u);
        unsigned long long h = 0;
        // ScanHex takes a 0x prefix: four characters consumed, value 0x1F.
        EXPECT_EQ(crt::ScanHex(L"0x1fq", &h), 4u);
        EXPECT_EQ(h, 0x1Fu);
        double x = 0;
        // The third argument caps the characters read at 4, so 12.75 reads as 12.7.
        EXPECT_EQ(crt::ScanFloat(L"12.75", &x, 4), 4u);
        EXPECT_EQ(x, 12.7);
    });
}

} // namespace
