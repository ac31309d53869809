// The STM32 worker's requests for one unit: a new IP address, a configuration from a key = value file,
// settings to write, settings to read. Each goes out once from every interface of the last search; a write
// is released by the unit's confirmation or by the third timer tick, a read by the unit's answer or by the
// third tick.
#include "discovery/stm32/ZevlinStm32FinderThread.h"

#include "core/SysOut.h"
#include "discovery/stm32/Stm32IniConfig.h"
#include "discovery/stm32/Stm32Record.h"
#include "discovery/stm32/Stm32Requests.h"
#include "discovery/stm32/Stm32WriteTicket.h"
#include "net/AddressText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// The common start of the request handlers: the manager's address, then the block (null: no request).
std::unique_ptr<Stm32ThreadParams> TakeBlock(CZevlinStm32FinderThread* pWorker, WPARAM wParam, CThreadParam& lParam) {
    pWorker->m_pParentWnd = reinterpret_cast<void*>(wParam);
    return lParam.Take<Stm32ThreadParams>();
}

// The ticket of the write request being handled, on the worker for the handler's duration: its send goes
// out only while the manager still waits for it.
class HandledWriteTicket {
public:
    HandledWriteTicket(CZevlinStm32FinderThread* pWorker, const Stm32ThreadParams& block) : m_pWorker(pWorker) {
        m_pWorker->m_pWriteTicket = block.pWriteTicket;
    }
    ~HandledWriteTicket() { m_pWorker->m_pWriteTicket.reset(); }
    HandledWriteTicket(const HandledWriteTicket&) = delete;
    HandledWriteTicket& operator=(const HandledWriteTicket&) = delete;

private:
    CZevlinStm32FinderThread* m_pWorker;
};

// A request to the unit itself: its parsed address and the text the manager gave.
Stm32Destination UnitDestination(const Stm32Target& target, const CString& szIP) {
    Stm32Destination to;
    std::memcpy(to.ip, target.ip, sizeof to.ip);
    to.szText = szIP;
    return to;
}

} // namespace

void CZevlinStm32FinderThread::ClearReadSlot() {
    std::lock_guard<CCriticalSection> g(m_csReadSlot);
    ClearZevlinInfo(&m_sReadResult);
}

ZevlinInfo CZevlinStm32FinderThread::GetReadSlot() {
    std::lock_guard<CCriticalSection> g(m_csReadSlot);
    return m_sReadResult;
}

void CZevlinStm32FinderThread::OnThreadSendNewIP(WPARAM wParam, CThreadParam& lParam) {
    std::unique_ptr<Stm32ThreadParams> block = TakeBlock(this, wParam, lParam);
    if (!block) return;
    BeginRequest(block->nRequestId);
    const HandledWriteTicket ticket(this, *block);
    const CString szTargetIP = block->szTargetIP;
    const CString szTargetMAC = block->szTargetMAC;
    const CString szNewIP = block->szNewIP;
    block.reset();
    m_evWriteConfirmed.ResetEvent();
    m_szSentTargetIP = szTargetIP;
    m_szSentTargetMAC = szTargetMAC;
    m_bSendResult = SendNewIP(szTargetIP, szTargetMAC, szNewIP);
    EndRequest(m_evWriteConfirmed);
}

void CZevlinStm32FinderThread::OnThreadSendConfigFromIni(WPARAM wParam, CThreadParam& lParam) {
    std::unique_ptr<Stm32ThreadParams> block = TakeBlock(this, wParam, lParam);
    if (!block) return;
    BeginRequest(block->nRequestId);
    const HandledWriteTicket ticket(this, *block);
    const CString szTargetIP = block->szTargetIP;
    const CString szTargetMAC = block->szTargetMAC;
    const CString szIniFile = block->szIniFile;
    block.reset();
    m_evWriteConfirmed.ResetEvent();
    m_szSentTargetIP = szTargetIP;
    m_szSentTargetMAC = szTargetMAC;
    m_bSendResult = SendConfigFromIni(szIniFile, szTargetIP, szTargetMAC, nullptr);
    EndRequest(m_evWriteConfirmed);
}

void CZevlinStm32FinderThread::OnThreadWriteSettings(WPARAM wParam, CThreadParam& lParam) {
    std::unique_ptr<Stm32ThreadParams> block = TakeBlock(this, wParam, lParam);
    if (!block) return;
    BeginRequest(block->nRequestId);
    const HandledWriteTicket ticket(this, *block);
    const CString szTargetIP = block->szTargetIP;
    const CString szTargetMAC = block->szTargetMAC;
    sZevSet rec = ZeroZevSet();
    const int n = std::clamp(block->nDataLen, 0, kZevSetSize);
    std::memcpy(ZevBytes(rec), block->byaData, static_cast<size_t>(n));
    block.reset();
    m_evWriteConfirmed.ResetEvent();
    m_szSentTargetIP = szTargetIP;
    m_szSentTargetMAC = szTargetMAC;
    m_bSendResult = SendWritePacket(&rec, szTargetIP, szTargetMAC, 1);
    EndRequest(m_evWriteConfirmed);
}

