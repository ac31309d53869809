// A UDP socket whose receive notifications arrive through a worker loop: the stand-in for the desktop
// framework's asynchronous socket.
//
// A socket opened on a thread that runs a CWorkerThread loop is watched by that loop, which calls
// OnReceive on that thread whenever a datagram waits; elsewhere the socket works but nobody calls
// OnReceive. Sockets are non-blocking. Failures keep the platform's socket error number (WSAE...) for
// GetLastError.
//
// Linux differs from the platform the protocols were designed on in ways that matter here, so the class
// offers the pieces to build what they intended: BindToDevice (a socket bound to a unicast address hears
// no broadcast), SendToFrom (send out of one interface with its source address, IP_PKTINFO), and a
// receive that refuses a datagram longer than the buffer instead of cutting it silently.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/posix/NetInterfaces.h"
#include "platform/posix/UdpSocketShare.h"

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

class CWorkerThread;

#include "platform/winapi/WinSock.h"  // SOCKET, INVALID_SOCKET, SOCKET_ERROR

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

    // Opens the socket as the one socket of an interface on nPort, as the discovery protocols need it:
    // it sends out of that interface with the interface's address as source, and receives every datagram
    // to nPort arriving on that device, unicast and broadcast alike, once. Tied to the device
    // (SO_BINDTODEVICE) and bound to all addresses; broadcasts allowed. When a socket of an earlier entry
    // with the same device is given (pDeviceSibling, a second address of one device), this socket shares
    // that socket's binding instead and only sends, with its own source address: the sibling receives
    // for both. No address reuse is asked for, so the port of a device held by another program (or by an
    // unshared socket of this one) makes it fail with EADDRINUSE.
    // With pfnClaim the device's receiving socket is shared inside this process by sockets of different
    // claims (one protocol each, see UdpSocketShare.h): each datagram reaches the one socket whose claim
    // takes it, or the one that came first when no claim does. A second socket of the same claim fails
    // with EADDRINUSE, as a second program would.
    // When the system refuses the device binding (an old kernel without the privilege), the socket is
    // bound to the interface's address instead and *pbBroadcastDeaf is set: it then hears no broadcast.
    BOOL CreateOnInterface(const INTERFACE_INFO& iface, UINT nPort, const CUdpSocket* pDeviceSibling = nullptr,
                           BOOL* pbBroadcastDeaf = nullptr, BOOL bNotify = TRUE, DatagramClaim pfnClaim = nullptr);
    // The device this socket was tied to by CreateOnInterface (0 none) and whether it receives itself.
    unsigned GetDeviceIndex() const { return m_nDeviceIndex; }
    BOOL IsDeviceReceiver() const { return m_bDeviceReceiver; }

    // Sends one datagram; the number of bytes sent or SOCKET_ERROR. A socket made by CreateOnInterface
    // sends out of its interface with the interface's address as source.
    int SendTo(const void* pBuf, int nLen, const sockaddr_in& to);
    // Sends count datagrams (pBufs[i] of pLens[i] bytes) to one address with as few system calls as the
    // system allows, in order: how many went out (the first that failed ends it). Not for a socket made
    // by CreateOnInterface.
    int SendManyTo(const void* const* pBufs, const int* pLens, int count, const sockaddr_in& to);
    // Sends one datagram out of the device nIfIndex with the source address src (IP_PKTINFO).
    int SendToFrom(const void* pBuf, int nLen, const sockaddr_in& to, unsigned nIfIndex, in_addr src);
    // Receives one datagram into nLen bytes: its length (0 for an empty datagram), or SOCKET_ERROR when
    // none waits (EAGAIN) or the datagram was longer than nLen (EMSGSIZE; the datagram is dropped, as
    // the platform drops it). pFrom receives the sender.
    int ReceiveFrom(void* pBuf, int nLen, sockaddr_in* pFrom);
    // Receives what waits as ReceiveFrom would one by one, in the order of arrival, with as few system
    // calls as the system allows: at most slots.nCount datagrams kept, at most nMaxReads read in all. An
    // empty datagram or one longer than slots.nMaxLen is read and dropped. The number kept, in the slots
    // 0, 1, ... with pLens[i] bytes from pFroms[i] (both arrays of slots.nCount); 0 when none waits. An
    // error other than that stays for GetLastError.
    int ReceiveMany(const ReceiveSlots& slots, int nMaxReads, int* pLens, sockaddr_in* pFroms);
    static constexpr int kMaxReceiveSlots = 64;  // slots.nCount at most

    // Stops the notifications and closes the socket. Call it on the thread whose loop watches the socket
    // (or after that loop has ended): a descriptor must not be closed under another thread's poll(). A
    // socket is closed before the worker object whose loop watched it is destroyed.
    void Close();
    BOOL IsOpen() const { return m_hSocket != INVALID_SOCKET; }
    int GetLastError() const { return m_nLastError; }

    // A datagram waits. The default reads and discards one.
    virtual void OnReceive(int nErrorCode);

    SOCKET m_hSocket = INVALID_SOCKET;

protected:
    // Keeps a platform socket error number (WSAE...) for GetLastError.
    void SetLastError(int nWsaError) { m_nLastError = nWsaError; }

private:
    BOOL Fail();
    void SetError(int err);
    // Takes over an open descriptor; with bNotify the calling thread's loop watches it.
    void Adopt(int fd, BOOL bNotify);

    int m_nLastError = 0;
    CWorkerThread* m_pLoop = nullptr;  // the loop that watches this socket, if any
    unsigned m_nDeviceIndex = 0;       // CreateOnInterface: the device sent out of
    in_addr m_sendSource{};            // and the source address
    BOOL m_bDeviceReceiver = FALSE;    // tied to the device and receiving for it
    std::shared_ptr<zf::net::SharedPortSocket> m_pShare;  // the receiving socket shared in the process
};

namespace zf::net {
// An IPv4 socket address of a dotted text and a port; false when the text is no IPv4 address.
bool MakeSockAddr(const char* pszAddress, unsigned nPort, sockaddr_in* pOut);
sockaddr_in MakeSockAddr(uint32_t nHostOrderAddress, unsigned nPort);
} // namespace zf::net
