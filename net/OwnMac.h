// The PC's own MAC address read from the system's network report.
//
// Both functions write the command script "ipconf.bat" into the current working directory ("@echo off"
// and "ipconfig /all > ipconf.txt", CR LF line ends), then run the report command with its output going
// to "ipconf.txt" there, and read that report back; both files are left in place. On Linux the script is
// only written, not run: the report comes from our own program zf-ipconfig (built beside the application;
// see helpers/NetworkReport.cpp), started directly, never through a shell. An old report is deleted
// before each run, so a report that the command fails to write is never mistaken for a new one. A
// command still running when the wait is over is ended together with everything it started.
//
// Calls in one process are serialised; calls from several processes in one working directory overwrite
// each other's files. Nothing is logged; a failure is a 0 result with an empty MAC text.
#pragma once

#include "platform/winapi/CString.h"

#include <vector>

// The first MAC address in the report ("%02X-%02X-%02X-%02X-%02X-%02X" in *pszMac, the six values in
// pnValues[6]); both outputs may be null. Waits up to 2,500 ms for the report and reads what it holds
// then. 0 when the command could not start or the report shows no MAC (pnValues untouched).
int GetOwnMacFromIpconfig(int* pnValues, CString* pszMac);

// The MAC address of the adapter that carries the IPv4 address szIP, with the adapter's name; the first
// MAC of the report (and an empty name) when no adapter carries it or szIP is empty. "127.0.0.1" and the
// other local-host texts match any local-host address in the report. Waits up to 3,500 ms for the
// command: 0 when it could not start or did not end in time (outputs untouched but *pszMac emptied), and
// when the report shows no MAC (six zeros, an empty text). All outputs may be null.
int GetOwnMacForIpFromIpconfig(int* pnValues, CString* pszMac, const CString& szIP, CString* pszAdapterName);

namespace zf::net {

// What the two functions above make of a report once it is read: its lines as they come from the report
// file (8-bit texts without their line ends; a line longer than 2,047 bytes comes in pieces). The first
// MAC address of the report, and the MAC of the adapter that carries szIP, with the results and outputs
// of the functions above.
int ReadFirstMacFromReport(const std::vector<CStringA>& lines, int* pnValues, CString* pszMac);
int ReadMacForIpFromReport(const std::vector<CStringA>& lines, const CString& szIP, int* pnValues, CString* pszMac,
                           CString* pszAdapterName);

// The report command: program (the path of an executable file, or a bare name looked up along PATH, in
// the working directory only where PATH names it; anything else does not start) and its parameter text;
// its standard output becomes the report. An empty program restores the default: zf-ipconfig beside the
// running program (else along PATH) with "/all".
void SetNetworkReportCommand(const CString& program, const CString& parameters);

} // namespace zf::net
