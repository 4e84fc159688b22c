// The search object through which every export of ScoutDlg works. As a
// modal dialog (template 5000) it is the device search window; without a
// window it carries the headless queries: the option values, the output
// handle, the device lists and the discovery wrapper. Each export builds one
// on its stack with the constructor that fits it and destroys it before
// returning; the constructors initialise COM for the calling thread and the
// destructor balances that.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "scout/dialog/CheckListCtrl.h"
#include "scout/dialog/CustomControls.h"
#include "scout/service/IAppHandler.h"
#include "scout/service/PrinterInfo.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"
#include "win/thread.h"
#include "win/xmldom.h"

class HFWrapper;
class NetForEachFunctor;
class MacQuestions;
class StatusQuestions;
class WorkerLease;
struct ScannerInfo;

// The narrow record that CompareDeviceMacAddress fills: the texts are cut to
// 259 bytes and terminated.
struct MacCheckRecord {
    char address[260];
    char macAddress[260];
    bool sameDevice;
};
// Reads the MAC address of the device at check->address and tells whether it
// is the listed one (any answering device when none is listed). The
// community is not read. Returns 0.
int CompareDeviceMacAddress(MacCheckRecord* check, const wchar_t* community);

// The dialog's template and its private message.
constexpr UINT IDD_SEARCH_DIALOG = 5000;
constexpr UINT WM_SEARCH_MESSAGE = WM_USER + 8978;
// A search worker's request to the dialog's thread (wParam the request,
// lParam its argument): the list, the controls and the timers are the
// dialog thread's alone.
constexpr UINT WM_SEARCH_CALL = WM_USER + 8979;
// The status refresh's request to the dialog's thread (wParam the request,
// lParam its argument), as the search workers make theirs.
constexpr UINT WM_STATUS_CALL = WM_USER + 8980;
enum StatusRefreshRequest : WPARAM {
    kStatusRefreshBegin = 1,  // lParam: the list to fill with the held devices
    kStatusRefreshRow,        // lParam: a StatusRefreshResult
    kStatusRefreshFinish,     // lParam: 1 when the refresh was stopped
};
// An answer of mode 2's status questions waits to be taken (no arguments).
constexpr UINT WM_OPTION_STATUS = WM_USER + 8981;
// An answer of the stored devices' MAC questions waits to be taken (no arguments).
constexpr UINT WM_STORED_MAC = WM_USER + 8982;
// One device's result: the held record it was made from, and the new one.
struct StatusRefreshResult {
    const PrinterInfo* before;
    const PrinterInfo* after;
};

// A status refresh's index of the held devices and the rows (UpdateMode.cpp).
struct UpdateSyncIndex;

// How many rows hold each identity that IsSamePrinter compares, so that a
// device no row can be is told without going over the rows.
struct RowIdentityCounts {
    // Every row's address; the addresses of the rows that are not
    // "Network"; the "Network" rows' MAC addresses (those not empty), their
    // literal addresses in one form, and those of them without a MAC.
    std::unordered_map<std::wstring, int> address, otherAddress, networkMac, networkPlace, networkPlaceNoMac;
    // "Network" rows whose address is no literal one (a host name, or
    // empty): it may name any address.
    int networkNames = 0;
    void Count(const PrinterInfo& row, int by);
    // false: IsSamePrinter is 0 for the record and every counted row.
    bool MayMatch(const PrinterInfo& record) const;
};

class CBrisk2_SearcherDlg : public CDialog {
    DECLARE_DYNAMIC(CBrisk2_SearcherDlg)

public:
    // The dialog constructors: the common initialisation. parentWindow and
    // parentWnd are kept by the interface and have no effect (the window's
    // owner is the default of a modal dialog without a parent).
    // With a language code (GetDeviceList_LCode, RefreshDeviceList).
    CBrisk2_SearcherDlg(HWND parentWindow, const char* langCode, HGLOBAL* outXml, FilterFn filter,
                        const wchar_t* optionXml, SetParentWindowFn setParentWindow, IAppHandler* handler,
                        CWnd* parentWnd = nullptr);
    // With a language id, 0 for the user's (GetDeviceList, GetDeviceList2).
    CBrisk2_SearcherDlg(HWND parentWindow, WORD langId, HGLOBAL* outXml, FilterFn filter, const wchar_t* optionXml,
                        SetParentWindowFn setParentWindow, IAppHandler* handler, CWnd* parentWnd = nullptr);
    // With the Add button's confirmation (GetDeviceList3).
    CBrisk2_SearcherDlg(AddConfirmFn addConfirm, HWND parentWindow, WORD langId, HGLOBAL* outXml, FilterFn filter,
                        const wchar_t* optionXml, SetParentWindowFn setParentWindow, IAppHandler* handler,
                        CWnd* parentWnd = nullptr);
    // GetPrinterList, RemoveDeviceList, GetSelectedDevice.
    CBrisk2_SearcherDlg(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml);
    // GetMultiDeviceInformation.
    CBrisk2_SearcherDlg(const wchar_t* portsXml, const wchar_t* optionXmlOrAppName, HGLOBAL* outXml,
                        const wchar_t* snmpCommunityKey, int flag);
    // MergeDevicelistXML.
    explicit CBrisk2_SearcherDlg(const wchar_t* optionXmlOrAppName);
    // GetDeviceInformation, IsOnlineDevice, GetLocalDeviceInformation: without
    // a community key the text is the device key.
    CBrisk2_SearcherDlg(const wchar_t* addressOrKey, HGLOBAL* outXml, const wchar_t* snmpCommunityKey);
    // GetConnectedNWDevices.
    CBrisk2_SearcherDlg(HGLOBAL* outXml, const wchar_t* snmpCommunityKey);
    // GetConnectedUSBDevices; the flag has no effect.
    CBrisk2_SearcherDlg(HGLOBAL* outXml, int flag);
    ~CBrisk2_SearcherDlg() override;
    CBrisk2_SearcherDlg(const CBrisk2_SearcherDlg&) = delete;
    CBrisk2_SearcherDlg& operator=(const CBrisk2_SearcherDlg&) = delete;

