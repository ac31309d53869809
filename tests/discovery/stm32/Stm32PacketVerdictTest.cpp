/*
 * Table-driven tests of EvaluateStm32Packet, which judges one received datagram against the
 * receive state and returns a verdict: the action to take, a result flag, the log lines to write
 * and a filled device record. Each case builds fresh bytes from the stock answer in
 * Stm32TestRecords.h. The record is either sealed after a change or tampered with after sealing,
 * and it is evaluated as coming from 10.0.0.9. Separate tests pin how many bytes are read, how a
 * short record is zero-padded and what the target check compares with.
 */
#include "discovery/stm32/Stm32PacketVerdict.h"

#include "Stm32TestRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace stm32test;

namespace {

const wchar_t kReceived[] = L"CZevlinStm32FinderThread::ProcessPacket() - prisla zprava z Zevlinu IP 10.0.0.9, action: ";
const wchar_t kCrcError[] = L"CZevlinStm32FinderThread::ProcessPacket() - neprosel test na CRC!!!";
const wchar_t kErrorReply[] = L"CZevlinStm32FinderThread::ProcessPacket() - prisla chybova zprava!";
const wchar_t kLateConfirm[] = L"CZevlinStm32FinderThread::ProcessPacket() - prijate potvrzeni po nezdarenem odeslani!";
const wchar_t kDhcpWarning[] =
    L"CZevlinStm32FinderThread::ProcessPacket() - pozor, v paketu je jina info o DHCP, nez vyplyva z ruznosti IP "
    L"adresy obsazene v paketu a IP odesilatele (deje se normalne pri zmene IP)!";

// Appends the action letter as one wide character, e.g. 'C' gives kReceived followed by C; a
// non-printable letter is expected escaped instead, as the line-feed case shows.
std::wstring Received(char action) { return std::wstring(kReceived) + static_cast<wchar_t>(action); }

std::wstring DeviceIPWarning(const wchar_t* deviceIP) {
    return std::wstring(L"CZevlinStm32FinderThread::ProcessPacket() - pozor, v paketu je DeviceIP (") + deviceIP +
           L") jina, nez FromIP (10.0.0.9), ze ktere paket prisel (deje se normalne pri zmene IP)!";
}

// The default state is the searching one; Reading differs only by bSearching = 0, which turns an
// answer into StoreReadResult.
Stm32ReceiveState Searching() { return Stm32ReceiveState{}; }
Stm32ReceiveState Reading() {
    Stm32ReceiveState s;
    s.bSearching = 0;
    return s;
}
// sent is the send result, 0 meaning the send failed; ip and mac are the saved target, and a
// confirmation must match the MAC text exactly, letter case included.
Stm32ReceiveState WroteTo(const wchar_t* ip, const wchar_t* mac, int sent = 1) {
    Stm32ReceiveState s;
    s.bSendResult = sent;
    s.szSentTargetIP = ip;
    s.szSentTargetMAC = mac;
    return s;
}

struct Line {
    SysOutKind kind;
    std::wstring text;
};

// datagram is a factory so each case gets its own bytes; result is the expected value of Result().
struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> datagram;
    Stm32ReceiveState state;
    Stm32PacketAction action;
    int result;
    std::vector<Line> lines;
};

// The change comes before the CRC is stamped, so only the rule under test can reject the record.
std::vector<uint8_t> Sealed(const std::function<void(sZevSet&)>& change, char action = 'A') {
    sZevSet rec = Answer(action);
    change(rec);
    return Datagram(Seal(rec));
}
// The change is made after the CRC, so the CRC no longer fits.
std::vector<uint8_t> Tampered(char action, const std::function<void(sZevSet&)>& change) {
    sZevSet rec = Seal(Answer(action));
    change(rec);
    return Datagram(rec);
}
void Nothing(sZevSet&) {}

} // namespace

