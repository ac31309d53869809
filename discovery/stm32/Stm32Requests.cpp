/*
 * Turns a dotted IPv4 text into an unstamped write record that asks the unit to change only its
 * device address.
 */
#include "discovery/stm32/Stm32Requests.h"

#include "net/AddressText.h"

#include <cstring>

int BuildStm32NewIPRecord(const CString& szNewIP, sZevSet* pRec) {
    if (!pRec) return 0;
    uint8_t baNewIP[4] = {};
    if (!ParseIPv4ToBytes(szNewIP, baNewIP)) return 0;
    sZevSet rec = ZeroZevSet();
    std::memcpy(rec.ipDeviceAddress, baNewIP, 4);
    rec.ipDeviceAddressFlag = 1;
    *pRec = rec;
    return 1;
}
