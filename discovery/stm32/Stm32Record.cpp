/*
 * Builds and checks STM32 records without keeping any state. A request starts as a zeroed record,
 * gets its header and target, and has its CRC stamped last. A received datagram is copied over a
 * zero record and checked for identity and CRC. An answer becomes a device record through the DHCP
 * rule and FillZevlinInfoFromAnswer. The firmware texts read versionFW either from a record
 * rebuilt from the raw block or straight from the raw block bytes.
 */
#include "discovery/stm32/Stm32Record.h"

#include "core/Crc32.h"
#include "net/AddressText.h"
#include "net/DeviceTypes.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <cstring>

void StampZevSetHeader(sZevSet* pRec, char chAction, uint16_t wTransactionId) {
    if (!pRec) return;
    SetZevTextBytes(pRec->keyValue, kZevKeyFromPc);
    pRec->versionProtocol[0] = 0;
    pRec->versionProtocol[1] = 0;
    pRec->sizeOfStruct.Set(static_cast<uint16_t>(kZevSetSize));
    pRec->action = chAction;
    pRec->transactionId.Set(wTransactionId);
}

uint32_t StampZevSetCrc(sZevSet* pRec) {
    if (!pRec) return 0;
    // The CRC covers every byte before the crc32 field, so it has to be stamped once all other
    // bytes are final; a later change to the record leaves a stale CRC that IsZevSetCrcOk rejects.
    const uint32_t crc = CalcCrc32(ZevBytes(*pRec), kZevSetCrcOffset);
    pRec->crc32.Set(crc);
    return crc;
}

sZevSet BuildStm32DiscoveryRequest(uint16_t wTransactionId) {
    sZevSet rec = ZeroZevSet();
    StampZevSetHeader(&rec, 'R', wTransactionId);
    // An all-0xFF target addresses every unit; it is filled before the CRC so that the CRC covers
    // it.
    std::fill(std::begin(rec.ipTargetAddress), std::end(rec.ipTargetAddress), uint8_t{0xFF});
    std::fill(std::begin(rec.macTargetAddress), std::end(rec.macTargetAddress), uint8_t{0xFF});
    StampZevSetCrc(&rec);
    return rec;
}

bool ParseStm32Target(const CString& szIP, const CString& szMAC, Stm32Target* pOut) {
    Stm32Target t;
    // The result goes to t first and is copied out only after both texts parse, so a failure
    // leaves *pOut as it was.
    if (!pOut || !ParseIPv4ToBytes(szIP, t.ip) || !ParseMacText(szMAC, t.mac)) return false;
    *pOut = t;
    return true;
}

namespace {

// Header with the action letter, the target and the CRC, over what the record holds.
void StampRequest(sZevSet* pRec, char chAction, const Stm32Target& target, uint16_t wTransactionId) {
    // The header and target come first and the CRC last, because the CRC covers both the header
    // and the target fields.
    StampZevSetHeader(pRec, chAction, wTransactionId);
    std::memcpy(pRec->ipTargetAddress, target.ip, sizeof target.ip);
    std::memcpy(pRec->macTargetAddress, target.mac, sizeof target.mac);
    StampZevSetCrc(pRec);
}

} // namespace

sZevSet BuildStm32ReadRequest(const Stm32Target& target, uint16_t wTransactionId) {
    sZevSet rec = ZeroZevSet();
    StampRequest(&rec, 'R', target, wTransactionId);
    return rec;
}

int BuildStm32ReadRequest(const CString& szIP, const CString& szMAC, uint16_t wTransactionId, sZevSet* pOut) {
    Stm32Target target;
    if (!pOut || !ParseStm32Target(szIP, szMAC, &target)) return 0;
    *pOut = BuildStm32ReadRequest(target, wTransactionId);
    return 1;
}

void StampStm32WriteRequest(sZevSet* pRec, const Stm32Target& target, uint16_t wTransactionId) {
    if (pRec) StampRequest(pRec, 'W', target, wTransactionId);
}

int StampStm32WriteRequest(sZevSet* pRec, const CString& szIP, const CString& szMAC, uint16_t wTransactionId) {
    Stm32Target target;
    if (!pRec || !ParseStm32Target(szIP, szMAC, &target)) return 0;
    StampStm32WriteRequest(pRec, target, wTransactionId);
    return 1;
}

sZevSet ZevSetFromDatagram(const void* pData, int nLen) {
    sZevSet rec = ZeroZevSet();
    // The copy is clamped to kZevSetSize, so nLen 400 copies 328 bytes and nLen 100 copies 100,
    // leaving bytes 100 to 327 zero.
    if (pData && nLen > 0) std::memcpy(ZevBytes(rec), pData, static_cast<size_t>(std::min(nLen, kZevSetSize)));
    return rec;
}

bool IsZevSetIdentityOk(const sZevSet& rec) {
    // Eight letters and the NUL behind them; byte 9 is the units' business.
    return std::memcmp(rec.keyValue, kZevKeyFromUnit, 9) == 0 && rec.sizeOfStruct.Get() == kZevSetSize &&
           rec.versionProtocol[0] == 0 && rec.versionProtocol[1] == 0;
}

bool IsZevSetCrcOk(const sZevSet& rec) {
    return CalcCrc32(ZevBytes(rec), kZevSetCrcOffset) == rec.crc32.Get();
}

CString ZevIPv4Text(const uint8_t (&ip)[4]) { return IPv4BytesToTextOrUnknown(ip); }

