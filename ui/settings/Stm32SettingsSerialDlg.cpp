/*
 * Shows and collects each head's serial port settings through six pairs of combo boxes. Every item
 * table row is Own, so the base class uses the table only for boxes, head enabling and flag
 * offsets, while FillFromDevice and CollectIntoRecord here move the values themselves. InitCombos
 * fills both combos of a pair from one list. Mode, parity and flow control are stored as list
 * positions, data bits and stop bits as item data, and the baud rate as the combo's text, so a
 * typed rate also counts. On collection each value is range-checked and replaced by a fixed
 * fallback when out of range.
 */
#include "ui/settings/Stm32SettingsSerialDlg.h"

#include "core/ValueText.h"
#include "ui/controls/ControlValues.h"
#include "ui/dialogs/DialogTemplates.h"
#include "ui/settings/SettingsPageControls.h"

#include <span>

namespace {

// An entry's text and its item data; lists read by position keep 0 as data.
struct ListItem {
    const wchar_t* text;
    DWORD_PTR data;
};

constexpr ListItem kModes[] = {{L"RS-232", 0}, {L"DEBUG", 0}, {L"RS-485 Half-Duplex", 0}, {L"RS-485 Full-Duplex", 0}};
// Each entry's text is its own rate, so parsing the combo's text gives the same number as the
// entry's item data.
constexpr ListItem kBaudRates[] = {{L"115200", 115200}, {L"57600", 57600}, {L"38400", 38400}, {L"19200", 19200},
                                   {L"9600", 9600},     {L"4800", 4800},   {L"2400", 2400},   {L"1200", 1200},
                                   {L"300", 300},       {L"Custom", 0}};
constexpr ListItem kDataBits[] = {{L"8", 8}, {L"7", 7}, {L"6", 6}, {L"5", 5}};
constexpr ListItem kParities[] = {{L"None", 0}, {L"Odd", 0}, {L"Even", 0}};
constexpr ListItem kStopBits[] = {{L"1", 1}, {L"2", 2}};
constexpr ListItem kFlowControls[] = {{L"None", 0}, {L"XOnOff", 0}, {L"RTS", 0}};

constexpr uint32_t kFallbackBaudRate = 19200;
// TakeBaudRate replaces rates above this with kFallbackBaudRate.
constexpr int kHighestBaudRate = 0x1000000;

} // namespace

// Each row gives the control, its box, the value and flag offsets, the kind and the head. Fields
// ending in 0 belong to head 1 and those ending in 1 to head 2.
CStm32SettingsSerialDlg::CStm32SettingsSerialDlg() : CStm32SettingsPage(SerialPageTemplate()) {
    using K = PageItemKind;
    SetItems({
        {4072, 4075, ZEV_ITEM(serialPortMode0), K::Own, 1}, {4073, 4074, ZEV_ITEM(serialPortMode1), K::Own, 2},
        {4077, 4080, ZEV_ITEM(dataBaudRate0), K::Own, 1},   {4078, 4079, ZEV_ITEM(dataBaudRate1), K::Own, 2},
        {4084, 4082, ZEV_ITEM(dataBits0), K::Own, 1},       {4085, 4083, ZEV_ITEM(dataBits1), K::Own, 2},
        {4089, 4087, ZEV_ITEM(dataParity0), K::Own, 1},     {4090, 4088, ZEV_ITEM(dataParity1), K::Own, 2},
        {4094, 4092, ZEV_ITEM(stopBits0), K::Own, 1},       {4095, 4093, ZEV_ITEM(stopBits1), K::Own, 2},
        {4099, 4097, ZEV_ITEM(flowControl0), K::Own, 1},    {4100, 4098, ZEV_ITEM(flowControl1), K::Own, 2},
    });
}

// Each combo is emptied first, so calling this again does not duplicate entries. It ends with no
// known value until FillFromDevice or a preset sets one. Only the mode, baud rate and flow-control
// lists get a fitted drop width.
void CStm32SettingsSerialDlg::InitCombos() {
    const struct {
        int ids[2];
        std::span<const ListItem> items;
        bool fitWidth;
    } lists[] = {{{4072, 4073}, kModes, true},     {{4077, 4078}, kBaudRates, true}, {{4084, 4085}, kDataBits, false},
                 {{4089, 4090}, kParities, false}, {{4094, 4095}, kStopBits, false}, {{4099, 4100}, kFlowControls, true}};
    for (const auto& list : lists) {
        for (int id : list.ids) {
            CComboBox& combo = Combo(id);
            combo.ResetContent();
            for (size_t i = 0; i < list.items.size(); ++i) {
                // Inserting at i keeps the table order, and the data goes to the index
                // InsertString returns.
                const int at = combo.InsertString(static_cast<int>(i), list.items[i].text);
                combo.SetItemData(at, list.items[i].data);
            }
            if (list.fitWidth) FitComboDropWidth(&combo);
            SetComboSelOrUnknown(&combo, -1);
        }
    }
}

