/*
 * Opens and configures COM ports, probes COM1 to COM20 by opening and closing each, and converts
 * between port numbers and their name forms and between line settings and their
 * "baud,bits-parity-stop" text. OpenSerialPort builds its line settings with ControlBlockFor and
 * hands any failure to CloseSerialPort, so a caller gets either an open, configured handle or
 * INVALID_HANDLE_VALUE. Port names reach the device through GetComPortFileName, which relies on
 * GetComPortNumber to tell COM names from other text. The only state shared between functions is
 * the constants.
 */
#include "net/SerialPorts.h"

#include "platform/posix/SerialComm.h"
#include "platform/winapi/Crt.h"

#include <algorithm>

namespace {

constexpr int kScannedPorts = 20;
// All four purge flags abort pending reads and writes and empty both driver queues, both after
// opening and before closing.
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

CString ComName(int nPort) {
    CString name;
    name.Format(L"COM%i", nPort);
    return name;
}

// The product family's line settings: every field that is not set here is 0 (flow control, DTR and
// RTS off, no special characters, no limits).
DCB ControlBlockFor(int nBaud, int nDataBits, int nParity, int nStopBits) {
    DCB dcb;
    dcb.DCBlength = sizeof(DCB);
    // A value below 0 selects the default; 0 and above pass through unchecked. fParity follows
    // nParity rather than the resolved value, so the default -1 turns checking on (even parity),
    // while an explicit 0 (none) turns it off.
    dcb.BaudRate = static_cast<DWORD>(nBaud < 0 ? 19200 : nBaud);
    dcb.ByteSize = static_cast<BYTE>(nDataBits < 0 ? 8 : nDataBits);
    dcb.Parity = static_cast<BYTE>(nParity < 0 ? EVENPARITY : nParity);
    dcb.fParity = nParity != 0 ? 1 : 0;
    dcb.StopBits = static_cast<BYTE>(nStopBits < 0 ? ONESTOPBIT : nStopBits);
    dcb.fBinary = 1;
    dcb.fTXContinueOnXoff = 1;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    return dcb;
}

// The letters follow the platform codes in the order N, O, E, M, S, the same order as
// FormatLineSettings' table, so a parsed code formats back to its letter; '?' reads as none and -1
// marks an unknown letter.
int ParityCode(wchar_t letter) {
    switch (letter) {
    case L'N': return 0;
    case L'O': return 1;
    case L'E': return 2;
    case L'M': return 3;
    case L'S': return 4;
    case L'?': return 0;
    default: return -1;
    }
}

// Only the exact texts match, so "1.0" or "1 " gives -1.
int StopBitsCode(const CString& text) {
    if (text == L"1" || text == L"?") return 0;
    if (text == L"1.5") return 1;
    if (text == L"2") return 2;
    return -1;
}

} // namespace

