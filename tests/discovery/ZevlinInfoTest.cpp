/*
 * Checks the record and request-block types of device discovery. Clearing a filled record and
 * constructing a new one must both give the same reset values. Copies of a record must carry its
 * whole raw-data block, whatever its length field says, and stay independent of each other. The
 * settings-read block and the burn block must start out empty and clear to empty. ExpectReset
 * states the reset values once, and both the clear test and the construction test use it.
 */
#include "discovery/ZevlinInfo.h"

#include "support/ExpectSameZevlinInfo.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <vector>

namespace {

// Names the reset value of every field, so a field left out here goes unchecked by both the clear
// test and the construction test. ASSERT on the raw bytes stops at the first nonzero byte instead
// of reporting each one.
void ExpectReset(const ZevlinInfo& r) {
    EXPECT_EQ(r.szIP, L"0.0.0.0");
    EXPECT_EQ(r.szMAC, L"");
    EXPECT_EQ(r.szPlatformName, L"");
    EXPECT_EQ(r.szDeviceName, L"-");
    EXPECT_EQ(r.szAdditInfo, L"");
    EXPECT_EQ(r.nUnitType, -1);
    EXPECT_EQ(r.bIsDHCP, 0);
    EXPECT_EQ(r.bListenCheck0, 0);
    EXPECT_EQ(r.bListenCheck1, 0);
    EXPECT_EQ(r.bnIsHalvoria, 0);
    EXPECT_EQ(r.bDuplicitIP, 0);
    EXPECT_EQ(r.nListenPort0, -1);
    EXPECT_EQ(r.nListenPort1, -1);
    EXPECT_EQ(r.nRawDataLen, -1);
    EXPECT_EQ(r.bRecordIsStm32Type, 0);
    for (size_t i = 0; i < r.byaRawData.size(); ++i) ASSERT_EQ(r.byaRawData[i], 0) << i;
}

// A record as the STM32 finder leaves it: every field away from its reset value.
ZevlinInfo Stm32Record() {
    ZevlinInfo r;
    r.szIP = L"192.168.1.50";
    r.szMAC = L"00-1A-2B-3C-4D-5E";
    r.szPlatformName = L"Stm32";
    r.szDeviceName = L"Hala \u017d";
    r.szAdditInfo = L"FW v.2.15";
    r.nUnitType = 1;
    r.bIsDHCP = 1;
    r.bListenCheck0 = 1;
    r.bListenCheck1 = 1;
    r.bnIsHalvoria = 1;
    r.bDuplicitIP = 1;
    r.nListenPort0 = 10001;
    r.nListenPort1 = 10002;
    // The bytes vary with their index, for example byte 0 is 1 and byte 1 is 8. The cast keeps
    // only the low byte of larger values.
    for (int i = 0; i < kZevlinRawDataSize; ++i) r.byaRawData[i] = static_cast<uint8_t>(i * 7 + 1);
    r.nRawDataLen = 328;
    r.bRecordIsStm32Type = 1;
    return r;
}

TEST(ZevlinInfo, ClearingAnStm32RecordGivesTheResetValues) {
    ZevlinInfo r = Stm32Record();
    ClearZevlinInfo(&r);
    ExpectReset(r);
    // A null record must be accepted without touching memory.
    ClearZevlinInfo(nullptr);
}

TEST(ZevlinInfo, ANewRecordAlreadyHasTheResetValues) {
    // Storage full of garbage first, so a field left unset would show.
    alignas(ZevlinInfo) unsigned char storage[sizeof(ZevlinInfo)];
    std::memset(storage, 0xA5, sizeof(storage));
    ZevlinInfo* r = new (storage) ZevlinInfo;
    ExpectReset(*r);
    // Placement new needs this explicit destructor call, so the members are destroyed before the
    // raw storage goes out of scope.
    r->~ZevlinInfo();
}

TEST(ZevlinInfo, CopiesTakeTheWholeRawBlock) {
    ZevlinInfo src = Stm32Record();
    src.nRawDataLen = -1;  // the block is copied whatever the length says
    src.bRecordIsStm32Type = 0;
    const ZevlinInfo constructed(src);
    ExpectSameZevlinInfo(constructed, src);
    ZevlinInfo assigned;
    assigned = src;
    ExpectSameZevlinInfo(assigned, src);

    // Records in a list are independent values.
    std::vector<ZevlinInfo> list(3, src);
    list[1].szIP = L"10.0.0.9";
    // Byte 2047 starts as 2047 * 7 + 1 = 14330, which the cast turns into 250. Zeroing it in
    // list[1] would therefore show in list[0] if the copies shared storage.
    list[1].byaRawData[2047] = 0;
    EXPECT_EQ(list[0].szIP, L"192.168.1.50");
    EXPECT_NE(list[0].byaRawData[2047], 0);
    ExpectSameZevlinInfo(list[2], src);
}

TEST(RequestBlocks, ReadSettingsBlockIsClearedBeyondItsTargets) {
    auto block = std::make_unique<Stm32ThreadParams>();
    block->szNewIP = L"stale";
    block->szIniFile = L"stale.ini";
    block->byaData[100] = 0x55;
    block->nDataLen = 328;
    // The targets are set only after the clear, as a caller would set them. The checks then cover
    // the other fields, which must hold no stale text, length or data byte.
    ClearStm32ThreadParams(block.get());
    block->szTargetIP = L"192.168.1.50";
    block->szTargetMAC = L"00-1A-2B-3C-4D-5E";
    EXPECT_EQ(block->szNewIP, L"");
    EXPECT_EQ(block->szIniFile, L"");
    EXPECT_EQ(block->nDataLen, 0);
    EXPECT_TRUE(std::all_of(std::begin(block->byaData), std::end(block->byaData), [](uint8_t b) { return b == 0; }));
    ClearStm32ThreadParams(nullptr);

    // A block built without any clear call must already have zero length and zero data at its
    // first and last byte.
    const Stm32ThreadParams fresh;
    EXPECT_EQ(fresh.nDataLen, 0);
    EXPECT_EQ(fresh.byaData[0], 0);
    EXPECT_EQ(fresh.byaData[kZevlinRawDataSize - 1], 0);

    const NBurnThreadParams nb;
    EXPECT_TRUE(nb.szTargetIP.IsEmpty() && nb.szTargetMAC.IsEmpty() && nb.szNewIP.IsEmpty());
}

} // namespace