// Only a valid rate falls back to text. For example, a valid 250000, which no entry holds, clears
// the selection and shows the number. An invalid one stays as ShowComboDataOrUnknown left it.
void CStm32SettingsSerialDlg::ShowBaudRate(int combo, int box, uint32_t value, BYTE valid) {
    const int rate = static_cast<int>(value);
    if (!ShowComboDataOrUnknown(&Combo(combo), rate, &Check(box), valid) && valid) {
        // A rate the list does not have shows as its number.
        Combo(combo).SetCurSel(-1);
        Combo(combo).SetWindowText(FormatLevelText(rate, 2147483647));
    }
}

void CStm32SettingsSerialDlg::FillFromDevice() {
    sZevSet rec;
    if (!ReadKeptRecord(rec)) return;
    ShowComboSelOrUnknown(&Combo(4072), rec.serialPortMode0, &Check(4075), rec.serialPortMode0Flag);
    ShowComboSelOrUnknown(&Combo(4073), rec.serialPortMode1, &Check(4074), rec.serialPortMode1Flag);
    ShowBaudRate(4077, 4080, rec.dataBaudRate0.Get(), rec.dataBaudRate0Flag);
    ShowBaudRate(4078, 4079, rec.dataBaudRate1.Get(), rec.dataBaudRate1Flag);
    ShowComboDataOrUnknown(&Combo(4084), rec.dataBits0, &Check(4082), rec.dataBits0Flag);
    ShowComboDataOrUnknown(&Combo(4085), rec.dataBits1, &Check(4083), rec.dataBits1Flag);
    ShowComboSelOrUnknown(&Combo(4089), rec.dataParity0, &Check(4087), rec.dataParity0Flag);
    ShowComboSelOrUnknown(&Combo(4090), rec.dataParity1, &Check(4088), rec.dataParity1Flag);
    ShowComboDataOrUnknown(&Combo(4094), rec.stopBits0, &Check(4092), rec.stopBits0Flag);
    ShowComboDataOrUnknown(&Combo(4095), rec.stopBits1, &Check(4093), rec.stopBits1Flag);
    ShowComboSelOrUnknown(&Combo(4099), rec.flowControl0, &Check(4097), rec.flowControl0Flag);
    ShowComboSelOrUnknown(&Combo(4100), rec.flowControl1, &Check(4098), rec.flowControl1Flag);
}

uint32_t CStm32SettingsSerialDlg::TakeBaudRate(int combo) {
    // Typed or chosen; "Custom" (0), nothing sensible or more than the units can do gives 19200.
    const int rate = ParseIntInRange(Combo(combo).GetWindowText(), 0, 2147483647);
    return rate <= 0 || rate > kHighestBaudRate ? kFallbackBaudRate : static_cast<uint32_t>(rate);
}

// Example for data bits: with "5" selected this gives 5. With nothing selected, valid stays 0 and
// the fallback 8 is used. Data outside min..max also gives the fallback.
uint8_t CStm32SettingsSerialDlg::TakeItemData(int combo, int min, int max, int fallback) {
    int valid = 0;
    const auto data = static_cast<long long>(GetComboItemData(&Combo(combo), &valid));
    return static_cast<uint8_t>(valid && data >= min && data <= max ? data : fallback);
}

// Only positions above max are replaced. No selection yields position 0 from GetComboSelU8, not
// the fallback. For parity with max 2, positions 0, 1 and 2 are kept.
uint8_t CStm32SettingsSerialDlg::TakePosition(int combo, int max, int fallback) {
    const BYTE position = GetComboSelU8(&Combo(combo));
    return position > max ? static_cast<uint8_t>(fallback) : position;
}

// Values are written whether or not their boxes are ticked. The flag bytes are written afterwards
// from the item table's boxes, the same way TakeItem writes them for non-Own rows.
void CStm32SettingsSerialDlg::CollectIntoRecord() {
    sZevSet* out = RecordToWrite();
    if (!out) return;
    // The max values match the list lengths: four modes give 0..3, and three parities or three
    // flow controls give 0..2.
    out->serialPortMode0 = TakePosition(4072, 3, 0);
    out->serialPortMode1 = TakePosition(4073, 3, 0);
    out->dataBaudRate0.Set(TakeBaudRate(4077));
    out->dataBaudRate1.Set(TakeBaudRate(4078));
    out->dataBits0 = TakeItemData(4084, 5, 8, 8);
    out->dataBits1 = TakeItemData(4085, 5, 8, 8);
    out->dataParity0 = TakePosition(4089, 2, 2);
    out->dataParity1 = TakePosition(4090, 2, 2);
    out->stopBits0 = TakeItemData(4094, 1, 2, 1);
    out->stopBits1 = TakeItemData(4095, 1, 2, 1);
    out->flowControl0 = TakePosition(4099, 2, 0);
    out->flowControl1 = TakePosition(4100, 2, 0);
    uint8_t* bytes = ZevBytes(*out);
    for (const PageItem& item : Items()) bytes[item.flagOffset] = IsChecked(&Check(item.box)) ? 1 : 0;
}
