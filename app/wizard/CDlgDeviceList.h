// The "Select Printer" page of the wizard (template 165), a property page of
// the wizard sheet. On its first activation it searches behind the wait
// dialog: the maker's printers installed in the print spooler, then
// ScoutDlg's USB and network printers; the merge keeps one record per port
// or address and shows those whose firmware carries the package's model
// code, one row each (model, port, location, firmware version), a network
// printer's location asked beside the page. The user checks the printers
// to update (1 to 10 of them: the sheet's buttons follow), refreshes the
// search or adds printers through ScoutDlg's search dialog ("Add Printer",
// AddPrinter.cpp); the sheet takes the checked printers (CheckedDevices).
// The window's parts are in CDlgDeviceListPage.cpp, the search in
// CDlgDeviceListSearch.cpp, the rows in CDlgDeviceListRows.cpp and the
// printers' details in CDlgDeviceListDetails.cpp.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "app/htmlview/BitmapSkinButton.h"
#include "app/htmlview/MarkupStatic.h"
#include "app/wizard/WizardResources.h"
#include "engine/core/PowerSaveLibrary.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"
#include "win/globalmem.h"
#include "win/listview.h"
#include "win/types.h"

class CDlgWait;
class LocationReads;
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

// The page's list control: it notes each row added or taken away (by the
// page or by anyone sending it the messages), after which the page counts
// its checked rows again.
class CDeviceListCtrl : public CListCtrl {
public:
    bool rowsChanged = true;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == LVM_INSERTITEMW || message == LVM_DELETEITEM || message == LVM_DELETEALLITEMS)
            rowsChanged = true;
        return CListCtrl::WindowProc(message, wParam, lParam);
    }
};

typedef std::map<CString, AppDeviceInfoRecord> DeviceRecordMap;
typedef std::vector<std::pair<CString, AppDeviceInfoRecord>> DeviceRecordList;

class CDlgDeviceList : public CPropertyPage {
public:
    // The list control of the printers.
    static constexpr int kListId = kIdcDeviceListList;
    static constexpr int kRefreshButtonId = kIdcDeviceListRefresh;
    static constexpr int kAddPrinterButtonId = kIdcDeviceListAddPrinter;
    // Posted (or sent) to the page: a refresh as by the refresh button.
    static constexpr UINT kRefreshMessage = WM_USER + 0x100;
    // Posted by the location readers: answers wait to be shown.
    static constexpr UINT kLocationMessage = WM_USER + 0x101;
    // The most network printers whose location is asked at once.
    static constexpr int kLocationReadsInFlight = 16;
    // The search's timer, and the one that ends an add-printer parse.
    static constexpr UINT_PTR kSearchTimer = 1001;
    static constexpr UINT_PTR kAddPrinterTimer = 1011;
    // The most checked rows one update takes.
    static constexpr int kMostCheckedRows = 10;

    // Starts GDI+ for the page's banner (the start-up is counted process-wide).
    CDlgDeviceList();
    // Waits for a search still running: it writes this object's lists; then
    // gives its GDI+ start-up back.
    ~CDlgDeviceList();
    CDlgDeviceList(const CDlgDeviceList&) = delete;
    CDlgDeviceList& operator=(const CDlgDeviceList&) = delete;

    // The page-seen flags cleared; on the first activation the search
    // started behind the wait dialog; the sheet's buttons for this page.
    BOOL OnSetActive() override;

