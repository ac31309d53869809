// libFuzzer target for the reader of the network report that the own-MAC functions run and read: the input
// is the report file, cut into lines as the reader takes them from it; its first byte also picks the address
// whose adapter is looked for. A MAC given out is six byte values and their text; without one the outputs
// say so, and asked for no address the adapter reader finds the report's first MAC as the first reader does.
#include "net/AddressText.h"
#include "net/OwnMac.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using zf::fuzz::Check;

namespace {

// The report's lines as the reader gets them from the file: pieces of up to 2,047 bytes ending at a line
// feed, each up to its first NUL, without the line end.
std::vector<CStringA> ReportLines(const uint8_t* data, size_t size) {
    std::vector<CStringA> lines;
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && end - pos < 2047) {
            if (data[end++] == '\n') break;
        }
        const char* piece = reinterpret_cast<const char*>(data + pos);
        size_t n = strnlen(piece, end - pos);
        while (n > 0 && (piece[n - 1] == '\n' || piece[n - 1] == '\r')) --n;
        lines.emplace_back(piece, static_cast<int>(n));
        pos = end;
    }
    return lines;
}

// A MAC handed out: six byte values and their text.
void CheckMac(const int* values, const CString& text) {
    for (int i = 0; i < 6; ++i) Check(values[i] >= 0 && values[i] <= 255);
    CString expected;
    expected.Format(L"%02X-%02X-%02X-%02X-%02X-%02X", values[0], values[1], values[2], values[3], values[4], values[5]);
    Check(text == expected);
}

CString AddressOf(const uint8_t* data, size_t size) {
    static const wchar_t* const kFixed[] = {L"", L"127.0.0.1", L"10.1.1.1", L"localhost"};
    if (size == 0 || data[0] < 0xF0) return kFixed[size == 0 ? 0 : data[0] % 4];
    // An address of the report itself: the four bytes after the first.
    int ip[4] = {};
    for (size_t i = 0; i < 4; ++i) ip[i] = i + 1 < size ? data[i + 1] : 0;
    CString text;
    IntsToIPv4Text(ip, &text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<CStringA> lines = ReportLines(data, size);
    const CString szIP = AddressOf(data, size);

    int first[6] = {-7, -7, -7, -7, -7, -7};
    CString firstText = L"untouched";
    const int nFirst = zf::net::ReadFirstMacFromReport(lines, first, &firstText);
    Check(nFirst == 0 || nFirst == 1);
    if (nFirst) {
        CheckMac(first, firstText);
    } else {
        Check(firstText.IsEmpty());
        for (const int v : first) Check(v == -7);
    }

    int values[6] = {-7, -7, -7, -7, -7, -7};
    CString text = L"untouched";
    CString adapter = L"untouched";
    const int nForIp = zf::net::ReadMacForIpFromReport(lines, szIP, values, &text, &adapter);
    Check(nForIp == 0 || nForIp == 1);
    if (nForIp) {
        CheckMac(values, text);
    } else {
        Check(text.IsEmpty());
        for (const int v : values) Check(v == 0);
    }
    Check(adapter != L"untouched" && adapter.Find(L'\n') < 0 && adapter.Find(L'\r') < 0);
    // Asked for no address, the adapter reader hands out the report's first MAC.
    if (szIP.IsEmpty()) {
        Check(nForIp == nFirst);
        if (nFirst) Check(text == firstText && adapter.IsEmpty());
    }
    // Without outputs nothing changes in the result.
    Check(zf::net::ReadMacForIpFromReport(lines, szIP, nullptr, nullptr, nullptr) == nForIp);
    Check(zf::net::ReadFirstMacFromReport(lines, nullptr, nullptr) == nFirst);
    return 0;
}
