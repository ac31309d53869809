/*
 * Builds the STM32 record socket. Both constructors reduce their arguments to one SetUp call,
 * which sets the target, opens the port with a filter that claims only STM32 records, and reports
 * readiness through *pbInitSucc. SendToDevice sends one whole datagram, and OnReceive passes each
 * arrival on, up to kReceiveMax bytes. MakeStm32SocketTransport gives the transport a factory that
 * builds these sockets from parsed setups.
 */
#include "discovery/stm32/ZevlinStm32Socket.h"

#include "core/SysOut.h"
#include "discovery/stm32/ZevSet.h"
#include "discovery/ZevlinSocketTransport.h"
#include "net/AddressText.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The STM32 records on a port shared with the NetBurner protocol: those with either key (a unit's, or a
// PC's request: another PC's, or our own heard back).
bool ClaimsStm32Datagram(const void* pData, int nLen) {
    // The key length is the PC key's literal without its terminating null, and both keys are
    // compared over that many bytes; a datagram shorter than that is never claimed.
    constexpr size_t kKeyLen = sizeof(kZevKeyFromPc) - 1;
    return nLen >= static_cast<int>(kKeyLen) &&
           (std::memcmp(pData, kZevKeyFromUnit, kKeyLen) == 0 || std::memcmp(pData, kZevKeyFromPc, kKeyLen) == 0);
}

// An STM32 record goes to a target without a 255 byte (one with a 0 byte is a target like any other);
// otherwise it is broadcast.
bool IsStm32Target(const uint8_t* pbyTarget) { return std::none_of(pbyTarget, pbyTarget + 4, [](uint8_t b) { return b == 255; }); }

} // namespace

CZevlinStm32Socket::CZevlinStm32Socket(DiscoveryReceiveFn onReceive, int* pbInitSucc, const CString& szIfaceIp,
                                       const CString& szTargetIp, const INTERFACE_INFO* pIface,
                                       CZevlinSocketTransport* pTransport)
    : CZevlinDiscoverySocket(std::move(onReceive), pTransport) {
    int anIface[4];
    int nLast = -1;
    const int bUseIPAsIfaceIP = ParseIPv4Text(szIfaceIp, anIface, &nLast);
    uint8_t abyTarget[4];
    const bool bTargetValid = ParseIPv4ToBytes(szTargetIp, abyTarget) != 0 && IsStm32Target(abyTarget);

    // The interface of the address: from the caller, else from the system's list.
    INTERFACE_INFO found;
    if (bUseIPAsIfaceIP && !pIface) {
        const uint32_t want = htonl((static_cast<uint32_t>(anIface[0]) << 24) | (static_cast<uint32_t>(anIface[1]) << 16) |
                                    (static_cast<uint32_t>(anIface[2]) << 8) | static_cast<uint32_t>(anIface[3]));
        for (const INTERFACE_INFO& info : zf::net::ListIPv4Interfaces()) {
            if (info.iiAddress.sin_addr.s_addr == want) {
                // The copy lives until the constructor ends, long enough for SetUp to read it
                // through pIface.
                found = info;
                pIface = &found;
                break;
            }
        }
    }
    // Kept in a named variable so the pointer passed to SetUp stays valid; a text that is not an
    // IPv4 address gives an empty string and so a null bind address.
    const CStringA szBind = bUseIPAsIfaceIP ? CStringA(szIfaceIp) : CStringA();
    // Without an IPv4 interface text, a pIface given by the caller is dropped as well.
    SetUp(bUseIPAsIfaceIP ? pIface : nullptr, szBind.IsEmpty() ? nullptr : szBind.GetString(), bUseIPAsIfaceIP,
          bTargetValid ? abyTarget : nullptr, szTargetIp, pbInitSucc);
}

CZevlinStm32Socket::CZevlinStm32Socket(const DiscoveryPortSetup& setup, int* pbInitSucc, CZevlinSocketTransport* pTransport)
    : CZevlinDiscoverySocket(setup.onReceive, pTransport) {
    const bool bTargetValid = setup.pbyTarget && IsStm32Target(setup.pbyTarget);
    // No bind text here: the interface, when given, is the only thing that decides the binding.
    SetUp(setup.pIface, nullptr, setup.pIface ? 1 : 0, bTargetValid ? setup.pbyTarget : nullptr, setup.szTarget, pbInitSucc);
}

void CZevlinStm32Socket::SetUp(const INTERFACE_INFO* pIface, const char* pszBindIp, int bUseIPAsIfaceIP,
                               const uint8_t* pbyTarget, const CString& szTarget, int* pbInitSucc) {
    int nResult = 1;
    SetAddresses(pbyTarget);
    try {
        // The throw only routes the failure to the logging handler below.
        if (!OpenForDiscovery(pIface, pszBindIp, ClaimsStm32Datagram, L"CZevlinStm32Socket")) throw 1;
    } catch (int) {
        WriteLnErrToLog(L"CZevlinStm32Socket::CZevlinStm32Socket() - Chyba, nezdarilo se Create() nebo Bind() socketu (IP: %s, "
                        L"errcode: %i, bUseIPAsIfaceIP:%i) (neni NBFinder uz otevren?)",
                        pbyTarget ? szTarget : CString(L"broadcast"), GetLastError(), bUseIPAsIfaceIP);
        nResult = 0;
    }
    if (pbInitSucc) *pbInitSucc = nResult;
}

int CZevlinStm32Socket::SendToDevice(const void* pData, int nLen, int* pnErrCode) {
    const int ok = SendWholeRequest(*this, pData, nLen);
    // The error code is read only after a failed send.
    if (pnErrCode) *pnErrCode = ok ? 0 : GetLastError();
    return ok;
}

void CZevlinStm32Socket::OnReceive(int /*nErrorCode*/) { ReceiveRelayAndHandOn(kReceiveMax, L"CZevlinStm32Socket"); }

std::unique_ptr<IDiscoveryTransport> MakeStm32SocketTransport() {
    return std::make_unique<CZevlinSocketTransport>(
        [](const DiscoveryPortSetup& setup, int* pbInitSucc, CZevlinSocketTransport* pTransport) {
            return std::make_unique<CZevlinStm32Socket>(setup, pbInitSucc, pTransport);
        });
}
