// Hostile datagrams through the whole receive path: acceptance, device record, firmware text and list texts.
// Run under the sanitizers these show that nothing a unit sends reads or writes outside its buffers.
#include "discovery/stm32/Stm32PacketVerdict.h"
#include "discovery/ZevlinDeviceLists.h"

#include "discovery/DeviceListFakes.h"
#include "Stm32TestRecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace stm32test;

namespace {

// Every text field filled to its end without a NUL, with bytes the ANSI page has no character for, every
// flag set, every number at its extreme.
sZevSet Filled(uint8_t fill, char action) {
    sZevSet rec;
    std::memset(ZevBytes(rec), fill, kZevSetSize);
    std::memcpy(rec.keyValue, "ZEVUN2PC\0", 9);
    rec.versionProtocol[0] = rec.versionProtocol[1] = 0;
    rec.sizeOfStruct.Set(328);
    rec.action = action;
    return rec;
}

// Runs one datagram through everything a received record meets and checks what must always hold.
void Exercise(const std::vector<uint8_t>& d, const char* what) {
    SCOPED_TRACE(what);
    // Copy into a buffer of exactly the datagram's size, so reading past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[d.size() + 1]);
    if (!d.empty()) std::memcpy(exact.get(), d.data(), d.size());
    const sockaddr_in from = From("10.0.0.9");
    Stm32ReceiveState states[2];
    states[1].bSearching = 0;
    states[1].bSendResult = 1;
    states[1].szSentTargetIP = L"10.0.0.9";
    states[1].szSentTargetMAC = L"FF-FF-FF-FF-FF-FF";
    for (const Stm32ReceiveState& state : states) {
        const Stm32PacketVerdict v = EvaluateStm32Packet(d.empty() ? nullptr : exact.get(), static_cast<int>(d.size()), &from, state);
        ASSERT_TRUE(v.Result() == 0 || v.Result() == 1);
        ASSERT_EQ(v.action == Stm32PacketAction::Dropped, v.bIdentOk == 0);
        if (!v.bIdentOk) {
            ASSERT_TRUE(v.logLines.empty());
            continue;
        }
        ASSERT_EQ(v.info.nRawDataLen, 328);
        ASSERT_LE(v.info.szDeviceName.GetLength(), 19 + 1);   // a full field without NUL reads as 20 at most
        ASSERT_LE(v.info.szMAC.GetLength(), 17);
        ASSERT_GE(v.logLines.size(), 1u);
        ASSERT_LE(v.logLines.size(), 5u);

        CZevlinDeviceLists lists;
        lists.AddToList(v.info);
        lists.AddToList(v.info);
        AddFirmwareVersionNote(lists.GetListByFlag(0), lists.GetListLockByFlag(0));
        lists.BuildListsAfterSearch();
        lists.SortBothLists();
        FakeListBox box;
        lists.FillListBox(&box, 0);
        lists.FillListBox(&box, 1);
        FakeComboBox combo;
        lists.FillDeviceCombo(&combo, L"10.0.0.9", -1, 1);
        ASSERT_GE(box.lines.size(), 2u);
    }
    ZevlinInfo info = MakeZevlinInfoFromAnswer(ZevSetFromDatagram(d.data(), static_cast<int>(d.size())), L"10.0.0.9");
    for (int raw : {INT_MIN, -1, 0, 1, 52, 53, 327, 328, 329, 2048, 2049, INT_MAX}) {
        info.nRawDataLen = raw;
        sZevSet copy;
        int has = 0;
        const CString fw = GetFirmwareVersion(&info, &copy, &has);
        ASSERT_EQ(has, raw > 0 ? 1 : 0);
        ASSERT_LE(fw.GetLength(), 7);
    }
}

} // namespace

TEST(Stm32HostileRecords, FixedCorpus) {
    std::vector<std::pair<const char*, std::vector<uint8_t>>> corpus;
    for (char action : {'A', 'C', 'E', 'P', 'R', 'W', '\0', '\xFF'}) {
        for (uint8_t fill : {0x00, 0x01, 0x7F, 0x80, 0x81, 0x98, 0xFF}) {
            corpus.emplace_back("filled", Datagram(Filled(fill, action)));
            corpus.emplace_back("filled, sealed", Datagram(Seal(Filled(fill, action))));
        }
    }
    corpus.emplace_back("all zero", std::vector<uint8_t>(328, 0));
    corpus.emplace_back("all 0xFF", std::vector<uint8_t>(328, 0xFF));
    corpus.emplace_back("own request", Datagram(BuildStm32DiscoveryRequest(1)));
    for (size_t len : {0u, 1u, 8u, 9u, 12u, 13u, 14u, 15u, 200u, 323u, 324u, 325u, 327u, 328u, 329u, 1472u, 65507u}) {
        std::vector<uint8_t> d = Datagram(Seal(Filled(0xFF, 'A')));
        d.resize(len, 0xEE);
        corpus.emplace_back("cut or padded", d);
    }
    for (const auto& [what, d] : corpus) Exercise(d, what);
}

TEST(Stm32HostileRecords, SeededMutationsOfAnAnswer) {
    std::mt19937 rng(328u);
    const std::vector<uint8_t> base = Datagram(Seal(Answer()));
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> d = base;
        const int flips = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < flips; ++i) d[rng() % d.size()] = static_cast<uint8_t>(rng());
        if (round % 3 == 0) {   // keep it acceptable, so the paths behind the CRC are taken
            sZevSet rec = ZevSetFromDatagram(d.data(), static_cast<int>(d.size()));
            std::memcpy(rec.keyValue, "ZEVUN2PC\0", 9);
            rec.sizeOfStruct.Set(328);
            rec.versionProtocol[0] = rec.versionProtocol[1] = 0;
            d = Datagram(Seal(rec));
        }
        if (round % 5 == 0) d.resize(rng() % 400);
        Exercise(d, "mutation");
        if (HasFatalFailure()) return;
    }
}