void CZevlinStm32FinderThread::OnThreadReadSettings(WPARAM wParam, CThreadParam& lParam) {
    std::unique_ptr<Stm32ThreadParams> block = TakeBlock(this, wParam, lParam);
    if (!block) return;
    BeginRequest(block->nRequestId);
    const CString szTargetIP = block->szTargetIP;
    const CString szTargetMAC = block->szTargetMAC;
    block.reset();
    // The saved target of the last write and its event are left alone.
    m_evReadAnswered.ResetEvent();
    ClearReadSlot();
    m_bSendResult = SendReadRequest(szTargetIP, szTargetMAC);
    EndRequest(m_evReadAnswered);
}

void CZevlinStm32FinderThread::EndRequest(CEvent& evWait) {
    PublishRequestEnd();
    // Nothing went out (a text that does not parse, a file refused, no interface, no port that could send):
    // no confirmation, answer or tick will come, so the failure is told now instead of when the wait runs out.
    if (!m_bSendResult) evWait.SetEvent();
}

int CZevlinStm32FinderThread::SendNewIP(const CString& szIP, const CString& szMAC, const CString& szNewIP) {
    sZevSet rec = ZeroZevSet();
    if (!BuildStm32NewIPRecord(szNewIP, &rec)) return 0;  // nothing sent, no socket touched
    return SendWritePacket(&rec, szIP, szMAC, 1);
}

int CZevlinStm32FinderThread::SendConfigFromIni(const CString& szIniFile, const CString& szIP, const CString& szMAC,
                                                CString* pszNewIP) {
    sZevSet rec = ZeroZevSet();
    CString szNewIP;
    if (!BuildStm32WriteRecordFromIni(szIniFile, szIP, &rec, &szNewIP)) return 0;
    const int result = SendWritePacket(&rec, szIP, szMAC, 1);
    if (pszNewIP) *pszNewIP = szNewIP;
    return result;
}

int CZevlinStm32FinderThread::SendWritePacket(sZevSet* pRec, const CString& szIP, const CString& szMAC, int bBroadcast) {
    Stm32Target target;
    if (!pRec || !ParseStm32Target(szIP, szMAC, &target)) return 0;
    const auto send = [&] {
        // The transaction id is taken only for a record that is sent.
        StampStm32WriteRequest(pRec, target, NextTransactionId());
        if (bBroadcast) return RecreateSocketsAndUDPSend(Stm32Destination{{255, 255, 255, 255}, L"255.255.255.255"}, pRec);
        return RecreateSocketsAndUDPSend(UnitDestination(target, szIP), pRec);
    };
    if (!m_pWriteTicket) return send();
    bool bRan = false;
    const int result = m_pWriteTicket->SendUnlessGivenUp([&] {
        bRan = true;
        return send();
    });
    if (!bRan) {
        WriteLnWarnToLog(L"CZevlinStm32FinderThread::SendWritePacket() - zapis do %s se dostal na radu az po vyprseni cekani, "
                         L"byl zrusen a nic se neposila!",
                         szIP);
    }
    return result;
}

int CZevlinStm32FinderThread::SendReadRequest(const CString& szIP, const CString& szMAC) {
    Stm32Target target;
    if (!ParseStm32Target(szIP, szMAC, &target)) return 0;
    const sZevSet request = BuildStm32ReadRequest(target, NextTransactionId());
    // The answer goes to the read slot, not into list 1.
    m_bSearching = 0;
    ClearReadSlot();
    return RecreateSocketsAndUDPSend(UnitDestination(target, szIP), &request);
}

int CZevlinStm32FinderThread::RecreateSocketsAndUDPSend(const CString& szSendToIP, const sZevSet* pRec) {
    Stm32Destination sendTo{{}, szSendToIP};
    if (!ParseIPv4ToBytes(szSendToIP, sendTo.ip)) return 0;
    return RecreateSocketsAndUDPSend(sendTo, pRec);
}

int CZevlinStm32FinderThread::RecreateSocketsAndUDPSend(const Stm32Destination& sendTo, const sZevSet* pRec) {
    if (!pRec) return 0;
    const CString& szSendToIP = sendTo.szText;
    KillHelperThreads(0);
    CloseAllSockets();  // the device lists are not touched
    int bAnySent = 0;
    // The interfaces of the last search; the table is not read again.
    for (int i = 0; i < m_nStm32IfaceCount && i < kMaxInterfaces; ++i) {
        const CString szIfaceIp(CString(m_aIfaceInfo[i].AddressText().c_str()));
        int bInitSucc = 0;
        IDiscoveryPort* pSocket = OpenSocket(i, sendTo.ip, szSendToIP, &bInitSucc);
        const int nSent = bInitSucc ? SendWholeRequest(*pSocket, pRec, kZevSetSize) : 0;
        WriteLnToLog(L"CZevlinStm32FinderThread::RecreateSocketsAndUDPSend() - NetIf: %i/%i (IfaceIP: %s), Send to IP: %s, bind socketu: %i, poslano: %i",
                     i + 1, m_nStm32IfaceCount, szIfaceIp, szSendToIP, bInitSucc, nSent);
        if (nSent) bAnySent = 1;
    }
    // A running timer is killed; a new one runs only when something went out.
    RestartOperationTimer(bAnySent);
    return bAnySent && m_nTimerId != 0 ? 1 : 0;
}