    int GetResultCode() const { return m_nResultCode; }
    // The modal guard of the dialog exports: the named mutex
    // m_strAppName + "_NOLT", opened on first use, not owned.
    HANDLE GetNamedMutex();

    // Options.
    bool LoadOptionXML(const wchar_t* text);
    int IsValidOptionXML(const wchar_t* text);
    void ReadOptionXML();
    // The text of the first node that xpath selects in xmlText; empty when
    // the text does not parse, xpath is empty or nothing matches.
    CString GetXMLValue(const wchar_t* xmlText, CString xpath);
    // The option document as parsed once for the object (null when there is
    // none); *parsed tells whether it parsed.
    IXMLDOMDocumentPtr OptionDocument(bool* parsed = nullptr);
    // The text of the node's first child that childName selects.
    CString GetNodeText(IXMLDOMNodePtr node, CString childName);

    // Device identity.
    static int IsSamePrinter(const PrinterInfo& a, const PrinterInfo& b);
    int IsPrinterAlreadyInList(const PrinterInfo& record);

    // The device-list document of the records: into *m_phOutXml (and, with
    // save, into the stored list); SaveDeviceListXML only stores.
    void MakeDeviceListXML(const PrinterInfoList& list, bool save);
    void SaveDeviceListXML(const PrinterInfoList& list, bool save);
    // The full path of the stored list "devices.xml", its folder made;
    // empty when none can be given.
    CString GetStoredListPath();

    // The SNMP community stored under the registry value key.
    CString GetSNMPSettings(CString key);

    // Texts and languages. The code table is matched case-sensitively; an
    // unknown code gives 1033.
    static WORD LangCodeToLangID(const char* code);
    // The text of string id in the module's table for langId (exactly, else
    // its primary language), else in 1033, else empty.
    static CString GetMUIString(HINSTANCE instance, UINT id, WORD langId);
    // The UI-language helper's code of langId: its first two characters go
    // to code (room for three, zeroed by the caller), which stays untouched
    // without a helper, without the export or when the helper knows none.
    // Returns 1.
    int LangIDToLangCode(WORD langId, char* code);
    // The first of the user's preferred UI languages that the code table
    // knows, else 1033.
    WORD GetDefaultLangID();
    // Hebrew and Arabic lay the dialog out right to left.
    static bool IsRtlLanguage(WORD langId);
    void InitLanguage();
    // The dialog's one message routine: the host's handler sees the event
    // first; its answer stands when it handles it. Otherwise a box owned by
    // the dialog with the caption of the dialog mode (none in other modes).
    int ShowMessageBox(const wchar_t* eventName, CString text, UINT type);

    // Device filtering through the caller. Filter takes the object's filter
    // lock, which a kept device holds until the SetContent that follows on
    // the same thread; a dropped device releases it at once.
    int Filter(PrinterInfo& record);
    void SetContent(PrinterInfo& record);
    void MakeOneDeviceXML(const PrinterInfo& record, HGLOBAL* out);
    void MakeContentXML(const PrinterInfo& record, HGLOBAL* out);
    static int WINAPI DefaultFilterCallback(HGLOBAL deviceXml, HGLOBAL* contentXml);

    // The printer's web login.
    CString GetPrinterDeviceID(const PrinterInfo& record);
    static CString GetModelFromDeviceID(const CString& deviceId);
    int IsLoginRequired(CString address, int useSolutionPath);
    int CheckLogin(CString address, CString id, CString password, int useSolutionPath);
    // Writes the Base64 text of count bytes into out, without a terminator:
    // out holds at least (count + 2) / 3 * 4 characters.
    static void Base64Encode(const unsigned char* data, char* out, int count);

