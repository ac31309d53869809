// The socket of the STM32 record protocol: sends the worker's records, relays every datagram it receives
// to 127.0.0.1:20035 with the sender's address appended, and hands it to its receive function (the
// worker's parser).
#pragma once

#include "discovery/ZevlinDiscoverySocket.h"
#include "platform/winapi/CString.h"

#include <memory>

class CZevlinStm32Socket : public CZevlinDiscoverySocket {
public:
    static constexpr int kReceiveMax = 2048;  // longer datagrams are dropped

    // Sets the socket up on UDP port 20034 of the interface whose address is szIfaceIp (all local
    // addresses when that is no IPv4 text), for records to szTargetIp (the broadcast address when that is
    // no IPv4 text or has a 255 byte); *pbInitSucc = 1 when it is ready. The socket sends out of that
    // interface and receives what arrives on it, unicast and broadcast (pIface names the interface; without
    // it the interface is looked up by its address). pTransport: the transport that opens it.
    CZevlinStm32Socket(DiscoveryReceiveFn onReceive, int* pbInitSucc, const CString& szIfaceIp, const CString& szTargetIp,
                       const INTERFACE_INFO* pIface = nullptr, CZevlinSocketTransport* pTransport = nullptr);
    // The same for addresses already parsed: on setup.pIface (null: all local addresses), for records to
    // setup.pbyTarget (null or with a 255 byte: the broadcast address), setup.szTarget naming it in the log.
    CZevlinStm32Socket(const DiscoveryPortSetup& setup, int* pbInitSucc, CZevlinSocketTransport* pTransport);

    // One datagram of nLen bytes to the target: 1 when all went out; *pnErrCode = 0 or the error code.
    int SendToDevice(const void* pData, int nLen, int* pnErrCode);

    void OnReceive(int nErrorCode) override;

private:
    // The common set-up: bound to pIface, else to pszBindIp (null: all local addresses); pbyTarget null
    // or a target already found valid.
    void SetUp(const INTERFACE_INFO* pIface, const char* pszBindIp, int bUseIPAsIfaceIP, const uint8_t* pbyTarget,
               const CString& szTarget, int* pbInitSucc);
};

// The STM32 worker's real transport: its ports are CZevlinStm32Socket objects.
std::unique_ptr<IDiscoveryTransport> MakeStm32SocketTransport();
