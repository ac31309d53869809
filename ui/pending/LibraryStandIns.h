// Temporary stand-ins for library functions that are being written elsewhere; this file goes away as
// soon as the library's own versions are merged. Only what the dialogs call is here.
#pragma once

#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "core/ValueConversion.h"
#include "platform/Crt.h"
#include "discovery/ZevlinInfo.h"
#include "net/AddressText.h"
#include "net/LocalNetwork.h"
#include "platform/CString.h"

#include <cstdint>


int IsExistingFile(CString path);
int GetDefaultBrowserPath(CString* pszPath);
int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int nWaitMs);
