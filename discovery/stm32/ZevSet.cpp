/*
 * Builds the table of the sZevSet settings items and answers lookups into it. Each entry takes its
 * key from the member's own name and its offset and size from the packed struct through offsetof
 * and sizeof, so the table follows the layout whenever a member is resized. Callers walk the whole
 * table through GetZevSetItems or fetch one item by key with FindZevSetItem.
 */
#include "discovery/stm32/ZevSet.h"

namespace {

// Worked example: ZEV_ITEM(listenPort0, U16) gives key "listenPort0", offset 203 and size 2 (a
// ZevLe16), so flagOffset() is 205. The largest offset (319) fits uint16_t and the largest size
// (20) fits uint8_t, so neither cast loses bits.
#define ZEV_ITEM(name, kind) \
    ZevSetItem{#name, static_cast<uint16_t>(offsetof(sZevSet, name)), static_cast<uint8_t>(sizeof(sZevSet::name)), ZevItemKind::kind}

// Keys cannot repeat, because each is a distinct member name, so the first match FindZevSetItem
// returns is the only one.
constexpr ZevSetItem kItems[] = {
    ZEV_ITEM(deviceName, Text),
    ZEV_ITEM(ipDeviceAddress, IPv4),
    ZEV_ITEM(ipMode, U8),
    ZEV_ITEM(ipDeviceMask, IPv4),
    ZEV_ITEM(ipDeviceGate, IPv4),
    ZEV_ITEM(ipDeviceDns, IPv4),
    ZEV_ITEM(macAddress, Mac),
    ZEV_ITEM(macOwerideEn, U8),
    ZEV_ITEM(macOweride, Mac),
    ZEV_ITEM(exceptionAction, U8),
    ZEV_ITEM(systemCommand, U8),
    ZEV_ITEM(debugModeEn, U8),
    ZEV_ITEM(etherLink, U8),
    ZEV_ITEM(reserved1, Bytes),
    ZEV_ITEM(listenCheck0, U8),
    ZEV_ITEM(listenCheck1, U8),
    ZEV_ITEM(listenPort0, U16),
    ZEV_ITEM(listenPort1, U16),
    ZEV_ITEM(listenTimeout0, U16),
    ZEV_ITEM(listenTimeout1, U16),
    ZEV_ITEM(newTimeout0, U16),
    ZEV_ITEM(newTimeout1, U16),
    ZEV_ITEM(connMode0, U8),
    ZEV_ITEM(connMode1, U8),
    ZEV_ITEM(connectPort0, U16),
    ZEV_ITEM(connectPort1, U16),
    ZEV_ITEM(ipConnectName0, IPv4),
    ZEV_ITEM(ipConnectName1, IPv4),
    ZEV_ITEM(connectTimeout0, U16),
    ZEV_ITEM(connectTimeout1, U16),
    ZEV_ITEM(outgoingTimeout0, U16),
    ZEV_ITEM(outgoingTimeout1, U16),
    ZEV_ITEM(udpPktUseUdpInsteadTcpCheck0, U8),
    ZEV_ITEM(udpPktUseUdpInsteadTcpCheck1, U8),
    ZEV_ITEM(udpPktLearnAddressCheck0, U8),
    ZEV_ITEM(udpPktLearnAddressCheck1, U8),
    ZEV_ITEM(udpPktLearnPortCheck0, U8),
    ZEV_ITEM(udpPktLearnPortCheck1, U8),
    ZEV_ITEM(cuspPktCheck0, U8),
    ZEV_ITEM(cuspPktCheck1, U8),
    ZEV_ITEM(tcpAccumChars0, U16),
    ZEV_ITEM(tcpAccumChars1, U16),
    ZEV_ITEM(tcpWaitInterval0, U16),
    ZEV_ITEM(tcpWaitInterval1, U16),
    ZEV_ITEM(tcpTriggerCharCheck0, U8),
    ZEV_ITEM(tcpTriggerCharCheck1, U8),
    ZEV_ITEM(tcpTriggerChar0, U8),
    ZEV_ITEM(tcpTriggerChar1, U8),
    ZEV_ITEM(serialPortMode0, U8),
    ZEV_ITEM(serialPortMode1, U8),
    ZEV_ITEM(dataBaudRate0, U32),
    ZEV_ITEM(dataBaudRate1, U32),
    ZEV_ITEM(dataBits0, U8),
    ZEV_ITEM(dataBits1, U8),
    ZEV_ITEM(dataParity0, U8),
    ZEV_ITEM(dataParity1, U8),
    ZEV_ITEM(stopBits0, U8),
    ZEV_ITEM(stopBits1, U8),
    ZEV_ITEM(flowControl0, U8),
    ZEV_ITEM(flowControl1, U8),
    ZEV_ITEM(reserved2, U32),
};

#undef ZEV_ITEM

} // namespace

const ZevSetItem* GetZevSetItems(int* pnCount) {
    // The count is fixed at compile time from the array, 61 entries here. A null pnCount skips
    // only the count, and the table is still returned.
    if (pnCount) *pnCount = static_cast<int>(sizeof kItems / sizeof kItems[0]);
    return kItems;
}

// The scan is linear and compares exactly, so "ListenPort0" finds nothing while "listenPort0"
// finds the item at offset 203.
const ZevSetItem* FindZevSetItem(std::string_view key) {
    for (const ZevSetItem& item : kItems) {
        if (key == item.key) return &item;
    }
    return nullptr;
}
