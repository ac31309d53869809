/*
 * Runs the STM32 discovery worker. Thread message WM_USER+1 starts a UDP broadcast search, in
 * which one CZevlinStm32Socket per interface sends a request record. ProcessPacket judges each
 * received datagram: during a search an answer goes into list 1, otherwise it answers a waiting
 * read, and a 'C' record confirms a write through an event. Timer ticks reach the worker through
 * g_mapStm32Timers, keyed by timer id. The CRC of each record covers its first kZevSetCrcOffset
 * bytes.
 */
#include "discovery/ZevlinStm32FinderThread.h"

#include "core/Crc32.h"
#include "core/SysOut.h"
#include "discovery/ZevlinStm32Socket.h"
#include "net/AddressText.h"

#include <cassert>
#include <cstring>

CZevlinTimerMap<CZevlinStm32FinderThread> g_mapStm32Timers;

namespace {

using Handler = void (CZevlinStm32FinderThread::*)(WPARAM, CThreadParam&);
struct MessageEntry {
    UINT message;
    Handler handler;
};
// The thread messages this worker serves.
const MessageEntry kMessageMap[] = {
    {WM_USER + 1, &CZevlinStm32FinderThread::OnThreadStartSearching},
};

uint32_t RecordCrc(const sZevSet& rec) { return CalcCrc32(&rec, kZevSetCrcOffset); }

} // namespace

void Stm32TimerProc(HWND hWnd, UINT, UINT_PTR idEvent, DWORD) {
    if (CZevlinStm32FinderThread* p = g_mapStm32Timers.Find(idEvent)) p->OnSearchTimerTick(hWnd, idEvent);
}

CZevlinStm32FinderThread::CZevlinStm32FinderThread(int bTestMode) : m_bTestMode(bTestMode) {
    m_pfnTimerProc = Stm32TimerProc;
    // Both operation events start unsignalled, so a write or read waiting on them blocks until an
    // answer arrives or OnOperationEnded sets them.
    m_evWriteConfirmed.ResetEvent();
    m_evReadAnswered.ResetEvent();
    ClearZevlinInfo(&m_sReadResult);
}

CZevlinStm32FinderThread::~CZevlinStm32FinderThread() {
    StopThread();
    // Closing is guarded so the destructor throws nothing; the timer map entry goes last, after
    // which no tick can find this worker.
    try {
        CloseAllSockets();
    } catch (...) {
        WriteLnErrToLog(L"CZevlinStm32FinderThread::~CZevlinStm32FinderThread() - vyjimka pri  m_pSocketArr[]->Close()!!");
    }
    g_mapStm32Timers.RemoveWorker(this);
}

int CZevlinStm32FinderThread::StartZevlinSearching(int, int, int) {
    // Searches are served only through the thread message; this override and FinishZevlinSearching
    // assert in debug builds and return 0.
    assert(!"CZevlinStm32FinderThread::StartZevlinSearching is not served");
    return 0;
}

int CZevlinStm32FinderThread::FinishZevlinSearching(int) {
    assert(!"CZevlinStm32FinderThread::FinishZevlinSearching is not served");
    return 0;
}

BOOL CZevlinStm32FinderThread::OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) {
    for (const MessageEntry& e : kMessageMap) {
        if (e.message == message) {
            (this->*e.handler)(wParam, lParam);
            return TRUE;
        }
    }
    return FALSE;
}

void CZevlinStm32FinderThread::RegisterTimer(UINT_PTR nId) { g_mapStm32Timers.Set(nId, this); }
void CZevlinStm32FinderThread::UnregisterTimer(UINT_PTR nId) { g_mapStm32Timers.Remove(nId); }

void CZevlinStm32FinderThread::OnOperationEnded() {
    m_evWriteConfirmed.SetEvent();
    m_evReadAnswered.SetEvent();
}

uint16_t CZevlinStm32FinderThread::NextTransactionId() {
    // A 16-bit counter: 65535 wraps to 0.
    m_wTransactionId = static_cast<uint16_t>(m_wTransactionId + 1);
    return m_wTransactionId;
}

sZevSet CZevlinStm32FinderThread::BuildDiscoveryRequest(uint16_t wTransactionId) {
    sZevSet rec;
    // Zeroing leaves every field not set below at 0, and the CRC is computed last, over the
    // finished fields.
    std::memset(&rec, 0, sizeof(rec));
    std::memcpy(rec.keyValue, kZevKeyFromPc, 8);
    rec.sizeOfStruct.Set(kZevSetSize);
    rec.action = 'R';
    rec.transactionId.Set(wTransactionId);
    std::memset(rec.ipTargetAddress, 0xFF, sizeof(rec.ipTargetAddress));
    std::memset(rec.macTargetAddress, 0xFF, sizeof(rec.macTargetAddress));
    rec.crc32.Set(RecordCrc(rec));
    return rec;
}

