// The worker of the NetBurner discovery: broadcasts the modules' "BURN" 'R' request from every local
// interface and turns every "NETB" reply into a device record of list 1.
#pragma once

#include "discovery/ZevlinBaseFinderThread.h"
#include "discovery/netburner/NBurnDefaultConfig.h"
#include "discovery/netburner/NetBurnSocket.h"

#include <atomic>

class CZevlinNBurnFinderThread : public CZevlinBaseFinderThread {
public:
    // pTransport: how the worker reaches the network; the NetBurner sockets unless a test gives its own.
    explicit CZevlinNBurnFinderThread(std::unique_ptr<IDiscoveryTransport> pTransport = MakeNBurnSocketTransport());
    // Stops the thread (quit, join; the worker closes its sockets on its way out), then frees the rest.
    ~CZevlinNBurnFinderThread() override;

    // Not served: searches come as thread messages from the finder.
    int StartZevlinSearching(int, int, int) override;
    int FinishZevlinSearching(int) override;

    // WM_ZEVLIN_START_SEARCHING: low word of lParam = build list 2 from the web pages; high word = ping first and read
    // "aindex.html" first.
    void OnThreadStartSearching(WPARAM wParam, CThreadParam& lParam);
    // Sends the request from every interface except the local host; 1 when one went out and the timer runs.
    int SearchingBody_UdpBroadcast();
    // A datagram received on a discovery socket: 1 when it was a reply and its record went into list 1.
    // pOut receives the record built (a cleared one for anything else).
    int ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) override;

    // WM_ZEVLIN_SEND_NEW_IP: a default configuration with a new IP address for one unit (block NBurnThreadParams).
    void OnThreadSendNewIP(WPARAM wParam, CThreadParam& lParam);
    // Builds the configuration record for the unit szMAC and the address szNewIP and broadcasts it from
    // every interface of the last search; 1 when it went out (all bytes) on at least one of them. 0 at
    // once, nothing sent, for an address text that is not valid.
    int SendDefaultConfigAndNewIP(const CString& szMAC, const CString& szNewIP);
    // The same for a parsed unit and address.
    int SendDefaultConfig(const NBurnConfigTarget& target);
    // A message for the user that this worker, having no user interface, hands over instead of showing
    // it: the manager takes it on the user-interface thread. Empty when there is none.
    CString TakeUserMessage();

    CEvent m_evConfigSent{FALSE, FALSE};  // a default-configuration send is done
    std::atomic<int> m_bConfigSentOk{0};  // its result (also reset by the user-interface thread)
    int m_nFoundCount = 0;                // replies accepted in the current search

private:
    void SetUserMessage(const CString& szText);
    CCriticalSection m_csUserMessage;
    CString m_szUserMessage;  // under m_csUserMessage

protected:
    BOOL InitInstance() override { return TRUE; }
    BOOL OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) override;
    void RegisterTimer(UINT_PTR nId) override;
    void UnregisterTimer(UINT_PTR nId) override;
    const wchar_t* ClassName() const override { return L"CZevlinNBurnFinderThread"; }
    // A default-configuration send whose handler failed is a send that failed: its result is 0, the
    // user gets the send-failure message, and the manager's wait is released.
    void OnRequestFailed(UINT nMessage) override;
};

// The timer procedure: finds the worker of the timer id and gives it the tick; an unknown id is ignored.
void NBurnTimerProc(HWND hWnd, UINT nMsg, UINT_PTR idEvent, DWORD dwTime);

extern CZevlinTimerMap<CZevlinNBurnFinderThread> g_mapNBurnTimers;
