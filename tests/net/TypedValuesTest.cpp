/*
 * Checks three address readers against tables of edge cases: ReadAddressField turns one field's
 * text into a number, CheckTypedAddress judges four such numbers, and ReadDottedIPv4Bytes reads a
 * whole dotted address into four bytes. Blank text reads as -1, text that is not a non-negative
 * number reads as kNotAnAddressField, and a refused dotted text must leave all four bytes zero.
 */
#include "net/TypedValues.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

// For the failure messages.
void PrintTo(TypedAddress a, std::ostream* os) {
    *os << (a == TypedAddress::Complete ? "Complete" : a == TypedAddress::Incomplete ? "Incomplete" : "OutOfRange");
}

namespace {

// The edges of an address field: 255 is the largest byte, 256 the first number that is none, and a blank
// field or an empty part is no number at all.
TEST(TypedValues, AddressFieldsTakeUpTo255AndNoBlank) {
    // Spaces around the digits are allowed and leading zeros are read as decimal, so "007" gives
    // 7.
    const struct {
        const wchar_t* text;
        int field;
    } fields[] = {
        {L"0", 0},          {L"255", 255}, {L"256", 256},  {L"257", 257}, {L"007", 7},  {L" 255 ", 255},
        {L"", -1},          {L"  ", -1},   {L"-1", kNotAnAddressField},   {L"25a", kNotAnAddressField},
        {L"99999999999", kNotAnAddressField},
    };
    for (const auto& f : fields) EXPECT_EQ(ReadAddressField(f.text), f.field) << f.text;

    // A blank field (-1) makes the address Incomplete even when another field is 256, while
    // kNotAnAddressField counts as out of range, not blank.
    const struct {
        std::array<int, 4> fields;
        TypedAddress result;
    } addresses[] = {
        {{255, 255, 255, 255}, TypedAddress::Complete},
        {{0, 0, 0, 0}, TypedAddress::Complete},
        {{10, 71, 0, 255}, TypedAddress::Complete},
        {{10, 71, 0, 256}, TypedAddress::OutOfRange},
        {{256, 71, 0, 1}, TypedAddress::OutOfRange},
        {{10, 256, 0, 1}, TypedAddress::OutOfRange},
        {{10, 71, 257, 1}, TypedAddress::OutOfRange},
        {{10, 71, 0, kNotAnAddressField}, TypedAddress::OutOfRange},
        {{10, 71, -1, 5}, TypedAddress::Incomplete},
        {{-1, -1, -1, -1}, TypedAddress::Incomplete},
        {{-1, 256, 0, 1}, TypedAddress::Incomplete},  // a blank field is named first
    };
    for (const auto& a : addresses) {
        SCOPED_TRACE(::testing::Message() << a.fields[0] << "." << a.fields[1] << "." << a.fields[2] << "." << a.fields[3]);
        EXPECT_EQ(CheckTypedAddress(a.fields), a.result);
    }

    const struct {
        const wchar_t* text;
        std::vector<int> bytes;  // empty: refused, 0.0.0.0
    } dotted[] = {
        {L"10.71.0.255", {10, 71, 0, 255}}, {L"255.255.255.255", {255, 255, 255, 255}},
        {L"10.71.0.256", {}},                {L"256.0.0.1", {}},
        {L"10..0.1", {}},                    {L"10.71.0.", {}},
        {L".71.0.1", {}},                    {L"", {}},
    };
    for (const auto& d : dotted) {
        SCOPED_TRACE(::testing::Message() << "\"" << d.text << "\"");
        // Filled with 1s so that the check below sees whether a refusal really writes zeros.
        uint8_t bytes[4] = {1, 1, 1, 1};
        EXPECT_EQ(ReadDottedIPv4Bytes(d.text, bytes), !d.bytes.empty());
        // An empty row means refused, and then every byte must come back 0.
        const std::vector<int> expected = d.bytes.empty() ? std::vector<int>{0, 0, 0, 0} : d.bytes;
        EXPECT_EQ(std::vector<int>(bytes, bytes + 4), expected);
    }
}

} // namespace
