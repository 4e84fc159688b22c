/*
 * Builds the search object along its two paths and answers the option and identity queries that
 * every export shares. The dialog constructors pass through InitConstructer_LangID or
 * InitConstructer_LCode into InitConstructer, which names the host's mutexes, starts COM, points
 * the row list at the list control and reads the option document. The headless constructors pass
 * through InitHeadless and, when given a text, TakeOptionOrAppName. IsValidOptionXML parses the
 * option document once per text pointer, and OptionDocument, ReadOptionXML and GetXMLValue then
 * reuse that document. IsPrinterAlreadyInList finds a record's row with IsSamePrinter, and the
 * destructor stops the status refresh before it releases documents, handles, pictures, helpers and
 * COM.
 */
#include "scout/dialog/Brisk2_SearcherDlg.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "scout/dialog/DeviceIdentity.h"
#include "scout/dialog/DialogResources.h"
#include "scout/dialog/StatusQuestions.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"
#include "scout/service/XmlDocument.h"
#include "win/codepage.h"
#include "win/com.h"
#include "win/globalmem.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/mutex.h"

namespace {

// The vendor used when the option document names none, or when the text given is an application
// name.
constexpr const wchar_t* kDefaultVendor = L"Halvern";
// An option document is told from an application name by its length first.
constexpr int kLongestAppName = 20;

// The name every object of one host program shares: the executable's full
// path in lower case, each path separator replaced by "_".
CString HostMutexName()
{
    // Longer than MAX_PATH: the host's folder may lie deep.
    std::vector<WCHAR> path(32768, L'\0');
    // A null module handle gives the calling process's own executable, which is the host program.
    GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    CString name(path.data());
    // Mutex names may not contain a backslash, so each separator becomes "_": C:\Apps\Host.exe
    // gives c:_apps_host.exe.
    name.Replace(L'\\', L'_');
    name.Replace(L'/', L'_');
    // Lower case, so two spellings of one path that differ only in case give one name.
    name.MakeLower();
    return name;
}

}  // namespace

void CBrisk2_SearcherDlg::InitHeadless(HGLOBAL* outXml)
{
    m_phOutXml = outXml;
    m_nResultCode = 0;
    // The status refresh and the web login have texts without a window too.
    m_hResInstance = ScoutResourceModule();
    // Before anything reads XML, so that the DOM never initialises COM on its own.
    m_bComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_pWrapper = new HFWrapper;
}

void CBrisk2_SearcherDlg::TakeOptionOrAppName(const wchar_t* text)
{
    // The length test comes first, so a short text is never parsed: "<option/>" (9 characters) is
    // taken as an application name, and so is a 25-character text that does not parse.
    if (text && std::wcslen(text) > static_cast<size_t>(kLongestAppName) && IsValidOptionXML(text)) {
        // IsValidOptionXML has just cached this text's document, so the check inside LoadOptionXML
        // reuses it rather than parsing again.
        LoadOptionXML(text);
        return;
    }
    m_strAppName = text ? text : L"";
    m_strVendor = kDefaultVendor;
}

IMPLEMENT_DYNAMIC(CBrisk2_SearcherDlg, CDialog)

bool CBrisk2_SearcherDlg::s_bAddressPanelLatched = false;
bool CBrisk2_SearcherDlg::s_bRangePanelLatched = false;

