// The socket of the STM32 record protocol: sends the worker's records, relays every datagram it receives
// to 127.0.0.1:20035 with the sender's address appended, and hands it to its worker's parser.
#pragma once

#include "platform/winapi/CString.h"
#include "discovery/ZevlinDiscoverySocket.h"

class CZevlinStm32FinderThread;

class CZevlinStm32Socket : public CZevlinDiscoverySocket {
public:
    static constexpr int kReceiveMax = 2048;  // longer datagrams are dropped

    // Sets the socket up on UDP port 20034 of the interface whose address is szIfaceIp (all local
    // addresses when that is no IPv4 text), for records to szTargetIp (the broadcast address when that is
    // no IPv4 text or has a 255 byte); *pbInitSucc = 1 when it is ready. The socket sends out of that
    // interface and receives what arrives on it, unicast and broadcast (pIface names the interface; without
    // it the interface is looked up by its address).
    CZevlinStm32Socket(CZevlinStm32FinderThread* pOwner, int* pbInitSucc, const CString& szIfaceIp,
                       const CString& szTargetIp, const INTERFACE_INFO* pIface = nullptr);

    // One datagram of nLen bytes to the target: 1 when all went out; *pnErrCode = 0 or the error code.
    int SendToDevice(const void* pData, int nLen, int* pnErrCode);

    void OnReceive(int nErrorCode) override;

    CZevlinStm32FinderThread* m_pOwner = nullptr;
};
