// Serial ports: opening and closing a COM port with the line settings the product family's serial
// devices use by default (19,200 baud, 8 data bits, even parity, 1 stop bit), finding which of COM1 to
// COM20 can be opened, the names different systems give a port, and the line-settings text such as
// "19200,8-E-1".
//
// Port names are "COM1", "COM2", ...; ports above 9 are opened by their device-path form "\\.\COM12".
// On Linux COMn is the device /dev/ttyS(n-1) (see platform/posix/SerialComm.h). Nothing here logs.
#pragma once

#include "platform/winapi/CString.h"
#include "platform/winapi/Handle.h"

// Line settings use the platform's codes: parity 0 none, 1 odd, 2 even, 3 mark, 4 space (letters N, O,
// E, M, S); stop bits 0 one, 1 one and a half, 2 two (texts "1", "1.5", "2").
struct SerialPortSettings {
    CString szPort;
    int nBaud = 0;
    int nDataBits = 0;
    int nParity = 0;
    int nStopBits = 0;
    // Kept for the record's users; only ResetSerialPortSettings touches them.
    CString szReserved1;
    CString szReserved2;
    int nReservedFlag = 1;
    CString szReserved3;
    CString szReserved4;
};

// Opens szComPort exclusively and configures it: nBaud (default 19200), nDataBits (default 8), nParity
// (default 2, even; parity checking unless 0) and nStopBits (default 0, one), each default when below
// 0; raw binary transfer without flow control, DTR and RTS off; queues purged; read time-outs of 1 ms and
// write time-outs of 10 ms per byte plus 1 ms. 1 when open and configured; otherwise 0 with *phPort at
// INVALID_HANDLE_VALUE (a port that opened but could not be configured is closed again).
int OpenSerialPort(const CString& szComPort, HANDLE* phPort, int nBaud = -1, int nDataBits = -1, int nParity = -1,
                   int nStopBits = -1);
// Purges and closes *phPort and sets it to INVALID_HANDLE_VALUE; 1 when closed or nothing to close.
int CloseSerialPort(HANDLE* phPort);
// Tries COM1 to COM20: the presence text holds 'a' for each port that opened and 'n' for each that did
// not (20 characters), copied into pszPresent (room for 2,048 characters) when given; *pszFirst and
// *pszLast the names of the lowest and highest present port, or empty. Each port is closed again at once.
void ScanSerialPorts(wchar_t* pszPresent, CString* pszFirst, CString* pszLast);

// The number of a COM port name (any case, "COM%i" exactly, from 1), -1 for any other text.
int GetComPortNumber(const CString& szComPort);
// Stores GetComPortNumber's value in *pnPort (may be null); 1 when the text is a COM port name.
int ParseComPortName(const CString& szComPort, int* pnPort);
// "/dev/ttyS0" to "/dev/ttyS19" (blanks around and case ignored) give "COM1" to "COM20"; another
// /dev/ttyS text gives the trimmed lower-case text; any other text comes back unchanged.
CString TtyNameToComName(const CString& szPort);
// The name to open a port by: "\\.\COM%i" for a COM port above 9, the text itself otherwise.
CString GetComPortFileName(const CString& szPort);
CString GetComPortFileNameFromText(const wchar_t* pszPort);  // "" for null
// A port's name by form: 1 "COM%i" (or "\\.\COM%i" above 9), 2 "COM%i:", 3 and 4 "ttyS%i", 5 and 6
// "/dev/ttys%i"; any other form gives szDefault. Forms 1 and 2 take a port of 0 or less as 1.
CString GetSerialPortName(int nNameType, int nPort, const CString& szDefault);

// "%i,%i-%s-%s": baud, data bits, parity letter, stop-bits text ("?" for unknown codes); "" for null.
CString FormatLineSettings(const SerialPortSettings* pSettings);
// Reads a line-settings text into the record, one value after another: baud before the first comma,
// then data bits (one digit: 4 to 8; a non-digit reads as 8), the parity letter at the third place after
// the comma and the stop bits from the fifth (letters in any case, "?" as parity N or one stop bit).
// The separators between the fields are not checked. 1 when all four were read; 0 at the first value
// that is missing or invalid, with the values before it already stored.
int ParseLineSettings(const CString& szParams, SerialPortSettings* pSettings);
// Empties the texts, sets the line settings to 0 and the flag to 1.
void ResetSerialPortSettings(SerialPortSettings& settings);
