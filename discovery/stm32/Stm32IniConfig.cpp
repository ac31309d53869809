#include "discovery/stm32/Stm32IniConfig.h"

#include "core/ConfigFile.h"
#include "core/FileHelpers.h"
#include "core/HexText.h"
#include "core/Paths.h"
#include "core/SysOut.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "discovery/stm32/Stm32Record.h"
#include "net/AddressText.h"
#include "platform/winapi/Crt.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int kReservedBytes = 10;

uint8_t* Field(sZevSet* pRec, uint16_t offset) { return ZevBytes(*pRec) + offset; }
const uint8_t* Field(const sZevSet& rec, uint16_t offset) { return ZevBytes(rec) + offset; }

void WarnOutOfRange(const CString& key, const CString& value) {
    WriteLnWarnToLog(L"CZevlinStm32FinderThread::SendConfigFromIni() - hodnota %s = %s je mimo rozsah polozky, "
                     L"polozka se neposle!",
                     key, value);
}

// A text field of the given size: the UTF-8 form cut to the whole characters that fit with the NUL, then
// the rest of the field zeroed. Every character is encoded on its own, so one begins at each byte that is
// no continuation byte (10xxxxxx): the cut costs the text's length once, however long it is.
void StoreText(uint8_t* field, int size, const CString& text) {
    const CStringA utf8 = CStringToUtf8(text);
    int length = std::min(utf8.GetLength(), size - 1);
    if (length < utf8.GetLength()) {
        while (length > 0 && (static_cast<uint8_t>(utf8[length]) & 0xC0) == 0x80) --length;
    }
    std::memset(field, 0, static_cast<size_t>(size));
    std::memcpy(field, utf8.GetString(), static_cast<size_t>(std::max(length, 0)));
}

// 1 when the key was found; the field then holds the text.
int ReadText(const CConfigFile& file, const CString& key, uint8_t* field, int size) {
    CString value;
    if (!file.GetString(key, &value)) return 0;
    StoreText(field, size, value);
    return 1;
}

// A number item: the field gets what the getter of its width writes, the result is whether a valid value
// was found. A value beyond the field's range is refused: field 0, result 0, a warning (with bLog).
int ReadNumber(const CConfigFile& file, const CString& key, uint8_t* field, ZevItemKind kind, bool bLog) {
    int64_t max = 0;
    int found = 0;
    if (kind == ZevItemKind::U8) {
        char v = 0;
        found = file.GetByte(key, &v);
        *field = static_cast<uint8_t>(v);
        max = 0xFF;
    } else if (kind == ZevItemKind::U16) {
        short v = 0;
        found = file.GetShort(key, &v);
        reinterpret_cast<ZevLe16*>(field)->Set(static_cast<uint16_t>(v));
        max = 0xFFFF;
    } else {
        int v = 0;
        found = file.GetLong(key, &v);
        reinterpret_cast<ZevLe32*>(field)->Set(static_cast<uint32_t>(v));
        max = 0xFFFFFFFFLL;
    }
    int64_t whole = 0;
    if (found && file.GetInt64(key, &whole) && (whole < 0 || whole > max)) {
        std::memset(field, 0, kind == ZevItemKind::U8 ? 1 : kind == ZevItemKind::U16 ? 2 : 4);
        CString value;
        value.Format(L"%I64d", whole);
        if (bLog) WarnOutOfRange(key, value);
        return 0;
    }
    return found;
}

// reserved1: up to ten numbers of 0-255; positions the list does not reach become 0.
int ReadReservedBytes(const CConfigFile& file, const CString& key, uint8_t* field, bool bLog) {
    CString value;
    if (!file.GetString(key, &value)) return 0;
    int values[kReservedBytes] = {};
    const int n = ParseIntList(value, kReservedBytes, values, kReservedBytes, L",", TRUE);
    std::memset(field, 0, kReservedBytes);
    for (int i = 0; i < n; ++i) {
        if (values[i] < 0 || values[i] > 0xFF) {
            std::memset(field, 0, kReservedBytes);
            if (bLog) WarnOutOfRange(key, value);
            return 0;
        }
        field[i] = static_cast<uint8_t>(values[i]);
    }
    return 1;
}

// An address item: 1 when found and parsed; the parser's fallback stays in the field otherwise.
int ReadAddress(const CConfigFile& file, const CString& key, uint8_t* field, ZevItemKind kind, CString* pszFound) {
    CString value;
    if (!file.GetString(key, &value)) return 0;
    const int parsed = kind == ZevItemKind::IPv4 ? ParseIPv4ToBytes(value, field) : ParseMacText(value, field);
    if (parsed && pszFound) *pszFound = value;
    return parsed;
}