    // Result intake: the one way a device enters the list (a copy of the
    // record at the top, or at the end in update mode with atTop 0,
    // replacing row *index when it is not -1); the record's loggedin after.
    int InputPrinterInfo(PrinterInfo* record, int* index, int checkLogin, int select, int atTop);
    void InputPrinterInfo2ListItem(PrinterInfo* record, int* index, int select, int atTop);
    void InputPrinterInfo2ListBuffer(PrinterInfo* record, int* index, int atTop);
    // The first row of the same device (by the key column, else by a MAC
    // address both have); -1 for none.
    int ChackOverlap(PrinterInfo* record);
    // Many devices taken in at once (the option document's, the stored
    // list's, the re-listing at a search's start), on the dialog's thread:
    // while a batch lasts, the steps of each intake that go over every row
    // (update mode's per-row texts, the sort snapshot when no sort column is
    // chosen, the header's check-all box, the redraw) are left to its end,
    // where they run once, and IsPrinterAlreadyInList finds a device that no
    // row holds by counting. The rows and their states come out as from one
    // intake after the other.
    class IntakeBatch {
    public:
        explicit IntakeBatch(CBrisk2_SearcherDlg& dialog);
        ~IntakeBatch();
        IntakeBatch(const IntakeBatch&) = delete;
        IntakeBatch& operator=(const IntakeBatch&) = delete;

    private:
        CBrisk2_SearcherDlg& m_dialog;
    };
    int CheckLoginState(PrinterInfo* record);
    static int GetCommandSet(CString deviceId);
    void UpdateInitPrinterInfoFromBuffer();
    CString GetMacAddress(const PrinterInfo& record);

    // The stored device list. A network device listed without a MAC address
    // is asked for it beside the dialog's thread, all such devices at once
    // (bounded): with the dialog's window the devices join the rows as the
    // answers come, in the list's order, and then runs once all are in;
    // without it the call waits for the answers. then is told whether a USB
    // device was added (usbAdded too, when the call itself ends the intake).
    PrinterInfo AddPrintersToPrinterList(CString source, bool fromFile, bool firstOnly, bool clearStoredFirst,
                                         bool* usbAdded, std::function<void(bool usbAdded)> then = {});
    // How many stored devices still wait for their MAC addresses (their
    // answers not taken yet); and the end of that wait at once (the answers
    // waited for, the devices taken in, its then run), for a step that needs
    // the whole list.
    int StoredMacsPending() const;
    void SettleStoredMacs();
    void GeneratePrinterInfo(bool selectedOnly, bool store);
    // The dialog's start of the stored selection (m_strSelectedAddress).
    void RestoreStoredSelection();
    void GetPrinterListText();
    void GetSelectedDeviceText();
    void RemoveStoredList();
    void RefreshStoredList();

    // The merge of an option document's devices into the stored list: 0, or
    // the error of the list's lock (ERROR_TIMEOUT when another merge held it
    // for too long) with nothing changed; a failed write throws.
    int MergeDeviceList(const wchar_t* optionXml);
    // *refused (a file only): the file was not read for its size or its elements.
    PrinterInfoList ReadDeviceListDocument(CString text, bool isFile, bool* refused = nullptr);
    PrinterInfoList ReadOptionDeviceList();
    static bool IsInDeviceList(const PrinterInfoList& list, const PrinterInfo& record);

    // The status refresh of the held devices.
    static UINT ThreadSetStatusOfAllPrinters(LPVOID dialog);
    int GetPrinterStatus(PrinterInfo& record, CString* message);
    bool RefreshPrinterInfo(PrinterInfo& record);
    bool CheckNetworkDevice(PrinterInfo& record);
    int CheckDeviceIdentity(const PrinterInfo& record);
    void RefreshScannerEntries();
    void RefreshScannerEntries(PrinterInfoList& held);
    void AppendRefreshedRecords();

    // Headless queries.
    void ListConnectedDevices(CString ioType);
    void GetDeviceInformation();
    void GetLocalDeviceInformation();
    void GetMultiDeviceInformation();
    int IsOnlineDevice();
    void AssignScannerPort(PrinterInfo& record);
    static PrinterInfo ScannerToPrinterInfo(const ScannerInfo& scanner);

    // The option document's device list: mode 1's listed devices, and the
    // start-of-dialog fill by mode (1: go on, 0: close at once).
    void LoadListedDevices();
    int InitDeviceList();
    // Each option device as a record and a row on top (keepList 0: the list
    // starts empty and the rows show the column1 to column5 elements).
    void LoadDeviceListFromOption(int checkLogin, int keepList);
    // Modes 3 and 4: the web login of the top row's device as the dialog
    // starts (0: close at once, m_nResultCode telling why).
    int LoginTopDevice();
    // Mode 2: the option devices' statuses asked beside the dialog, each
    // shown on its row as it comes; and the end of that (the questions not
    // yet asked dropped, the askers waited for).
    void AskOptionStatuses(const PrinterInfoList& devices);
    void StopOptionStatuses();
    // Status questions asked and not yet shown.
    int OptionStatusesPending() const;
    // The Login button's state from the record at row (-1: the first
    // selected row), only while no search runs.
    void UpdateSelButtonState(int row);
    // The layouts of modes 2, 3 and 4 (none for other modes).
    void LayoutOptionModes();
    // The window's place on the desktop in modes 2, 3 and 4 (false in the
    // other modes).
    bool OptionModeWindow(CRect* place) const;
    // The computer's own first IPv4 address; empty when it has none.
    CString GetLocalIPAddress();

