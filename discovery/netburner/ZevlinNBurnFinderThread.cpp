#include "discovery/netburner/ZevlinNBurnFinderThread.h"

#include "core/SysOut.h"
#include "core/TextConversion.h"
#include "discovery/netburner/NetBurnSocket.h"
#include "net/AddressText.h"

#include <cassert>
#include <cstring>

CZevlinTimerMap<CZevlinNBurnFinderThread> g_mapNBurnTimers;

namespace {

// Layout of a "NETB" reply.
constexpr int kReplyIpOffset = 9;
constexpr int kReplyMacOffset = 112;
constexpr int kReplyFieldsEnd = 118;   // a shorter reply does not carry the fields it is read from
constexpr int kReplyNameOffset = 153;
constexpr int kDeviceNameMax = 79;
constexpr int kDeviceAppMax = 198;

using Handler = void (CZevlinNBurnFinderThread::*)(WPARAM, CThreadParam&);
struct MessageEntry {
    UINT message;
    Handler handler;
};
// The thread messages this worker serves.
const MessageEntry kMessageMap[] = {
    {WM_USER + 1, &CZevlinNBurnFinderThread::OnThreadStartSearching},
    {WM_USER + 2, &CZevlinNBurnFinderThread::OnThreadSendNewIP},
};

} // namespace

void NBurnTimerProc(HWND hWnd, UINT, UINT_PTR idEvent, DWORD) {
    if (CZevlinNBurnFinderThread* p = g_mapNBurnTimers.Find(idEvent)) p->OnSearchTimerTick(hWnd, idEvent);
}

CZevlinNBurnFinderThread::CZevlinNBurnFinderThread() {
    m_pfnTimerProc = NBurnTimerProc;
    m_evConfigSent.ResetEvent();
}

CZevlinNBurnFinderThread::~CZevlinNBurnFinderThread() {
    StopThread();
    try {
        CloseAllSockets();
    } catch (...) {
        WriteLnErrToLog(L"CZevlinNBurnFinderThread::~CZevlinNBurnFinderThread() - vyjimka pri  m_pSocketArr[]->Close()!!");
    }
    g_mapNBurnTimers.RemoveWorker(this);
}

int CZevlinNBurnFinderThread::StartZevlinSearching(int, int, int) {
    assert(!"CZevlinNBurnFinderThread::StartZevlinSearching is not served");
    return 0;
}

int CZevlinNBurnFinderThread::FinishZevlinSearching(int) {
    assert(!"CZevlinNBurnFinderThread::FinishZevlinSearching is not served");
    return 0;
}