    // Timers 1001 and 1011 killed, the installed and added lists emptied.
    void StopSearchAndClear();
    // Back and Next by the page-seen flags, else by the checked rows (1 to
    // 10: Back and Next; else, or with an empty list, Back only).
    void SetPageWizardButtons();
    // One row per ShownDevices entry (AddDeviceRow), then the list-empty
    // flag; the list is focused (after the wait dialog, when one runs).
    void FillDeviceRows();
    // A row of the record: model, port (USB: the port name; network: the
    // address), location and firmware version. No row for a port already
    // listed (ignoring case) or without model, port or version. A network
    // printer's location (sysLocation) is asked beside the page, at most
    // kLocationReadsInFlight printers at once: its row shows an empty
    // location until the answer comes.
    void AddDeviceRow(AppDeviceInfoRecord record);
    // The location a network printer reports (sysLocation), asked up to four
    // times with the community given; empty when it does not answer, reports
    // none, one that does not fit 64 characters, or "Not Configured"/"Not
    // Available" (any case). Asks no more once *stop is set.
    static CString ReadPrinterLocation(const CString& address, const CString& community,
                                       const std::atomic<bool>* stop = nullptr);
    // Locations asked and not yet shown (asked, being asked or answered).
    int LocationReadsPending() const;
    bool ListIsEmpty() const { return m_listEmpty != 0; }
    // The printers the user chose, for the sheet: the checked rows in the
    // list's order, each row's port as the row shows it with a copy of its
    // record (the first of ShownDevices whose port matches, ignoring case);
    // a port checked twice comes once, a row without a record not at all.
    // *checkedRows counts every checked row. The list is read before
    // anything can pump messages; without the page's window nothing is
    // checked.
    DeviceRecordList CheckedDevices(int* checkedRows);
    // A change of a row's state that the page makes itself: not coupled as
    // the user's change would be.
    void SetRowStateQuietly(int row, UINT state, UINT mask);
    // How many wait dialogs the page has opened, and whether one runs.
    int WaitDialogsShown() const { return m_waitDialogsShown; }
    bool WaitDialogRuns() const { return m_wait != nullptr; }
    // A search (or an add-printer parse) runs or its rows are still to be
    // shown: the page offers neither Back nor Next, and the sheet takes no
    // rows, until the completion has shown them.
    bool SearchPending() const { return m_searchPending; }

    // "Add Printer": ScoutDlg's search dialog with the option document and
    // the call-back object; its confirmed printers parsed into AddedPrinters
    // and shown on the next tick of timer 1011. Nothing happens without
    // ScoutDlg or its two exports. Returns 0.
    int ShowAddPrinterDialog();
    // The option document of ScoutDlg's dialog for the mode, as a fixed,
    // zero-filled global block of UTF-16 text with its terminator (the
    // caller frees it); null when no document could be made.
    static void BuildOptionXml(HGLOBAL* block, int mode);

    // Set at construction: the next activation searches.
    BYTE searchOnActivation = 1;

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

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void InitListColumns();
    void InitCaptions();

    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnAddPrinter();
    afx_msg void OnRefresh();
    afx_msg LRESULT OnRefreshMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnListItemChanged(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnLocationRead(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The search's end seen by a tick: rows shown, buttons set.
    void CompleteSearch(UINT_PTR id);
    int CountCheckedRows();
    // The ports of the rows, lower-cased (as CompareNoCase compares them).
    std::unordered_set<std::wstring> ListedPorts();
    // A row of the record unless its port is among `listed`, which then
    // holds it.
    void AddDeviceRowOnce(const AppDeviceInfoRecord& record, std::unordered_set<std::wstring>& listed);

    // The records of the list source's list.
    std::vector<AppDeviceInfoRecord>& SourceList();
    // The power-save library asked up to four times, 100 ms apart: whether
    // the network printer sleeps (while it answers no), and to wake the USB
    // printer (while it answers 0).
    void AskNetworkPowerSave(const CString& address);
    void WakeUsbPrinter(const CString& model, const CString& port);
    void WaitForSearch();

    // The wait dialog while it runs (owned; freed after its DoModal).
    CDlgWait* m_wait = nullptr;
    BYTE m_showWait = 0;
    int m_waitDialogsShown = 0;
    BYTE m_listEmpty = 0;
    int m_lastChangedRow = 0;
    // Per row: the check state last seen and the one reported now; they
    // grow with the list and follow its deletions.
    std::vector<int> m_lastSeenChecked;
    std::vector<int> m_nowChecked;
    bool m_changingList = false;
    // The checked rows, kept in step with each change of a row's state;
    // counted again once rows were added or taken away.
    int m_checkedRows = 0;
    // A search (or an add-printer parse) whose rows are still to be shown.
    bool m_searchPending = false;
    CBrush m_background;
    CWnd* m_sheet = nullptr;
    CFont m_listFont, m_titleFont, m_textFont;
    CBitmapSkinButton m_refreshButton;
    CDeviceListCtrl m_list;
    CMarkupStatic m_title, m_heading, m_addHint, m_nextHint;

    std::atomic<int> m_listSource{1};
    HANDLE m_searchThread = nullptr;
    PowerSaveLibrary m_powerSave;
    ULONG_PTR m_gdiplus = 0;
    // The network printers' locations being asked; its readers end before
    // the page does.
    std::unique_ptr<LocationReads> m_locations;
};
