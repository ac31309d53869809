// What the dialogs ask of the finder manager: search and list, hand out listed records, send, and read
// and write a unit's settings.
//
// The dialog owns one manager for its whole life; every call runs on the user-interface thread and
// blocks until the workers have answered or their waits have run out.
#pragma once

#include "platform/winapi/CString.h"
#include "discovery/IDeviceCountWnd.h"
#include "discovery/IDeviceListBox.h"
#include "discovery/ZevlinFindMethod.h"
#include "discovery/ZevlinInfo.h"
#include "discovery/stm32/ZevSet.h"

#include <memory>

class IZevlinFinderManager {
public:
    virtual ~IZevlinFinderManager() = default;

    virtual int GetFindMethod() = 0;
    // Searches with `nMethod` (a ZevlinFindMethod), fills the list box with one line per
    // unit (or unit and port with `bPorts`) and writes the unit count into `pCountWnd`; 1 when the
    // search ended in time.
    virtual int FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pList, IDeviceCountWnd* pCountWnd) = 0;
    // The IP text of the listed record at `nIndex` ("" when there is none); `bPorts` must be the value
    // of the search that filled the list.
    virtual CString GetRecord(int bPorts, int nIndex, CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy) = 0;
    // The sends below count as done when they went out (a unit that never confirms still succeeds).
    virtual int SendNewIPOrDefaults(int bStm32, CString szIP, CString szMAC, CString szNewIP) = 0;
    virtual int SendConfigFromIniFile(CString szIP, CString szMAC, CString szIniFile) = 0;
    // The 328 bytes of *pRecord as the unit's new settings; 1 when the write went out.
    virtual int WriteSettings(CString szIP, CString szMAC, const sZevSet* pRecord) = 0;
    // 1 when the unit confirmed the last STM32 write before the wait ended, else 0.
    virtual int LastWriteConfirmed() = 0;
    // The unit's settings into *pOut; 1 only when its answer came from szIP.
    virtual int ReadSettings(CString szIP, CString szMAC, ZevlinInfo* pOut) = 0;
};

// The real manager with its two workers, started with the given search method and test mode.
std::unique_ptr<IZevlinFinderManager> CreateZevlinFinderManager(int nFindMethod, int bTestMode);
