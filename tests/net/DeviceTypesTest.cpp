/*
 * Table tests for the converter-type helpers: model names from a type and subtype, type and
 * subtype parsed from a reported text, per-type port-in-use flags, and default connection
 * parameters. Outputs are preset to values that the helper doesn't give for that row, so each row
 * shows both what was written and what was left alone.
 */
#include "net/DeviceTypes.h"

#include <gtest/gtest.h>

namespace {

// For type 1 only the subtype's sign matters: any negative value, zero, and any positive value
// each give one name. Other known types ignore the subtype, and types outside -1..4 read as
// unknown.
TEST(DeviceTypes, ModelNames) {
    struct {
        int type, subtype;
        const wchar_t* name;
    } cases[] = {
        {-1, 0, L"Unknown"}, {0, 0, L"Halv232"}, {1, -1, L"HalvinaX"}, {1, -3, L"HalvinaX"}, {1, 0, L"Halvina"},
        {1, 1, L"Halvoria"}, {1, 5, L"Halvoria"}, {2, 0, L"Quorvel"}, {3, 1, L"Tessaly"}, {4, -1, L"AnyZevlin"},
        {7, 0, L"Unknown"}, {-2, 0, L"Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetConverterTypeName(c.type, c.subtype), c.name) << c.type << "/" << c.subtype;
}

// Matching ignores case and surrounding blanks. The subtype is -1 unless the type is 1 and a
// generation key is found, and a null subtype pointer must give the same type.
TEST(DeviceTypes, ParseReportedTexts) {
    struct {
        const wchar_t* text;
        int type, subtype;
    } cases[] = {
        {L"KNX dali Halvoria", 1, 1},            // "dali" is tested before "knx"
        {L"DALI gateway Halvina", 1, 0},
        {L"dali halvina halvoria", 1, 0},        // the first-generation key wins
        {L"Dali-Gateway", 1, -1},                // no generation key
        {L"Serial converter halvina", 2, -1},    // a generation key only counts for type 1
        {L"Quorvel SERIAL", 2, -1},
        {L"knx", 3, -1},
        {L"  ANY ZEVLIN  ", 4, -1},
        {L"AnyZevlin", 4, -1},
        {L"unknown net converter", 4, -1},
        {L"unknownnet converter", -1, -1},       // the blank must be there
        {L"any  zevlin", -1, -1},
        {L"", -1, -1},
        {L"Halvoria", -1, -1},
    };
    for (const auto& c : cases) {
        int subtype = 99;
        EXPECT_EQ(ParseConverterTypeName(c.text, &subtype), c.type) << CStringA(CString(c.text)).c_str();
        EXPECT_EQ(subtype, c.subtype) << CStringA(CString(c.text)).c_str();
        EXPECT_EQ(ParseConverterTypeName(c.text, nullptr), c.type);
    }
}

// Type 1 marks port 1 used only with two heads; types 2 and 3 mark port 0 used and port 1 unused;
// other types touch neither output.
TEST(DeviceTypes, PortInUseFlags) {
    struct {
        int type, twoHeads, used0, used1;
    } cases[] = {
        {1, 1, 1, 1}, {1, 0, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0},
        {0, 1, 7, 7}, {4, 1, 7, 7}, {-1, 1, 7, 7},   // untouched
    };
    for (const auto& c : cases) {
        int used0 = 7, used1 = 7;
        GetTypeConnectionDefaults(c.type, c.twoHeads, &used0, &used1);
        EXPECT_EQ(used0, c.used0) << c.type;
        EXPECT_EQ(used1, c.used1) << c.type;
    }
    int used0 = 7;
    GetTypeConnectionDefaults(1, 1, &used0, nullptr);
    EXPECT_EQ(used0, 1);
}

// Negative values count as unset (-1 and -5 are replaced, 10001 stays). The result is 1 only when
// something was filled, so a second call on the same outputs gives 0. Types 0 and 4 fill nothing,
// and null outputs are skipped.
TEST(DeviceTypes, DefaultConnectionParamsFillOnlyUnsetOutputs) {
    int u0 = -1, p0 = -1, u1 = -1, p1 = -1;
    EXPECT_EQ(SetDefaultConnectionParams(2, 1, &u0, &p0, &u1, &p1), 1);
    EXPECT_EQ(u0, 1);
    EXPECT_EQ(p0, 502);
    EXPECT_EQ(u1, 0);
    EXPECT_EQ(p1, -1);
    EXPECT_EQ(SetDefaultConnectionParams(2, 1, &u0, &p0, &u1, &p1), 0);

    u0 = -1, p0 = 10001, u1 = -1, p1 = -5;
    EXPECT_EQ(SetDefaultConnectionParams(1, 1, &u0, &p0, &u1, &p1), 1);
    EXPECT_EQ(u0, 1);
    EXPECT_EQ(p0, 10001);  // a set value stays
    EXPECT_EQ(u1, 1);
    EXPECT_EQ(p1, 24);

    u0 = -1, p0 = -1, u1 = -1, p1 = -1;
    EXPECT_EQ(SetDefaultConnectionParams(3, 1, &u0, &p0, &u1, &p1), 1);
    EXPECT_EQ(u0, 1);
    EXPECT_EQ(p0, 23);
    EXPECT_EQ(u1, 0);
    EXPECT_EQ(p1, -1);

    u0 = -1, p0 = -1, u1 = -1, p1 = -1;
    EXPECT_EQ(SetDefaultConnectionParams(0, 1, &u0, &p0, &u1, &p1), 0);
    EXPECT_EQ(SetDefaultConnectionParams(4, 1, &u0, &p0, &u1, &p1), 0);
    EXPECT_EQ(u0, -1);
    EXPECT_EQ(SetDefaultConnectionParams(1, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SetDefaultConnectionParams(1, 0, nullptr, &p0, nullptr, nullptr), 1);
    EXPECT_EQ(p0, 23);
}

} // namespace
