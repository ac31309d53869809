// Expects two device records to agree in every field, the whole raw block included.
#pragma once

#include "discovery/ZevlinInfo.h"

#include <gtest/gtest.h>

// Checks each field of two device records with non-fatal expectations, so one run reports every
// differing field rather than stopping at the first. The raw block goes through operator== inside
// EXPECT_TRUE, so a mismatch says only that the blocks differ, not which bytes.
inline void ExpectSameZevlinInfo(const ZevlinInfo& a, const ZevlinInfo& b) {
    EXPECT_EQ(a.szIP, b.szIP);
    EXPECT_EQ(a.szMAC, b.szMAC);
    EXPECT_EQ(a.szPlatformName, b.szPlatformName);
    EXPECT_EQ(a.szDeviceName, b.szDeviceName);
    EXPECT_EQ(a.szAdditInfo, b.szAdditInfo);
    EXPECT_EQ(a.nUnitType, b.nUnitType);
    EXPECT_EQ(a.bIsDHCP, b.bIsDHCP);
    EXPECT_EQ(a.bListenCheck0, b.bListenCheck0);
    EXPECT_EQ(a.bListenCheck1, b.bListenCheck1);
    EXPECT_EQ(a.bnIsHalvoria, b.bnIsHalvoria);
    EXPECT_EQ(a.bDuplicitIP, b.bDuplicitIP);
    EXPECT_EQ(a.nListenPort0, b.nListenPort0);
    EXPECT_EQ(a.nListenPort1, b.nListenPort1);
    EXPECT_TRUE(a.byaRawData == b.byaRawData);
    EXPECT_EQ(a.nRawDataLen, b.nRawDataLen);
    EXPECT_EQ(a.bRecordIsStm32Type, b.bRecordIsStm32Type);
}
