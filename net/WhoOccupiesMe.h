// CWhoOccupiesMe: a small TCP server that shows who connects to a local port. It listens on the port in a
// thread of its own, accepts one connection at a time, reads one request (until the client closes the
// connection, or 1,200 ms without data, and within 10 s in all, so that no client holds the listener),
// logs the client's label "address:port" and the request text (of a long request its start and its
// length), shows the label in an optional status window, and closes the connection without answering.
// Nothing thrown while a client is served ends the listener: that request is logged as not served.
// Constructing the object starts the listener; destroying it stops it.
//
// Stopping: the destructor sets the stop flag, waits 250 ms, then shuts down (shutdown(), never close())
// the listening socket and the connection being served, which wakes every wait of the listener thread
// at once, even a read that a client keeps alive by sending byte after byte. The listener thread closes
// its own sockets and ends; the destructor gives it 500 ms and, should it still run then, waits for it
// all the same, so the thread never outlives the object it works on.
#pragma once

#include "net/NetBase.h"
#include "platform/posix/WorkerThread.h"

#include <mutex>

// The status window's text, which the listener thread sets. An implementation may be called from any
// thread and hands the text to its user interface's thread itself; it outlives the listener.
class CStatusWnd {
public:
    virtual ~CStatusWnd() = default;
    virtual void SetWindowText(const CString& text) = 0;
};

class CWhoOccupiesMe : public CNetBase {
public:
    // Starts listening on nPort; pStatusWnd (may be null) shows the listener's state.
    CWhoOccupiesMe(int nPort, CStatusWnd* pStatusWnd);
    ~CWhoOccupiesMe() override;

    // The listener thread's procedure: the object as parameter; 0 for none, else 1 after the listener ran.
    static UINT WhoOccupiesMeThreadProc(void* pParam);

    // The text the log shows of a request of nLen bytes: its text (the bytes before a zero byte) read as
    // UTF-8, its control characters written as "\xNN"; of a request longer than 4,096 bytes only the text
    // of its first 4,096 bytes (never half a character) followed by its length.
    static CString RequestLogText(const char* pRequest, int nLen);

    int m_nPort;
    CWinThread* m_pServerThread = nullptr;
    int m_bStop = 0;  // set by the owner, read by the listener thread (SetStopFlag / ReadStopFlag)
    SOCKET m_hListenSocket = INVALID_SOCKET;
    CStatusWnd* m_pStatusWnd;

private:
    friend class CNetBase;

    // Sockets of the listener thread as the destructor may shut them down: published and withdrawn by
    // the listener thread under m_socketLock. A socket published after the shut-down is shut down at once.
    void Publish(SOCKET* pMember, SOCKET sock);
    // The next connection: accepted, served within its limits, closed.
    void AcceptAndServe(SOCKET listenSocket);
    void Serve(SOCKET client, const sockaddr_in& clientAddress);
    void CloseOwn(SOCKET* pMember);
    void ShutDownSockets();
    void ShowStatus(const CString& text) const;

    std::mutex m_socketLock;
    SOCKET m_hClientSocket = INVALID_SOCKET;  // the connection being served
    bool m_bShutDown = false;
};
