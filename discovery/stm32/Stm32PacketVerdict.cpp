#include "discovery/stm32/Stm32PacketVerdict.h"

#include "core/TextHelpers.h"
#include "discovery/stm32/Stm32Record.h"


namespace {

void AddLine(Stm32PacketVerdict& v, SysOutKind kind, CString text) { v.logLines.push_back({kind, std::move(text)}); }

} // namespace

Stm32PacketVerdict EvaluateStm32Packet(const void* pData, int nLen, const sockaddr_in* pFrom,
                                       const Stm32ReceiveState& state) {
    Stm32PacketVerdict v;
    v.record = ZevSetFromDatagram(pData, nLen);
    v.szFromIP = SenderIPText(pFrom);
    v.chAction = v.record.action;
    v.bIdentOk = IsZevSetIdentityOk(v.record) ? 1 : 0;
    v.bTargetOk = ZevIPv4Text(v.record.ipTargetAddress) == v.szFromIP ? 1 : 0;
    ClearZevlinInfo(&v.info);
    if (!v.bIdentOk) {
        // Not a unit's record, among them our own requests heard back: dropped without a trace.
        v.action = Stm32PacketAction::Dropped;
        return v;
    }

    // The action letter is the sender's byte: shown with a control character visible. Joined rather than
    // formatted: one such line comes with every answer.
    CString line = L"CZevlinStm32FinderThread::ProcessPacket() - prisla zprava z Zevlinu IP ";
    line += v.szFromIP;
    line += L", action: ";
    line += ShowControlChars(ActionToText(v.chAction));
    AddLine(v, kLogPlain, line);

    v.bCrcOk = IsZevSetCrcOk(v.record) ? 1 : 0;

    const Stm32DhcpRule dhcp = EvaluateStm32Dhcp(v.record, v.szFromIP);
    if (v.record.ipDeviceAddressFlag && dhcp.szDeviceIP != v.szFromIP) {
        line.Format(L"CZevlinStm32FinderThread::ProcessPacket() - pozor, v paketu je DeviceIP (%s) jina, nez FromIP "
                    L"(%s), ze ktere paket prisel (deje se normalne pri zmene IP)!",
                    dhcp.szDeviceIP, v.szFromIP);
        AddLine(v, kLogWarning, line);
    }
    if (dhcp.nByMode >= 0 && dhcp.nByMode != dhcp.nByAddress) {
        AddLine(v, kLogWarning,
                L"CZevlinStm32FinderThread::ProcessPacket() - pozor, v paketu je jina info o DHCP, nez vyplyva z "
                L"ruznosti IP adresy obsazene v paketu a IP odesilatele (deje se normalne pri zmene IP)!");
    }

    v.info = MakeZevlinInfoFromAnswer(v.record, v.szFromIP);
    v.nLinesBeforeAction = v.logLines.size();

    v.action = Stm32PacketAction::Ignored;
    switch (v.chAction) {
    case 'A':
        v.bIsAnswer = true;
        if (v.bCrcOk) v.action = state.bSearching ? Stm32PacketAction::AddToList : Stm32PacketAction::StoreReadResult;
        break;
    case 'C':
        // A confirmation counts only from the unit we wrote to: its own address as target, the saved address
        // as sender, and a MAC it vouches for (flagged) that is the saved one. An unflagged MAC gives an empty
        // text, which must not pass for a match even when the saved text is empty too.
        if (v.bCrcOk && v.bTargetOk && v.szFromIP == state.szSentTargetIP && v.record.macAddressFlag &&
            v.info.szMAC == state.szSentTargetMAC) {
            if (state.bSendResult) {
                v.action = Stm32PacketAction::ConfirmWrite;
            } else {
                AddLine(v, kLogWarning,
                        L"CZevlinStm32FinderThread::ProcessPacket() - prijate potvrzeni po nezdarenem odeslani!");
            }
        }
        break;
    case 'E':
    case 'P':
        AddLine(v, kLogWarning, L"CZevlinStm32FinderThread::ProcessPacket() - prisla chybova zprava!");
        break;
    default:
        break;
    }

    if (!v.bCrcOk) AddLine(v, kLogError, L"CZevlinStm32FinderThread::ProcessPacket() - neprosel test na CRC!!!");
    return v;
}