Stm32DhcpRule EvaluateStm32Dhcp(const sZevSet& rec, const CString& szFromIP) {
    Stm32DhcpRule r;
    if (rec.ipDeviceAddressFlag) {
        r.szDeviceIP = ZevIPv4Text(rec.ipDeviceAddress);
        // The addresses are compared as texts. A flagged device address that differs from the
        // sender counts as DHCP by address.
        r.nByAddress = r.szDeviceIP != szFromIP ? 1 : 0;
    }
    if (rec.ipModeFlag) r.nByMode = rec.ipMode == 1 ? 1 : 0;
    // The mode wins over the address. For example, ipMode flagged as 2 with a differing device
    // address gives nByMode 0 and nByAddress 1, so bIsDHCP is 0.
    r.bIsDHCP = r.nByMode >= 0 ? r.nByMode : r.nByAddress;
    return r;
}

void FillZevlinInfoFromAnswer(const sZevSet& rec, ZevlinInfo* pOut) {
    if (!pOut) return;
    // The MAC is emptied first, so an unflagged MAC leaves "" and not the text of an earlier
    // record.
    pOut->szMAC.Empty();
    if (rec.macAddressFlag) MacBytesToText(rec.macAddress, &pOut->szMAC);
    pOut->szPlatformName = L"Stm32";
    pOut->szDeviceName = rec.deviceNameFlag ? ZevTextAnsi(rec.deviceName) : CString();

    int nSubtype = -1;
    // nSubtype starts at -1, so any value other than 1 left in it gives bnIsHalvoria 0.
    pOut->nUnitType = ParseConverterTypeName(ZevTextAnsi(rec.unitName), &nSubtype);
    pOut->bnIsHalvoria = nSubtype == 1 ? 1 : 0;
    // The record's own listen-check items do not count: the type says which heads a unit has.
    GetTypeConnectionDefaults(pOut->nUnitType, pOut->bnIsHalvoria, &pOut->bListenCheck0, &pOut->bListenCheck1);

    pOut->nListenPort0 = rec.listenPort0Flag ? static_cast<int>(rec.listenPort0.Get()) : -1;
    pOut->nListenPort1 = rec.listenPort1Flag ? static_cast<int>(rec.listenPort1.Get()) : -1;

    pOut->byaRawData.Assign(ZevBytes(rec), kZevSetSize);
    pOut->nRawDataLen = kZevSetSize;
    pOut->bRecordIsStm32Type = 1;
}

ZevlinInfo MakeZevlinInfoFromAnswer(const sZevSet& rec, const CString& szFromIP) {
    ZevlinInfo info;
    ClearZevlinInfo(&info);
    info.szIP = szFromIP;
    // The DHCP flag is set before the fill because FillZevlinInfoFromAnswer leaves szIP and
    // bIsDHCP alone.
    info.bIsDHCP = EvaluateStm32Dhcp(rec, szFromIP).bIsDHCP;
    FillZevlinInfoFromAnswer(rec, &info);
    return info;
}

CString GetFirmwareVersion(const ZevlinInfo* pRec, sZevSet* pCopy, int* pbHas) {
    const bool has = pRec && pRec->nRawDataLen > 0;
    sZevSet work = ZeroZevSet();
    if (has) {
        // A raw block longer than the record is cut to 328 bytes. A shorter one leaves the rest
        // zero, so a block ending before versionFW reads as 0.0 rather than "?.?".
        const size_t n = static_cast<size_t>(std::min(pRec->nRawDataLen, kZevSetSize));
        pRec->byaRawData.CopyTo(ZevBytes(work), n);
    }
    CString text = L"?.?";
    if (has) text.Format(L"%d.%d", static_cast<int>(work.versionFW[0]), static_cast<int>(work.versionFW[1]));
    if (pCopy) *pCopy = work;
    if (pbHas) *pbHas = has ? 1 : 0;
    return text;
}

CString ActionToText(char ch) {
    return CString(zf::cp::DecodeAnsi(std::string_view(&ch, 1)));
}

void AddFirmwareVersionNote(ZevlinList* pList, ZevlinListLock* pLock) {
    if (!pList) return;
    ZevlinListGuard guard(pLock);
    for (ZevlinInfo& rec : *pList) {
        // A record that already has a note keeps it, so a second run over the same list changes
        // nothing.
        if (!rec.szAdditInfo.IsEmpty()) continue;
        // GetFirmwareVersion's text, made straight from the two version bytes, without the format engine and
        // in one allocation: a long list takes this for every record.
        std::wstring note;
        note.reserve(16);  // "FW v.255.255"
        note += L"FW v.";
        if (rec.nRawDataLen > 0) {
            const size_t n = static_cast<size_t>(std::min(rec.nRawDataLen, kZevSetSize));
            const ZevlinRawData& raw = rec.byaRawData;
            const auto appendPart = [&](size_t at) {
                // A byte past the block's length reads as 0, matching GetFirmwareVersion's zero
                // fill. For example, 205 appends '2', then 205/10%10 = '0', then '5'; 7 appends
                // only '7'.
                const unsigned value = at < n ? raw[at] : 0;
                if (value >= 100) note += static_cast<wchar_t>(L'0' + value / 100);
                if (value >= 10) note += static_cast<wchar_t>(L'0' + value / 10 % 10);
                note += static_cast<wchar_t>(L'0' + value % 10);
            };
            appendPart(offsetof(sZevSet, versionFW));
            note += L'.';
            appendPart(offsetof(sZevSet, versionFW) + 1);
        } else {
            note += L"?.?";
        }
        // The text is moved into the CString.
        rec.szAdditInfo = CString(std::move(note));
    }
}