TEST(Stm32PacketVerdict, AcceptanceRules) {
    using A = Stm32PacketAction;
    // The received line is the only line for an accepted answer; a failed CRC adds crcError as an
    // error after it.
    const Line received{kLogPlain, Received('A')};
    // Error replies 'E' and 'P' log their warning before the CRC is judged, so a P with a bad CRC
    // logs received, the warning, then crcError.
    const Line crcError{kLogError, kCrcError};
    // Identity failures (key byte 7, missing NUL at byte 8, size, protocol, our own request, fewer
    // bytes than the size field) give Dropped, no log line and result 0; a CRC failure gives
    // Ignored and 0; otherwise the result is 1. For example, at 200 bytes the identity survives
    // but the zero tail fails the CRC, while at 13 bytes the size field is incomplete. A 'C'
    // reaches ConfirmWrite only when the send succeeded and target IP, saved IP and flagged MAC
    // all match.
    const Case cases[] = {
        {"answer during a search", [] { return Sealed(Nothing); }, Searching(), A::AddToList, 1, {received}},
        {"answer after a read request", [] { return Sealed(Nothing); }, Reading(), A::StoreReadResult, 1, {received}},
        {"our own request heard back", [] { return Datagram(BuildStm32DiscoveryRequest(1)); }, Searching(), A::Dropped, 0, {}},
        {"wrong key", [] { return Sealed([](sZevSet& r) { r.keyValue[7] = 'X'; }); }, Searching(), A::Dropped, 0, {}},
        {"key without its NUL", [] { return Sealed([](sZevSet& r) { r.keyValue[8] = '!'; }); }, Searching(), A::Dropped, 0, {}},
        {"byte 9 is not examined", [] { return Sealed([](sZevSet& r) { r.keyValue[9] = '!'; }); }, Searching(), A::AddToList, 1, {received}},
        {"size 327", [] { return Sealed([](sZevSet& r) { r.sizeOfStruct.Set(327); }); }, Searching(), A::Dropped, 0, {}},
        {"protocol 0.1", [] { return Sealed([](sZevSet& r) { r.versionProtocol[1] = 1; }); }, Searching(), A::Dropped, 0, {}},
        {"protocol 1.0", [] { return Sealed([](sZevSet& r) { r.versionProtocol[0] = 1; }); }, Searching(), A::Dropped, 0, {}},
        {"answer with a bad CRC", [] { return Tampered('A', [](sZevSet& r) { r.deviceName[0] = 'X'; }); }, Searching(), A::Ignored, 0, {received, crcError}},
        {"answer cut to 200 bytes", [] { auto d = Sealed(Nothing); d.resize(200); return d; }, Searching(), A::Ignored, 0, {received, crcError}},
        {"answer cut inside its size field", [] { auto d = Sealed(Nothing); d.resize(13); return d; }, Searching(), A::Dropped, 0, {}},
        {"answer with 72 bytes of trailing junk", [] { auto d = Sealed(Nothing); d.insert(d.end(), 72, 0xEE); return d; }, Searching(), A::AddToList, 1, {received}},
        {"empty datagram", [] { return std::vector<uint8_t>(); }, Searching(), A::Dropped, 0, {}},
        {"confirmation of our write", [] { return Sealed(Nothing, 'C'); }, WroteTo(L"10.0.0.9", L"00-1A-2B-3C-4D-5E"), A::ConfirmWrite, 1, {{kLogPlain, Received('C')}}},
        {"confirmation after a failed send", [] { return Sealed(Nothing, 'C'); }, WroteTo(L"10.0.0.9", L"00-1A-2B-3C-4D-5E", 0), A::Ignored, 1, {{kLogPlain, Received('C')}, {kLogWarning, kLateConfirm}}},
        {"confirmation naming another target", [] { return Sealed([](sZevSet& r) { r.ipTargetAddress[3] = 8; }, 'C'); }, WroteTo(L"10.0.0.9", L"00-1A-2B-3C-4D-5E"), A::Ignored, 1, {{kLogPlain, Received('C')}}},
        {"confirmation from another unit than written to", [] { return Sealed(Nothing, 'C'); }, WroteTo(L"10.0.0.8", L"00-1A-2B-3C-4D-5E"), A::Ignored, 1, {{kLogPlain, Received('C')}}},
        {"confirmation with another MAC", [] { return Sealed(Nothing, 'C'); }, WroteTo(L"10.0.0.9", L"00-1A-2B-3C-4D-5F"), A::Ignored, 1, {{kLogPlain, Received('C')}}},
        {"confirmation with the MAC in other letter case", [] { return Sealed(Nothing, 'C'); }, WroteTo(L"10.0.0.9", L"00-1a-2b-3c-4d-5e"), A::Ignored, 1, {{kLogPlain, Received('C')}}},
        {"confirmation without a flagged MAC", [] { return Sealed([](sZevSet& r) { r.macAddressFlag = 0; }, 'C'); }, WroteTo(L"10.0.0.9", L"00-1A-2B-3C-4D-5E"), A::Ignored, 1, {{kLogPlain, Received('C')}}},
        {"confirmation without a flagged MAC, none saved", [] { return Sealed([](sZevSet& r) { r.macAddressFlag = 0; }, 'C'); }, WroteTo(L"10.0.0.9", L""), A::Ignored, 1, {{kLogPlain, Received('C')}}},
        {"confirmation with a bad CRC", [] { return Tampered('C', [](sZevSet& r) { r.crc32.Set(r.crc32.Get() ^ 1u); }); }, WroteTo(L"10.0.0.9", L"00-1A-2B-3C-4D-5E"), A::Ignored, 0, {{kLogPlain, Received('C')}, crcError}},
        {"error reply E", [] { return Sealed(Nothing, 'E'); }, Searching(), A::Ignored, 1, {{kLogPlain, Received('E')}, {kLogWarning, kErrorReply}}},
        {"error reply P with a bad CRC", [] { return Tampered('P', [](sZevSet& r) { r.uptime.Set(5); }); }, Searching(), A::Ignored, 0, {{kLogPlain, Received('P')}, {kLogWarning, kErrorReply}, crcError}},
        {"unknown letter", [] { return Sealed(Nothing, 'R'); }, Searching(), A::Ignored, 1, {{kLogPlain, Received('R')}}},
        {"a line feed as the letter is shown, not written", [] { return Sealed(Nothing, '\n'); }, Searching(), A::Ignored, 1, {{kLogPlain, std::wstring(kReceived) + L"\\x0A"}}},
        {"device IP differs from the sender", [] { return Sealed([](sZevSet& r) { r.ipDeviceAddress[3] = 5; }); }, Searching(), A::AddToList, 1, {received, {kLogWarning, DeviceIPWarning(L"10.0.0.5")}}},
        {"device IP differs, mode static", [] { return Sealed([](sZevSet& r) { r.ipDeviceAddress[3] = 5; r.ipModeFlag = 1; }); }, Searching(), A::AddToList, 1, {received, {kLogWarning, DeviceIPWarning(L"10.0.0.5")}, {kLogWarning, kDhcpWarning}}},
        {"same IP, mode DHCP", [] { return Sealed([](sZevSet& r) { r.ipMode = 1; r.ipModeFlag = 1; }); }, Searching(), A::AddToList, 1, {received, {kLogWarning, kDhcpWarning}}},
        {"device IP differs, mode DHCP agrees", [] { return Sealed([](sZevSet& r) { r.ipDeviceAddress[3] = 5; r.ipMode = 1; r.ipModeFlag = 1; }); }, Searching(), A::AddToList, 1, {received, {kLogWarning, DeviceIPWarning(L"10.0.0.5")}}},
    };
    const sockaddr_in from = From("10.0.0.9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> d = c.datagram();
        const Stm32PacketVerdict v = EvaluateStm32Packet(d.data(), static_cast<int>(d.size()), &from, c.state);
        EXPECT_EQ(v.action, c.action);
        EXPECT_EQ(v.Result(), c.result);
        // ASSERT ends the whole test here, not just this case, so the index loop below never reads
        // past logLines.
        ASSERT_EQ(v.logLines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(v.logLines[i].kind, c.lines[i].kind) << i;
            EXPECT_EQ(v.logLines[i].text.str(), c.lines[i].text) << i;
        }
        if (c.action == A::Dropped) {
            // A dropped datagram yields a cleared device record.
            EXPECT_EQ(v.info.szIP, CString(L"0.0.0.0"));
            EXPECT_EQ(v.info.nRawDataLen, -1);
            EXPECT_EQ(v.info.bRecordIsStm32Type, 0);
        } else {
            // Even an Ignored verdict carries the sender IP and the STM32 record flag.
            EXPECT_EQ(v.info.szIP, CString(L"10.0.0.9"));
            EXPECT_EQ(v.info.bRecordIsStm32Type, 1);
            // The answer-dump point comes before any action-specific line.
            EXPECT_LE(v.nLinesBeforeAction, v.logLines.size());
            // bIsAnswer follows the letter, not the chosen action: an 'A' with a bad CRC is
            // Ignored yet still an answer.
            EXPECT_EQ(v.bIsAnswer, v.chAction == 'A');
        }
    }
}

