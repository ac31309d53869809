// Scripts that change settings of the PC itself: the IPv4 configuration of a network adapter, the system
// date and the system time. Each call writes a two-line command script ("@echo off" and the command)
// under a fixed name into the current working directory ("setip.cmd", "setdate.cmd", "settime.cmd"),
// leaves it there, and hands it to the script runner by that path ("./setip.cmd") to be run hidden and
// elevated with a wait of 5000 ms.
//
// The scripts are the desktop platform's commands ("netsh", "date", "time"); they cannot take effect on
// this system, so the default runner starts nothing and reports 0 (not run). A caller that has a way to
// run them installs its own runner. Calls must not overlap (the file names are fixed).
//
// What reaches a script is checked first, because the script runs elevated: addresses must be dotted
// IPv4 texts (four numbers 0-255 without leading zeros), and an adapter name must be writable in code
// page 852 and hold no quote, %, &, |, <, >, ^ or control character. Anything else gives 0 and writes no
// file. A script that cannot be written completely is removed and not run, so an older file of that name
// is never run in its place.
#pragma once

#include "platform/winapi/CString.h"

// 1 when the runner reports that the script ran and ended within the wait.
int SetIpScript(CString szAdapter, int bDHCP, CString szIP, CString szMask, CString szGateway, CString szDNS);
int SetDateScript(int nYear, int nMonth, int nDay);
int SetTimeScript(int nHour, int nMinute, int nSecond);

namespace zf::scripts {
// Runs a script file (hidden, elevated when asked) and waits at most waitMs; 1 when it ended in time.
using ScriptRunner = int (*)(const CString& szScript, int nWaitMs, int bElevated);
// Installs a runner (null: the default, which runs nothing and returns 0); returns the one it replaces.
ScriptRunner SetScriptRunner(ScriptRunner runner);
// A dotted IPv4 text: four decimal numbers 0-255 of one to three digits each without leading zeros,
// nothing else.
bool IsStrictIPv4Text(const CString& text);
} // namespace zf::scripts
