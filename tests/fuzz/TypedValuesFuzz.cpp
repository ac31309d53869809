// libFuzzer target for the readers of what a user types into the settings pages' fields: dotted
// addresses, the fields of an address control, MAC texts, byte lists and names cut to a record's field.
// The input, read as UTF-8, is the text; its first byte also picks a count and a field size. What a
// reader accepts must come back the same through the matching writer; what it refuses gives its fallback.
#include "net/TypedValues.h"

#include "FuzzText.h"
#include "core/TextHelpers.h"
#include "net/AddressText.h"
#include "platform/winapi/CodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using zf::fuzz::Check;

namespace {

void CheckDottedAddress(const CString& text) {
    uint8_t bytes[4] = {9, 9, 9, 9};
    if (ReadDottedIPv4Bytes(text, bytes)) {
        CString again;
        Check(BytesToIPv4Text(bytes, &again) == 1);
        uint8_t bytes2[4] = {};
        Check(ReadDottedIPv4Bytes(again, bytes2));
        for (int i = 0; i < 4; ++i) Check(bytes[i] == bytes2[i]);
        // The strict reader takes the same text written out.
        int v[4] = {};
        Check(ParseIPv4Text(again, v, nullptr) == 1);
    } else {
        for (const uint8_t b : bytes) Check(b == 0);
    }
    Check(ReadDottedIPv4Bytes(text, nullptr) == ReadDottedIPv4Bytes(text, bytes));
}

void CheckAddressFields(const CString& text) {
    // The text cut at dots gives the four fields of an address control.
    const std::vector<CString> parts = zf::fuzz::Fields(text, L'.', 4);
    std::array<int, 4> fields{};
    for (size_t i = 0; i < 4; ++i) {
        fields[i] = ReadAddressField(parts[i]);
        CString trimmed(parts[i]);
        trimmed.Trim();
        Check((fields[i] == -1) == trimmed.IsEmpty());
        Check(fields[i] >= -1);
        if (fields[i] >= 0 && fields[i] < 100000) {
            // A number read back from its own digits is the same number.
            CString digits;
            digits.Format(L"%d", fields[i]);
            Check(ReadAddressField(digits) == fields[i]);
        }
    }
    const TypedAddress typed = CheckTypedAddress(fields);
    if (typed == TypedAddress::Complete) {
        uint8_t bytes[4];
        for (size_t i = 0; i < 4; ++i) {
            Check(fields[i] >= 0 && fields[i] <= 255);
            bytes[i] = static_cast<uint8_t>(fields[i]);
        }
        CString written;
        BytesToIPv4Text(bytes, &written);
        uint8_t again[4] = {};
        Check(ReadDottedIPv4Bytes(written, again));
        for (int i = 0; i < 4; ++i) Check(again[i] == bytes[i]);
    } else if (typed == TypedAddress::OutOfRange) {
        bool anyAbove = false;
        for (const int f : fields) {
            Check(f >= 0);
            anyAbove = anyAbove || f > 255;
        }
        Check(anyAbove);
    }
}

void CheckMac(const CString& text) {
    uint8_t mac[6] = {1, 1, 1, 1, 1, 1};
    if (ReadMacBytesOrNone(text, mac)) {
        CString again;
        Check(MacBytesToText(mac, &again) == 1);
        uint8_t mac2[6] = {};
        Check(ReadMacBytesOrNone(again, mac2) && CompareMacBytes(mac, mac2) == 0);
    } else {
        for (const uint8_t b : mac) Check(b == 0xFF);
    }
}

void CheckByteList(const CString& text, int count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count > 0 ? count : 1), 0xAA);
    const int n = ReadByteList(text, bytes.data(), count);
    if (count <= 0) {
        Check(n == -1 && bytes[0] == 0xAA);
        return;
    }
    Check(n == count);
    // Written out as numbers and read again, the bytes are the same.
    std::vector<int> values(bytes.begin(), bytes.end());
    CString written;
    FormatIntList(values.data(), count, &written, 0, -1, L',');
    std::vector<uint8_t> again(static_cast<size_t>(count), 0x55);
    Check(ReadByteList(written, again.data(), count) == count && again == bytes);
    Check(ReadByteList(text, nullptr, count) == -1);
}

void CheckCut(const CString& text, int fieldSize) {
    const CString cut = CutToUtf8Field(text, fieldSize);
    Check(cut.GetLength() <= text.GetLength());
    Check(text.Left(cut.GetLength()) == cut);
    const size_t room = fieldSize > 0 ? static_cast<size_t>(fieldSize - 1) : 0;
    Check(zf::cp::EncodeUtf8(cut.view()).size() <= room);
    if (cut.GetLength() < text.GetLength()) {
        // The next whole character would not fit.
        int next = cut.GetLength() + 1;
        if (text[cut.GetLength()] >= 0xD800 && text[cut.GetLength()] <= 0xDBFF && text[next] >= 0xDC00 && text[next] <= 0xDFFF) ++next;
        Check(zf::cp::EncodeUtf8(text.Left(next).view()).size() > room);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text = zf::fuzz::Utf8Text(data, size);
    const int param = size > 0 ? static_cast<int>(data[0]) - 8 : 0;

    CheckDottedAddress(text);
    CheckAddressFields(text);
    CheckMac(text);
    CheckByteList(text, param % 40);
    CheckCut(text, param % 64);
    return 0;
}
