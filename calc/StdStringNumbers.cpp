/*
 * Converts between std::string texts, integers, floats and hexadecimal through string streams
 * imbued with the classic locale, so the user's locale never changes results. ExtractInt and
 * ToPaddedHex are the shared paths: parsing stops at the first character that does not fit and
 * gives 0 on failure, and hex output is the unsigned 32-bit pattern padded with zeros to a minimum
 * width. The 16-bit variants fold values through the 16-bit range.
 */
#include "calc/StdStringNumbers.h"

#include "core/Rounding.h"
#include "core/SysOut.h"
#include "core/ValueConversion.h"

#include <cstdint>
#include <ios>
#include <locale>
#include <sstream>

namespace {

// An int extracted from the text in the given base; 0 when extraction fails.
int ExtractInt(const std::string& text, std::ios_base& (*base)(std::ios_base&)) {
    // A text of blanks also gives 0: extraction skips the blanks and then fails at the end.
    if (text.empty()) return 0;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int value = 0;
    in >> base >> value;
    return in.fail() ? 0 : value;
}

std::string ToPaddedHex(int value, int width) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // A negative value prints as its two's-complement pattern in lowercase: -458 gives "fffffe36".
    out << std::hex << static_cast<uint32_t>(value);
    std::string text = out.str();
    // Width is only a minimum: "fffffe36" with width 3 is not cut.
    if (width > 0 && text.size() < static_cast<size_t>(width)) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

} // namespace

int StdStringToInt(std::string text) { return ExtractInt(text, std::dec); }

bool IsBitSetInValue(float value, int bit) {
    // A negative bit tests bit 0; a bit of 32 or more tests none.
    const uint32_t mask = bit < 0 ? 1u : bit < 32 ? (1u << bit) : 0u;
    // The masked value is read as signed, so bit 31 alone comes out negative and counts as clear.
    // -45 truncates to 0xFFFFFFD3, whose bit 8 is set.
    return static_cast<int32_t>(static_cast<uint32_t>(TruncToIntF(value)) & mask) > 0;
}

std::string IntStdStringToHex(std::string text, int width) { return ToPaddedHex(StdStringToInt(text), width); }
std::string FloatToHexStdString(float value, int width) { return ToPaddedHex(TruncToIntF(value), width); }
std::string IntStdStringToHex16(std::string text, int width) {
    return ToPaddedHex(SignedToUnsigned16(StdStringToInt(text)), width);
}
std::string FloatToHexStdString16(float value, int width) {
    return ToPaddedHex(SignedToUnsigned16(TruncToIntF(value)), width);
}

// A sign is accepted, so "-FFFF" gives -65535, and "FF.EE" stops at the dot, giving 255.
int HexStdStringToInt(std::string text) { return ExtractInt(text, std::hex); }

int HexStdStringToInt16(std::string text) {
    const int value = HexStdStringToInt(text);
    // "FFFF" gives 65535, then -1; "FEFE" gives 65278 − 65536 = −258.
    return value > 0x7FFF ? value - 0x10000 : value;
}

float StdStringToFloat(std::string text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float value = 0.0f;
    in >> value;
    return in.fail() ? 0.0f : value;
}

std::string StdStringMid(std::string text, int position, int count) {
    // A negative argument or a position outside the text gives "" rather than substr's
    // out_of_range; a count past the end is cut, so (9, 3) on "ahojnazdar" gives "r".
    if (position < 0 || count < 0 || text.empty() || static_cast<size_t>(position) >= text.size()) return {};
    return text.substr(static_cast<size_t>(position), static_cast<size_t>(count));
}

// Going through signed char, a byte above 127 gives a negative value.
int StdStringFirstChar(std::string text) { return text.empty() ? 0 : static_cast<signed char>(text[0]); }

int DumpIntArrayToLog(const int* a_pArr, int count) {
    if (!a_pArr) return 0;
    // The count is returned as given; zero or less logs nothing.
    for (int i = 0; i < count; ++i) WriteLnToLog(L"a_pArr[%i]=%i", i, a_pArr[i]);
    return count;
}

void TestStdStringConversions() {
    // The results stay in locals (volatile, so an optimised build keeps them) for a look in a debugger.
    volatile int n[7] = {StdStringToInt("4566"), StdStringToInt("0"),      StdStringToInt("-1"),
                         StdStringToInt("0.858"), StdStringToInt("05ahoj"), StdStringToInt(""),
                         StdStringToInt("   ")};
    volatile bool bits[9] = {IsBitSetInValue(125, 1), IsBitSetInValue(0, 9),    IsBitSetInValue(4, 10000),
                             IsBitSetInValue(100, 0), IsBitSetInValue(100, 1),  IsBitSetInValue(100, 2),
                             IsBitSetInValue(-45, 8), IsBitSetInValue(127, 7),  IsBitSetInValue(255, 7)};
    // "45.956" parses as 45, giving "2d".
    const std::string hex[6] = {IntStdStringToHex("45", 4),    IntStdStringToHex("45", 0),
                                IntStdStringToHex("45", 10),   IntStdStringToHex("-458", 3),
                                IntStdStringToHex("45.956", 2), IntStdStringToHex("", 5)};
    const std::string floatHex[2] = {FloatToHexStdString(15.89f, 5), FloatToHexStdString(-78, 5)};
    volatile int fromHex[8] = {HexStdStringToInt("FFFF"),  HexStdStringToInt("-FFFF"), HexStdStringToInt("05"),
                               HexStdStringToInt("AA"),    HexStdStringToInt("FF.EE"), HexStdStringToInt("ABCD"),
                               HexStdStringToInt("1234"),  HexStdStringToInt("-258")};
    const std::string word = FloatToHexStdString(static_cast<float>(SignedToUnsigned16(-258)), 5);
    const std::string word16 = FloatToHexStdString16(-258, 6);
    volatile int wordBack[3] = {HexStdStringToInt(word), UnsignedToSigned16(static_cast<uint32_t>(HexStdStringToInt(word))),
                                HexStdStringToInt16(word)};
    volatile int emptyHex[2] = {HexStdStringToInt(""), HexStdStringToInt("   ")};
    volatile float one = StdStringToFloat("00001");
    const std::string mids[6] = {StdStringMid("ahojnazdar", 0, 3), StdStringMid("ahojnazdar", 52, 3),
                                 StdStringMid("ahojnazdar", 5, 1), StdStringMid("ahojnazdar", 9, 3),
                                 StdStringMid("ahojnazdar", 0, 0), StdStringMid("", 5, 1)};
    volatile int firsts[6] = {StdStringFirstChar("dsdsf"), StdStringFirstChar(""), StdStringFirstChar("dsdsf"),
                              StdStringFirstChar("A"),     StdStringFirstChar("?@"), StdStringFirstChar("   ")};
    (void)n; (void)bits; (void)hex; (void)floatHex; (void)fromHex; (void)word16; (void)wordBack;
    (void)emptyHex; (void)one; (void)mids; (void)firsts;
}