// The dialog constructors pass no parent: the window's owner is the
// default of a modal dialog without one.
CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(HWND parentWindow, const char* langCode, HGLOBAL* outXml, FilterFn filter,
                                         const wchar_t* optionXml, SetParentWindowFn setParentWindow,
                                         IAppHandler* handler, CWnd* parentWnd)
    : CDialog(IDD_SEARCH_DIALOG, parentWnd)
{
    m_pWrapper = new HFWrapper;
    m_pfnAddCallback = nullptr;
    InitConstructer_LCode(parentWindow, langCode, outXml, filter, optionXml, setParentWindow, handler);
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(HWND parentWindow, WORD langId, HGLOBAL* outXml, FilterFn filter,
                                         const wchar_t* optionXml, SetParentWindowFn setParentWindow,
                                         IAppHandler* handler, CWnd* parentWnd)
    : CDialog(IDD_SEARCH_DIALOG, parentWnd)
{
    m_pWrapper = new HFWrapper;
    m_pfnAddCallback = nullptr;
    InitConstructer_LangID(parentWindow, langId, outXml, filter, optionXml, setParentWindow, handler);
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(AddConfirmFn addConfirm, HWND parentWindow, WORD langId, HGLOBAL* outXml,
                                         FilterFn filter, const wchar_t* optionXml, SetParentWindowFn setParentWindow,
                                         IAppHandler* handler, CWnd* parentWnd)
    : CDialog(IDD_SEARCH_DIALOG, parentWnd)
{
    m_pWrapper = new HFWrapper;
    InitConstructer_LangID(parentWindow, langId, outXml, filter, optionXml, setParentWindow, handler);
    // Set only after the common initialisation; the other dialog constructors leave this call-back
    // null.
    m_pfnAddCallback = addConfirm;
}

void CBrisk2_SearcherDlg::InitConstructer_LangID(HWND parentWindow, WORD langId, HGLOBAL* outXml, FilterFn filter,
                                                 const wchar_t* optionXml, SetParentWindowFn setParentWindow,
                                                 IAppHandler* handler)
{
    m_pszOptionXml = optionXml;
    m_wLangId = langId ? langId : GetDefaultLangID();
    InitConstructer(parentWindow, outXml, filter, optionXml, setParentWindow, handler);
}

void CBrisk2_SearcherDlg::InitConstructer_LCode(HWND parentWindow, const char* langCode, HGLOBAL* outXml,
                                                FilterFn filter, const wchar_t* optionXml,
                                                SetParentWindowFn setParentWindow, IAppHandler* handler)
{
    m_pszOptionXml = optionXml;
    // The code is widened into eight zeroed characters only to learn whether it is empty, and
    // LangCodeToLangID still gets the narrow text. A null or empty code falls back to the default
    // language.
    WCHAR code[8] = {};
    if (langCode)
        MultiByteToWideChar(CP_ACP, 0, langCode, -1, code, 8);
    m_wLangId = code[0] ? LangCodeToLangID(langCode) : GetDefaultLangID();
    InitConstructer(parentWindow, outXml, filter, optionXml, setParentWindow, handler);
}

void CBrisk2_SearcherDlg::InitConstructer(HWND parentWindow, HGLOBAL* outXml, FilterFn filter, const wchar_t* optionXml,
                                          SetParentWindowFn setParentWindow, IAppHandler* handler)
{
    (void)parentWindow;
    m_pAppHandler = handler;
    m_phOutXml = outXml;
    m_pszOptionXml = optionXml;
    m_hResInstance = ScoutResourceModule();
    const CString mutexName = HostMutexName();
    // Neither mutex is owned at creation; the suffix keeps the search mutex apart from the
    // application mutex of the same host.
    m_pAppMutex = CreateMutexW(nullptr, FALSE, mutexName);
    m_pFindPrinterMutex = CreateMutexW(nullptr, FALSE, mutexName + L"_FindPrinter");
    m_bComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // From here the rows that IsPrinterAlreadyInList scans are the list control's rows, not
    // m_listItems, which headless objects keep using.
    m_pListItems = &m_listCtrl.m_rows;
    m_pfnFilter = filter ? filter : DefaultFilterCallback;
    if (setParentWindow)
        m_pfnSetParentWindow = setParentWindow;
    CreateFonts();
    InitLanguage();
    ReadOptionXML();
    // Comes last because the mode and the status-icon choice are known only once ReadOptionXML has
    // run.
    m_listCtrl.SetDialogMode(m_nDialogMode, m_bShowStatusIcon);
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml)
{
    InitHeadless(outXml);
    TakeOptionOrAppName(optionXmlOrAppName);
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(const wchar_t* portsXml, const wchar_t* optionXmlOrAppName, HGLOBAL* outXml,
                                         const wchar_t* snmpCommunityKey, int flag)
{
    InitHeadless(outXml);
    m_nMultiInfoFlag = flag;
    m_pszPortsXml = portsXml;
    TakeOptionOrAppName(optionXmlOrAppName);
    if (snmpCommunityKey)
        m_strSnmpCommunityKey = snmpCommunityKey;
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(const wchar_t* optionXmlOrAppName)
{
    InitHeadless(nullptr);
    TakeOptionOrAppName(optionXmlOrAppName);
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(const wchar_t* addressOrKey, HGLOBAL* outXml, const wchar_t* snmpCommunityKey)
{
    InitHeadless(outXml);
    // The text is always the address. Only without a community key is it also the device key: a
    // call with a key fills the address and m_strSnmpCommunityKey and leaves m_strDeviceKey empty.
    m_strIpAddress = addressOrKey;
    if (snmpCommunityKey)
        m_strSnmpCommunityKey = snmpCommunityKey;
    else
        m_strDeviceKey = addressOrKey;
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(HGLOBAL* outXml, const wchar_t* snmpCommunityKey)
{
    InitHeadless(outXml);
    if (snmpCommunityKey)
        m_strSnmpCommunityKey = snmpCommunityKey;
}

CBrisk2_SearcherDlg::CBrisk2_SearcherDlg(HGLOBAL* outXml, int flag)
{
    (void)flag;
    InitHeadless(outXml);
}

CBrisk2_SearcherDlg::~CBrisk2_SearcherDlg()
{
    // No status refresh outlives the object (its window joins it as it goes).
    m_bStopStatusThreads = true;
    // The flag is set before the join so the refresh can see it and end; everything released below
    // may be in use by that thread until then.
    JoinStatusThread();
    // The documents of the last filter call are the object's to free.
    if (m_hDeviceXml)
        GlobalFree(m_hDeviceXml);
    if (m_hContentXml)
        GlobalFree(m_hContentXml);
    // The mutexes, the panel pictures and the last control-colour brush are
    // the object's to release too.
    if (m_pAppMutex)
        CloseHandle(m_pAppMutex);
    if (m_pFindPrinterMutex)
        CloseHandle(m_pFindPrinterMutex);
    if (m_pNamedMutex)
        CloseHandle(m_pNamedMutex);
    if (m_hPanelNormal)
        ::DeleteObject(m_hPanelNormal);
    // Each of the three picture sets holds up to three bitmaps, and null slots are skipped.
    for (auto& set : m_hPanelSets) {
        for (HBITMAP bitmap : set) {
            if (bitmap)
                ::DeleteObject(bitmap);
        }
    }
    if (m_hCtlBrush)
        ::DeleteObject(m_hCtlBrush);
    delete m_pWrapper;
    delete m_pRangeFunctor;
    delete m_pSearchFunctor;
    // Balances only a CoInitializeEx that succeeded in a constructor.
    if (m_bComInitialized)
        CoUninitialize();
}

HANDLE CBrisk2_SearcherDlg::GetNamedMutex()
{
    if (!m_pNamedMutex)
        m_pNamedMutex = CreateMutexW(nullptr, FALSE, m_strAppName + L"_NOLT");
    return m_pNamedMutex;
}

int CBrisk2_SearcherDlg::IsValidOptionXML(const wchar_t* text)
{
    // The text parsed here is kept: the option document is parsed once for
    // all that reads it.
    if (!text || text != m_pszParsedOptionXml || !m_pOptionDocument) {
        // The cache is keyed by the text's pointer: the same pointer reuses the document, so the
        // text behind a pointer already parsed must not change. A null text is parsed on every
        // call.
        m_pOptionDocument = LoadXmlText(text, &m_bOptionParsed);
        m_pszParsedOptionXml = text;
    }
    return m_bOptionParsed ? 1 : 0;
}

IXMLDOMDocumentPtr CBrisk2_SearcherDlg::OptionDocument(bool* parsed)
{
    // Without option text the cached document is neither used nor changed.
    if (!m_pszOptionXml) {
        if (parsed)
            *parsed = false;
        return nullptr;
    }
    // Parses only when this text is not the one already cached.
    IsValidOptionXML(m_pszOptionXml);
    if (parsed)
        *parsed = m_bOptionParsed;
    return m_pOptionDocument;
}

bool CBrisk2_SearcherDlg::LoadOptionXML(const wchar_t* text)
{
    // A null or invalid text changes nothing, and the previous option text and values stay.
    if (!text || !IsValidOptionXML(text))
        return false;
    m_pszOptionXml = text;
    ReadOptionXML();
    return true;
}

void CBrisk2_SearcherDlg::ReadOptionXML()
{
    if (!m_pszOptionXml)
        return;
    // The document is parsed once for all its values.
    bool parsed = false;
    // When the parse fails, each read below returns empty, so every field takes its default.
    IXMLDOMDocumentPtr document = OptionDocument(&parsed);
    auto read = [&](const wchar_t* key) {
        return parsed ? SelectNodeText(document, CString(L"/option/") + key) : CString();
    };

    m_strSnmpCommunityKey = read(L"snmp_community_key");
    read(L"skinkit");
    m_strAppName = read(L"appname");
    m_strIoType = read(L"iotype");
    if (m_strIoType.IsEmpty())
        m_strIoType = L"Network";
    read(L"updateonselect");
    m_bUpdateOnSelect = false;
    m_bSearchUsbScanner = read(L"searchusbscanner") == L"1";
    m_strDialogCaption = read(L"dialogcaption");
    if (m_strDialogCaption.IsEmpty())
        m_strDialogCaption = L"Select Printer";
    m_strMuiFileName = read(L"mui_filename");
    if (m_strMuiFileName.IsEmpty())
        m_strMuiFileName = L"vorMUIDLL.dll";
    CString basicColumn = read(L"basiccolumn");
    // Only a non-empty basiccolumn replaces the default of 3.
    if (!basicColumn.IsEmpty())
        m_nBasicColumn = DecimalValue(basicColumn);
    m_strLoginId = read(L"login_id");
    m_strLoginPassword = read(L"login_password");
    m_nDialogMode = DecimalValue(read(L"dialogmode"));
    m_nLoginIsSavedId = DecimalValue(read(L"login_issavedid"));
    m_nIsOpenedCts = DecimalValue(read(L"isopenedcts"));
    // Any value but "0", a missing one included, shows the status icon.
    m_bShowStatusIcon = read(L"showstatusicon") != L"0";
    m_strVendor = read(L"vendor");
    if (m_strVendor.IsEmpty())
        m_strVendor = kDefaultVendor;
    SetVendorName(m_strVendor);
    m_strXmlDevicePath = read(L"xmldevicepath");
    m_strIpRangePath = read(L"iprangepath");
}

CString CBrisk2_SearcherDlg::GetXMLValue(const wchar_t* xmlText, CString xpath)
{
    if (xpath.IsEmpty())
        return CString();
    bool parsed = false;
    // Only the object's own option text uses the cached document; any other text is parsed afresh
    // on each call and is not cached.
    IXMLDOMDocumentPtr document =
        xmlText && xmlText == m_pszOptionXml ? OptionDocument(&parsed) : LoadXmlText(xmlText, &parsed);
    return parsed ? SelectNodeText(document, xpath) : CString();
}

CString CBrisk2_SearcherDlg::GetNodeText(IXMLDOMNodePtr node, CString childName)
{
    return SelectNodeText(node, childName);
}

int CBrisk2_SearcherDlg::IsSamePrinter(const PrinterInfo& a, const PrinterInfo& b)
{
    // Each record's address form reaches SameDeviceRule through a lambda over that record's cache
    // object, which lives only for this call.
    DeviceAddressFormCache first(a.ipaddress);
    DeviceAddressFormCache second(b.ipaddress);
    return SameDeviceRule(
               a, b, [&]() -> const std::optional<std::wstring>& { return first.Get(); },
               [&]() -> const std::optional<std::wstring>& { return second.Get(); })
               ? 1
               : 0;
}

int CBrisk2_SearcherDlg::IsPrinterAlreadyInList(const PrinterInfo& record)
{
    // While an intake batch counts the rows, a device none of them can be is
    // told at once; for any other the first matching row is looked for.
    if (m_pBatchIdentities && !m_pBatchIdentities->MayMatch(record))
        return -1;
    // The first matching row wins: with rows A, B and C where B and C both match, 1 is returned.
    for (size_t i = 0; i < m_pListItems->size(); ++i) {
        if (IsSamePrinter((*m_pListItems)[i], record))
            return static_cast<int>(i);
    }
    return -1;
}
