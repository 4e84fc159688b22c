// The search object through which every export of ScoutDlg works. Without a
// window it carries the headless queries: the option values, the output
// handle, the device lists and the discovery wrapper. Each export builds one
// on its stack with the constructor that fits it and destroys it before
// returning; the constructors initialise COM for the calling thread and the
// destructor balances that.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "scout/service/IAppHandler.h"
#include "scout/service/PrinterInfo.h"
#include "win/cstring.h"
#include "win/xmldom.h"

class CWnd;
class HFWrapper;
class NetForEachFunctor;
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

class CBrisk2_SearcherDlg {
public:
    // The dialog constructor with a language code (GetDeviceList_LCode,
    // RefreshDeviceList): the common initialisation. parentWindow and
    // parentWnd are kept by the interface and have no effect.
    CBrisk2_SearcherDlg(HWND parentWindow, const char* langCode, HGLOBAL* outXml, FilterFn filter,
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
    ~CBrisk2_SearcherDlg();
    CBrisk2_SearcherDlg(const CBrisk2_SearcherDlg&) = delete;
    CBrisk2_SearcherDlg& operator=(const CBrisk2_SearcherDlg&) = delete;

    int GetResultCode() const { return m_nResultCode; }

    // Options.
    bool LoadOptionXML(const wchar_t* text);
    int IsValidOptionXML(const wchar_t* text);
    void ReadOptionXML();
    // The text of the first node that xpath selects in xmlText; empty when
    // the text does not parse, xpath is empty or nothing matches.
    CString GetXMLValue(const wchar_t* xmlText, CString xpath);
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
    // first; its answer stands when it handles it.
    int ShowMessageBox(const wchar_t* eventName, CString text, UINT type);
    // The buttons' refresh from the list's chosen rows: the dialog's window
    // does it; without one there are no buttons.
    void CheckbtnEnableState() {}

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

    // Result intake helpers.
    static int GetCommandSet(CString deviceId);
    void UpdateInitPrinterInfoFromBuffer();
    CString GetMacAddress(const PrinterInfo& record);

    // The stored device list.
    PrinterInfo AddPrintersToPrinterList(CString source, bool fromFile, bool firstOnly, bool clearStoredFirst,
                                         bool* usbAdded);
    void GeneratePrinterInfo(bool selectedOnly, bool store);
    void GetPrinterListText();
    void GetSelectedDeviceText();
    void RemoveStoredList();
    void RefreshStoredList();

    // The merge of an option document's devices into the stored list: 0, or
    // the error of the list's lock (ERROR_TIMEOUT when another merge held it
    // for too long) with nothing changed; a failed write throws.
    int MergeDeviceList(const wchar_t* optionXml);
    PrinterInfoList ReadDeviceListDocument(CString text, bool isFile);
    PrinterInfoList ReadOptionDeviceList();
    static bool IsInDeviceList(const PrinterInfoList& list, const PrinterInfo& record);

    // The status refresh of the held devices.
    static UINT ThreadSetStatusOfAllPrinters(LPVOID dialog);
    int GetPrinterStatus(PrinterInfo& record, CString* message);
    bool RefreshPrinterInfo(PrinterInfo& record);
    bool CheckNetworkDevice(PrinterInfo& record);
    int CheckDeviceIdentity(const PrinterInfo& record);
    void RefreshScannerEntries();
    void AppendRefreshedRecords();

    // Headless queries.
    void ListConnectedDevices(CString ioType);
    void GetDeviceInformation();
    void GetLocalDeviceInformation();
    void GetMultiDeviceInformation();
    int IsOnlineDevice();
    void AssignScannerPort(PrinterInfo& record);
    static PrinterInfo ScannerToPrinterInfo(const ScannerInfo& scanner);

private:
    // The fields every constructor sets, then COM for the thread.
    void InitHeadless(HGLOBAL* outXml);
    void InitConstructer(HWND parentWindow, HGLOBAL* outXml, FilterFn filter, const wchar_t* optionXml,
                         SetParentWindowFn setParentWindow, IAppHandler* handler);
    void InitConstructer_LCode(HWND parentWindow, const char* langCode, HGLOBAL* outXml, FilterFn filter,
                               const wchar_t* optionXml, SetParentWindowFn setParentWindow, IAppHandler* handler);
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
    void StoreDeviceList(IXMLDOMDocumentPtr document);
    void WriteOutput(const CString& text);
    // The document in *m_phOutXml, framed as a device list, or nothing.
    void WriteDeviceListText(const CString& entries);
    void ClearOutput();
    // The headless address rule: the record found for the text, or false.
    bool FindByAddress(const CString& text, const CString& community, bool fullInfo, PrinterInfo& record);
    bool FindUsbPort(const CString& upperPort, const CString& community, PrinterInfo& record);
    void NewSearchFunctor();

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

    // Device data. The result list's rows exist without a window.
    PrinterInfoList m_listItems;
    PrinterInfoList* m_pListItems = &m_listItems;
    PrinterInfoList m_printerList;
    PrinterInfoList m_listedPrinters;
    CString m_strSelectedAddress;

    // The documents of the last filter call.
    HGLOBAL m_hDeviceXml = nullptr;
    HGLOBAL m_hContentXml = nullptr;

    // Search and status-refresh state, read and written across threads.
    std::atomic<int> m_bSearchRunning{0};
    std::atomic<int> m_bStatusThreadRunning{0};
    std::atomic<bool> m_bStopStatusThreads{false};
    bool m_bShowRefreshIndicator = true;
    bool m_bHeadless = false;
    HFWrapper* m_pWrapper = nullptr;
    NetForEachFunctor* m_pSearchFunctor = nullptr;
    NetForEachFunctor* m_pRangeFunctor = nullptr;

private:
    bool m_bComInitialized = false;

    // The filter lock: one Filter and its SetContent at a time.
    std::mutex m_filterGuard;
    std::condition_variable m_filterFree;
    std::thread::id m_filterOwner;
};
