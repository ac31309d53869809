// CZevlinFinderApp: the application object. It runs the main dialog modally and then lets the process
// end; there are no command-line options.
#pragma once

#include "platform/winapi/CString.h"

class CZevlinFinderApp {
public:
    CZevlinFinderApp() = default;
    virtual ~CZevlinFinderApp() = default;
    CZevlinFinderApp(const CZevlinFinderApp&) = delete;
    CZevlinFinderApp& operator=(const CZevlinFinderApp&) = delete;

    // Runs the main dialog; FALSE, so that the caller takes the exit path and no further loop runs.
    virtual BOOL InitInstance();
    virtual int ExitInstance() { return 0; }

    // The application profile's key (the organisation name of the settings store); never read or
    // written afterwards.
    void SetRegistryKey(const wchar_t* key);
};

extern CZevlinFinderApp theApp;

// The program's main routine: the windowing system, then the application object's InitInstance and
// exit path. Returns the process exit code; without a display it says so on one line and returns 1.
int ZevlinFinderMain(int argc, char** argv);
