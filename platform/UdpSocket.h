// A UDP socket whose receive notifications arrive through a worker loop: the stand-in for the desktop
// framework's asynchronous socket.
//
// A socket opened on a thread that runs a CWorkerThread loop is watched by that loop, which calls
// OnReceive on that thread whenever a datagram waits; elsewhere the socket works but nobody calls
// OnReceive. Sockets are non-blocking. Failures keep the system's error code for GetLastError.
//
// Linux differs from the platform the protocols were designed on in ways that matter here, so the class
// offers the pieces to build what they intended: BindToDevice (a socket bound to a unicast address hears
// no broadcast), SendToFrom (send out of one interface with its source address, IP_PKTINFO), and a
// receive that refuses a datagram longer than the buffer instead of cutting it silently.
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

class CWorkerThread;

#include "platform/WinSock.h"  // SOCKET, INVALID_SOCKET, SOCKET_ERROR

class CUdpSocket {
public:
    CUdpSocket() = default;
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;
    // Closes the socket when it is still open.
    virtual ~CUdpSocket();

    // Opens an IPv4 datagram socket. With bNotify its notifications go to the calling thread's loop.
    BOOL Socket(BOOL bNotify = TRUE);
    // Socket() and Bind(): the framework's Create. A null or empty address binds all local addresses.
    BOOL Create(UINT nPort = 0, const char* pszAddress = nullptr, BOOL bNotify = TRUE);
    BOOL Bind(UINT nPort, const char* pszAddress = nullptr);
    BOOL Bind(const sockaddr_in& address);
    BOOL SetSockOpt(int nOptionName, const void* pValue, int nLen, int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* pValue, int* pnLen, int nLevel = SOL_SOCKET);
    // Ties the socket to one device: it then receives what arrives on that device only, unicast and
    // broadcast alike, and sends out of it.
    BOOL BindToDevice(const char* pszDevice);
    // Asks for a receive buffer of nBytes, beyond the system's ordinary limit when the process is
    // allowed to; TRUE when at least nBytes were granted.
    BOOL SetReceiveBufferSize(int nBytes);
    // The address the socket is bound to (port in host order through GetSockName's nPort).
    BOOL GetSockName(sockaddr_in* pAddress);

    // Sends one datagram; the number of bytes sent or SOCKET_ERROR.
    int SendTo(const void* pBuf, int nLen, const sockaddr_in& to);
    // Sends one datagram out of the device nIfIndex with the source address src (IP_PKTINFO).
    int SendToFrom(const void* pBuf, int nLen, const sockaddr_in& to, unsigned nIfIndex, in_addr src);
    // Receives one datagram into nLen bytes: its length (0 for an empty datagram), or SOCKET_ERROR when
    // none waits (EAGAIN) or the datagram was longer than nLen (EMSGSIZE; the datagram is dropped, as
    // the platform drops it). pFrom receives the sender.
    int ReceiveFrom(void* pBuf, int nLen, sockaddr_in* pFrom);

    // Stops the notifications and closes the socket. Call it on the thread whose loop watches the socket
    // (or after that loop has ended): a descriptor must not be closed under another thread's poll().
    void Close();
    BOOL IsOpen() const { return m_hSocket != INVALID_SOCKET; }
    int GetLastError() const { return m_nLastError; }

    // A datagram waits. The default reads and discards one.
    virtual void OnReceive(int nErrorCode);

    SOCKET m_hSocket = INVALID_SOCKET;

private:
    BOOL Fail();

    int m_nLastError = 0;
    CWorkerThread* m_pLoop = nullptr;  // the loop that watches this socket, if any
};

namespace zf::net {
// An IPv4 socket address of a dotted text and a port; false when the text is no IPv4 address.
bool MakeSockAddr(const char* pszAddress, unsigned nPort, sockaddr_in* pOut);
sockaddr_in MakeSockAddr(uint32_t nHostOrderAddress, unsigned nPort);
} // namespace zf::net