int ReadItem(const CConfigFile& file, const ZevSetItem& item, sZevSet* pRec, CString* pszNewIP, bool bLog) {
    const CString key(item.key);
    uint8_t* field = Field(pRec, item.offset);
    switch (item.kind) {
    case ZevItemKind::Text: return ReadText(file, key, field, item.size);
    case ZevItemKind::IPv4:
    case ZevItemKind::Mac: {
        const bool newAddress = std::strcmp(item.key, "ipDeviceAddress") == 0;
        return ReadAddress(file, key, field, item.kind, newAddress ? pszNewIP : nullptr);
    }
    case ZevItemKind::Bytes: return ReadReservedBytes(file, key, field, bLog);
    case ZevItemKind::U8:
    case ZevItemKind::U16:
    case ZevItemKind::U32: return ReadNumber(file, key, field, item.kind, bLog);
    }
    return 0;
}

// Why a file that is there was not read, as the send's verdict.
Stm32IniVerdict VerdictOfUnreadFile(zf::fs::FileContentStatus status) {
    if (status == zf::fs::FileContentStatus::NotRegular) return Stm32IniVerdict::NotRegular;
    if (status == zf::fs::FileContentStatus::TooLarge) return Stm32IniVerdict::TooLarge;
    return Stm32IniVerdict::Unreadable;
}

// The configuration file read into *pRec (bytes 80 to 323) and *pszNewIP, as far as it can be: what a send
// makes of it. The worker's send and the dialog's report both judge a file here. With bLog the refusals
// and the values out of range are logged.
Stm32IniVerdict ReadIniFile(const CString& szIniFile, const CString& szIP, sZevSet* pRec, CString* pszNewIP, bool bLog) {
    // The search test also accepts a mask, and every key of a file that can't be read (no regular file, or
    // larger than any configuration) comes back as not found: either way a write with nothing flagged
    // would go out and be reported as sent.
    if (!IsExistingFile(szIniFile)) return Stm32IniVerdict::Missing;
    // Read once for the hundred-odd values asked of it (each number twice, for its range).
    const CConfigFile file(szIniFile);
    CString szWhyNot;
    if (!file.IsRead(&szWhyNot)) {
        if (bLog) {
            WriteLnWarnToLog(L"CZevlinStm32FinderThread::SendConfigFromIni() - soubor \"%s\" nelze nacist, nic se neposila: %s",
                             szIniFile, szWhyNot);
        }
        return VerdictOfUnreadFile(file.Status());
    }
    CString szNewIP = szIP;
    // What the file changes on the unit: an item with a valid value, or the login's protection, name or
    // password to be set. The login a write goes with (userName, passwd) changes nothing by itself.
    int nSettings = 0;
    char passwdNeeded = 0;
    if (ReadNumber(file, L"passwdNeeded", reinterpret_cast<uint8_t*>(&passwdNeeded), ZevItemKind::U8, bLog)) {
        pRec->passwdNeeded = static_cast<uint8_t>(passwdNeeded);
        ++nSettings;
    }
    const struct { const wchar_t* key; char* field; bool bSetting; } logins[] = {
        {L"userName", pRec->userName, false}, {L"passwd", pRec->passwd, false},
        {L"newUserName", pRec->newUserName, true}, {L"newPasswd", pRec->newPasswd, true},
    };
    for (const auto& login : logins) {
        if (ReadText(file, login.key, reinterpret_cast<uint8_t*>(login.field), 10) && login.bSetting) ++nSettings;
    }
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) {
        const int flag = ReadItem(file, items[i], pRec, &szNewIP, bLog);
        *Field(pRec, items[i].flagOffset()) = static_cast<uint8_t>(flag);
        nSettings += flag;
    }
    if (pszNewIP) *pszNewIP = szNewIP;
    if (nSettings > 0) return Stm32IniVerdict::Sendable;
    if (bLog) {
        WriteLnWarnToLog(L"CZevlinStm32FinderThread::SendConfigFromIni() - soubor \"%s\" neobsahuje zadne nastaveni jednotky, "
                         L"nic se neposila!",
                         szIniFile);
    }
    return Stm32IniVerdict::NoSetting;
}

// ---- the description of a received record ----

struct DumpSection {
    const char* firstKey;
    const wchar_t* header;
    const wchar_t* trailer;
};

