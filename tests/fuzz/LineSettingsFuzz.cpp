// libFuzzer target for the serial ports' texts: the input, read as UTF-8, is a line-settings text ("19200,8-E-1")
// and a port name ("COM3", "/dev/ttyS2"). Settings that were read are in their ranges and come back the same
// through the writer; a reading that fails stores only values in range; a port name is a COM name exactly
// when its number says so. The input's first bytes also give a record for the writer and back.
#include "net/SerialPorts.h"

#include "FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using zf::fuzz::Check;

namespace {

constexpr int kUnset = -77;

bool InRange(const SerialPortSettings& s) {
    return s.nBaud >= 0 && s.nDataBits >= 4 && s.nDataBits <= 8 && s.nParity >= 0 && s.nParity <= 4 && s.nStopBits >= 0 &&
           s.nStopBits <= 2;
}

bool Same(const SerialPortSettings& a, const SerialPortSettings& b) {
    return a.nBaud == b.nBaud && a.nDataBits == b.nDataBits && a.nParity == b.nParity && a.nStopBits == b.nStopBits;
}

void CheckLineSettings(const CString& text) {
    Check(ParseLineSettings(text, nullptr) == 0);
    SerialPortSettings s;
    s.nBaud = s.nDataBits = s.nParity = s.nStopBits = kUnset;
    const int ok = ParseLineSettings(text, &s);
    Check(ok == 0 || ok == 1);
    if (ok) {
        Check(InRange(s));
        SerialPortSettings again;
        Check(ParseLineSettings(FormatLineSettings(&s), &again) == 1 && Same(again, s));
        return;
    }
    // What a failed reading stored before it stopped is in range; the rest is untouched.
    Check(s.nBaud == kUnset || s.nBaud >= 0);
    Check(s.nDataBits == kUnset || (s.nDataBits >= 4 && s.nDataBits <= 8));
    Check(s.nParity == kUnset || (s.nParity >= 0 && s.nParity <= 4));
    Check(s.nStopBits == kUnset);
}

// A record of any values: the writer always writes, and settings in range come back the same.
void CheckWriter(const uint8_t* data, size_t size) {
    if (size < 7) return;
    SerialPortSettings s;
    std::memcpy(&s.nBaud, data, 4);
    s.nDataBits = static_cast<int8_t>(data[4]);
    s.nParity = static_cast<int8_t>(data[5]);
    s.nStopBits = static_cast<int8_t>(data[6]);
    const CString text = FormatLineSettings(&s);
    Check(!text.IsEmpty());
    SerialPortSettings again;
    if (InRange(s)) Check(ParseLineSettings(text, &again) == 1 && Same(again, s));
    Check(FormatLineSettings(nullptr).IsEmpty());
}

void CheckPortName(const CString& text) {
    const int n = GetComPortNumber(text);
    Check(n == -1 || n >= 1);
    int parsed = kUnset;
    Check(ParseComPortName(text, &parsed) == (n >= 0 ? 1 : 0) && parsed == n);
    CString upper = text;
    upper.MakeUpper();
    if (n >= 1) {
        CString name;
        name.Format(L"COM%i", n);
        Check(upper == name);
        CString device;
        device.Format(L"\\\\.\\COM%i", n);
        Check(GetComPortFileName(text) == (n > 9 ? device : text));
    } else {
        Check(GetComPortFileName(text) == text);
    }
    // A plain text ends at its first NUL.
    Check(GetComPortFileNameFromText(text.GetString()) == GetComPortFileName(CString(text.GetString())));
    Check(GetComPortFileNameFromText(nullptr).IsEmpty());

    // A tty name is a COM name from COM1 to COM20, the trimmed lower-case text, or the text itself.
    const CString com = TtyNameToComName(text);
    CString lower = text;
    lower.Trim();
    lower.MakeLower();
    const int m = GetComPortNumber(com);
    Check(com == text || com == lower || (m >= 1 && m <= 20));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString text = zf::fuzz::Utf8Text(data, size);
    CheckLineSettings(text);
    CheckWriter(data, size);
    CheckPortName(text);
    return 0;
}