    // The window. The list's checked rows into the output document
    // (none when collect is false): 1 when a row was checked.
    int WriteCheckedDevices(bool collect);
    void LoadBitmaps();
    void ShowSearchNowPanel();
    void ShowIpAddressPanel();
    void ShowIpRangePanel();
    void HideSearchPanels();
    int ConfirmAdd();
    int ConfirmSave();
    int ConfirmDelete();

    // Layout (DialogLayout.cpp).
    void CreateFonts();
    void InitLayoutRects();
    void ApplyTextFonts();
    int InitDialogLook();
    void InitDialogTexts();
    void LayoutByMode();
    void InitListColumns();
    void ApplyButtonFonts();
    void SelectInitialSearchMode();
    bool IsRtlLanguage() const { return IsRtlLanguage(m_wLangId); }
    void AdjustListLayout();
    // The buttons' enabling from the list's checked rows.
    void CheckbtnEnableState();
    BOOL PreTranslateMessage(MSG* msg) override;
    CString Text(UINT id) const { return GetMUIString(m_hResInstance, id, m_wLangId); }

    // Painting (DialogPainting.cpp): the search area in one memory picture.
    void PaintSearchArea(CDC* dc);
    // Leaves the visible controls that lie on the area out of what the DC
    // paints next.
    void PaintAroundControls(CDC* dc, const CRect& area);
    void PaintModePanel(CDC* dc, int panel, int x, int width);
    void DrawModeTab(CDC* dc, int mode);
    void PaintCounters(CDC* dc);
    void DrawSearchModeButton(CDC* dc, int button);
    void DrawSearchModeCaption(CDC* dc, UINT textId, const CRect& rect);
    void DrawSearchModeSeparators(CDC* dc);
    // The separator images at x 231 and 476 for the mode and the mouse.
    void SeparatorImages(HBITMAP* a, HBITMAP* b) const;

    // Searching (SearchThreads.cpp). BeginSearch and EndSearch may be called
    // from a worker: they run on the dialog's thread.
    void BeginSearch(const int* kind = nullptr);
    void EndSearch();
    void SetStatusText(CString text);
    CString GetSNMPCommunityKey() const { return m_strSnmpCommunityKey; }
    // The status line and the busy indicator for the selected mode.
    void PlaceStatusLine();
    static DWORD WINAPI ThreadSearchPrinter_UpdateOnce(LPVOID dialog);
    static DWORD WINAPI ThreadSearchIPAddress(LPVOID dialog);
    // The range search: the discovery, and beside it the listing of what the
    // discovery reports (started by the discovery's thread once the search
    // has begun, joined by it before the search ends).
    static DWORD WINAPI ThreadSearchIPRange(LPVOID dialog);
    // The remembered range and column widths (RememberedSettings.cpp).
    void LoadIPRange();
    BOOL SaveIPRange();
    void LoadColumnWidths();
    void SaveColumnWidths();
    CString RememberedKeyPath() const;
    // The width array of the dialog mode and its length (null: none).
    int* RememberedWidths(int* count);
    // On closing: the list's column widths into the mode's array, saved and
    // read back.
    void KeepColumnWidths();
    static DWORD WINAPI ThreadSearchIPRange_UI(LPVOID dialog);
    // The control's address as "a.b.c.d" when all four fields are filled,
    // else empty.
    static CString GetIPAddressText(CIPAddressCtrl& control);
    // Waits for the search's worker (which waits for its helpers) to end,
    // serving the messages it sends and painting meanwhile; past the bound
    // it lets go of the worker, which then touches nothing of the object's.
    void JoinSearchThread();
    INT_PTR DoModal() override;

