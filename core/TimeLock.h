// The process-wide time lock and the plain read of the current time made under it.
//
// Every read of the current time that the library makes goes through g_csTime, held only for the read
// itself: nothing is formatted, logged or locked while it is held. A caller that holds another lock
// (the logger holds its own while it takes a time stamp) takes g_csTime second.
//
// g_csTime is constant-initialised and trivially destructible: it exists before any static object of
// the program is constructed and stays usable until the process ends, so the logger can take time
// stamps during its whole life, at start-up and at exit included.
#pragma once

#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CTime.h"

extern constinit CCriticalSection g_csTime;

// The current time (CTime::GetCurrentTime) read under g_csTime.
CTime GetCurrentTimeLocked();