// The items part: each section runs from its first key to the next section's, in record order.
constexpr DumpSection kDumpSections[] = {
    {"deviceName", L"# Prijate polozky (jen ty, ktere maji nastaven priznak IsValid):\n", L""},
    {"ipDeviceAddress", L"\n# IP SETTINGS\n", L"\n\n"},
    {"listenCheck0", L"#INCOMING TCP SETTINGS\n", L""},
    {"connMode0", L"\n#OUTGOING TCP SETTINGS\n", L""},
    {"udpPktUseUdpInsteadTcpCheck0", L"\n#UDP MODE SETTINGS\n", L""},
    {"cuspPktCheck0", L"\n#CUSTOM PACKETIZATION\n", L"\n"},
    {"serialPortMode0", L"\n#SERIAL\n", L"\n\n"},
};

// A text as the unit sent it, for a line of the dump: its control characters (line feeds above all) are
// written as "\xNN", so no byte a unit sends can end the line and begin a setting of its own.
CString ReceivedText(std::string_view bytes) { return ShowControlChars(CString(zf::cp::DecodeAnsi(bytes))); }

template <size_t N>
CString ReceivedText(const char (&field)[N]) {
    return ReceivedText(ZevTextBytes(field));
}

CString ItemValueText(const sZevSet& rec, const ZevSetItem& item) {
    const uint8_t* p = Field(rec, item.offset);
    CString s;
    switch (item.kind) {
    case ZevItemKind::Text: {
        const char* text = reinterpret_cast<const char*>(p);
        return ReceivedText(std::string_view(text, strnlen(text, item.size)));
    }
    case ZevItemKind::IPv4: BytesToIPv4Text(p, &s); break;
    case ZevItemKind::Mac: MacBytesToText(p, &s); break;
    case ZevItemKind::U8: s.Format(L"%i", static_cast<int>(p[0])); break;
    case ZevItemKind::U16: s.Format(L"%u", static_cast<unsigned>(reinterpret_cast<const ZevLe16*>(p)->Get())); break;
    case ZevItemKind::U32: s.Format(L"%lu", reinterpret_cast<const ZevLe32*>(p)->Get()); break;
    case ZevItemKind::Bytes:
        for (int i = 0; i < item.size; ++i) s.AppendFormat(i ? L",%i" : L"%i", static_cast<int>(p[i]));
        break;
    }
    return s;
}

const wchar_t* PassedText(int bPassed) { return bPassed ? L"OK" : L"neprosel"; }

void AppendHeader(CString& s, const CString& szFromIP, int nLength, int bIdentOk, int bCrcOk, const sZevSet& rec) {
    s.AppendFormat(L"# Odpoved na UDP broadcast dotaz z IP %s, delka odpovedi: %i B\n\n", szFromIP, nLength);
    s.AppendFormat(L"# Test identifikace struktury: %s\n", PassedText(bIdentOk));
    s.AppendFormat(L"# Test CRC32: %s\n", PassedText(bCrcOk));
    s.AppendFormat(L"#     keyValue = %s (ma byt %s)\n", ReceivedText(rec.keyValue), CString(kZevKeyFromUnit));
    s.AppendFormat(L"#     versionProtocol = %i.%i (ma byt 0.0)\n", static_cast<int>(rec.versionProtocol[0]),
                   static_cast<int>(rec.versionProtocol[1]));
    s.AppendFormat(L"#     sizeOfStruct = %i (ma byt %i)\n", static_cast<int>(rec.sizeOfStruct.Get()), kZevSetSize);
    s.AppendFormat(L"#     action = %s (ocekava se %s)\n", ReceivedText(std::string_view(&rec.action, strnlen(&rec.action, 1))), L"A");
    s.AppendFormat(L"#     transactionId = %u\n", static_cast<unsigned>(rec.transactionId.Get()));
    s.AppendFormat(L"#     answerAttempts = %i\n", static_cast<int>(rec.answerAttempts));
    s.AppendFormat(L"#     actionCode = %i\n", static_cast<int>(rec.actionCode));
    s.AppendFormat(L"#     ipTargetAddress = %s (neni vyznamna, nebot je urcena jen pro zapis do Zevlinu)\n",
                   IPv4BytesToTextOrUnknown(rec.ipTargetAddress));
    s.AppendFormat(L"#     macTargetAddress = %s (neni vyznamna, nebot je urcena jen pro zapis do Zevlinu)\n",
                   MacBytesToTextOrUnknown(rec.macTargetAddress));
    s += L"\n\n";
}

