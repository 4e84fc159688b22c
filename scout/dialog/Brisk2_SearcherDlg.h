// The search object through which every export of ScoutDlg works. Without a
// window it carries the headless queries: the option values, the output
// handle, the device lists and the discovery wrapper. Each export builds one
// on its stack with the constructor that fits it and destroys it before
// returning; the constructors initialise COM for the calling thread and the
// destructor balances that.
#pragma once

#include "scout/service/IAppHandler.h"
#include "scout/service/PrinterInfo.h"
#include "win/cstring.h"
#include "win/xmldom.h"

class HFWrapper;
class NetForEachFunctor;
struct ScannerInfo;

class CBrisk2_SearcherDlg {
public:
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
    // A text longer than 20 characters that parses is the option document;
    // any other text is the application name.
    void TakeOptionOrAppName(const wchar_t* text);
    // Builds the document; false when the DOM failed.
    bool BuildDeviceListXML(const PrinterInfoList& list, bool save, IXMLDOMDocumentPtr& document);
    void StoreDeviceList(IXMLDOMDocumentPtr document);
    void WriteOutput(const CString& text);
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

    // Device data. The result list's rows exist without a window.
    PrinterInfoList m_listItems;
    PrinterInfoList* m_pListItems = &m_listItems;
    PrinterInfoList m_printerList;
    CString m_strSelectedAddress;
    HFWrapper* m_pWrapper = nullptr;
    NetForEachFunctor* m_pSearchFunctor = nullptr;
    NetForEachFunctor* m_pRangeFunctor = nullptr;

private:
    bool m_bComInitialized = false;
};
