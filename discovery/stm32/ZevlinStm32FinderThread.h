// The worker of the STM32 record protocol: broadcasts the 328-byte discovery record from every local
// interface, takes every answer that passes the identity and CRC tests into list 1 (or into the read slot
// after a read request), and releases the manager's waits on confirmations, answers and the third tick.
#pragma once

#include "discovery/stm32/Stm32PacketVerdict.h"
#include "discovery/stm32/ZevSet.h"
#include "discovery/ZevlinBaseFinderThread.h"
#include "discovery/stm32/ZevlinStm32Socket.h"

#include <atomic>
#include <memory>


// Where a request goes: the address, parsed once, and the text it came as, which the log lines show.
struct Stm32Destination {
    uint8_t ip[4] = {};
    CString szText;
};

class CZevlinStm32FinderThread : public CZevlinBaseFinderThread {
public:
    // pTransport: how the worker reaches the network; the STM32 sockets unless a test gives its own.
    explicit CZevlinStm32FinderThread(int bTestMode,
                                      std::unique_ptr<IDiscoveryTransport> pTransport = MakeStm32SocketTransport());
    // Stops the thread (quit, join; the worker closes its sockets on its way out), then frees the rest.
    ~CZevlinStm32FinderThread() override;

    // Not served: searches come as thread messages from the finder.
    int StartZevlinSearching(int, int, int) override;
    int FinishZevlinSearching(int) override;

    // WM_ZEVLIN_START_SEARCHING: wParam's low word = the finder's address (low bits), lParam 0.
    void OnThreadStartSearching(WPARAM wParam, CThreadParam& lParam);
    // The discovery record from every interface (the loopback's socket is opened but sends nothing); 1 when
    // one went out and the timer runs.
    int SearchingBody_UdpBroadcast();
    // A datagram received on a discovery socket: 1 when it passed the identity and CRC tests. pOut
    // receives the device record built (a cleared one when the identity test failed).
    int ProcessPacket(const BYTE* pData, int nLen, const sockaddr_in* pFrom, ZevlinInfo* pOut) override;
    // The next transaction id (the first request carries 1; after 65535 comes 0).
    uint16_t NextTransactionId();
    // The firmware note "FW v.%s" on every record of the list without a note, under the lock.
    static void AddFirmwareVersionNote(ZevlinList* pList, ZevlinListLock* pLock);

    // ---- Requests for one unit (the finder manager posts them) ----
    // WM_ZEVLIN_SEND_NEW_IP: a new IP address (block fields szTargetIP, szTargetMAC, szNewIP).
    void OnThreadSendNewIP(WPARAM wParam, CThreadParam& lParam);
    // WM_ZEVLIN_SEND_CONFIG_FROM_INI: a configuration from a key = value file (szTargetIP, szTargetMAC, szIniFile).
    void OnThreadSendConfigFromIni(WPARAM wParam, CThreadParam& lParam);
    // WM_ZEVLIN_WRITE_SETTINGS: settings to write (szTargetIP, szTargetMAC, the record in byaData, nDataLen).
    void OnThreadWriteSettings(WPARAM wParam, CThreadParam& lParam);
    // WM_ZEVLIN_READ_SETTINGS: read the unit's settings (szTargetIP, szTargetMAC).
    void OnThreadReadSettings(WPARAM wParam, CThreadParam& lParam);
    // The senders: 1 when the record went out on at least one interface of the last search, else 0.
    int SendNewIP(const CString& szIP, const CString& szMAC, const CString& szNewIP);
    // Nothing is sent for a file that does not exist or is refused (BuildStm32WriteRecordFromIni). pszNewIP
    // (may be null) gets the unit's address after the write: the file's ipDeviceAddress when it parses,
    // else szIP.
    int SendConfigFromIni(const CString& szIniFile, const CString& szIP, const CString& szMAC, CString* pszNewIP);
    // Stamps the write header, target and CRC into the caller's record and sends it (to the broadcast
    // address with bBroadcast, else to szIP). A write its manager has given up on (m_pWriteTicket) is
    // neither stamped nor sent: 0 and a warning line.
    int SendWritePacket(sZevSet* pRec, const CString& szIP, const CString& szMAC, int bBroadcast);
    int SendReadRequest(const CString& szIP, const CString& szMAC);
    // The transmitter of every request: new sockets on the interfaces of the last search, one send on
    // each, then the operation timer (its third tick ends the request). 0, nothing touched, for a text
    // that is not an IPv4 address.
    int RecreateSocketsAndUDPSend(const CString& szSendToIP, const sZevSet* pRec);
    int RecreateSocketsAndUDPSend(const Stm32Destination& sendTo, const sZevSet* pRec);

    // The read slot, which the user-interface thread clears and copies while a late answer may arrive.
    void ClearReadSlot();
    ZevlinInfo GetReadSlot();

    int m_bTestMode = 0;
    uint16_t m_wTransactionId = 0;
    int m_nStm32IfaceCount = 0;
    int m_bSearching = 1;                    // answers go to list 1 (1) or to the read slot (0)
    CEvent m_evWriteConfirmed{FALSE, FALSE};
    std::atomic<int> m_bSendResult{0};       // also written and read by the user-interface thread
    std::atomic<int> m_bWriteConfirmed{0};   // the unit confirmed the last write (set before m_evWriteConfirmed)
    CString m_szSentTargetIP;
    CString m_szSentTargetMAC;
    CEvent m_evReadAnswered{FALSE, FALSE};
    ZevlinInfo m_sReadResult;                // only under m_csReadSlot
    CCriticalSection m_csReadSlot;
    int m_bReadSlotFilled = 0;               // an answer took the read slot in this operation
    // The ticket of the write request being handled (null: none, or a write nobody can give up): its
    // record goes out only while the manager still waits for it.
    std::shared_ptr<Stm32WriteTicket> m_pWriteTicket;

protected:
    BOOL InitInstance() override { return TRUE; }
    BOOL OnThreadMessage(UINT message, WPARAM wParam, CThreadParam& lParam) override;
    void RegisterTimer(UINT_PTR nId) override;
    void UnregisterTimer(UINT_PTR nId) override;
    const wchar_t* ClassName() const override { return L"CZevlinStm32FinderThread"; }
    // The third tick also ends a write or read request: both request events are set.
    void OnOperationEnded() override;
    // A request whose handler failed sent nothing that counts: its send result is 0.
    void OnRequestFailed(UINT nMessage) override;
    // A new operation: the read slot takes the first answer again, and no write is confirmed yet.
    void OnOperationStarting() override;

private:
    // A request's handler has its send result (m_bSendResult): the request's end is made known, and one
    // that sent nothing releases the manager's wait on evWait at once.
    void EndRequest(CEvent& evWait);
};

// The timer procedure: finds the worker of the timer id and gives it the tick; an unknown id is ignored.
void Stm32TimerProc(HWND hWnd, UINT nMsg, UINT_PTR idEvent, DWORD dwTime);

extern CZevlinTimerMap<CZevlinStm32FinderThread> g_mapStm32Timers;
