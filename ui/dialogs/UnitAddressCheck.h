// Whether an address typed for a unit can be given to it. A unit given no address, the "this network"
// block, the loopback block or a multicast or reserved address cannot be reached any more, so such an
// address is refused before anything is sent.
#pragma once

#include "platform/winapi/CString.h"

#include <array>

// Why the four typed fields (-1 for a blank field) are no complete address, as a sentence for the user
// naming the field (`szField`, e.g. "gateway") and `szShown`, the address as the control shows it; empty
// when all four are numbers of 0 to 255.
CString WhyNotAnAddress(const wchar_t* szField, const std::array<int, 4>& fields, const CString& szShown);
// The same for the unit's own new address, which must also be one a unit can be reached at.
CString WhyNotAUnitAddress(const std::array<int, 4>& fields, const CString& szShown);