TEST(Stm32PacketVerdict, DatagramIsReadOnlyUpTo328Bytes) {
    // A record of exactly 328 bytes at the end of a mapping-sized buffer: reading one byte more would be
    // caught by the address sanitizer; the long datagram is judged by its first 328 bytes.
    std::vector<uint8_t> d = Datagram(Seal(Answer()));
    // Padding with 0xAB would show in byaRawData beyond 328 if the evaluator copied more than the
    // record.
    d.resize(4096, 0xAB);
    const sockaddr_in from = From("10.0.0.9");
    const Stm32PacketVerdict v = EvaluateStm32Packet(d.data(), static_cast<int>(d.size()), &from, Searching());
    EXPECT_EQ(v.action, Stm32PacketAction::AddToList);
    EXPECT_EQ(std::memcmp(v.info.byaRawData.data(), d.data(), 328), 0);
    for (size_t i = 328; i < v.info.byaRawData.size(); ++i) ASSERT_EQ(v.info.byaRawData[i], 0) << i;

    const std::vector<uint8_t> exact = Datagram(Seal(Answer()));
    auto* heap = new uint8_t[328];
    std::memcpy(heap, exact.data(), 328);
    EXPECT_EQ(EvaluateStm32Packet(heap, 328, &from, Searching()).Result(), 1);
    delete[] heap;

    // A null buffer or a negative length is dropped before anything is read.
    EXPECT_EQ(EvaluateStm32Packet(nullptr, 328, &from, Searching()).action, Stm32PacketAction::Dropped);
    EXPECT_EQ(EvaluateStm32Packet(exact.data(), -5, &from, Searching()).action, Stm32PacketAction::Dropped);
}

