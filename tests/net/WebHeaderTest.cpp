/*
 * Checks the client's header and number parsing and its SHA-1 helpers, with no network.
 * ParseHtmlHeader reads the X-Druvo-Response and X-Druvo-Session lines of a header, giving 0 for
 * OK, the number after ERROR, or -1 with an error line; ParseAnyNumber reads an integer from the
 * first line; HeaderHasStatusOk looks for "200 OK". Sha1Hex and HashPasswordSHA1 are compared with
 * the separate Sha1sum helper, and each error line is captured from stderr and matched by a
 * fragment.
 */
#include "net/Sha1.h"
#include "net/WebClientBase.h"

#include "platform/winapi/CodePage.h"
#include "support/Sha1sum.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zf::test::StderrCapture;

// Put in the session buffer beforehand, so a refused header that wrote nothing can be seen.
constexpr const wchar_t* kUntouched = L"untouched";

// The session buffer as the callers have it.
struct SessionBuffer {
    // One wide character more than kLineBufferChars, room for the terminator.
    wchar_t text[CWebClientBase::kLineBufferChars + 1];
    SessionBuffer() { std::wcscpy(text, kUntouched); }
};

TEST(WebHeader, ParseHtmlHeaderCases) {
    struct Case {
        std::wstring header;
        int result;
        const wchar_t* session;   // expected session text; untouched when null
        const char* logged;       // a part of the error line, when one is expected
    };
    const std::wstring status = L"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    // ERROR gives its number only with text after it and only when the number is not 0, 200 or
    // negative; "OK" anywhere in the value wins; a missing line, or one with no line feed, is
    // refused.
    const Case cases[] = {
        {status + L"X-Druvo-Response: ERROR 404 Not found\r\nX-Druvo-Session: 4f2a9c\r\n", 404, L"4f2a9c", nullptr},
        {status + L"X-Druvo-Response: OK\r\nX-Druvo-Session: S1\r\n", 0, L"S1", nullptr},
        {status + L"X-Druvo-Response: ERROR 7 OK later\r\nX-Druvo-Session: S\r\n", 0, L"S", nullptr},  // "OK" anywhere
        {status + L"X-Druvo-Response: ERROR 404\r\nX-Druvo-Session: S\r\n", -1, nullptr, "za textem \"ERROR cislo\" dalsi text"},
        {status + L"X-Druvo-Response: ERROR 200 x\r\nX-Druvo-Session: S\r\n", -1, nullptr, "nepripustny chybovy kod 200"},
        {status + L"X-Druvo-Response: ERROR 0 x\r\nX-Druvo-Session: S\r\n", -1, nullptr, "nepripustny chybovy kod 0"},
        {status + L"X-Druvo-Response: ERROR -5 x\r\nX-Druvo-Session: S\r\n", -1, nullptr, "nepripustny chybovy kod -5"},
        {status + L"X-Druvo-Response: FAILED\r\nX-Druvo-Session: S\r\n", -1, nullptr, "bud \"OK\" nebo \"ERROR\""},
        {status + L"X-Druvo-Response: ERROR\r\nX-Druvo-Session: S\r\n", -1, nullptr, "dalsi text"},           // nothing after ERROR
        {status + L"X-Druvo-Response: OK\r\n", -1, nullptr, "radek \"X-Druvo-Session\""},
        {status + L"X-Druvo-Response: OK\r\nX-Druvo-Session: S", -1, nullptr, "radek \"X-Druvo-Session\""},  // no line feed
        {status, -1, nullptr, "radek \"X-Druvo-Response\""},
        {status + L"X-Druvo-Response: OK", -1, nullptr, "radek \"X-Druvo-Response\""},
        // Empty values and bare line feeds: nothing to copy, nothing negative.
        {L"X-Druvo-Response:\nX-Druvo-Session:\n", -1, nullptr, "bud \"OK\" nebo \"ERROR\""},
        {L"X-Druvo-Response: OK\nX-Druvo-Session:\n", 0, L"", nullptr},
        {L"X-Druvo-Response: OK\nX-Druvo-Session: \n", 0, L"", nullptr},
        {L"X-Druvo-Response: OK\nX-Druvo-Session: a b\r\n", 0, L"a b", nullptr},
        {L"X-Druvo-Response: OK\nX-Druvo-Session: ab\n", 0, L"ab", nullptr},      // a bare LF: nothing dropped
        {L"X-Druvo-Response: OK\nX-Druvo-Session:ab\r\n", 0, L"ab", nullptr},    // no blank after the name
        // Lines of 2,048 characters or more are refused; one shorter is taken.
        {L"X-Druvo-Response: OK" + std::wstring(5000, L'x') + L"\r\nX-Druvo-Session: S\r\n", -1, nullptr, "delsi nez 2047"},
        {L"X-Druvo-Response: OK\r\nX-Druvo-Session: " + std::wstring(5000, L's') + L"\r\n", -1, nullptr, "delsi nez 2047"},
        {L"X-Druvo-Response: OK\r\nX-Druvo-Session: " + std::wstring(2047, L's') + L"\r\n", 0, nullptr, nullptr},
        {L"X-Druvo-Response: OK\r\nX-Druvo-Session: " + std::wstring(2048, L's') + L"\r\n", -1, nullptr, "delsi nez 2047"},
    };
    for (const Case& c : cases) {
        SessionBuffer buf;
        StderrCapture err;
        EXPECT_EQ(CWebClientBase::ParseHtmlHeader(c.header.c_str(), buf.text), c.result) << CStringA(c.header.c_str()).Left(120).GetString();
        const std::string log = err.Finish();
        // A named session must be in the buffer; a refused header must leave kUntouched in place.
        if (c.session) {
            EXPECT_STREQ(buf.text, c.session);
        } else if (c.result < 0) {
            EXPECT_STREQ(buf.text, kUntouched);
        }
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            // A header taken without error logs nothing at all.
            EXPECT_EQ(log, "");
        }
    }
    // The longest session value taken, 2,047 characters, must come back whole.
    SessionBuffer longest;
    EXPECT_EQ(CWebClientBase::ParseHtmlHeader((L"X-Druvo-Response: OK\r\nX-Druvo-Session: " + std::wstring(2047, L's') + L"\r\n").c_str(),
                                              longest.text), 0);
    EXPECT_EQ(std::wstring(longest.text), std::wstring(2047, L's'));
    StderrCapture err;
    // Null text is refused with -1.
    EXPECT_EQ(CWebClientBase::ParseHtmlHeader(nullptr, nullptr), -1);
    // Without a session buffer an ERROR answer still returns its number.
    EXPECT_EQ(CWebClientBase::ParseHtmlHeader(L"X-Druvo-Response: ERROR 12015 login\r\nX-Druvo-Session: S\r\n", nullptr), 12015);
    err.Finish();
}

