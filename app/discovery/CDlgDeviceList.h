// The "Select Printer" page of the wizard: so far its printer search and
// device details, which run without a window. One search lists the maker's
// printers installed in the print spooler, then asks ScoutDlg for the
// maker's USB printers and its network printers; the merge keeps one record
// per port or address and shows those whose firmware carries the package's
// model code. The page is a property page of the wizard sheet on template
// 165 that sets the sheet's buttons when it shows; its windows (list
// columns, buttons, timers, the wait dialog) come with the page's contents
// and take the search part over as it stands.
#pragma once

#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "engine/core/PowerSaveLibrary.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"
#include "win/globalmem.h"
#include "win/types.h"

// 1 while a search or an add-printer parse runs. Its fall to 0 (with
// release order) publishes the lists the search filled; the page reads them
// only after it has seen the 0.
extern std::atomic<BYTE> SearchInProgress;
// The package's model ("ModelID" of TesselApp.ini) as the last merge read it.
extern CString currentModelId;

// The page's model-code test: 1 when the version holds the model code
// directly followed by "_", both texts upper-cased and every "B2B" taken out
// of them first (the engine's test takes them as they are); else 0. Nothing
// is traced.
int MatchModelCodeInListedVersion(const CString& version, const CString& modelCode);

typedef std::map<CString, AppDeviceInfoRecord> DeviceRecordMap;
typedef std::vector<std::pair<CString, AppDeviceInfoRecord>> DeviceRecordList;

class CDlgDeviceList : public CPropertyPage {
public:
    // The list control of the printers.
    static constexpr int kListId = 1046;

    CDlgDeviceList();
    // Waits for a search still running: it writes this object's lists.
    ~CDlgDeviceList();
    CDlgDeviceList(const CDlgDeviceList&) = delete;
    CDlgDeviceList& operator=(const CDlgDeviceList&) = delete;

    // The sheet's buttons for this page; the page-seen flags cleared.
    BOOL OnSetActive() override;

    // Sets SearchInProgress and starts the search worker unless one runs.
    void StartSearch();
    // The worker: installed printers, ScoutDlg's USB answer, its network
    // answer; SearchInProgress falls to 0 at its end.
    static DWORD WINAPI SearchThreadProc(LPVOID page);
    // One call of ScoutDlg each ("ScoutDlg.dll" loaded for the call and
    // unloaded after it): its answer parsed into ScoutUSBPrinters or
    // ScoutNetworkPrinters and freed. A ScoutDlg without the export or
    // without FreeDeviceList is not called.
    void CallGetConnectedUSBDevices();
    void CallGetConnectedNWDevices();

    // The device entries of a device-list text (a UTF-16 text in the global
    // block), at most maxCount of them: 1 when every entry was handled, 0
    // when more were left.
    int ParseDeviceListXml(HGLOBAL* xml, int maxCount);
    int ParseUSBDeviceListXml(HGLOBAL* xml, int maxCount);
    // One entry of the maker's ("Halvern" in its device ID) into the list of
    // the list source (4: ScoutNetworkPrinters, 3: ScoutUSBPrinters, else
    // AddedPrinters): 1 when a record was added. A missing element reads as
    // empty. Only the first entry of an answer has a host name resolved;
    // entries at an IPv6 address are left out.
    int AddNetworkDeviceFromXml(const CString& entry, bool isFirst);
    int AddUSBDeviceFromXml(const CString& entry, bool isFirst);

    // DeviceMap from the five lists, then BuildDisplayList.
    void MergeFoundDevices();
    // ShownDevices: the DeviceMap entries whose firmware carries the model
    // code ("ModelCode", MatchModelCodeInListedVersion), those with status 3
    // or 4 first.
    void BuildDisplayList();

    // The record's statusText (and for a network printer its rawStatus, and
    // the status-monitor text when its web server gives one).
    void UpdateDeviceStatusText(AppDeviceInfoRecord& record);
    // Nothing calls these: the present USB printing interfaces whose "Port
    // Description" holds the model ID, into ScoutUSBPrinters; the printers
    // that answer the broadcast probe, into ScoutNetworkPrinters.
    void EnumerateUSBPrintersDirect();
    void ProbeNetworkPrinters();

    // The list source: 1, or 3 and 4 while ScoutDlg's answers are parsed.
    int ListSource() const { return m_listSource; }

    std::vector<AppDeviceInfoRecord> InstalledUSBPrinters;
    std::vector<AppDeviceInfoRecord> InstalledNetworkPrinters;
    std::vector<AppDeviceInfoRecord> ScoutUSBPrinters;
    std::vector<AppDeviceInfoRecord> ScoutNetworkPrinters;
    std::vector<AppDeviceInfoRecord> AddedPrinters;
    DeviceRecordMap DeviceMap;
    DeviceRecordList ShownDevices;

private:
    // The records of the list source's list.
    std::vector<AppDeviceInfoRecord>& SourceList();
    // The power-save library asked up to four times, 100 ms apart: whether
    // the network printer sleeps (while it answers no), and to wake the USB
    // printer (while it answers 0).
    void AskNetworkPowerSave(const CString& address);
    void WakeUsbPrinter(const CString& model, const CString& port);
    void WaitForSearch();

    std::atomic<int> m_listSource{1};
    HANDLE m_searchThread = nullptr;
    PowerSaveLibrary m_powerSave;
};