void CZevlinStm32FinderThread::OnThreadStartSearching(WPARAM wParam, CThreadParam&) {
    m_pParentWnd = reinterpret_cast<void*>(static_cast<std::uintptr_t>(LOWORD(wParam)));
    m_bReadAIndexFirst = 0;
    m_bCreateList2FromWebPages = 0;
    m_bPingFirst = 0;
    // Cleared here so a signal left from an earlier operation does not count as the end of this
    // search.
    m_evSearchFinished.ResetEvent();
    m_bSearchRunning = SearchingBody_UdpBroadcast();
}

int CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() {
    const sZevSet request = BuildDiscoveryRequest(NextTransactionId());
    static const char test_data[] = "123456789";
    if (CalcCrc32(test_data, 9) != 0xCBF43926u) assert(!"CalcCrc32 self-test failed");
    // Each search starts from empty lists and closed sockets, and refills m_pSocketArr from index
    // 0.
    KillHelperThreads(0);
    ClearList1();
    ClearList2();
    CloseAllSockets();
    int bAnySent = 0;
    m_bSearching = 1;
    m_nStm32IfaceCount = ReadInterfaceList();
    m_nIfaceCount = m_nStm32IfaceCount;
    for (int i = 0; i < m_nStm32IfaceCount; ++i) {
        const CString szIfaceIp(CString(m_aIfaceInfo[i].AddressText().c_str()));
        int bInitSucc = 0;
        // The socket is stored even when its setup failed; it then sends nothing, and only a
        // nonzero send sets bAnySent.
        auto* pSocket = new CZevlinStm32Socket(this, &bInitSucc, szIfaceIp, CString(), &m_aIfaceInfo[i]);
        m_pSocketArr[i] = pSocket;
        const int nSent = bInitSucc ? pSocket->SendToDevice(&request, kZevSetSize, nullptr) : 0;
        WriteLnToLog(L"CZevlinStm32FinderThread::SearchingBody_UdpBroadcast() - NetIf: %i/%i, IP: %s, bind socketu: %i, poslano: %i",
                     i + 1, m_nStm32IfaceCount, szIfaceIp, bInitSucc, nSent);
        if (nSent) bAnySent = 1;
    }
    RestartOperationTimer(bAnySent);
    // Running only when some request went out and the timer restart left a nonzero timer id.
    return bAnySent && m_nTimerId != 0 ? 1 : 0;
}