BOOL CZevlinNBurnFinderThread::OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) {
    for (const MessageEntry& e : kMessageMap) {
        if (e.message == message) {
            (this->*e.handler)(wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}

void CZevlinNBurnFinderThread::RegisterTimer(UINT_PTR nId) { g_mapNBurnTimers.Set(nId, this); }
void CZevlinNBurnFinderThread::UnregisterTimer(UINT_PTR nId) { g_mapNBurnTimers.Remove(nId); }

void CZevlinNBurnFinderThread::OnThreadStartSearching(WPARAM, CThreadParam& lParam) {
    const LPARAM v = lParam.Value();
    m_bCreateList2FromWebPages = LOWORD(static_cast<std::uintptr_t>(v));
    m_bPingFirst = HIWORD(static_cast<std::uintptr_t>(v));
    m_bReadAIndexFirst = m_bPingFirst;
    m_evSearchFinished.ResetEvent();
    m_bSearchRunning = SearchingBody_UdpBroadcast();
}

int CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() {
    KillHelperThreads(0);
    ClearList1();
    ClearList2();
    CloseAllSockets();
    m_nFoundCount = 0;
    m_nIfaceCount = ReadInterfaceList();
    int bAnySent = 0;
    for (int i = 0; i < m_nIfaceCount; ++i) {
        const CString szIfaceIp(CString(m_aIfaceInfo[i].AddressText().c_str()));
        if (IsLocalhost(szIfaceIp)) continue;
        int bInitSucc = 0;
        auto* pSocket = new CNetBurnSocket(this, &bInitSucc, nullptr, &m_aIfaceInfo[i]);
        m_pSocketArr[i] = pSocket;
        const int nSent = bInitSucc ? pSocket->SendDiscoveryRequest() : 0;
        WriteLnToLog(L"CZevlinNBurnFinderThread::SearchingBody_UdpBroadcast() - NetIf: %i/%i, IP: %s, bind socketu: %i, poslano: %i",
                     i + 1, m_nIfaceCount, szIfaceIp, bInitSucc, nSent);
        if (nSent == 1) bAnySent = 1;
    }
    RestartOperationTimer(bAnySent);
    return bAnySent && m_nTimerId != 0 ? 1 : 0;
}

int CZevlinNBurnFinderThread::ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) {
    ZevlinInfo sZNInfo;
    ClearZevlinInfo(&sZNInfo);
    char szDeviceNameA[kDeviceNameMax + 1] = {};
    char szDeviceAppA[kDeviceAppMax + 2] = {};
    int nResult = 0;
    if (!pData || nLen < 0) nLen = 0;

    BYTE from[4] = {};
    if (pFrom) std::memcpy(from, &pFrom->sin_addr.s_addr, 4);
    CString szFromIP;
    szFromIP.Format(L"%i.%i.%i.%i", from[0], from[1], from[2], from[3]);

    if (nLen > kReplyNameOffset) {
        const BYTE* name = pData + kReplyNameOffset;
        const int nAvail = nLen - kReplyNameOffset;
        const int nNameMax = std::min(nAvail, kDeviceNameMax);
        int n = 0;
        while (n < nNameMax && name[n] != 0) szDeviceNameA[n] = static_cast<char>(name[n]), ++n;
        // The application text follows the NUL that ends the module name, when at least two bytes do.
        const BYTE* nul = static_cast<const BYTE*>(std::memchr(name, 0, static_cast<size_t>(nAvail)));
        if (nul && (pData + nLen) - (nul + 1) >= 2) {
            const BYTE* app = nul + 1;
            const int nAppAvail = static_cast<int>((pData + nLen) - app);
            szDeviceAppA[0] = ':';
            for (int k = 0; k < kDeviceAppMax && k < nAppAvail && app[k] != 0; ++k) szDeviceAppA[k + 1] = static_cast<char>(app[k]);
            if (std::strcmp(szDeviceAppA, ":Unknown") == 0) szDeviceAppA[0] = 0;
        }
    }

    if (nLen < 4 || std::memcmp(pData, "NETB", 4) != 0) {
        WriteLnToLog(L"CZevlinNBurnFinderThread::ProcessPacket() - nenalezla Zevlin na IP: %s (zprava delky %luB)", szFromIP,
                     static_cast<DWORD>(nLen));
    } else if (nLen < kReplyFieldsEnd) {
        // Too short for the address and MAC fields: reading them would read past the datagram.
        WriteLnWarnToLog(L"CZevlinNBurnFinderThread::ProcessPacket() - odpoved NETB z IP: %s je prilis kratka (zprava delky %luB), "
                         L"nejde o odpoved",
                         szFromIP, static_cast<DWORD>(nLen));
    } else {
        const BYTE* ip = pData + kReplyIpOffset;
        const BYTE* mac = pData + kReplyMacOffset;
        CString szReportedIP, szMAC, szLine;
        szReportedIP.Format(L"%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
        szMAC.Format(L"%02x-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
        const CString szName = AnsiToCStr(szDeviceNameA);
        const CString szApp = AnsiToCStr(szDeviceAppA);
        if (std::memcmp(ip, from, 4) == 0) {
            sZNInfo.szIP = szReportedIP;
            sZNInfo.bIsDHCP = 0;
            szLine.Format(L"MAC: [%s]  IP:%s  %s%s", szMAC, szReportedIP, szName, szApp);
        } else {
            // Answered from another address than the configured one: the unit took its address from DHCP.
            sZNInfo.szIP = szFromIP;
            sZNInfo.bIsDHCP = 1;
            szLine.Format(L"MAC: [%s]  IP:%s  DHCP:%s  %s%s", szMAC, szReportedIP, szFromIP, szName, szApp);
        }
        m_nFoundCount += 1;
        WriteLnToLog(L"CZevlinNBurnFinderThread::ProcessPacket() - nalezla %i-ty Zevlin: %s", m_nFoundCount, szLine);
        sZNInfo.szMAC = szMAC;
        sZNInfo.szPlatformName = szName;
        sZNInfo.szDeviceName = L"";
        AddToList(sZNInfo);
        nResult = 1;
    }
    if (pOut) *pOut = sZNInfo;
    return nResult;
}
