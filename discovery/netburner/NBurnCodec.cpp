#include "discovery/netburner/NBurnCodec.h"

#include "core/TextConversion.h"
#include "core/TextHelpers.h"
#include "net/AddressText.h"

#include <algorithm>
#include <cstring>
#include <netinet/in.h>

namespace {

constexpr char kRequestMagic[4] = {'B', 'U', 'R', 'N'};
constexpr char kReplyMagic[4] = {'N', 'E', 'T', 'B'};

// Layout of a "NETB" reply.
constexpr int kReplyIpOffset = 9;
constexpr int kReplyMacOffset = 112;
constexpr int kReplyFieldsEnd = 118;   // a shorter reply does not carry the fields it is read from
constexpr int kReplyNameOffset = 153;
constexpr int kDeviceNameMax = 79;
constexpr int kDeviceAppMax = 198;

// The login block behind a configuration: marker, then user name and password in fields of 20 bytes,
// at most 19 characters each.
constexpr char kLoginMarker[4] = {'0', '0', '0', '1'};
constexpr int kLoginBlockSize = 44;
constexpr int kLoginFieldSize = 20;

std::vector<uint8_t> Frame(char chLetter, const uint8_t* pBody, size_t nBody, size_t nTail) {
    std::vector<uint8_t> datagram(5 + nBody + nTail, 0);
    std::memcpy(datagram.data(), kRequestMagic, 4);
    datagram[4] = static_cast<uint8_t>(chLetter);
    if (nBody) std::memcpy(datagram.data() + 5, pBody, nBody);
    return datagram;
}

void PutLoginField(uint8_t* pField, const char* pszText) {
    if (pszText) std::memcpy(pField, pszText, std::min<size_t>(std::strlen(pszText), kLoginFieldSize - 1));
}

// The texts after the fixed part of a reply: the module name at 153 up to its NUL (at most 79
// characters), and the application text after that NUL, up to its own (at most 198 characters), with a
// ':' in front; present only when at least two bytes follow the name's NUL, dropped when it reads
// "Unknown".
void ReadReplyTexts(const uint8_t* pData, int nLen, CString* pszName, CString* pszApp) {
    char szDeviceNameA[kDeviceNameMax + 1] = {};
    char szDeviceAppA[kDeviceAppMax + 2] = {};
    if (nLen > kReplyNameOffset) {
        const uint8_t* name = pData + kReplyNameOffset;
        const int nAvail = nLen - kReplyNameOffset;
        const int nNameMax = std::min(nAvail, kDeviceNameMax);
        for (int n = 0; n < nNameMax && name[n] != 0; ++n) szDeviceNameA[n] = static_cast<char>(name[n]);
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(name, 0, static_cast<size_t>(nAvail)));
        if (nul && (pData + nLen) - (nul + 1) >= 2) {
            const uint8_t* app = nul + 1;
            const int nAppAvail = static_cast<int>((pData + nLen) - app);
            szDeviceAppA[0] = ':';
            for (int k = 0; k < kDeviceAppMax && k < nAppAvail && app[k] != 0; ++k) szDeviceAppA[k + 1] = static_cast<char>(app[k]);
            if (std::strcmp(szDeviceAppA, ":Unknown") == 0) szDeviceAppA[0] = 0;
        }
    }
    *pszName = AnsiToCStr(szDeviceNameA);
    *pszApp = AnsiToCStr(szDeviceAppA);
}

void AddLine(NBurnPacketVerdict& v, SysOutKind kind, CString text) { v.logLines.push_back({kind, std::move(text)}); }

} // namespace

std::vector<uint8_t> BuildNBurnDiscoveryRequest() { return Frame('R', nullptr, 0, kNBurnDiscoveryRequestSize - 5); }

int NBurnConfigRecordLength(const uint8_t* pRecord) {
    const uint32_t n = (static_cast<uint32_t>(pRecord[0]) << 24) | (static_cast<uint32_t>(pRecord[1]) << 16) |
                       (static_cast<uint32_t>(pRecord[2]) << 8) | pRecord[3];
    return n > 65000u ? 65000 : static_cast<int>(n);
}

