#include "scout/dialog/Brisk2_SearcherDlg.h"

#include <climits>
#include <cwchar>

#include "scout/framework/Cmn/NetSDK/SIPAddress.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"
#include "scout/service/XmlDocument.h"
#include "win/com.h"

namespace {

constexpr const wchar_t* kDefaultVendor = L"Halvern";
// An option document is told from an application name by its length first.
constexpr int kLongestAppName = 20;

// The leading decimal number of an option text, as the C runtime reads it;
// no digits give 0.
int OptionInteger(const CString& text)
{
    long value = std::wcstol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

void CBrisk2_SearcherDlg::InitHeadless(HGLOBAL* outXml)
{
    m_phOutXml = outXml;
    m_nResultCode = 0;
    // Before anything reads XML, so that the DOM never initialises COM on its own.
    m_bComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_pWrapper = new HFWrapper;
}

void CBrisk2_SearcherDlg::TakeOptionOrAppName(const wchar_t* text)
{
    if (text && std::wcslen(text) > static_cast<size_t>(kLongestAppName) && IsValidOptionXML(text)) {
        LoadOptionXML(text);
        return;
    }
    m_strAppName = text ? text : L"";
    m_strVendor = kDefaultVendor;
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
    delete m_pWrapper;
    delete m_pRangeFunctor;
    delete m_pSearchFunctor;
    if (m_bComInitialized)
        CoUninitialize();
}

int CBrisk2_SearcherDlg::IsValidOptionXML(const wchar_t* text)
{
    bool parsed = false;
    LoadXmlText(text, &parsed);
    return parsed ? 1 : 0;
}

bool CBrisk2_SearcherDlg::LoadOptionXML(const wchar_t* text)
{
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
    auto read = [this](const wchar_t* key) { return GetXMLValue(m_pszOptionXml, CString(L"/option/") + key); };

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
    if (!basicColumn.IsEmpty())
        m_nBasicColumn = OptionInteger(basicColumn);
    m_strLoginId = read(L"login_id");
    m_strLoginPassword = read(L"login_password");
    m_nDialogMode = OptionInteger(read(L"dialogmode"));
    m_nLoginIsSavedId = OptionInteger(read(L"login_issavedid"));
    m_nIsOpenedCts = OptionInteger(read(L"isopenedcts"));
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
    IXMLDOMDocumentPtr document = LoadXmlText(xmlText, &parsed);
    return parsed ? SelectNodeText(document, xpath) : CString();
}

CString CBrisk2_SearcherDlg::GetNodeText(IXMLDOMNodePtr node, CString childName)
{
    return SelectNodeText(node, childName);
}

int CBrisk2_SearcherDlg::IsSamePrinter(const PrinterInfo& a, const PrinterInfo& b)
{
    if (a.iotype != L"Network" || b.iotype != L"Network")
        return a.ipaddress == b.ipaddress ? 1 : 0;
    if (!a.macaddress.IsEmpty() && !b.macaddress.IsEmpty())
        return a.macaddress == b.macaddress ? 1 : 0;
    if (a.ipaddress == b.ipaddress)
        return 1;
    using HalvernFramework::NetSDK::SIPAddress;
    SIPAddress first;
    SIPAddress second;
    if (!SIPAddress::FromStringOrHostName(a.ipaddress.GetString(), first) ||
        !SIPAddress::FromStringOrHostName(b.ipaddress.GetString(), second))
        return 0;
    return first.toString(true) == second.toString(true) ? 1 : 0;
}

int CBrisk2_SearcherDlg::IsPrinterAlreadyInList(const PrinterInfo& record)
{
    for (size_t i = 0; i < m_pListItems->size(); ++i) {
        if (IsSamePrinter((*m_pListItems)[i], record))
            return static_cast<int>(i);
    }
    return -1;
}