TEST(WebHeader, ParseAnyNumberReadsTheFirstLine) {
    struct Case {
        std::wstring text;
        int number;
        bool tooLong;  // an error line says the line was refused
    };
    // "\n17" reads 0 because only the empty first line counts; 99999999999 is clamped to
    // 2147483647, the largest int.
    const Case cases[] = {
        {L"17\r\nrest", 17, false},
        {L"17", 17, false},
        {L"  -8 bytes\n9", -8, false},
        {L"\n17", 0, false},
        {L"", 0, false},
        {L"abc", 0, false},
        {L"99999999999\n", 2147483647, false},
        {std::wstring(2047, L'1').replace(0, 3, L"42 "), 42, false},
        {std::wstring(2048, L'1'), 0, true},
        {std::wstring(5000, L'7') + L"\r\n", 0, true},
    };
    for (const Case& c : cases) {
        // Starts at 12345 so every case shows n is written, 0 included.
        int n = 12345;
        StderrCapture err;
        // The return is 0 in every case, refused lines too; only n and the log differ.
        EXPECT_EQ(CWebClientBase::ParseAnyNumber(c.text.c_str(), &n), 0) << c.text.size();
        const std::string log = err.Finish();
        EXPECT_EQ(n, c.number) << c.text.size();
        EXPECT_EQ(log.find("[Error]") != std::string::npos &&
                      log.find("CWebClientBase::ParseAnyNumber() - prvni radek textu je delsi nez 2047 znaku!\n") != std::string::npos,
                  c.tooLong)
            << c.text.size() << "\n" << log;
    }
    int n = 12345;
    StderrCapture err;
    EXPECT_EQ(CWebClientBase::ParseAnyNumber(nullptr, &n), 0);   // no text: nothing to read
    EXPECT_EQ(n, 0);
    // A null output pointer is accepted without an error line.
    EXPECT_EQ(CWebClientBase::ParseAnyNumber(L"5", nullptr), 0);
    EXPECT_EQ(err.Finish(), "");
}

TEST(WebHeader, HeaderHasStatusOk) {
    // The text is looked for anywhere: the third case passes because "200 OK" stands in a later
    // line, not in the status line.
    EXPECT_EQ(HeaderHasStatusOk(L"HTTP/1.1 200 OK\r\n"), 0);
    EXPECT_EQ(HeaderHasStatusOk(L"HTTP/1.1 200 Fine\r\n"), -1);
    EXPECT_EQ(HeaderHasStatusOk(L"HTTP/1.1 200 Fine\r\nX-Note: 200 OK\r\n"), 0);
    EXPECT_EQ(HeaderHasStatusOk(L""), -1);
}

TEST(WebHeader, Sha1MatchesTheReference) {
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // Lengths around the 64-byte block: 55 bytes is the most that fits one block with the 0x80
    // byte and 8-byte length, 56 needs a second block, and 119 and 120 cross the same edge one
    // block later.
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string bytes;
        // Bytes from a simple formula, so each length gets a different pattern.
        for (size_t i = 0; i < len; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
        EXPECT_EQ(Sha1Hex(bytes), zf::test::Sha1sum(bytes)) << len;
    }
}

TEST(WebHeader, HashPasswordSHA1DigestsTheUtf8Text) {
    wchar_t digest[CWebClientBase::kLineBufferChars + 1];
    // Empty, ASCII, Czech and CJK text: each digest must equal the reference taken over the UTF-8
    // bytes.
    for (const wchar_t* text : {L"", L"heslo", L"Žluťoučký kůň 1234", L"a\u00e9\u4e2d"}) {
        ASSERT_EQ(HashPasswordSHA1(text, digest), 1);
        // Forty hex digits, the 160 bits of a SHA-1 digest.
        EXPECT_EQ(std::wcslen(digest), 40u);
        EXPECT_EQ(CStringA(digest), CStringA(zf::test::Sha1sum(zf::cp::EncodeUtf8(text)).c_str()));
    }
    // Without an output buffer the call returns 0.
    EXPECT_EQ(HashPasswordSHA1(L"x", nullptr), 0);
}

} // namespace
