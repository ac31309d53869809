/*
 * Opens the NetBurner discovery socket and sends its discovery and configuration requests. The
 * constructor checks the target address, opens the socket with a filter that keeps only "NETB" and
 * "BURN" datagrams, and reports the outcome through *pbInitSucc. The datagram bytes come from the
 * NBurnCodec builders, and the free send functions take any IDiscoveryPort. The socket's own send
 * methods call them on itself. MakeNBurnSocketTransport gives the transport a factory that
 * constructs these sockets.
 */
#include "discovery/netburner/NetBurnSocket.h"

#include "core/SysOut.h"
#include "discovery/netburner/NBurnCodec.h"
#include "discovery/ZevlinSocketTransport.h"
#include "net/AddressText.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// The NetBurner datagrams on a port shared with the STM32 protocol: replies "NETB" and requests "BURN"
// (another PC's, or our own heard back).
bool ClaimsNBurnDatagram(const void* pData, int nLen) {
    // The length is checked first, so memcmp never reads past a datagram shorter than four bytes.
    return nLen >= 4 && (std::memcmp(pData, "NETB", 4) == 0 || std::memcmp(pData, "BURN", 4) == 0);
}

} // namespace

CNetBurnSocket::CNetBurnSocket(DiscoveryReceiveFn onReceive, int* pbInitSucc, const BYTE* pbyTargetIp,
                               const INTERFACE_INFO* pIface, CZevlinSocketTransport* pTransport)
    : CZevlinDiscoverySocket(std::move(onReceive), pTransport) {
    int nResult = 1;
    bool bTargetValid = pbyTargetIp != nullptr;
    for (int i = 0; bTargetValid && i < 4; ++i) bTargetValid = pbyTargetIp[i] != 0 && pbyTargetIp[i] != 255;
    SetAddresses(bTargetValid ? pbyTargetIp : nullptr);
    try {
        // A failed open throws so that it reaches the single logging path in the catch below.
        if (!OpenForDiscovery(pIface, nullptr, ClaimsNBurnDatagram, L"CNetBurnSocket")) throw 1;
    } catch (int) {
        CString szTarget(L"broadcast");
        // The log shows "broadcast" unless a valid target was given.
        if (bTargetValid) BytesToIPv4Text(pbyTargetIp, &szTarget);
        WriteLnErrToLog(L"CNetBurnSocket::CNetBurnSocket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: %s, "
                        L"errcode: %i) (neni NBFinder uz otevren?)",
                        szTarget, GetLastError());
        nResult = 0;
    }
    // nResult stays 1 unless the open failed; a null pbInitSucc just drops the outcome.
    if (pbInitSucc) *pbInitSucc = nResult;
}

int SendNBurnDiscoveryRequest(IDiscoveryPort& port) {
    const std::vector<BYTE> sTfpc = BuildNBurnDiscoveryRequest();
    // The discovery request counts as sent whenever SendRequest did not return SOCKET_ERROR. The
    // configuration below goes through SendWholeRequest instead.
    return port.SendRequest(sTfpc.data(), static_cast<int>(sTfpc.size())) == SOCKET_ERROR ? 0 : 1;
}

int SendNBurnConfigPacket(IDiscoveryPort& port, const BYTE* pRecord) {
    // A null record sends nothing and reports 0.
    if (!pRecord) return 0;
    const std::vector<BYTE> datagram = MakeNBurnConfigDatagram(pRecord);
    return SendWholeRequest(port, datagram.data(), static_cast<int>(datagram.size()));
}

int CNetBurnSocket::SendDiscoveryRequest() { return SendNBurnDiscoveryRequest(*this); }

int CNetBurnSocket::SendConfigPacket(const BYTE* pRecord) { return SendNBurnConfigPacket(*this, pRecord); }

void CNetBurnSocket::SendConfigPacketWithLogin(const BYTE* pRecord, const char* pszUser, const char* pszPassword) {
    if (!pRecord) return;
    const std::vector<BYTE> datagram = MakeNBurnConfigDatagramWithLogin(pRecord, pszUser, pszPassword);
    // The result of this send is not reported to the caller.
    SendRequest(datagram.data(), static_cast<int>(datagram.size()));
}

void CNetBurnSocket::OnReceive(int /*nErrorCode*/) { ReceiveRelayAndHandOn(kReceiveMax, L"CNetBurnSocket"); }

std::unique_ptr<IDiscoveryTransport> MakeNBurnSocketTransport() {
    return std::make_unique<CZevlinSocketTransport>(
        [](const DiscoveryPortSetup& setup, int* pbInitSucc, CZevlinSocketTransport* pTransport) {
            return std::make_unique<CNetBurnSocket>(setup.onReceive, pbInitSucc, setup.pbyTarget, setup.pIface, pTransport);
        });
}
