#include "ui/dialogs/UnitAddressCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The edges of each field: 255 is taken, 256 and above are refused, and a blank field (an empty part) is
// refused as incomplete; a unit's own address must also be one a unit can be reached at.
TEST(UnitAddressCheck, EachFieldFrom0To255AndNoneBlank) {
    const std::wstring kNotValid = L" is not valid: each of its four numbers must be from 0 to 255.";
    const struct {
        std::array<int, 4> fields;
        const wchar_t* shown;
        std::wstring address;  // WhyNotAnAddress for a gateway
        std::wstring unit;     // WhyNotAUnitAddress
    } cases[] = {
        {{10, 71, 0, 255}, L"10.71.0.255", L"", L""},
        {{223, 255, 255, 255}, L"223.255.255.255", L"", L""},
        {{255, 255, 255, 255}, L"255.255.255.255", L"",
         L"The new IP address 255.255.255.255 can't be given to a unit: addresses from 224.0.0.0 up are multicast or reserved."},
        {{10, 71, 0, 256}, L"10.71.0.256", L"The gateway 10.71.0.256" + kNotValid, L"The new IP address 10.71.0.256" + kNotValid},
        {{256, 71, 0, 1}, L"256.71.0.1", L"The gateway 256.71.0.1" + kNotValid, L"The new IP address 256.71.0.1" + kNotValid},
        {{10, 257, 0, 1}, L"10.257.0.1", L"The gateway 10.257.0.1" + kNotValid, L"The new IP address 10.257.0.1" + kNotValid},
        {{10, 71, -1, 5}, L"10.71..5", L"The gateway 10.71..5 is not complete: fill in all four fields.",
         L"The new IP address 10.71..5 is not complete: fill in all four fields."},
        {{-1, 71, 0, 5}, L".71.0.5", L"The gateway .71.0.5 is not complete: fill in all four fields.",
         L"The new IP address .71.0.5 is not complete: fill in all four fields."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown);
        EXPECT_EQ(WhyNotAnAddress(L"gateway", c.fields, c.shown).str(), c.address);
        EXPECT_EQ(WhyNotAUnitAddress(c.fields, c.shown).str(), c.unit);
    }
}

} // namespace
