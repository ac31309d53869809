// Every item of the settings window, one table: the control a user changes, the "Want Write" box that
// change ticks, and the bytes of the record a Write sends. Each box ticked alone sends exactly its flag;
// each control changed as a user changes it ticks exactly its box and lands at its item's offset and
// width; every preset sends its values value by value on a one-head and a two-head unit.
#include "SettingsWindowFixture.h"

#include "net/AddressText.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>

namespace {

using namespace settings_window;

// How a row's control is changed: typed as text, clicked as a check box, chosen by list position,
// or typed as an address field by field; Make picks the fixture call by this value.
enum class Change { Type, Click, Choose, Address };

// Little-endian, low byte first: 4660 is 0x1234 and becomes {0x34, 0x12}; bits above the second
// byte are cut off by the casts.
std::vector<uint8_t> U16(int v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
// Little-endian over four bytes: 9600 is 0x2580 and becomes {0x80, 0x25, 0, 0}.
std::vector<uint8_t> U32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}
// A zero-filled field of `size` bytes with the text at its start; at most size - 1 characters are
// copied, so the last byte stays 0.
std::vector<uint8_t> TextBytes(const char* text, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    // Stops at the text's end or one byte before the field's end: "Loft" in 20 gives four letters
    // and sixteen zeros, while a 25-character text in 20 keeps its first 19.
    for (size_t i = 0; text[i] && i + 1 < size; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

// Marks a row whose item has no flag byte; as -1 it never equals a record index, so the byte loop
// in the first test counts no extra byte as the row's.
constexpr int kNoFlag = -1;

// One control of a page: how the user changes it, the boxes that change ticks (page and id; a head field
// of the Basic page also ticks its twin on Advanced 1), the item it lands in (offset and width of the
// value, the flag byte after it unless the item has none) and the bytes it lands as.
struct ItemRow {
    // The page whose control is changed, and the page Make looks it up on.
    PageIndex page;
    // The control's id on that page.
    int control;
    // How Make changes the control.
    Change change;
    const char* input;  // typed text, list position, or the address "a.b.c.d"
    // Every box the change is expected to tick, compared as a set; empty when the change ticks
    // none.
    std::vector<std::pair<PageIndex, int>> ticks;
    const char* key;  // the item whose flag the first box is; "" for none
    // The value's first byte and byte count in the record, and the record index of its flag byte;
    // the item helper puts the flag at offset + width.
    int offset, width, flag;
    // The expected record bytes from offset to offset + width after the change.
    std::vector<uint8_t> bytes;
};

// The unit the rows are measured on: two heads, both listening, every control enabled; its answer's
// values differ from every row's input.
sZevSet TwoHeadAnswer() {
    // The fixture's known answer under this name, used for the unit the table is measured on.
    sZevSet r = KnownAnswer("Halvoria");
    // Clears passwdNeeded; every other field stays as KnownAnswer gives it.
    r.passwdNeeded = 0;
    return r;
}

// The whole table. Two helpers build most rows; the last six rows are written out because they
// have no flag byte or tick no box.
std::vector<ItemRow> Rows() {
    using C = Change;
    const auto item = [](PageIndex page, int control, Change change, const char* input, int box, const char* key, int offset,
                         int width, std::vector<uint8_t> bytes) {
        // One box on the control's own page, and the flag right after the value: deviceName at
        // 121, 20 bytes wide, has its flag at 141.
        return ItemRow{page, control, change, input, {{page, box}}, key, offset, width, offset + width, std::move(bytes)};
    };
    // The Basic page's head fields, which the Advanced 1 page collects.
    const auto head = [](int control, const char* input, int box, const char* key, int offset, int width, std::vector<uint8_t> bytes) {
        // Ticks the same box id on the Basic and the Advanced 1 pages: typing on Basic 3003
        // expects both (Basic, 3004) and (Advanced 1, 3004) to change.
        return ItemRow{kBasic, control, C::Type, input, {{kBasic, box}, {kAdv1, box}}, key, offset, width, offset + width, std::move(bytes)};
    };
    // Click rows expect the state after one click on the measured unit, Choose rows a list
    // position and the value it sends (dataBaudRate0 at position 4 sends 9600, dataBits0 at
    // position 2 sends 6, systemCommand at position 1 sends the character '0'), Type rows the
    // typed text in the record's form.
    return {
        item(kBasic, 1303, C::Type, "Loft", 1304, "deviceName", 121, 20, TextBytes("Loft", 20)),
        item(kBasic, 1309, C::Choose, "1", 1354, "ipMode", 147, 1, {1}),
        item(kBasic, 1311, C::Address, "10.0.0.77", 1355, "ipDeviceAddress", 142, 4, {10, 0, 0, 77}),
        item(kBasic, 1313, C::Address, "255.255.0.0", 1356, "ipDeviceMask", 149, 4, {255, 255, 0, 0}),
        item(kBasic, 1315, C::Address, "10.0.0.254", 1357, "ipDeviceGate", 154, 4, {10, 0, 0, 254}),
        item(kBasic, 1317, C::Address, "9.9.9.9", 1358, "ipDeviceDns", 159, 4, {9, 9, 9, 9}),
        item(kBasic, 1319, C::Choose, "2", 1359, "etherLink", 186, 1, {2}),
        head(3003, "4660", 3004, "listenPort0", 203, 2, U16(4660)),
        head(3007, "300", 3009, "tcpAccumChars0", 269, 2, U16(300)),
        head(3013, "10", 3015, "tcpTriggerChar0", 285, 1, {10}),
        head(3021, "4661", 3022, "listenPort1", 206, 2, U16(4661)),
        head(3025, "301", 3027, "tcpAccumChars1", 272, 2, U16(301)),
        head(3031, "11", 3033, "tcpTriggerChar1", 287, 1, {11}),

        item(kAdv1, 4000, C::Click, "", 3006, "listenCheck0", 199, 1, {0}),
        item(kAdv1, 4001, C::Click, "", 3008, "listenCheck1", 201, 1, {1}),
        item(kAdv1, 3003, C::Type, "4662", 3004, "listenPort0", 203, 2, U16(4662)),
        item(kAdv1, 3021, C::Type, "4663", 3022, "listenPort1", 206, 2, U16(4663)),
        item(kAdv1, 4002, C::Type, "1000", 4007, "listenTimeout0", 209, 2, U16(1000)),
        item(kAdv1, 4012, C::Type, "1001", 4008, "listenTimeout1", 212, 2, U16(1001)),
        item(kAdv1, 4003, C::Type, "1002", 4005, "newTimeout0", 215, 2, U16(1002)),
        item(kAdv1, 4004, C::Type, "1003", 4006, "newTimeout1", 218, 2, U16(1003)),
        item(kAdv1, 4026, C::Click, "", 4043, "cuspPktCheck0", 265, 1, {1}),
        item(kAdv1, 4041, C::Click, "", 4044, "cuspPktCheck1", 267, 1, {1}),
        item(kAdv1, 3007, C::Type, "302", 3009, "tcpAccumChars0", 269, 2, U16(302)),
        item(kAdv1, 3025, C::Type, "303", 3027, "tcpAccumChars1", 272, 2, U16(303)),
        item(kAdv1, 4046, C::Type, "1004", 4049, "tcpWaitInterval0", 275, 2, U16(1004)),
        item(kAdv1, 4047, C::Type, "1005", 4048, "tcpWaitInterval1", 278, 2, U16(1005)),
        item(kAdv1, 4029, C::Click, "", 4053, "tcpTriggerCharCheck0", 281, 1, {0}),
        item(kAdv1, 4050, C::Click, "", 4052, "tcpTriggerCharCheck1", 283, 1, {1}),
        item(kAdv1, 3013, C::Type, "12", 3015, "tcpTriggerChar0", 285, 1, {12}),
        item(kAdv1, 3031, C::Type, "13", 3033, "tcpTriggerChar1", 287, 1, {13}),

        item(kAdv2, 3102, C::Choose, "1", 3016, "connMode0", 221, 1, {1}),
        item(kAdv2, 3103, C::Choose, "2", 3017, "connMode1", 223, 1, {2}),
        item(kAdv2, 3010, C::Type, "1006", 3012, "connectPort0", 225, 2, U16(1006)),
        item(kAdv2, 3024, C::Type, "1007", 3026, "connectPort1", 228, 2, U16(1007)),
        item(kAdv2, 4016, C::Type, "10.1.2.3", 4017, "ipConnectName0", 231, 4, {10, 1, 2, 3}),
        item(kAdv2, 4021, C::Type, "10.1.2.4", 4022, "ipConnectName1", 236, 4, {10, 1, 2, 4}),
        item(kAdv2, 4019, C::Type, "1008", 4020, "connectTimeout0", 241, 2, U16(1008)),
        item(kAdv2, 4023, C::Type, "1009", 4024, "connectTimeout1", 244, 2, U16(1009)),
        item(kAdv2, 4028, C::Type, "1010", 4030, "outgoingTimeout0", 247, 2, U16(1010)),
        item(kAdv2, 4031, C::Type, "1011", 4032, "outgoingTimeout1", 250, 2, U16(1011)),
        item(kAdv2, 4034, C::Click, "", 3020, "udpPktUseUdpInsteadTcpCheck0", 253, 1, {1}),
        item(kAdv2, 4035, C::Click, "", 3028, "udpPktUseUdpInsteadTcpCheck1", 255, 1, {1}),
        item(kAdv2, 4036, C::Click, "", 3030, "udpPktLearnAddressCheck0", 257, 1, {1}),
        item(kAdv2, 4037, C::Click, "", 3032, "udpPktLearnAddressCheck1", 259, 1, {1}),
        item(kAdv2, 4038, C::Click, "", 3034, "udpPktLearnPortCheck0", 261, 1, {1}),
        item(kAdv2, 4039, C::Click, "", 3040, "udpPktLearnPortCheck1", 263, 1, {1}),

        item(kSerial, 4072, C::Choose, "3", 4075, "serialPortMode0", 289, 1, {3}),
        item(kSerial, 4073, C::Choose, "1", 4074, "serialPortMode1", 291, 1, {1}),
        item(kSerial, 4077, C::Choose, "4", 4080, "dataBaudRate0", 293, 4, U32(9600)),
        item(kSerial, 4078, C::Choose, "0", 4079, "dataBaudRate1", 298, 4, U32(115200)),
        item(kSerial, 4084, C::Choose, "2", 4082, "dataBits0", 303, 1, {6}),
        item(kSerial, 4085, C::Choose, "3", 4083, "dataBits1", 305, 1, {5}),
        item(kSerial, 4089, C::Choose, "1", 4087, "dataParity0", 307, 1, {1}),
        item(kSerial, 4090, C::Choose, "2", 4088, "dataParity1", 309, 1, {2}),
        item(kSerial, 4094, C::Choose, "1", 4092, "stopBits0", 311, 1, {2}),
        item(kSerial, 4095, C::Choose, "1", 4093, "stopBits1", 313, 1, {2}),
        item(kSerial, 4099, C::Choose, "2", 4097, "flowControl0", 315, 1, {2}),
        item(kSerial, 4100, C::Choose, "2", 4098, "flowControl1", 317, 1, {2}),

        item(kService, 5011, C::Choose, "1", 5012, "systemCommand", 182, 1, {'0'}),
        item(kService, 5008, C::Choose, "2", 5009, "exceptionAction", 180, 1, {2}),
        item(kService, 5015, C::Click, "", 5014, "debugModeEn", 184, 1, {1}),
        item(kService, 5003, C::Click, "", 5002, "macOwerideEn", 171, 1, {1}),
        item(kService, 5005, C::Type, "02-11-22-33-44-55", 5006, "macOweride", 173, 6, {2, 0x11, 0x22, 0x33, 0x44, 0x55}),
        item(kService, 5016, C::Type, "9,8,7", 5017, "reserved1", 188, 10, {9, 8, 7, 0, 0, 0, 0, 0, 0, 0}),
        // Items without a flag byte: the box decides whether the value goes, or decides nothing.
        {kService, 5021, C::Type, "7", {{kService, 5022}}, "", 17, 1, kNoFlag, {7}},
        {kService, 5025, C::Click, "", {{kService, 5034}}, "", 80, 1, kNoFlag, {2}},
        {kService, 5027, C::Type, "op", {}, "", 81, 10, kNoFlag, TextBytes("op", 10)},
        {kService, 5029, C::Type, "pw", {}, "", 91, 10, kNoFlag, TextBytes("pw", 10)},
        {kService, 5031, C::Type, "op2", {}, "", 101, 10, kNoFlag, TextBytes("op2", 10)},
        {kService, 5033, C::Type, "pw2", {{kService, 5035}}, "", 111, 10, kNoFlag, TextBytes("pw2", 10)},
    };
}

// Page name and control id for SCOPED_TRACE, so a failing row is named, for example the Basic
// page's 1303.
std::string Describe(const ItemRow& row) { return std::string(kPageNames[row.page]) + " " + std::to_string(row.control); }

// Adds to the window fixture a kept unit, a way to show it again with every box clear, and a way
// to change any row's control.
class SettingsItemsTest : public SettingsWindowTest {
protected:
    // The unit is copied into the member first, because Refill later passes that member's address
    // to the pages.
    void OpenUnit(const ZevlinInfo& u) {
        unit = u;
        Open({unit});
    }
    // The page shows the unit anew: its values, every box clear.
    void Refill() { S().ShowForDevice(&unit); }
    // Ticked boxes of all five pages as (page, id) pairs; a std::set is sorted, which
    // std::set_symmetric_difference needs.
    std::set<std::pair<PageIndex, int>> AllTicked() {
        std::set<std::pair<PageIndex, int>> ticked;
        for (PageIndex p : {kBasic, kAdv1, kAdv2, kSerial, kService}) {
            for (int id : TickedBoxes(Page(p))) ticked.insert({p, id});
        }
        return ticked;
    }
    // Applies a row's change to its control; only page, control, change and input are read.
    void Make(const ItemRow& row) {
        CStm32SettingsPage& page = Page(row.page);
        switch (row.change) {
        case Change::Type: Type(page, row.control, row.input); break;
        case Change::Click: ClickCheck(page, row.control); break;
        // A list position taken from the input text; std::atoi gives 0 for an empty text.
        case Change::Choose: Choose(page, row.control, std::atoi(row.input)); break;
        case Change::Address: {
            std::vector<std::string> fields(1);
            for (const char* c = row.input; *c; ++c) {
                if (*c == '.') {
                    fields.emplace_back();
                } else {
                    fields.back() += *c;
                }
            }
            // Pads a short address with empty fields or drops extra ones, so fields 0 to 3 always
            // exist for the call below.
            fields.resize(4);
            // The c_str pointers stay valid because `fields` lives until the break.
            TypeAddress(page, row.control, {fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), fields[3].c_str()});
            break;
        }
        }
    }
    // The window anew for another unit.
    void Reopen(const ZevlinInfo& u) {
        // The old window is dropped and the fake pointer cleared before OpenUnit builds the window
        // again.
        main.reset();
        fake = nullptr;
        OpenUnit(u);
    }

    // The unit shown; Refill passes its address.
    ZevlinInfo unit;
};

// For each row, on pages shown anew, change its control once, then check the boxes that changed,
// the bytes its item sends, its flag, and every other byte against a Write made with no change.
TEST_F(SettingsItemsTest, EachControlChangedTicksExactlyItsBoxAndLandsAtItsOffsetAndWidth) {
    // Two heads, so the head-2 rows have controls to change.
    OpenUnit(UnitWith(TwoHeadAnswer(), kIP, 1));
    Refill();
    // The baseline: every byte outside a row's item must match this record.
    const sZevSet unchanged = Write();
    for (const ItemRow& row : Rows()) {
        SCOPED_TRACE(Describe(row));
        // Shows the unit again, so the last row's value and ticks do not carry into this row.
        Refill();
        const auto before = AllTicked();
        Make(row);
        // The boxes whose state changed, but for the control itself when it is a check box.
        std::set<std::pair<PageIndex, int>> changed;
        const auto after = AllTicked();
        // Boxes ticked or unticked by the change alone: pairs in exactly one of the two sets.
        std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(changed, changed.end()));
        // A Click row's control is itself a check box whose state flips; for other rows the
        // control is not in the set and nothing is erased.
        changed.erase({row.page, row.control});
        EXPECT_EQ(changed, (std::set<std::pair<PageIndex, int>>(row.ticks.begin(), row.ticks.end())));

        const sZevSet sent = Write();
        const uint8_t* bytes = ZevBytes(sent);
        // The item's value bytes as sent.
        EXPECT_EQ(std::vector<uint8_t>(bytes + row.offset, bytes + row.offset + row.width), row.bytes);
        // Items without a flag byte have nothing to check here.
        if (row.flag != kNoFlag) {
            EXPECT_EQ(bytes[row.flag], 1);
        }
        // Nothing else of the record moved.
        for (int at = 0; at < kZevSetSize; ++at) {
            const bool ours = (at >= row.offset && at < row.offset + row.width) || at == row.flag;
            if (!ours) {
                EXPECT_EQ(bytes[at], ZevBytes(unchanged)[at]) << "byte " << at;
            }
        }
    }
}

// For every box of every row, ticking that box alone on pages shown anew must send only its item's
// flag, besides deviceName.
TEST_F(SettingsItemsTest, EachBoxTickedAloneSendsExactlyItsFlag) {
    OpenUnit(UnitWith(TwoHeadAnswer(), kIP, 1));
    for (const ItemRow& row : Rows()) {
        // A head row has two boxes, and each is tried alone; rows with no ticks add no case.
        for (const auto& [page, box] : row.ticks) {
            SCOPED_TRACE(std::string(kPageNames[page]) + " box " + std::to_string(box));
            Refill();
            ClickCheck(Page(page), box);
            std::set<std::string> expected{"deviceName"};  // the name always goes
            // Rows with an empty key expect deviceName alone.
            if (*row.key) expected.insert(row.key);
            EXPECT_EQ(FlagsSet(Write()), expected);
        }
    }
}

// ---- Presets --------------------------------------------------------------------------------------

// Sets an item of the expected record by its key: its value (numbers little-endian, texts as given) and
// its flag byte.
void Put(sZevSet& rec, const char* key, const std::vector<uint8_t>& value) {
    // An ASSERT in this void function returns from Put at once, and the test is marked failed.
    const ZevSetItem* item = FindZevSetItem(key);
    ASSERT_NE(item, nullptr) << key;
    ASSERT_LE(value.size(), item->size) << key;
    uint8_t* bytes = ZevBytes(rec);
    // Zeroes the whole item first, so a value shorter than the item leaves zeros after it.
    std::memset(bytes + item->offset, 0, item->size);
    std::memcpy(bytes + item->offset, value.data(), value.size());
    // The flag is ticked on every Put, so a preset's expected record has a flag for each item it
    // sets.
    bytes[item->flagOffset()] = 1;
}
// Keeps only the low item->size bytes of the little-endian form: 23 into a two-byte port gives
// {23, 0}, into a one-byte item just {23}.
void PutNumber(sZevSet& rec, const char* key, uint32_t value) {
    const ZevSetItem* item = FindZevSetItem(key);
    ASSERT_NE(item, nullptr) << key;
    const std::vector<uint8_t> le = U32(value);
    Put(rec, key, std::vector<uint8_t>(le.begin(), le.begin() + item->size));
}
// The key with "0" is head 1's item, with "1" head 2's: "listenPort" gives listenPort0 and
// listenPort1.
void PutPair(sZevSet& rec, const std::string& key, uint32_t head1, uint32_t head2) {
    PutNumber(rec, (key + "0").c_str(), head1);
    PutNumber(rec, (key + "1").c_str(), head2);
}

// What "Def. values Halvina1/2" sends, item by item.
sZevSet HalvinaRecord(bool twoHeads) {
    // Starts from all zeros, so every item not Put below must be sent as zero with its flag clear.
    sZevSet r = ZeroZevSet();
    Put(r, "deviceName", TextBytes(twoHeads ? "Halvoria" : "Halvina", 20));
    Put(r, "ipDeviceAddress", {192, 168, 1, 241});
    PutNumber(r, "ipMode", 0);
    Put(r, "ipDeviceMask", {255, 255, 255, 0});
    Put(r, "ipDeviceGate", {192, 168, 1, 1});
    Put(r, "ipDeviceDns", {8, 8, 8, 8});
    PutNumber(r, "etherLink", 0);
    // On one head the second head's listening is sent as 0.
    PutPair(r, "listenCheck", 1, twoHeads ? 1 : 0);
    PutPair(r, "listenPort", 23, 24);
    PutPair(r, "listenTimeout", 30, 30);
    PutPair(r, "newTimeout", 1, 1);
    PutPair(r, "connMode", 0, 0);
    PutPair(r, "connectPort", 1000, 1001);
    Put(r, "ipConnectName0", {0, 0, 0, 0});
    Put(r, "ipConnectName1", {0, 0, 0, 0});
    PutPair(r, "connectTimeout", 60, 60);
    PutPair(r, "outgoingTimeout", 60, 60);
    for (const char* udp : {"udpPktUseUdpInsteadTcpCheck", "udpPktLearnAddressCheck", "udpPktLearnPortCheck"}) PutPair(r, udp, 0, 0);
    PutPair(r, "cuspPktCheck", 1, twoHeads ? 1 : 0);
    PutPair(r, "tcpAccumChars", 512, 512);
    PutPair(r, "tcpWaitInterval", 0, 0);
    PutPair(r, "tcpTriggerCharCheck", 1, 1);
    PutPair(r, "tcpTriggerChar", 23, 23);
    PutPair(r, "serialPortMode", 0, 0);
    PutPair(r, "dataBaudRate", 19200, 19200);
    PutPair(r, "dataBits", 8, 8);
    PutPair(r, "dataParity", 2, 2);
    PutPair(r, "stopBits", 1, 1);
    PutPair(r, "flowControl", 0, 0);
    PutNumber(r, "systemCommand", 0);
    PutNumber(r, "exceptionAction", 0);
    PutNumber(r, "debugModeEn", 0);
    PutNumber(r, "macOwerideEn", 0);
    Put(r, "macOweride", {0, 0, 0, 0, 0, 0});
    Put(r, "reserved1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Protection unchecked with its box ticked: 0; the login texts emptied; the answer attempts untouched.
    return r;
}

// The TCP values of the heads that the Quorvel and the Modbus presets share.
void PutModbusHeads(sZevSet& r) {
    // Later Puts overwrite earlier ones, so callers apply these after the record they start from.
    PutPair(r, "listenPort", 502, 503);
    PutPair(r, "tcpAccumChars", 512, 512);
    PutPair(r, "tcpWaitInterval", 100, 100);
    PutPair(r, "tcpTriggerCharCheck", 0, 0);
    PutPair(r, "tcpTriggerChar", 255, 255);
}

sZevSet QuorvelRecord() {
    // The one-head Halvina record with the Quorvel values put over it; it never depends on the
    // head count.
    sZevSet r = HalvinaRecord(false);
    Put(r, "deviceName", TextBytes("Quorvel", 20));
    PutModbusHeads(r);
    Put(r, "ipDeviceGate", {0, 0, 0, 0});
    Put(r, "ipDeviceDns", {0, 0, 0, 0});
    PutPair(r, "listenTimeout", 60, 60);
    PutPair(r, "newTimeout", 30, 30);
    PutPair(r, "outgoingTimeout", 10, 10);
    PutPair(r, "serialPortMode", 2, 2);
    return r;
}

sZevSet ModbusRecord(bool twoHeads) {
    // The Halvina record for the same head count, with the Modbus name, no DNS and the shared
    // Modbus head values.
    sZevSet r = HalvinaRecord(twoHeads);
    Put(r, "deviceName", TextBytes(twoHeads ? "Halvoria-modbus" : "Halvina-modbus", 20));
    Put(r, "ipDeviceDns", {0, 0, 0, 0});
    PutModbusHeads(r);
    return r;
}

// What "Experim. values" sends over what the pages showed (`shown`, sent without a change).
sZevSet ExperimentalRecord(const sZevSet& shown) {
    // Starts from what the pages showed, so items the preset leaves alone must be sent as shown.
    sZevSet r = shown;
    // This name has 25 characters; TextBytes keeps 19 and the closing zero.
    Put(r, "deviceName", TextBytes("Halvoria experim. hodnoty", 20));
    PutNumber(r, "ipMode", 0);
    Put(r, "ipDeviceMask", {255, 255, 255, 0});
    Put(r, "ipDeviceGate", {0, 0, 0, 0});
    Put(r, "ipDeviceDns", {4, 0, 0, 0});
    PutNumber(r, "etherLink", 0);
    PutPair(r, "listenCheck", 1, 1);
    PutPair(r, "listenPort", 4, 5);
    PutPair(r, "listenTimeout", 4, 5);
    PutPair(r, "newTimeout", 4, 5);
    PutPair(r, "connMode", 0, 0);
    PutPair(r, "connectPort", 4, 5);
    Put(r, "ipConnectName0", {0, 0, 0, 4});
    Put(r, "ipConnectName1", {0, 0, 0, 5});
    PutPair(r, "connectTimeout", 40, 50);
    PutPair(r, "outgoingTimeout", 41, 51);
    for (const char* udp : {"udpPktUseUdpInsteadTcpCheck", "udpPktLearnAddressCheck", "udpPktLearnPortCheck"}) PutPair(r, udp, 1, 1);
    PutPair(r, "cuspPktCheck", 1, 1);
    PutPair(r, "tcpAccumChars", 4, 5);
    PutPair(r, "tcpWaitInterval", 40, 50);
    PutPair(r, "tcpTriggerCharCheck", 1, 1);
    PutPair(r, "tcpTriggerChar", 4, 5);
    PutPair(r, "serialPortMode", 3, 2);
    PutPair(r, "dataBaudRate", 200004, 2000005);
    PutPair(r, "dataBits", 5, 7);
    PutPair(r, "dataParity", 0, 1);
    PutPair(r, "stopBits", 2, 1);  // 0 is no stop-bit count of the list: "?", sent as 1
    PutPair(r, "flowControl", 2, 1);
    return r;
}

// The items (and the bytes outside them) in which two records differ.
std::vector<std::string> Differences(const sZevSet& sent, const sZevSet& expected) {
    // Marks the bytes that belong to some item, value and flag, so the second loop reports only
    // bytes outside all items.
    std::vector<bool> covered(kZevSetSize, false);
    std::vector<std::string> differ;
    int count = 0;
    // The item table; `count` is filled in by the call.
    const ZevSetItem* items = GetZevSetItems(&count);
    for (int i = 0; i < count; ++i) {
        const ZevSetItem& item = items[i];
        for (int at = item.offset; at <= item.flagOffset(); ++at) covered[static_cast<size_t>(at)] = true;
        // Compares the item's value and the one byte after it, and reports the item's key on any
        // difference.
        if (std::memcmp(ZevBytes(sent) + item.offset, ZevBytes(expected) + item.offset, item.size + 1u) != 0) differ.push_back(item.key);
    }
    for (int at = 0; at < kZevSetSize; ++at) {
        // Bytes outside every item are reported by index, for example "byte 17".
        if (!covered[static_cast<size_t>(at)] && ZevBytes(sent)[at] != ZevBytes(expected)[at]) differ.push_back("byte " + std::to_string(at));
    }
    return differ;
}

// Each preset button, and the experimental values, on a one-head and then a two-head unit; an
// empty difference list means the record sent matches the expected one.
TEST_F(SettingsItemsTest, EveryPresetSendsItsValuesOnAOneHeadAndATwoHeadUnit) {
    const struct {
        const char* name;
        int button;
        // Captureless lambdas convert to this plain function pointer, so each preset can drop or
        // pass on the head count.
        sZevSet (*expected)(bool twoHeads);
    } presets[] = {
        {"Halvina1/2", IDC_BUTTON_DEFAULTS_HALVINA, [](bool two) { return HalvinaRecord(two); }},
        {"Quorvel", IDC_BUTTON_DEFAULTS_QUORVEL, [](bool) { return QuorvelRecord(); }},  // always one head
        {"Modbus Halvina", IDC_BUTTON_DEFAULTS_MODBUS, [](bool two) { return ModbusRecord(two); }},
    };
    for (const bool twoHeads : {false, true}) {
        // The window is rebuilt for each head count; the one-head unit uses the plain known answer
        // and 0 where the two-head one uses 1.
        Reopen(UnitWith(twoHeads ? TwoHeadAnswer() : KnownAnswer(), kIP, twoHeads ? 1 : 0));
        for (const auto& preset : presets) {
            SCOPED_TRACE(std::string(preset.name) + (twoHeads ? ", two heads" : ", one head"));
            // Shows the unit again before each preset, so the previous preset's values and ticks
            // are gone.
            Refill();
            Click(preset.button);
            EXPECT_EQ(Differences(Write(), preset.expected(twoHeads)), std::vector<std::string>{});
        }
        // This trace covers the rest of the loop body, the experimental check below.
        SCOPED_TRACE(std::string("Experim. values") + (twoHeads ? ", two heads" : ", one head"));
        Refill();
        // What the pages show, sent with no change, is the base the experimental values are
        // expected over.
        const sZevSet shown = Write();
        // The Write above is followed by a fresh show, so the preset starts from the same pages.
        Refill();
        S().SetExperimentalValues();  // its button shows under the test switch only
        EXPECT_EQ(Differences(Write(), ExperimentalRecord(shown)), std::vector<std::string>{});
    }
}

// ---- The edge cases of Write and Read -------------------------------------------------------------

TEST_F(SettingsItemsTest, TheAddressChangeIsAnnouncedOnlyForATickedNewAddress) {
    // Three cases: a new address ticked is announced; the same new address unticked is not; the
    // unit's own address typed and ticked is not either.
    OpenUnit(UnitWith(TwoHeadAnswer(), kIP, 1));
    const struct {
        const char* typed;
        bool ticked;
        bool announced;
    } cases[] = {{"10.0.0.77", true, true}, {"10.0.0.77", false, false}, {"10.0.0.20", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.ticked ? " ticked" : " unticked"));
        Refill();
        // A one-off row only for Make: Basic page, control 1311, typed as an address.
        Make(ItemRow{kBasic, 1311, Change::Address, c.typed, {}, "", 0, 0, 0, {}});
        // Typing the address ticks 1355, so one click clears it again.
        if (!c.ticked) ClickCheck(S().m_pageBasic, 1355);
        const sZevSet sent = Write();
        // The question always names the unit's current address, 10.0.0.20.
        std::wstring question = L"Are you sure to send new config to IP 10.0.0.20?";
        if (c.announced) question += L"\n\nBe careful, the IP address will change from 10.0.0.20 to 10.0.0.77!";
        // Two message boxes must have been shown; only the first one's text is checked.
        ASSERT_EQ(lastBoxes.size(), 2u);
        EXPECT_EQ(Ws(lastBoxes[0].text), question);
        EXPECT_EQ(sent.ipDeviceAddressFlag, c.ticked ? 1 : 0);
        // Unticked, the typed bytes are still in the record, without their flag.
        CString bytes;
        // Turns the four sent bytes back into dotted text to compare with what was typed.
        BytesToIPv4Text(sent.ipDeviceAddress, &bytes);
        // Widens the typed ASCII text character by character.
        EXPECT_EQ(Ws(bytes), std::wstring(c.typed, c.typed + std::strlen(c.typed)));
    }
}

// A list value the unit reports outside its list shows as "?", and even with its box ticked it is
// sent as 0 without its flag.
TEST_F(SettingsItemsTest, AListValueTheUnitReportedOutsideTheListIsSentWithoutItsFlag) {
    const struct {
        int combo, box;
        // Pointers to members let one loop set and read ipMode or etherLink and their flags.
        uint8_t sZevSet::*value;
        uint8_t sZevSet::*flag;
        uint8_t reported;
    } cases[] = {
        {1309, 1354, &sZevSet::ipMode, &sZevSet::ipModeFlag, 2},
        {1319, 1359, &sZevSet::etherLink, &sZevSet::etherLinkFlag, 3},
        {1319, 1359, &sZevSet::etherLink, &sZevSet::etherLinkFlag, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combo);
        sZevSet answer = TwoHeadAnswer();
        answer.*c.value = c.reported;
        // The reported value is marked valid, so the window reads it from the answer.
        answer.*c.flag = 1;
        // Rebuilds the window so it shows this answer.
        Reopen(UnitWith(answer, kIP, 1));
        EXPECT_EQ(Text(S().m_pageBasic, c.combo), L"?");
        ClickCheck(S().m_pageBasic, c.box);
        const sZevSet sent = Write();
        // The value goes as 0 even though the unit reported something else.
        EXPECT_EQ(sent.*c.value, 0);
        EXPECT_EQ(sent.*c.flag, 0);
    }
}

// After each Read, a head's three fields on the Basic page are open only while the head listens,
// and its trigger field only while its trigger check is on; each of these needs both its value and
// its flag at 1.
TEST_F(SettingsItemsTest, ReadOpensTheBasicPagesHeadFieldsByTheHeadsListening) {
    OpenUnit(UnitWith(TwoHeadAnswer(), kIP, 1));
    // Aggregate initialisation follows this field order: {0, 1, 1, 1, 1, 1, 1, 1} clears only
    // listen0.
    struct Listening {
        uint8_t listen0, listen0Flag, trigger0, trigger0Flag, listen1, listen1Flag, trigger1, trigger1Flag;
    };
    // Every value and flag at 1; the reads with this answer check that every field opens again
    // after a closing case.
    const Listening all{1, 1, 1, 1, 1, 1, 1, 1};
    const struct {
        Listening answer;
        std::map<int, bool> enabled;  // 3003, 3007, 3013 (head 1), 3021, 3025, 3031 (head 2)
    } reads[] = {
        {all, {{3003, true}, {3007, true}, {3013, true}, {3021, true}, {3025, true}, {3031, true}}},
        {{0, 1, 1, 1, 1, 1, 1, 1}, {{3003, false}, {3007, false}, {3013, false}, {3021, true}, {3025, true}, {3031, true}}},
        {all, {{3003, true}, {3007, true}, {3013, true}, {3021, true}, {3025, true}, {3031, true}}},
        {{1, 0, 1, 1, 1, 1, 1, 1}, {{3003, false}, {3007, false}, {3013, false}, {3021, true}, {3025, true}, {3031, true}}},
        {{1, 1, 0, 1, 1, 1, 1, 1}, {{3003, true}, {3007, true}, {3013, false}, {3021, true}, {3025, true}, {3031, true}}},
        {{1, 1, 1, 0, 1, 1, 1, 1}, {{3003, true}, {3007, true}, {3013, false}, {3021, true}, {3025, true}, {3031, true}}},
        {all, {{3003, true}, {3007, true}, {3013, true}, {3021, true}, {3025, true}, {3031, true}}},
        {{1, 1, 1, 1, 0, 1, 1, 1}, {{3003, true}, {3007, true}, {3013, true}, {3021, false}, {3025, false}, {3031, false}}},
        {{1, 1, 1, 1, 1, 0, 1, 1}, {{3003, true}, {3007, true}, {3013, true}, {3021, false}, {3025, false}, {3031, false}}},
        {{1, 1, 1, 1, 1, 1, 0, 1}, {{3003, true}, {3007, true}, {3013, true}, {3021, true}, {3025, true}, {3031, false}}},
        {{1, 1, 1, 1, 1, 1, 1, 0}, {{3003, true}, {3007, true}, {3013, true}, {3021, true}, {3025, true}, {3031, false}}},
        {all, {{3003, true}, {3007, true}, {3013, true}, {3021, true}, {3025, true}, {3031, true}}},
    };
    // The case index, for the trace.
    int n = 0;
    for (const auto& r : reads) {
        SCOPED_TRACE(n++);
        sZevSet answer = TwoHeadAnswer();
        answer.listenCheck0 = r.answer.listen0, answer.listenCheck0Flag = r.answer.listen0Flag;
        answer.tcpTriggerCharCheck0 = r.answer.trigger0, answer.tcpTriggerCharCheck0Flag = r.answer.trigger0Flag;
        answer.listenCheck1 = r.answer.listen1, answer.listenCheck1Flag = r.answer.listen1Flag;
        answer.tcpTriggerCharCheck1 = r.answer.trigger1, answer.tcpTriggerCharCheck1Flag = r.answer.trigger1Flag;
        // Queues this answer for the Read that the next click starts.
        fake->readAnswers.push_back(UnitWith(answer, kIP, 1));
        Click(IDC_BUTTON_READ);
        // Head 1's listening off closes 3003, 3007 and 3013; its trigger check off closes only
        // 3013; head 2 maps the same way to 3021, 3025 and 3031.
        for (const auto& [id, enabled] : r.enabled) EXPECT_EQ(Enabled(S().m_pageBasic, id), enabled) << id;
        // The boxes of the head fields follow the window, not the listening.
        for (int box : {3004, 3009, 3015, 3022, 3027, 3033}) EXPECT_TRUE(Enabled(S().m_pageBasic, box)) << box;
    }
    // Shown anew for the unit, every head field is open again, whatever the record says.
    sZevSet quiet = TwoHeadAnswer();
    // Both heads' listening values are cleared in the record.
    quiet.listenCheck0 = 0;
    quiet.listenCheck1 = 0;
    // Kept as a local so its address stays valid for the rest of the test.
    const ZevlinInfo quietUnit = UnitWith(quiet, kIP, 1);
    S().ShowForDevice(&quietUnit);
    // Every head field must be open, although the record says neither head listens.
    for (int id : {3003, 3007, 3013, 3021, 3025, 3031}) EXPECT_TRUE(Enabled(S().m_pageBasic, id)) << id;
}

} // namespace
