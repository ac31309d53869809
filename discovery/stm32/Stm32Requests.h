// The records of the STM32 requests that carry settings: pure functions, no socket, no state. The header,
// the target fields and the CRC are stamped later (StampStm32WriteRequest) by the worker that sends them.
#pragma once

#include "discovery/stm32/ZevSet.h"
#include "platform/winapi/CString.h"

// The record of a new-IP write before stamping: all zero except ipDeviceAddress, which holds the new
// address, and its flag, 1; every other item keeps flag 0, so the unit changes nothing else. 0 and the
// record untouched when szNewIP is not a valid IPv4 text (or pRec is null), else 1.
int BuildStm32NewIPRecord(const CString& szNewIP, sZevSet* pRec);