int CZevlinStm32FinderThread::ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) {
    // The record: 328 zero bytes with the datagram's first bytes over them.
    sZevSet sZevSetRec;
    // A short datagram leaves the later fields zero and a long one is cut; for example, 100 bytes
    // fill the first 100 and the rest read 0.
    std::memset(&sZevSetRec, 0, sizeof(sZevSetRec));
    if (pData && nLen > 0) std::memcpy(&sZevSetRec, pData, static_cast<size_t>(std::min(nLen, kZevSetSize)));
    if (nLen < 0) nLen = 0;

    BYTE from[4] = {};
    if (pFrom) std::memcpy(from, &pFrom->sin_addr.s_addr, 4);
    CString szFromIP;
    szFromIP.Format(L"%i.%i.%i.%i", from[0], from[1], from[2], from[3]);

    // Key, declared size and a zero protocol version must all match; otherwise the caller gets a
    // cleared record and 0, with no log line.
    const bool bIdentOk = std::memcmp(sZevSetRec.keyValue, kZevKeyFromUnit, 9) == 0 &&
                          sZevSetRec.sizeOfStruct.Get() == kZevSetSize && sZevSetRec.versionProtocol[0] == 0 &&
                          sZevSetRec.versionProtocol[1] == 0;
    CString szTargetIP;
    szTargetIP.Format(L"%d.%d.%d.%d", sZevSetRec.ipTargetAddress[0], sZevSetRec.ipTargetAddress[1],
                      sZevSetRec.ipTargetAddress[2], sZevSetRec.ipTargetAddress[3]);
    const bool bTargetOk = szTargetIP == szFromIP;

    ZevlinInfo sZNInfo;
    ClearZevlinInfo(&sZNInfo);
    if (!bIdentOk) {
        if (pOut) *pOut = sZNInfo;
        return 0;
    }
    WriteLnToLog(L"CZevlinStm32FinderThread::ProcessPacket() - prisla zprava z Zevlinu IP %s, action: %s", szFromIP,
                 ActionToText(sZevSetRec.action));
    const bool bCrcOk = RecordCrc(sZevSetRec) == sZevSetRec.crc32.Get();

    // DHCP: by address (the unit answers from another address than its static one), overruled by the
    // mode when the record carries one.
    int bDhcpByAddr = 0;
    if (sZevSetRec.ipDeviceAddressFlag) {
        CString szDeviceIP;
        szDeviceIP.Format(L"%d.%d.%d.%d", sZevSetRec.ipDeviceAddress[0], sZevSetRec.ipDeviceAddress[1],
                          sZevSetRec.ipDeviceAddress[2], sZevSetRec.ipDeviceAddress[3]);
        if (szDeviceIP != szFromIP) {
            bDhcpByAddr = 1;
            WriteLnWarnToLog(L"CZevlinStm32FinderThread::ProcessPacket() - pozor, v paketu je DeviceIP (%s) jina, nez FromIP (%s), "
                             L"ze ktere paket prisel (deje se normalne pri zmene IP)!",
                             szDeviceIP, szFromIP);
        }
    }
    int bDhcp = bDhcpByAddr;
    if (sZevSetRec.ipModeFlag) {
        bDhcp = sZevSetRec.ipMode == 1 ? 1 : 0;
        if (bDhcp != bDhcpByAddr) {
            WriteLnWarnToLog(L"CZevlinStm32FinderThread::ProcessPacket() - pozor, v paketu je jina info o DHCP, nez vyplyva z "
                             L"ruznosti IP adresy obsazene v paketu a IP odesilatele (deje se normalne pri zmene IP)!");
        }
    }
    sZNInfo.szIP = szFromIP;
    sZNInfo.bIsDHCP = bDhcp;
    const CString szMsg = DescribeReceivedRecord(szFromIP, nLen, bIdentOk ? 1 : 0, bCrcOk ? 1 : 0, &sZevSetRec, &sZNInfo);

    switch (sZevSetRec.action) {
    case 'A':
        if (m_bTestMode) WriteReceivedRecordDump(szMsg, &sZevSetRec);
        // Only a CRC-valid answer is used: during a search it joins list 1, otherwise it becomes
        // m_sReadResult and wakes the waiting read.
        if (bCrcOk) {
            if (m_bSearching) {
                AddToList(sZNInfo);
            } else {
                m_sReadResult = sZNInfo;
                m_evReadAnswered.SetEvent();
            }
        }
        break;
    case 'C':
        // A confirmation counts only from the address and MAC of the last write target, and
        // signals only if that send succeeded.
        if (bCrcOk && bTargetOk && szFromIP == m_szSentTargetIP && sZNInfo.szMAC == m_szSentTargetMAC) {
            if (m_bSendResult) {
                m_evWriteConfirmed.SetEvent();
            } else {
                WriteLnWarnToLog(L"CZevlinStm32FinderThread::ProcessPacket() - prijate potvrzeni po nezdarenem odeslani!");
            }
        }
        break;
    case 'E':
    case 'P':
        WriteLnWarnToLog(L"CZevlinStm32FinderThread::ProcessPacket() - prisla chybova zprava!");
        break;
    default:
        break;
    }
    if (!bCrcOk) WriteLnErrToLog(L"CZevlinStm32FinderThread::ProcessPacket() - neprosel test na CRC!!!");
    // An identified record is handed out even with a bad CRC; only the return value, 1 for a
    // matching CRC, tells the two apart.
    if (pOut) *pOut = sZNInfo;
    return bCrcOk ? 1 : 0;
}

void CZevlinStm32FinderThread::AddFirmwareVersionNote(CZevlinList* pList, CCriticalSection* pLock) {
    if (!pList) return;
    CSingleLock lock(pLock, TRUE);
    for (ZevlinInfo& rec : *pList) {
        // GetFirmwareVersion reads a copy, which is written back whole; an existing szAdditInfo is
        // kept, so only empty ones get "FW v." and the version.
        ZevlinInfo copy = rec;
        const CString szFWVers = GetFirmwareVersion(&copy, nullptr, nullptr);
        if (copy.szAdditInfo.IsEmpty()) copy.szAdditInfo.Format(L"FW v.%s", szFWVers);
        rec = copy;
    }
}