    // Update mode (UpdateMode.cpp): the stored selection list with the live
    // status of its devices, adding through a nested search dialog,
    // deleting, and confirming one device.
    void InitUpdateMode();
    void LayoutUpdateMode();
    // After the option document's devices (mode 5): row 0 alone chosen,
    // checked and current.
    void ChooseTopUpdateRow();
    // Starts a refresh of every held device unless one still runs; false
    // when none was started.
    bool StartStatusRefresh();
    // Stops a running refresh and waits for its thread, serving what it
    // sends meanwhile.
    void WaitForStatusThreads();
    void EnableListEditButtons(bool enable);
    void SetStatusCodeOfAllPrinters(int code);
    // The rows take the held devices they are (each refreshed device's,
    // then all of them at the refresh's end).
    void SyncListRow(const PrinterInfo& record);
    void SyncListWithPrinterList();
    // Row i takes its held device: among the held devices at the positions
    // refreshed (all when null), and the scanner entries.
    void SyncRow(UpdateSyncIndex& index, size_t i, const std::vector<size_t>* refreshed);
    // The refresh's index of the lists, made when there is none for them.
    UpdateSyncIndex& SyncIndex();
    // The row of the stored list's selected device, -1 for none. Only a
    // device stored with its MAC address, or one not on the network, can be
    // looked up at once: ReadStoredSelection tells which.
    int GetStoredSelectionIndex(const PrinterInfo& selected);
    // The stored list's selected device as stored; false when it has none.
    // *macDue: it must be asked for its MAC address before it is looked up.
    bool ReadStoredSelection(PrinterInfo& selected, bool* macDue);
    // After a refresh with no row chosen: the stored selected device is
    // chosen, at once or, when it must be asked for its MAC address, once
    // the answer comes (asked beside the dialog's thread) and if no row has
    // been chosen or refresh begun meanwhile.
    void ChooseStoredSelection();
    // Chooses the row of selected (none for nullptr), unless the list is
    // empty or a row is chosen already.
    void ApplyStoredSelection(const PrinterInfo* selected);
    // Takes the answer for the latest choice; the question's end.
    void TakeSelectionMac();
    void StopSelectionMac();
    void DeleteSelectedPrinters();
    void WaitForNotice();
    static DWORD WINAPI NoticeThread(LPVOID dialog);
    // The option document of the nested search dialog in a new block.
    void MakeSearchOptionXML(const PrinterInfoList& list, HGLOBAL* out);
    void AppendDeviceElements(IXMLDOMDocumentPtr document, IXMLDOMElementPtr list, const PrinterInfoList& records);
    void PaintUpdateBanner(CDC* dc);
    void PaintUpdateBannerParts(CDC* dc);
    // Mode 5's part of CheckbtnEnableState.
    void CheckUpdateButtons();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Where nobody would see the window: what the dialog gives its caller
    // when Cancel is pressed as soon as it shows, without a window (OnCancel's
    // document; IDCANCEL). Nothing is stored and no printer is asked.
    INT_PTR CancelWithoutWindow();
    // Update mode's rows as its start lists them (InitUpdateMode) before any
    // status refresh, without the window and without asking a printer: the
    // stored devices (those stored without a MAC address as stored, as when
    // they do not answer), then the option document's. No folder is made
    // for the stored list.
    void InitUpdateRowsWithoutWindow();
    // The profile that modes 3 and 4 choose as they open (1 update, 0 initialise).
    int InitialProfileOption() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnBnClickedAdd();
    afx_msg void OnBnClickedCancel();
    afx_msg void OnBnClickedSave();
    afx_msg void OnBnClickedSelDelete();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMove(int x, int y);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnMouseHoverMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnBnClickedButtonAutomaticSearch();
    afx_msg void OnBnClickedSearchIpAddress();
    afx_msg void OnBnClickedSearchIpRange();
    // The SNMP community dialog (SnmpCommunity.cpp), then "settings.onok".
    afx_msg void OnBnClickedOption();
    afx_msg LRESULT OnSearchMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchCall(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    // Modes 3 and 4 (ProfileMode.cpp): Login, Advance, the second Cancel
    // and a click in the list.
    afx_msg void OnBnClickedLogin();
    afx_msg void OnBnClickedAdvance();
    afx_msg void OnBnClickedCancel2();
    afx_msg void OnNMClickList(NMHDR* header, LRESULT* result);
    afx_msg void OnBnClickedButtonListPrinterAdd();
    afx_msg void OnBnClickedSelOk();
    afx_msg void OnBnClickedSelRefresh();
    afx_msg LRESULT OnStatusCall(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOptionStatus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStoredMac(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The fields every constructor sets, then COM for the thread.
    void InitHeadless(HGLOBAL* outXml);
    void InitConstructer(HWND parentWindow, HGLOBAL* outXml, FilterFn filter, const wchar_t* optionXml,
                         SetParentWindowFn setParentWindow, IAppHandler* handler);
    void InitConstructer_LCode(HWND parentWindow, const char* langCode, HGLOBAL* outXml, FilterFn filter,
                               const wchar_t* optionXml, SetParentWindowFn setParentWindow, IAppHandler* handler);
    void InitConstructer_LangID(HWND parentWindow, WORD langId, HGLOBAL* outXml, FilterFn filter,
                                const wchar_t* optionXml, SetParentWindowFn setParentWindow, IAppHandler* handler);
    // The panel strip, or the whole search area while a search is busy.
    void InvalidatePanels();
    // Releases the filter lock when the calling thread holds it.
    void EndFilter();
    // The status of one web-login request, 0 when none came.
    DWORD PostLoginProbe(const CString& address, int useSolutionPath, const CString& headers);
    // The vendor's NOLT folder and the application's folder below it; false
    // when no store can be named.
    bool StoredListFolders(std::wstring& noltFolder, std::wstring& listFolder);
    // A text longer than 20 characters that parses is the option document;
    // any other text is the application name.
    void TakeOptionOrAppName(const wchar_t* text);
    // Builds the document; false when the DOM failed.
    bool BuildDeviceListXML(const PrinterInfoList& list, bool save, IXMLDOMDocumentPtr& document);
    // Writes the stored list, unless its file was refused when it was read
    // (m_bStoredListUnread): what could not be read is not written over.
    void StoreDeviceList(IXMLDOMDocumentPtr document);
    void WriteOutput(const CString& text);
    // The document in *m_phOutXml, framed as a device list, or nothing.
    void WriteDeviceListText(const CString& entries);
    void ClearOutput();
    // The headless address rule: the record found for the text, or false.
    bool FindByAddress(const CString& text, const CString& community, bool fullInfo, PrinterInfo& record);
    bool FindUsbPort(const CString& upperPort, const CString& community, PrinterInfo& record);
    void NewSearchFunctor();
    // The common start of a search from its button (false: a thread could
    // not be started) and the common stop.
    bool StartSearch(CButton& button, UINT tabId, LPTHREAD_START_ROUTINE worker);
    void StopSearch(CButton& button);
    // A request of a worker, handled on the dialog's thread (0 when the
    // window is gone).
    LRESULT CallDialog(WPARAM request, LPARAM argument);
    bool OnDialogThread() const;
    // A filtered device of a worker into the list: the login state on the
    // worker, the rows on the dialog's thread.
    void IntakeFromWorker(PrinterInfo& record, int select);
    // A request of the status refresh, handled on the dialog's thread (0
    // when the window is gone).
    LRESULT CallStatus(WPARAM request, LPARAM argument);
    void JoinStatusThread();

public:
    // The object's state: the dialog's worker threads (and tests) read it.

    // Call-backs and output.
    AddConfirmFn m_pfnAddCallback = nullptr;
    int m_nLastDeviceCount = 0;
    HGLOBAL* m_phOutXml = nullptr;
    int m_nResultCode = 0;
    FilterFn m_pfnFilter = nullptr;
    SetParentWindowFn m_pfnSetParentWindow = nullptr;
    IAppHandler* m_pAppHandler = nullptr;

    // Options.
    const wchar_t* m_pszOptionXml = nullptr;
    CString m_strSnmpCommunityKey;
    int m_nBasicColumn = 3;
    CString m_strAppName;
    CString m_strIoType;
    bool m_bUpdateOnSelect = false;
    bool m_bSearchUsbScanner = false;
    CString m_strDialogCaption;
    CString m_strMuiFileName;
    CString m_strVendor;
    bool m_bShowStatusIcon = true;
    CString m_strXmlDevicePath;
    CString m_strIpRangePath;
    CString m_strLoginId;
    CString m_strLoginPassword;
    int m_nLoginIsSavedId = 0;
    int m_nIsOpenedCts = 0;
    int m_nDialogMode = 1;
    int m_nUpdate = 0;

    // Headless query inputs.
    CString m_strIpAddress;
    CString m_strDeviceKey;
    const wchar_t* m_pszPortsXml = nullptr;
    int m_nMultiInfoFlag = 0;

    // Language of the texts and the module whose texts they are.
    WORD m_wLangId = 0;
    HINSTANCE m_hResInstance = nullptr;

    // Named after the host executable: shared by every object of one host
    // program, in any process.
    HANDLE m_pAppMutex = nullptr;
    HANDLE m_pFindPrinterMutex = nullptr;

    // The modal guard (GetNamedMutex).
    HANDLE m_pNamedMutex = nullptr;
    // Module-wide: a click on the address or the range panel switches to it
    // once until another panel is clicked (cleared before the automatic
    // search).
    static bool s_bAddressPanelLatched;
    static bool s_bRangePanelLatched;

    // Device data. The result list's rows: the list control's, or a list of
    // the object's own for the headless objects.
    PrinterInfoList m_listItems;
    PrinterInfoList* m_pListItems = &m_listItems;
    PrinterInfoList m_printerList;
    PrinterInfoList m_listedPrinters;
    CString m_strSelectedAddress;
    // The stored list's file was refused at its last read (beyond the
    // bounds of a list file), so its devices are not the rows.
    bool m_bStoredListUnread = false;

    // The documents of the last filter call.
    HGLOBAL m_hDeviceXml = nullptr;
    HGLOBAL m_hContentXml = nullptr;

    // Search and status-refresh state, read and written across threads.
    std::atomic<int> m_bSearchRunning{0};
    std::atomic<int> m_bStatusThreadRunning{0};
    std::atomic<bool> m_bStopStatusThreads{false};
    // The running refresh's index of the held devices and the rows.
    std::shared_ptr<UpdateSyncIndex> m_pSyncIndex;
    bool m_bShowRefreshIndicator = true;
    bool m_bHeadless = false;

    // The search modes (Search Now 1, one address 2, an address range 3)
    // and the search's state: 1 to 3 idle in that mode, 4 searching, 5
    // stopping.
    int m_nSearchMode = 1;
    std::atomic<int> m_nSearchState{1};
    int m_bSearchBusy = 0;
    int m_bAutoTabAvailable = 1;
    int m_bAddressTabAvailable = 1;
    int m_bRangeTabAvailable = 1;
    // No search runs: the close command and the range fields' keys work.
    int m_bIdle = 1;
    // OK may close the dialog: set by the selection OK (mode 5) and by
    // Delete once it has written its document (mode 2).
    bool m_bOkConfirmed = false;
    std::atomic<bool> m_bNoticePending{false};
    // Set by WaitForNotice until the dialog closes: the caller is told of
    // the chosen device.
    bool m_bWaitingForCaller = false;
    // The status refresh's thread (joined before the next starts and before
    // the window goes), the window it sends to, the busy timer's id.
    HANDLE m_hStatusThread = nullptr;
    HWND m_hStatusWindow = nullptr;
    // The running refresh's and search's leases on this object (the dialog
    // lets go of a worker that outlives its wait, WorkerLease.h).
    std::shared_ptr<WorkerLease> m_statusLease;
    std::shared_ptr<WorkerLease> m_searchLease;
    UINT_PTR m_nBusyTimerId = 0;
    // Module-wide: the first refresh of the process makes the stored
    // selected device the current row.
    static bool s_bFirstStatusRefresh;
    CString m_strStatusText;
    CString m_strRangeStart;
    CString m_strRangeEnd;
    int m_nAddColumnWidths[5] = {};
    int m_nListColumnWidths[5] = {};
    int m_nUpdateColumnWidths[6] = {};
    // The last column shows its remembered width less the scroll bar's room
    // (AdjustListLayout).
    static constexpr int kLastColumnScrollRoom = 17;
    bool m_bLastColumnNarrowed = false;
    IPAddressParts m_localAddress;

    // The controls of template 5000.
    CCheckListCtrl m_listCtrl;
    CAdvanceButton m_btnModeSearchNow;
    CAdvanceButton m_btnModeAddress;
    CAdvanceButton m_btnModeRange;
    CButton m_btnSearchNow;
    CButton m_btnSearchAddress;
    CButton m_btnSearchRange;
    CBrisk2_MyEdit m_editAddress;
    CBrisk2_MyEdit m_editAddress2;
    CMyIPAddressCtrl m_ipRangeStart{&m_bIdle};
    CMyIPAddressCtrl m_ipRangeEnd{&m_bIdle};
    CStatic m_staticTilde;
    CStatic m_staticAddressText;
    CStatic m_staticRangeText;
    CStatic m_staticSearchNowText;
    CButton m_btnAdd;
    CButton m_btnSave;
    CButton m_btnSave2;
    CButton m_btnCancel;
    CButton m_btnCancel2;
    CButton m_btnAdvance;
    CButton m_btnSelOk;
    CButton m_btnSelAdd;
    CButton m_btnSelDelete;
    CButton m_btnSelRefresh;
    CButton m_btnLogin;
    CButton m_btnOption;
    CButton m_btnProfileInit;
    CButton m_btnProfileUpdate;
    CStatic m_staticProfileInit;
    CStatic m_staticProfileUpdate;
    CStatic m_staticNotice;
    CStatic m_staticStatus;
    int m_nProfileOption = 0;

    // Layout and painting.
    CString m_strColumnTitles[5];
    CFont m_fontButton;
    CFont m_fontPanelTitle;
    CFont m_fontText;
    CFont m_fontTextBold;
    CFont m_fontSmall;
    CFont m_fontButtonSmall;
    WORD m_wSmallButtonLangId = 1035;
    int m_nSearchAreaTop = 0;
    int m_nPanelBottom = 98;
    int m_nHoverPanel = 0;
    int m_nPressedPanel = 0;
    BOOL m_bMouseTracked = FALSE;
    BOOL m_bMouseHovering = FALSE;
    int m_nAnimFrame = 0;
    int m_bSearchAreaOpen = 0;
    HBRUSH m_hCtlBrush = nullptr;
    CString m_strBannerText;
    CRect m_rcCounter;
    CRect m_rcSearchArea;
    CRect m_rcPanelStrip;
    CRect m_rcDescription;
    CRect m_rcDescription380;
    CRect m_rcBusy;
    CRect m_rcPanels[3];
    CRect m_rcSeparatorLine;
    CRect m_rcPanelTexts[8];
    CPoint m_ptPanelIcons[3];
    CPoint m_ptBusyIcon;
    CRect m_rcStatusText;
    // The panel pictures: the normal body, and the selected, hover and
    // pressed sets of left edge, body and right edge (edges swapped right
    // to left).
    HBITMAP m_hPanelNormal = nullptr;
    HBITMAP m_hPanelSets[3][3] = {};
    // The image list whose 27-pixel image makes the list's rows 28 high.
    CImageList m_rowImages;
    HFWrapper* m_pWrapper = nullptr;
    NetForEachFunctor* m_pSearchFunctor = nullptr;
    NetForEachFunctor* m_pRangeFunctor = nullptr;
    // The running search's worker, joined before the next search starts and
    // before the window goes; the window and the thread it belongs to, as
    // the workers see them; the address the address search looks up.
    HANDLE m_hSearchThread = nullptr;
    HWND m_hSearchWindow = nullptr;
    DWORD m_dwDialogThread = 0;
    CString m_strSearchAddress;
    // The window is going (read by the workers: what they would hand it is
    // not prepared any more).
    std::atomic<bool> m_bClosing{false};
    // The range search's listing: the range it searches (read by its
    // threads, written before they start), the event the functor sets for
    // each report, and whether the discovery has returned.
    CString m_strRangeSearchStart;
    CString m_strRangeSearchEnd;
    HANDLE m_hRangeReport = nullptr;
    std::atomic<bool> m_bRangeDiscoveryDone{false};

    // The option text last parsed, its document and whether it parsed.
    const wchar_t* m_pszParsedOptionXml = nullptr;
    IXMLDOMDocumentPtr m_pOptionDocument;
    bool m_bOptionParsed = false;
    // The intake batch: its depth, the steps left to its end, the counts of
    // the rows' identities while it lasts.
    int m_nIntakeBatch = 0;
    bool m_bBatchRowTextsDue = false;
    bool m_bBatchSnapshotDue = false;
    bool m_bBatchRedrawDue = false;
    std::unique_ptr<RowIdentityCounts> m_pBatchIdentities;
    // A search's found devices are taken in a batch that the busy timer's
    // next tick (or the search's end) closes: the list is redrawn once per
    // tick, not once per device.
    bool m_bSearchIntakeOpen = false;
    // Mode 2's status questions (their askers end before the window does),
    // and the number of option rows they were asked for.
    std::unique_ptr<StatusQuestions> m_pOptionStatus;
    int m_nOptionStatusRows = 0;
    // A stored list whose devices wait for their MAC addresses (its
    // entries in document order; those before m_nStoredTaken's network
    // entry are in the rows), and the questions for them.
    struct StoredEntry {
        PrinterInfo record;
        bool usbMarker;
        bool selected;
        bool macDue;
    };
    struct StoredIntake {
        std::vector<StoredEntry> read;
        size_t taken = 0;
        CString selectedAddress;
        std::function<void(bool)> then;
        // Whether the wait set m_bStatusThreadRunning (cleared at its end).
        bool holdsRefresh = false;
    };
    std::unique_ptr<StoredIntake> m_pStoredIntake;
    // Whether the stored network devices without a MAC address are asked
    // for it as the list is read (not where no window shows, which asks no
    // printer: they come as stored).
    bool m_bAskStoredMacs = true;
    std::unique_ptr<MacQuestions> m_pStoredMacs;
    // The stored selected device whose MAC address is being asked, and the question.
    PrinterInfo m_selectionAsked;
    int m_nSelectionSerial = 0;
    std::unique_ptr<MacQuestions> m_pSelectionMac;
    // Takes the answers that came and the entries, in order, up to the
    // first that still waits; once none waits, ends the list's read (the
    // USB devices, the stored selection, then). Tells whether a USB device
    // was added then.
    bool TakeStoredEntries();
    // Drops the questions and the list's entries not yet taken (the window goes).
    void StopStoredMacs();
    // The questions for the entries that wait (true when any was asked; its
    // answers posted to the window only when windowed), the wait for all of
    // them, the answers taken into the entries, and the pool's end.
    bool AskStoredMacs(bool windowed);
    // A pool of MAC questions whose answers are posted to window as
    // WM_STORED_MAC (none without a window).
    std::unique_ptr<MacQuestions> MakeMacQuestions(HWND window);
    void DrainStoredMacs();
    void TakeStoredMacAnswers();
    void EndStoredMacs();

private:
    void BeginIntakeBatch();
    void EndIntakeBatch();
    // Closes the search's open intake batch: its rows and the counter shown,
    // its states noted.
    void FlushSearchIntake();
    // Update mode: each row's column-3 and column-2 texts as its stored
    // address and name; the chosen ones stay.
    void StoreAllRowTexts();
    // Step 7 of the intake: the list's area invalidated, the list redrawn now.
    void RedrawListNow();

    bool m_bComInitialized = false;

    // The filter lock: one Filter and its SetContent at a time. Shared with
    // the worker that holds it, which gives it back even when the dialog
    // let go of it during the host's filter call.
    struct FilterLock {
        std::mutex guard;
        std::condition_variable free;
        std::thread::id owner;
        void Acquire();
        void Release();
    };
    std::shared_ptr<FilterLock> m_filterLock = std::make_shared<FilterLock>();
};
