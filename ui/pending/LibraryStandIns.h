// Temporary stand-ins for library functions that are being written elsewhere; this file goes away as
// soon as the library's own versions are merged. Only what the dialogs call is here.
#pragma once

#include "core/Paths.h"
#include "core/Registry.h"
#include "core/SystemHelpers.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "core/ValueConversion.h"
#include "platform/Crt.h"
#include "discovery/ZevlinInfo.h"
#include "net/AddressText.h"
#include "net/LocalNetwork.h"
#include "platform/CString.h"

#include <cstdint>


