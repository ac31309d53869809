/*
 * Gives device records and STM32 request blocks their reset values. Both constructors call the
 * clear functions, so a new object and a cleared one hold the same values.
 */
#include "discovery/ZevlinInfo.h"

#include <cstring>

ZevlinInfo::ZevlinInfo() { ClearZevlinInfo(this); }

void ClearZevlinInfo(ZevlinInfo* pInfo) {
    if (!pInfo) return;
    pInfo->szIP = L"0.0.0.0";
    pInfo->szMAC.Empty();
    pInfo->szDeviceName = L"-";
    pInfo->szPlatformName.Empty();
    pInfo->szAdditInfo.Empty();
    pInfo->nUnitType = -1;
    pInfo->bIsDHCP = 0;
    pInfo->bListenCheck0 = 0;
    pInfo->bListenCheck1 = 0;
    pInfo->bnIsHalvoria = 0;
    pInfo->bDuplicitIP = 0;
    pInfo->nListenPort1 = -1;
    pInfo->nListenPort0 = -1;
    // Zeroing the raw block and setting its length to -1 go together, so a cleared record never
    // claims raw bytes.
    pInfo->byaRawData.Clear();
    pInfo->nRawDataLen = -1;
    pInfo->bRecordIsStm32Type = 0;
}

Stm32ThreadParams::Stm32ThreadParams() { ClearStm32ThreadParams(this); }

void ClearStm32ThreadParams(Stm32ThreadParams* pParams) {
    if (!pParams) return;
    pParams->szTargetIP.Empty();
    pParams->szTargetMAC.Empty();
    pParams->szNewIP.Empty();
    pParams->szIniFile.Empty();
    std::memset(pParams->byaData, 0, sizeof(pParams->byaData));
    pParams->nDataLen = 0;
    // Dropping the ticket releases only this block's share of it.
    pParams->pWriteTicket.reset();
    pParams->nRequestId = 0;
}