TEST(Stm32PacketVerdict, ShortRecordFailsTheCrcWithZerosBehindIt) {
    const std::vector<uint8_t> d = Datagram(Seal(Answer()));
    const sockaddr_in from = From("10.0.0.9");
    // At length 200 the identity fields in the first bytes pass, but the copy is zero-filled from
    // 200 on. The CRC field at 324 to 327 therefore reads 0 and the check fails.
    const Stm32PacketVerdict v = EvaluateStm32Packet(d.data(), 200, &from, Searching());
    EXPECT_EQ(v.bIdentOk, 1);
    EXPECT_EQ(v.bCrcOk, 0);
    for (int i = 200; i < 328; ++i) ASSERT_EQ(ZevBytes(v.record)[i], 0) << i;
    EXPECT_EQ(v.record.crc32.Get(), 0u);
}

TEST(Stm32PacketVerdict, TargetTestComparesWithTheSender) {
    const std::vector<uint8_t> d = Datagram(Seal(Answer()));
    const sockaddr_in same = From("10.0.0.9");
    const sockaddr_in other = From("10.0.0.10");
    EXPECT_EQ(EvaluateStm32Packet(d.data(), 328, &same, Searching()).bTargetOk, 1);
    const Stm32PacketVerdict v = EvaluateStm32Packet(d.data(), 328, &other, Searching());
    EXPECT_EQ(v.bTargetOk, 0);
    EXPECT_EQ(v.szFromIP, CString(L"10.0.0.10"));
    EXPECT_EQ(v.action, Stm32PacketAction::AddToList);   // an answer does not need it
    // Without a sender address, szFromIP falls back to 0.0.0.0.
    EXPECT_EQ(EvaluateStm32Packet(d.data(), 328, nullptr, Searching()).szFromIP, CString(L"0.0.0.0"));
}