void AppendUnitAndLogin(CString& s, const sZevSet& rec) {
    s += L"# Prijata data o jednotce Zevlin:\n";
    s.AppendFormat(L"manufacturer = %s\n", ReceivedText(rec.manufacturer));
    s.AppendFormat(L"unitName = %s\n", ReceivedText(rec.unitName));
    s.AppendFormat(L"headsNum = %i\n", static_cast<int>(rec.headsNum));
    s.AppendFormat(L"versionFW = %s\n", TwoBytesToDottedText(rec.versionFW[0], rec.versionFW[1]));
    s.AppendFormat(L"versionHW = %s\n", TwoBytesToDottedText(rec.versionHW[0], rec.versionHW[1]));
    s.AppendFormat(L"serialNum = %lu\n", rec.serialNum.Get());
    s.AppendFormat(L"reserved0 = %04X\n", rec.reserved0.Get());
    s.AppendFormat(L"stm32CpuUid = %s\n", BytesToHexText(rec.stm32CpuUid, sizeof rec.stm32CpuUid, L"-"));
    s.AppendFormat(L"uptime = %lu\n", rec.uptime.Get());
    s += L"\n\n";
    s.AppendFormat(L"passwdNeeded = %i\n", static_cast<int>(rec.passwdNeeded));
    s.AppendFormat(L"userName = %s\n", ReceivedText(rec.userName));
    s.AppendFormat(L"passwd = %s\n", ReceivedText(rec.passwd));
    s.AppendFormat(L"newUserName = %s\n", ReceivedText(rec.newUserName));
    s.AppendFormat(L"newPasswd = %s\n", ReceivedText(rec.newPasswd));
    s += L"\n\n";
}

void AppendFlaggedItems(CString& s, const sZevSet& rec) {
    int count = 0;
    const ZevSetItem* items = GetZevSetItems(&count);
    const DumpSection* section = nullptr;
    for (int i = 0; i < count; ++i) {
        for (const DumpSection& next : kDumpSections) {
            if (std::strcmp(next.firstKey, items[i].key) != 0) continue;
            if (section) s += section->trailer;
            section = &next;
            s += section->header;
        }
        if (*Field(rec, items[i].flagOffset())) s.AppendFormat(L"%s = %s\n", CString(items[i].key), ItemValueText(rec, items[i]));
    }
    if (section) s += section->trailer;
}

} // namespace

int BuildStm32WriteRecordFromIni(const CString& szIniFile, const CString& szIP, sZevSet* pRec, CString* pszNewIP) {
    if (!pRec) return 0;
    // Read into a copy: a file that is refused leaves the record as it was.
    sZevSet rec = *pRec;
    CString szNewIP;
    if (ReadIniFile(szIniFile, szIP, &rec, &szNewIP, true) != Stm32IniVerdict::Sendable) return 0;
    *pRec = rec;
    if (pszNewIP) *pszNewIP = szNewIP;
    return 1;
}

Stm32IniVerdict JudgeStm32IniFile(const CString& szIniFile) {
    sZevSet rec = ZeroZevSet();
    return ReadIniFile(szIniFile, CString(), &rec, nullptr, false);
}

CString DescribeReceivedRecord(CString szFromIP, int nLength, int bIdentOk, int bCrcOk, const sZevSet* pRec,
                               ZevlinInfo* pOut) {
    if (!pRec) return CString();
    FillZevlinInfoFromAnswer(*pRec, pOut);
    CString s;
    AppendHeader(s, szFromIP, nLength, bIdentOk, bCrcOk, *pRec);
    AppendUnitAndLogin(s, *pRec);
    AppendFlaggedItems(s, *pRec);
    return s;
}

CString ReceivedRecordDumpName(const CString& szFromIP) {
    const int dot = szFromIP.ReverseFind(L'.');
    CString name;
    name.Format(L"%s_IP%i.ini", L"Data_received", zf::crt::_wtoi(szFromIP.Mid(dot + 1)));
    return name;
}

int WriteReceivedRecordDump(const CString& szFileName, const CString& szText) {
    int hFile = kInvalidFileHandle;
    if (!OpenFileForWrite(szFileName, &hFile)) return 0;
    const int written = WriteToTextFile(hFile, szText, FALSE, FALSE, szFileName);
    CloseFileHandle(&hFile);
    return written;
}

bool IniFileMovesUnit(const CString& szIniFile, const CString& szIP) {
    uint8_t fileAddress[4] = {};
    if (!ReadAddress(CConfigFile(szIniFile), L"ipDeviceAddress", fileAddress, ZevItemKind::IPv4, nullptr)) return false;
    uint8_t unitAddress[4] = {};
    return !ParseIPv4ToBytes(szIP, unitAddress) || std::memcmp(fileAddress, unitAddress, sizeof fileAddress) != 0;
}