std::vector<uint8_t> MakeNBurnConfigDatagram(const uint8_t* pRecord) {
    if (!pRecord) return {};
    return Frame('W', pRecord, static_cast<size_t>(NBurnConfigRecordLength(pRecord)), 0);
}

std::vector<uint8_t> MakeNBurnConfigDatagramWithLogin(const uint8_t* pRecord, const char* pszUser,
                                                      const char* pszPassword) {
    if (!pRecord) return {};
    const size_t n = static_cast<size_t>(NBurnConfigRecordLength(pRecord));
    std::vector<uint8_t> datagram = Frame('W', pRecord, n, kLoginBlockSize);
    uint8_t* login = datagram.data() + 5 + n;
    std::memcpy(login, kLoginMarker, 4);
    PutLoginField(login + 4, pszUser);
    PutLoginField(login + 4 + kLoginFieldSize, pszPassword);
    return datagram;
}

NBurnPacketVerdict EvaluateNBurnPacket(const void* pData, int nLen, const sockaddr_in* pFrom, int nFoundCount) {
    NBurnPacketVerdict v;
    ClearZevlinInfo(&v.info);
    if (!pData || nLen < 0) nLen = 0;
    const auto* data = static_cast<const uint8_t*>(pData);
    const CString szFromIP = SenderIPText(pFrom);

    CString line;
    if (nLen < 4 || std::memcmp(data, kReplyMagic, 4) != 0) {
        line.Format(L"CZevlinNBurnFinderThread::ProcessPacket() - nenalezla Zevlin na IP: %s (zprava delky %luB)", szFromIP,
                    static_cast<DWORD>(nLen));
        AddLine(v, kLogPlain, line);
        return v;
    }
    if (nLen < kReplyFieldsEnd) {
        // Too short for the address and MAC fields: reading them would read past the datagram.
        line.Format(L"CZevlinNBurnFinderThread::ProcessPacket() - odpoved NETB z IP: %s je prilis kratka (zprava delky %luB), "
                    L"nejde o odpoved",
                    szFromIP, static_cast<DWORD>(nLen));
        AddLine(v, kLogWarning, line);
        return v;
    }

    CString szName, szApp;
    ReadReplyTexts(data, nLen, &szName, &szApp);
    const uint8_t* ip = data + kReplyIpOffset;
    const uint8_t* mac = data + kReplyMacOffset;
    CString szReportedIP, szMAC, szLine;
    BytesToIPv4Text(ip, &szReportedIP);
    szMAC.Format(L"%02x-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    uint8_t from[4] = {};
    if (pFrom) std::memcpy(from, &pFrom->sin_addr.s_addr, 4);
    // The unit's texts go into the log line with their control characters visible: a name holding a line
    // feed must not start a line of its own.
    const CString szNameShown = ShowControlChars(szName);
    const CString szAppShown = ShowControlChars(szApp);
    if (std::memcmp(ip, from, 4) == 0) {
        v.info.szIP = szReportedIP;
        v.info.bIsDHCP = 0;
        szLine.Format(L"MAC: [%s]  IP:%s  %s%s", szMAC, szReportedIP, szNameShown, szAppShown);
    } else {
        // Answered from another address than the configured one: the unit took its address from DHCP.
        v.info.szIP = szFromIP;
        v.info.bIsDHCP = 1;
        szLine.Format(L"MAC: [%s]  IP:%s  DHCP:%s  %s%s", szMAC, szReportedIP, szFromIP, szNameShown, szAppShown);
    }
    line.Format(L"CZevlinNBurnFinderThread::ProcessPacket() - nalezla %i-ty Zevlin: %s", nFoundCount + 1, szLine);
    AddLine(v, kLogPlain, line);
    v.info.szMAC = szMAC;
    v.info.szPlatformName = szName;
    v.info.szDeviceName = L"";
    v.action = NBurnPacketAction::AddToList;
    return v;
}
