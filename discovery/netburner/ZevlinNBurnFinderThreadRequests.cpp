// The NetBurner worker's request: a default configuration with a new IP address for one unit, broadcast
// once from every interface of the last search. No answer is awaited.
#include "discovery/netburner/ZevlinNBurnFinderThread.h"

#include "discovery/netburner/NBurnDefaultConfig.h"
#include "discovery/netburner/NetBurnSocket.h"
#include "discovery/ZevlinThreadMessages.h"

#include <memory>
#include <mutex>

namespace {
constexpr wchar_t kSendFailedText[] = L"Can't send basic configuration through NBurn technology, isn't another running?";
} // namespace

void CZevlinNBurnFinderThread::OnThreadSendNewIP(WPARAM wParam, CThreadParam& lParam) {
    m_pParentWnd = reinterpret_cast<void*>(wParam);
    std::unique_ptr<NBurnThreadParams> block = lParam.Take<NBurnThreadParams>();
    if (!block) return;
    BeginRequest(block->nRequestId);
    const CString szTargetMAC = block->szTargetMAC;  // the unit is addressed by its MAC, not its IP
    const CString szNewIP = block->szNewIP;
    block.reset();
    m_evConfigSent.ResetEvent();
    NBurnConfigTarget target;
    const bool bValid = ParseNBurnConfigTarget(szTargetMAC, szNewIP, &target);
    const int bOk = bValid ? SendDefaultConfig(target) : 0;
    // The result and the message for the user are in place before the event releases the manager, which
    // takes a failure (an address that is not valid included: nothing was sent) at once.
    m_bConfigSentOk = bOk;
    if (!bOk && m_pParentWnd) SetUserMessage(kSendFailedText);
    PublishRequestEnd();
    m_evConfigSent.SetEvent();
}

int CZevlinNBurnFinderThread::SendDefaultConfigAndNewIP(const CString& szMAC, const CString& szNewIP) {
    NBurnConfigTarget target;
    return ParseNBurnConfigTarget(szMAC, szNewIP, &target) ? SendDefaultConfig(target) : 0;
}

int CZevlinNBurnFinderThread::SendDefaultConfig(const NBurnConfigTarget& target) {
    uint8_t sCR[kNBurnConfigRecordSize] = {};
    BuildNBurnDefaultConfigRecord(target, sCR);
    KillHelperThreads(0);
    CloseAllSockets();
    int nResult = 0;
    // Every interface of the last search, the loopback included (its socket sends nothing: no unit is
    // there). Each socket belongs to its interface, so the record goes out on each of them; it counts as
    // sent when it went out on one.
    for (int k = 0; k < m_nIfaceCount && k < kMaxInterfaces; ++k) {
        int bInitSucc = 0;
        IDiscoveryPort* pSocket = OpenSocket(k, nullptr, CString(), &bInitSucc);
        if (bInitSucc && SendNBurnConfigPacket(*pSocket, sCR)) nResult = 1;
    }
    CloseAllSockets();
    return nResult;
}

void CZevlinNBurnFinderThread::OnRequestFailed(UINT nMessage) {
    if (nMessage != WM_ZEVLIN_SEND_NEW_IP) return;
    m_bConfigSentOk = 0;
    try {
        if (m_pParentWnd) SetUserMessage(kSendFailedText);
    } catch (...) {
        // No memory for the text: the result alone says it.
    }
    PublishRequestEnd();
    m_evConfigSent.SetEvent();
}

void CZevlinNBurnFinderThread::SetUserMessage(const CString& szText) {
    std::lock_guard<CCriticalSection> g(m_csUserMessage);
    m_szUserMessage = szText;
}

CString CZevlinNBurnFinderThread::TakeUserMessage() {
    std::lock_guard<CCriticalSection> g(m_csUserMessage);
    CString text = m_szUserMessage;
    m_szUserMessage.Empty();
    return text;
}
