// Temporary stand-ins for library functions that are being written elsewhere; this file goes away as
// soon as the library's own versions are merged. Only what the dialogs call is here.
#pragma once

#include "core/TextConversion.h"
#include "discovery/ZevlinInfo.h"
#include "net/AddressText.h"
#include "platform/CString.h"

#include <cstdint>


int ParseIntListIntoRange(CString text, int* values, int count, int nDefault, int start, int end, BOOL fillRest, wchar_t separator);
void FormatIntList(const int* values, int count, CString* out, int start, int end, wchar_t separator);
int UnsignedToSigned8(BYTE value);
int IsExistingFile(CString path);
int GetDefaultBrowserPath(CString* pszPath);
int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int nWaitMs);
int GetMyIPAddressAndLinkState(CString* pszIP, int* pbnIsDHCP, int* pbOnEthernet, CString* pszHostName, CString* pszExtra);
int WToI(const wchar_t* text);
