// Seeds for fuzz_stm32_dump: whole answers as units send them, one 328-byte file each, written into the
// folder named by the only argument (scripts/fuzz.sh runs this before the target). A serial converter and a
// two-head lighting gateway with every item filled, a unit fresh from the factory that fills only part of
// them, and a unit whose texts hold the bytes a dump must not let begin a line.
#include "discovery/stm32/Stm32Record.h"

#include "SeedFiles.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void PutIPv4(uint8_t (&field)[4], uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    field[0] = a;
    field[1] = b;
    field[2] = c;
    field[3] = d;
}

// An answer of a unit at 192.168.1.<host> with every item filled and flagged, as a serial converter sends it.
sZevSet ConverterAnswer(uint8_t host) {
    sZevSet rec = ZeroZevSet();
    SetZevTextBytes(rec.keyValue, "ZEVUN2PC");
    rec.sizeOfStruct.Set(328);
    rec.action = 'A';
    rec.transactionId.Set(0x1234);
    PutIPv4(rec.ipTargetAddress, 192, 168, 1, host);
    const uint8_t mac[6] = {0x02, 0x5A, 0xC0, 0xA8, 0x01, host};
    std::memcpy(rec.macTargetAddress, mac, 6);

    SetZevTextBytes(rec.manufacturer, "Zevlin");
    SetZevTextBytes(rec.unitName, "SeriConv");
    rec.headsNum = 1;
    rec.versionFW[0] = 2;
    rec.versionFW[1] = 15;
    rec.versionHW[0] = 1;
    rec.serialNum.Set(20230000u + host);
    const uint8_t uid[12] = {0x32, 0x00, 0x45, 0x00, 0x0F, 0x51, 0x33, 0x35, 0x36, 0x38, 0x39, 0x31};
    std::memcpy(rec.stm32CpuUid, uid, 12);
    rec.uptime.Set(86400u * 3 + 17);

    SetZevTextBytes(rec.deviceName, "Hall north");
    PutIPv4(rec.ipDeviceAddress, 192, 168, 1, host);
    PutIPv4(rec.ipDeviceMask, 255, 255, 255, 0);
    PutIPv4(rec.ipDeviceGate, 192, 168, 1, 1);
    PutIPv4(rec.ipDeviceDns, 192, 168, 1, 1);
    std::memcpy(rec.macAddress, mac, 6);
    std::memcpy(rec.macOweride, mac, 6);
    rec.etherLink = 1;
    rec.listenCheck0 = 1;
    rec.listenPort0.Set(10001);
    rec.listenPort1.Set(10002);
    rec.listenTimeout0.Set(300);
    rec.listenTimeout1.Set(300);
    rec.connectPort0.Set(10001);
    rec.connectPort1.Set(10002);
    PutIPv4(rec.ipConnectName0, 192, 168, 1, 10);
    rec.connectTimeout0.Set(5000);
    rec.connectTimeout1.Set(5000);
    rec.tcpAccumChars0.Set(64);
    rec.tcpWaitInterval0.Set(20);
    rec.tcpTriggerChar0 = 0x0D;
    rec.dataBaudRate0.Set(115200);
    rec.dataBaudRate1.Set(19200);
    rec.dataBits0 = 8;
    rec.dataBits1 = 8;
    rec.stopBits0 = 1;
    rec.stopBits1 = 1;

    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) ZevBytes(rec)[items[i].flagOffset()] = 1;
    return rec;
}

sZevSet GatewayAnswer() {
    sZevSet rec = ConverterAnswer(42);
    SetZevTextBytes(rec.unitName, "Halvoria");
    rec.headsNum = 2;
    rec.versionFW[0] = 3;
    rec.versionFW[1] = 2;
    SetZevTextBytes(rec.deviceName, "Foyer DALI");
    rec.ipMode = 1;
    rec.listenCheck1 = 1;
    rec.listenPort0.Set(23);
    rec.listenPort1.Set(24);
    rec.connMode1 = 2;
    PutIPv4(rec.ipConnectName1, 10, 20, 30, 40);
    rec.udpPktUseUdpInsteadTcpCheck1 = 1;
    rec.udpPktLearnAddressCheck1 = 1;
    rec.cuspPktCheck1 = 1;
    rec.serialPortMode1 = 2;
    rec.dataParity1 = 2;
    rec.flowControl1 = 1;
    const uint8_t reserved[10] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 255};
    std::memcpy(rec.reserved1, reserved, 10);
    rec.reserved2.Set(0xFFFFFFFFu);
    return rec;
}

// Fresh from the factory: no name, an address from DHCP, and only the network items filled.
sZevSet FactoryAnswer() {
    sZevSet rec = ConverterAnswer(77);
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) ZevBytes(rec)[items[i].flagOffset()] = 0;
    std::memset(rec.deviceName, 0, sizeof rec.deviceName);
    rec.ipMode = 1;
    for (uint8_t* flag : {&rec.deviceNameFlag, &rec.ipDeviceAddressFlag, &rec.ipModeFlag, &rec.ipDeviceMaskFlag,
                          &rec.macAddressFlag, &rec.listenPort0Flag}) {
        *flag = 1;
    }
    return rec;
}

// Texts with a line feed, a carriage return, an escape sequence, a "=" and a "#", and a name that fills its
// field without a NUL.
sZevSet HostileTextAnswer() {
    sZevSet rec = ConverterAnswer(99);
    SetZevTextBytes(rec.manufacturer, "Zev\nlin=1");
    SetZevTextBytes(rec.unitName, "Seri\rConv");
    std::memcpy(rec.deviceName, "\x1b[2J\nipMode = 1\n#xy ", 20);
    SetZevTextBytes(rec.userName, "\x85user");
    return rec;
}

bool WriteSeed(const std::string& dir, const char* name, sZevSet rec) {
    StampZevSetCrc(&rec);
    return zf::fuzz::WriteSeedFile(dir, name, ZevBytes(rec), kZevSetSize);
}

} // namespace

int main(int argc, char** argv) {
    return zf::fuzz::RunSeedGenerator(argc, argv, [](const std::string& dir) {
        return WriteSeed(dir, "converter", ConverterAnswer(50)) && WriteSeed(dir, "gateway", GatewayAnswer()) &&
               WriteSeed(dir, "factory", FactoryAnswer()) && WriteSeed(dir, "hostile-texts", HostileTextAnswer());
    });
}