// Once phPort is known to be non-null, *phPort always ends either open and configured or at
// INVALID_HANDLE_VALUE, so CloseSerialPort can be called on it unconditionally.
int OpenSerialPort(const CString& szComPort, HANDLE* phPort, int nBaud, int nDataBits, int nParity, int nStopBits) {
    if (!phPort) return 0;
    *phPort = INVALID_HANDLE_VALUE;
    if (szComPort.IsEmpty()) return 0;
    *phPort = CreateFileW(GetComPortFileName(szComPort), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (*phPort == INVALID_HANDLE_VALUE) return 0;
    DCB dcb;
    // The state GetCommState fills in is then replaced whole by ControlBlockFor, so no setting the
    // driver held before is kept.
    bool ok = SetupComm(*phPort, 2048, 2048) && GetCommState(*phPort, &dcb);
    if (ok) {
        dcb = ControlBlockFor(nBaud, nDataBits, nParity, nStopBits);
        ok = SetCommState(*phPort, &dcb) && PurgeComm(*phPort, kPurgeAll);
    }
    if (ok) {
        COMMTIMEOUTS timeouts;
        // With a 1 ms interval and a 1 ms total, a read returns almost at once with whatever bytes
        // have arrived; a write of 100 bytes may take up to 10 × 100 + 1 = 1,001 ms.
        timeouts.ReadIntervalTimeout = 1;
        timeouts.ReadTotalTimeoutMultiplier = 0;
        timeouts.ReadTotalTimeoutConstant = 1;
        timeouts.WriteTotalTimeoutMultiplier = 10;
        timeouts.WriteTotalTimeoutConstant = 1;
        ok = SetCommTimeouts(*phPort, &timeouts);
    }
    if (!ok) {
        // Closing here also resets *phPort, so the result is the same whether CreateFileW or a
        // later setup call failed.
        CloseSerialPort(phPort);
        return 0;
    }
    return 1;
}

int CloseSerialPort(HANDLE* phPort) {
    // A null pointer or an already closed handle counts as success, so closing twice does nothing
    // more.
    if (!phPort || *phPort == INVALID_HANDLE_VALUE) return 1;
    // An empty event mask releases any pending wait for comm events before the handle is closed.
    SetCommMask(*phPort, 0);
    PurgeComm(*phPort, kPurgeAll);
    const BOOL closed = CloseHandle(*phPort);
    *phPort = INVALID_HANDLE_VALUE;
    return closed ? 1 : 0;
}

void ScanSerialPorts(wchar_t* pszPresent, CString* pszFirst, CString* pszLast) {
    CString present;
    int first = 0;
    int last = 0;
    // Each port is opened with the default settings, so a port that opens but cannot be configured
    // counts as 'n'. With only COM3 and COM5 openable the text is "nnanan" followed by 14 'n',
    // with first COM3 and last COM5.
    for (int n = 1; n <= kScannedPorts; ++n) {
        HANDLE h = INVALID_HANDLE_VALUE;
        const bool open = OpenSerialPort(ComName(n), &h) != 0;
        present += open ? L'a' : L'n';
        if (open) {
            CloseSerialPort(&h);
            if (first == 0) first = n;
            last = n;
        }
    }
    // The copy includes the terminating null, so 21 characters are written.
    if (pszPresent) std::copy(present.GetString(), present.GetString() + present.GetLength() + 1, pszPresent);
    if (pszFirst) *pszFirst = first ? ComName(first) : CString();
    if (pszLast) *pszLast = last ? ComName(last) : CString();
}

int GetComPortNumber(const CString& szComPort) {
    CString upper = szComPort;
    upper.MakeUpper();
    // Whatever number the digits read as, the text must equal ComName of it: "com3" gives 3, but
    // "COM03" or "COM3x" never print back the same and give -1.
    if (upper.IsEmpty() || upper.Left(3) != L"COM") return -1;
    const int n = zf::crt::_wtoi(upper.Mid(3));
    if (n <= 0) return -1;
    return upper == ComName(n) ? n : -1;
}

int ParseComPortName(const CString& szComPort, int* pnPort) {
    const int n = GetComPortNumber(szComPort);
    if (pnPort) *pnPort = n;
    return n >= 0 ? 1 : 0;
}

CString TtyNameToComName(const CString& szPort) {
    CString copy = szPort;
    copy.Trim();
    copy.MakeLower();
    if (copy.Find(L"/dev/ttys") < 0) return szPort;
    const CString digits = copy.Mid(9);
    // For "/dev/ttyS0" the rest after the nine-character prefix is "0", so n = 0 + 1 = 1 and the
    // result is "COM1"; an empty rest gives -1 + 1 = 0, outside 1 to 20, so the trimmed lower-case
    // text comes back.
    const int n = (digits.IsEmpty() ? -1 : zf::crt::_wtoi(digits)) + 1;
    return n >= 1 && n <= kScannedPorts ? ComName(n) : copy;
}

CString GetComPortFileName(const CString& szPort) {
    const int n = GetComPortNumber(szPort);
    // Ports 1 to 9 and every non-COM text (number -1) come back unchanged; "COM12" becomes
    // "\\.\COM12".
    if (n <= 9) return szPort;
    CString path;
    path.Format(L"\\\\.\\COM%i", n);
    return path;
}

CString GetComPortFileNameFromText(const wchar_t* pszPort) { return pszPort ? GetComPortFileName(CString(pszPort)) : CString(); }

CString GetSerialPortName(int nNameType, int nPort, const CString& szDefault) {
    // comPort only applies to forms 1 and 2; the tty forms print nPort as given, so nPort 0 gives
    // "COM1:" as form 2 but "ttyS0" as form 3.
    const int comPort = nPort <= 0 ? 1 : nPort;
    CString name;
    switch (nNameType) {
    case 1: return GetComPortFileName(ComName(comPort));
    case 2: name.Format(L"COM%i:", comPort); break;
    case 3:
    case 4: name.Format(L"ttyS%i", nPort); break;
    case 5:
    case 6: name.Format(L"/dev/ttys%i", nPort); break;
    default: return szDefault;
    }
    return name;
}

CString FormatLineSettings(const SerialPortSettings* pSettings) {
    if (!pSettings) return CString();
    static const wchar_t* const kParity[] = {L"N", L"O", L"E", L"M", L"S"};
    static const wchar_t* const kStop[] = {L"1", L"1.5", L"2"};
    const int p = pSettings->nParity;
    const int s = pSettings->nStopBits;
    CString text;
    // Baud 9600, 7 data bits, parity code 5 and stop code 1 give "9600,7-?-1.5".
    text.Format(L"%i,%i-%s-%s", pSettings->nBaud, pSettings->nDataBits, p >= 0 && p <= 4 ? kParity[p] : L"?",
                s >= 0 && s <= 2 ? kStop[s] : L"?");
    return text;
}

int ParseLineSettings(const CString& szParams, SerialPortSettings* pSettings) {
    if (!pSettings) return 0;
    const int comma = szParams.Find(L',');
    if (comma < 0) return 0;
    const int baud = zf::crt::_wtoi(szParams.Left(comma));
    if (baud < 0) return 0;
    pSettings->nBaud = baud;

    // Fields the text does not reach are missing, never read from beyond its end.
    CString rest = szParams.Mid(comma + 1);
    rest.MakeUpper();
    if (rest.GetLength() < 1) return 0;
    const wchar_t digit = rest[0];
    // Only the first character is read: '4' to '8' are kept, '1' to '3' and '9' fail, and '0' or a
    // non-digit reads as 8.
    int dataBits = digit >= L'0' && digit <= L'9' ? digit - L'0' : 0;
    if (dataBits < 4 || dataBits > 8) {
        if (dataBits > 0) return 0;
        dataBits = 8;
    }
    pSettings->nDataBits = dataBits;

    // The offsets are fixed: "19200,8-E-1" gives rest "8-E-1", parity 'E' at index 2 (code 2) and
    // stop bits "1" from index 4 (code 0), and returns 1; "19200,8-E" stores baud, data bits and
    // parity, then returns 0 here.
    if (rest.GetLength() < 3) return 0;
    const int parity = ParityCode(rest[2]);
    if (parity < 0) return 0;
    pSettings->nParity = parity;

    if (rest.GetLength() < 5) return 0;
    const int stopBits = StopBitsCode(rest.Mid(4));
    if (stopBits < 0) return 0;
    pSettings->nStopBits = stopBits;
    return 1;
}

void ResetSerialPortSettings(SerialPortSettings& settings) {
    settings.szPort.Empty();
    settings.szReserved1.Empty();
    settings.szReserved2.Empty();
    settings.szReserved3.Empty();
    settings.szReserved4.Empty();
    settings.nBaud = 0;
    settings.nDataBits = 0;
    settings.nParity = 0;
    settings.nStopBits = 0;
    settings.nReservedFlag = 1;
}
