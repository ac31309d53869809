// Serial ports with the platform's calls: CreateFileW on a port name, SetupComm, GetCommState,
// SetCommState, PurgeComm, SetCommTimeouts and SetCommMask, over termios.
//
// Port names: "COMn" and "\\.\COMn" (any case) name /dev/ttyS(n-1), the kernel's numbering of the PC's
// serial ports, so COM1 is /dev/ttyS0. A table set with zf::serial::SetComPortDevices replaces that
// mapping (tests map ports to pseudo-terminals); while a table is set, only the ports it lists exist.
// CreateFileW here opens serial ports only: any other name fails with ERROR_FILE_NOT_FOUND.
//
// A port opens as the platform opens it without sharing: exclusively. The terminal is put into
// exclusive mode (TIOCEXCL) and locked with flock(), because root ignores TIOCEXCL; a second open, from
// this process or another, fails with ERROR_ACCESS_DENIED. The port is set to raw mode and ignores the
// modem's carrier (CLOCAL), so no call waits for a carrier. Closing the handle (CloseHandle) discards
// unsent output first, so the close never waits for a slow or stalled line.
//
// The port object keeps what SetCommState last asked of the device as a termios request
// (GetCommTermiosRequest): a pseudo-terminal keeps the speed and stop bits but not parity or data bits,
// so SetCommState accepts that loss on a pseudo-terminal and fails on a real port that cannot frame
// bytes as asked.
#pragma once

#include "platform/winapi/Handle.h"

#include <map>
#include <string>
#include <termios.h>

// The platform's device control block: line settings and flow control of a serial port.
struct DCB {
    DWORD DCBlength = 0;       // size of the structure (28)
    DWORD BaudRate = 0;        // bits per second
    DWORD fBinary : 1;         // binary mode (always on)
    DWORD fParity : 1;         // parity checking of received bytes
    DWORD fOutxCtsFlow : 1;    // output waits for CTS
    DWORD fOutxDsrFlow : 1;    // output waits for DSR
    DWORD fDtrControl : 2;     // DTR_CONTROL_*
    DWORD fDsrSensitivity : 1; // input only while DSR is up
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;           // XON/XOFF for output
    DWORD fInX : 1;            // XON/XOFF for input
    DWORD fErrorChar : 1;      // replace bytes with parity errors by ErrorChar
    DWORD fNull : 1;           // discard null bytes
    DWORD fRtsControl : 2;     // RTS_CONTROL_*
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved = 0;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    BYTE ByteSize = 0;         // data bits, 4 to 8
    BYTE Parity = 0;           // NOPARITY ... SPACEPARITY
    BYTE StopBits = 0;         // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
    char XonChar = 0;
    char XoffChar = 0;
    char ErrorChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD wReserved1 = 0;

    DCB()
        : fBinary(0), fParity(0), fOutxCtsFlow(0), fOutxDsrFlow(0), fDtrControl(0), fDsrSensitivity(0),
          fTXContinueOnXoff(0), fOutX(0), fInX(0), fErrorChar(0), fNull(0), fRtsControl(0), fAbortOnError(0),
          fDummy2(0) {}
};
static_assert(sizeof(DCB) == 28, "the device control block has the platform's size");

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;
constexpr DWORD DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2, RTS_CONTROL_TOGGLE = 3;
constexpr DWORD PURGE_TXABORT = 0x1, PURGE_RXABORT = 0x2, PURGE_TXCLEAR = 0x4, PURGE_RXCLEAR = 0x8;

constexpr DWORD GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;

// Opens a serial port by its name (see the file comment); the other arguments are the platform's and
// only checked for a read/write open of an existing device. The handle, or INVALID_HANDLE_VALUE with the
// last error set: ERROR_FILE_NOT_FOUND (no such port, or the device is no terminal), ERROR_ACCESS_DENIED
// (the port is open elsewhere), ERROR_INVALID_PARAMETER.
HANDLE CreateFileW(const wchar_t* lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void* lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Queue sizes: the kernel sizes its own queues; only the handle is checked.
BOOL SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue);
// The port's current settings: speed, data bits, parity, stop bits and flow control read from the
// device; the fields termios has no place for (limits and special characters) as last set.
BOOL GetCommState(HANDLE hFile, DCB* lpDCB);
// Applies the settings (raw mode, CLOCAL, receiver on); ERROR_INVALID_PARAMETER for a speed, data size,
// parity or stop-bit value the device cannot take. DTR and RTS are raised or dropped as asked where the
// device has modem lines.
BOOL SetCommState(HANDLE hFile, DCB* lpDCB);
// Discards pending output (PURGE_TXABORT, PURGE_TXCLEAR) and/or input (PURGE_RXABORT, PURGE_RXCLEAR).
BOOL PurgeComm(HANDLE hFile, DWORD dwFlags);
// Keeps the time-outs and makes reads return what has arrived at once (VMIN 0, VTIME 0).
BOOL SetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts);
BOOL GetCommTimeouts(HANDLE hFile, COMMTIMEOUTS* lpCommTimeouts);
// The events to wait for; kept, as no call here waits for port events.
BOOL SetCommMask(HANDLE hFile, DWORD dwEvtMask);

// What SetCommState last asked of the device (FALSE when it was never called or the handle is no port).
BOOL GetCommTermiosRequest(HANDLE hFile, termios* pRequest);

namespace zf::serial {

// The device a port name stands for ("COM3", "\\.\COM12", any case): /dev/ttyS(n-1), or the table's
// entry while a table is set; "" when the name is no port name or the table lacks the port.
std::string DeviceForPortName(const wchar_t* pszName);

// Replaces the mapping from port numbers to devices; an empty table goes back to /dev/ttyS(n-1).
void SetComPortDevices(std::map<int, std::string> table);

} // namespace zf::serial
