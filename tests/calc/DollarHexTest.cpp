/*
 * Tests a text escape in which "$" and two hex digits stand for one byte. Decoding goes into a
 * caller's buffer with an optional capacity, and encoding turns bytes back into such text. Two
 * display helpers are also tested: one renders bytes as spaced hex, the other as printable text.
 * The Decode helper pre-fills its buffer so that a missing terminator or a wrong length shows in
 * the result.
 */
#include "calc/DollarHex.h"

#include "discovery/PrintCString.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The buffer allows four bytes per character plus a terminator and is filled with 'x', so any byte
// the decoder does not write stays visible. The default capacity of -1 decodes the whole text, as
// the cases below show.
std::string Decode(const CString& text, int capacity = -1) {
    std::vector<char> buffer(static_cast<size_t>(text.GetLength()) * 4 + 1, 'x');
    char* out = buffer.data();
    int length = -1;
    DecodeDollarHex(text, &out, &length, capacity);
    // The decoder must write a zero byte right after the length it reports.
    EXPECT_EQ(buffer[static_cast<size_t>(length)], 0) << "terminated";
    return std::string(buffer.data(), static_cast<size_t>(length));
}

TEST(DollarHex, Decoding) {
    struct Case { const wchar_t* text; std::string bytes; };
    const Case cases[] = {
        {L"A$41$$B$0d", std::string("\x41\x41\x24\x42\x0D", 5)},
        {L"$ F", std::string("\x0F", 1)},
        {L"$00x", std::string("\0x", 2)},
        {L"$ff$FF", "\xFF\xFF"},
        {L"$gz", std::string("\0", 1)},      // not hex digits: 0
        {L"ab$", "ab$"},                     // a "$" at the end stays
        {L"ab$4", "ab$4"},
        {L"$$$", "$$"},
        {L"", ""},
        {L"\u010D$41", "\xC4\x8D" "A"},      // the text's UTF-8 form is decoded
    };
    // A character that is not a hex digit counts as 0 ("$gz", "$ F"). A "$" with fewer than two
    // characters after it is copied as is.
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;

    // Capacity 3 leaves room for the terminator, so only two bytes are decoded.
    EXPECT_EQ(Decode(L"A$41$$B$0d", 3), "AA");  // at most capacity - 1 bytes
    // Capacity 1 holds only the terminator.
    EXPECT_EQ(Decode(L"abc", 1), "");
    // Null output and length pointers, or a null buffer, must not crash.
    DecodeDollarHex(L"A", nullptr, nullptr);
    char* none = nullptr;
    DecodeDollarHex(L"A", &none, nullptr);
}

TEST(DollarHex, EncodingAndHexTexts) {
    // Bytes below space and from 0x80 up become "$" and two upper-case hex digits. The bytes 0x7F
    // and "$" are written as themselves.
    EXPECT_EQ(EncodeDollarHex("\x41\x0A\x24", 3), L"A$0A$");
    EXPECT_EQ(EncodeDollarHex("\x00\x1F\x7F\x80\xE9", 5), L"$00$1F\x7F$80$E9");
    // A null source gives an empty text.
    EXPECT_EQ(EncodeDollarHex(nullptr, 3), L"");
    // Escaped bytes decode back (a "$" is written as itself, so it would not).
    const char raw[] = "x\x01y\xFE";
    char buffer[16];
    char* out = buffer;
    int length = 0;
    // The round trip uses bytes without a "$" so that the decoded result matches the raw bytes.
    DecodeDollarHex(EncodeDollarHex(raw, 4), &out, &length);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), std::string(raw, 4));

    // Each byte becomes two upper-case hex digits followed by a space, trailing space included.
    EXPECT_EQ(BytesToSpacedHexText("\x01\xAB", 2), L"01 AB ");
    EXPECT_EQ(BytesToSpacedHexText("", 0), L"");
    EXPECT_EQ(BytesToSpacedHexText(nullptr, 2), L"");

    // With FALSE, a non-printable byte becomes "{$XX}"; with TRUE, it becomes a single symbol. A
    // "%" is doubled in both modes.
    EXPECT_EQ(BytesToEscapedText("\x41\x07\x25", 3, FALSE), L"A{$07}%%");
    EXPECT_EQ(BytesToEscapedText("\x41\x07\x25", 3, TRUE), L"A\u25D9%%");
    EXPECT_EQ(BytesToEscapedText("\x90", 1, FALSE), L"{$90}");
    EXPECT_EQ(BytesToEscapedText(nullptr, 3, FALSE), L"");
}

} // namespace
