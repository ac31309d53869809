// The one entry point of the discovery system for the user interface: owns the NetBurner and the STM32
// finder (and with them both worker threads), runs a search by method and waits for it, merges both
// protocols' results for "Find All", fills the dialog's device list and unit count, hands out copies of
// listed records, and carries out the requests for one unit: a new IP address or a default
// configuration, a configuration from an ini file, settings to write, settings to read.
//
// Every operation runs on the user-interface thread and blocks it until the worker has answered or the
// wait has run out (the dialog shows the wait cursor meanwhile); no two operations overlap. A request that
// fails before anything goes out (a text that does not parse, a configuration file refused, no interface,
// no port that could send) returns its failure as soon as the worker knows it.
#pragma once

#include "discovery/IDeviceComboBox.h"
#include "discovery/IDeviceCountWnd.h"
#include "discovery/IDeviceListBox.h"
#include "discovery/stm32/ZevSet.h"
#include "discovery/ZevlinFindMethod.h"
#include "discovery/ZevlinInfo.h"
#include "discovery/ZevlinList.h"
#include "platform/winapi/CString.h"

#include <cstdint>
#include <memory>

class CZevlinNBurnFinder;
class CZevlinStm32Finder;

// What the user-interface side offers the manager: a message a worker has for the user, shown as a
// message box (exclamation icon, OK button). Called on the user-interface thread only.
class IZevlinFinderNotifier {
public:
    virtual ~IZevlinFinderNotifier() = default;
    virtual void ShowWorkerMessage(const CString& szText, const CString& szCaption) = 0;
};

class CZevlinFinderManager {
public:
    // The search methods, also as CZevlinFinderManager::kMethodAll and so on.
    using enum ZevlinFindMethod;
    // How long a request waits for its worker, after a pause of its protocol's (which a request that
    // failed before anything went out ends at once: its failure is told then).
    static constexpr int kRequestWaitMs = 5000;
    static constexpr int kStm32PauseMs = 100;
    static constexpr int kNBurnPauseMs = 1000;

    // Starts the socket library and both finders with their workers.
    CZevlinFinderManager(int nFindMethod, int bTestMode);
    // Stops and deletes the NetBurner finder, then the STM32 finder.
    virtual ~CZevlinFinderManager();
    CZevlinFinderManager(const CZevlinFinderManager&) = delete;
    CZevlinFinderManager& operator=(const CZevlinFinderManager&) = delete;

    // Where worker messages for the user go (null: nowhere).
    void SetNotifier(IZevlinFinderNotifier* pNotifier) { m_pNotifier = pNotifier; }

    int GetFindMethod() { return m_nFindMethod; }
    // The search of the current method, waited for; 1 when every finder involved reported its end.
    // bPorts: list the units' ports (NetBurner web pages, pinged and "aindex.html" first).
    int StartZevlinSearchingAndWait(int bPorts, int nFlag);
    // The dialog's "Find": sets the method, searches, fills the list box and writes the unit count
    // ("%i") into pCountWnd. 1 when the search ended in time and a list box was given.
    int FindAndFillList(int nMethod, int bPorts, int nFlag, IDeviceListBox* pListBox, IDeviceCountWnd* pCountWnd);
    // Fills the list box from the current method's list; *pnCountUnits = units (-1 for method 0);
    // returns lines (bPorts) or units; -1 without a list box.
    int FillDeviceList(int bPorts, IDeviceListBox* pListBox, int* pnCountUnits);
    int FillDeviceComboByMethod(int bPorts, IDeviceComboBox* pCombo, const CString& szPreselect, int nPort);
    // The IP text of the listed record at nIndex of the current method's list ("" when there is none),
    // with its MAC text, STM32 flag and a copy.
    CString GetRecord(int bPorts, int nIndex, CString* pszMAC, int* pbIsStm32, ZevlinInfo* pCopy);

    int GetNBurnList1Count();
    int GetNBurnList2Count();
    int GetStm32List1Count();
    int GetStm32List2Count();

    // A new IP address (STM32) or a default configuration with a new IP address (NetBurner) for the
    // unit szIP / szMAC; 1 when it went out (a write counts as done when sent; the unit's confirmation
    // only ends the wait sooner).
    int SendNewIPOrDefaults(int bStm32, CString szIP, CString szMAC, CString szNewIP);
    int SendConfigFromIniFile(CString szIP, CString szMAC, CString szIniFile);
    // The 328 bytes of *pRecord as the unit's new settings; 0 at once for a null record.
    int WriteSettings(CString szIP, CString szMAC, const sZevSet* pRecord);
    // 1 when the unit confirmed the last STM32 write (new IP, ini configuration, settings) before the wait
    // ended; 0 when that write went out unconfirmed, was not sent, or the last send was a NetBurner one.
    // The writes' results stay what they are; this only lets the user hear whether the unit answered.
    int LastWriteConfirmed() const { return m_bLastWriteConfirmed; }
    // The unit's settings into *pOut (given: always filled, with the cleared record when no answer came);
    // 1 only when the answer came from szIP.
    int ReadSettings(CString szIP, CString szMAC, ZevlinInfo* pOut);

    int m_nFindMethod = kMethodAll;
    CZevlinNBurnFinder* m_pNBurnFinder = nullptr;
    CZevlinStm32Finder* m_pStm32Finder = nullptr;
    ZevlinList m_lstZevlinListAll;  // merged list of "Find All"; used on the user-interface thread only

private:
    // Posts an STM32 write-type request (new IP, ini configuration, settings) and waits for its confirmation or
    // third tick. 1 when it went out, also when that was late in the wait; a write that had not gone out when
    // the wait ended never goes out afterwards (Stm32WriteTicket).
    int PostStm32WriteAndWait(unsigned nMessage, std::unique_ptr<Stm32ThreadParams> block);
    // The number of the next request (never 0), by which the workers make its end known.
    std::uint32_t NextRequestId();

    IZevlinFinderNotifier* m_pNotifier = nullptr;
    int m_bLastWriteConfirmed = 0;
    std::uint32_t m_nLastRequestId = 0;
};
