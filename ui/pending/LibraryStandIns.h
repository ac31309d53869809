// Temporary stand-ins for library functions that are being written elsewhere; this file goes away as
// soon as the library's own versions are merged. Only what the dialogs call is here.
#pragma once

#include "platform/CString.h"

#include <cstdint>

struct ZevlinInfo {
    CString szIP;
    CString szMAC;
    CString szPlatformName;
    CString szDeviceName;
    CString szAdditInfo;
    int nUnitType;
    int bIsDHCP;
    int bListenCheck0;
    int bListenCheck1;
    int bnIsHalvoria;
    int bDuplicitIP;
    int nListenPort0;
    int nListenPort1;
    BYTE byaRawData[2048];
    int nRawDataLen;
    int bRecordIsStm32Type;
};
void ClearZevlinInfo(ZevlinInfo* pInfo);

uint32_t IPv4TextToDword(CString text);
int ParseMacText(CString text, uint8_t* mac);
int MacBytesToText(const uint8_t* mac, CString* out);
int ParseIntListIntoRange(CString text, int* values, int count, int nDefault, int start, int end, BOOL fillRest, wchar_t separator);
void FormatIntList(const int* values, int count, CString* out, int start, int end, wchar_t separator);
int UnsignedToSigned8(BYTE value);
CString ULongToCStr(unsigned long value);
int IsExistingFile(CString path);
int GetDefaultBrowserPath(CString* pszPath);
int RunProgram(const wchar_t* pszFile, const wchar_t* pszParameters, int nWaitMs);
int GetMyIPAddressAndLinkState(CString* pszIP, int* pbnIsDHCP, int* pbOnEthernet, CString* pszHostName, CString* pszExtra);
int WToI(const wchar_t* text);
