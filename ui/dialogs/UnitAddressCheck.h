// Whether an address typed for a unit can be given to it. A unit given no address, the "this network"
// block, the loopback block or a multicast or reserved address cannot be reached any more, so such an
// address is refused before anything is sent.
#pragma once

#include "platform/winapi/CString.h"

#include <array>

// Why the four typed fields (-1 for a blank field) are no address a unit can take, as a sentence for
// the user naming `szShown`, the address as the control shows it; empty when the address is fine.
CString WhyNotAUnitAddress(const std::array<int, 4>& fields, const CString& szShown);
