// The STM32 record in the key = value form: a write record built from a configuration file, and the
// description of a received record that the worker dumps in test mode (which can serve as such a file).
//
// Keys are the names of the record's settings items (ZevSet.h) and login fields. Numbers are decimal,
// addresses dotted IPv4 texts, MAC texts six hex pairs, reserved1 a list of up to ten numbers separated by
// ",". Every item the file gives a valid value for gets its flag byte set; a number beyond its item's range
// (a byte beyond 0-255, a port beyond 65535) is not sent at all: its flag stays 0 and a warning line names
// key and value.
#pragma once

#include "discovery/stm32/ZevSet.h"
#include "discovery/ZevlinInfo.h"
#include "platform/winapi/CString.h"

// What a send makes of a configuration file.
enum class Stm32IniVerdict {
    Sendable,    // it goes out as a write
    Missing,     // no file of that name; a folder of that name is no file either
    NotRegular,  // a FIFO, a device or a socket: not waited for, not read
    TooLarge,    // above 1 MB, far beyond any configuration: not read
    Unreadable,  // a file that cannot be opened or read (no right to it, a read error, a mask's name)
    NoSetting,   // it gives none of the settings a unit knows (an empty file, junk, another program's file):
                 // no item with a valid value and none of passwdNeeded, newUserName, newPasswd (the login
                 // a write goes with, userName and passwd, changes nothing by itself)
};

// Fills *pRec (bytes 80 to 323: login fields, items and flags) from the file; the header, target and CRC
// are the sender's. *pszNewIP = the unit's address after the write: the file's ipDeviceAddress when it
// parses, else szIP. 1 when the file is Sendable; else 0, *pRec and *pszNewIP untouched, and a refused
// file that is there (any verdict but Missing) logged. 0 for a null pRec. The file is read once.
int BuildStm32WriteRecordFromIni(const CString& szIniFile, const CString& szIP, sZevSet* pRec, CString* pszNewIP);
// The same judgement of the file without building a record or logging: why a send of it was refused.
Stm32IniVerdict JudgeStm32IniFile(const CString& szIniFile);

// The text of a received record: header tests and fields as comments, the unit information and login
// fields, then the items whose flag byte is set, as key = value lines. pOut (when given) gets the device
// record's part that the answer gives (FillZevlinInfoFromAnswer). "" for a null record.
CString DescribeReceivedRecord(CString szFromIP, int nLength, int bIdentOk, int bCrcOk, const sZevSet* pRec,
                               ZevlinInfo* pOut);

// The dump file of an answer from that sender: "Data_received_IP<last octet>.ini" in the working directory.
CString ReceivedRecordDumpName(const CString& szFromIP);
// Writes the text to the file, created anew; a file that cannot be opened is only logged. 1 written.
int WriteReceivedRecordDump(const CString& szFileName, const CString& szText);

// Whether a write of the file moves the unit at szIP to another address: the file's ipDeviceAddress parses
// to an address other than szIP (a unit at an address that does not parse counts as moved).
bool IniFileMovesUnit(const CString& szIniFile, const CString& szIP);
