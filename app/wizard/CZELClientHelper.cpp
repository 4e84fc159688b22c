#include "app/wizard/CZELClientHelper.h"

#include "app/wizard/ModuleDirectory.h"
#include "win/com.h"
#include "win/file.h"
#include "win/profile.h"
#include "win/xmldom.h"

namespace {

// A value of the package's settings in TesselApp.ini, section "TesselApp".
CString IniText(const wchar_t* key, const wchar_t* defaultValue)
{
    const CString iniPath = GetModuleDirectory() + L"TesselApp.ini";
    wchar_t value[2048] = {};
    GetPrivateProfileStringW(L"TesselApp", key, defaultValue, value, 2048, iniPath);
    return CString(value);
}

bool FileFound(const wchar_t* path)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// COM for the document's lifetime on this thread.
class ComScope {
public:
    ComScope() : m_balance(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != RPC_E_CHANGED_MODE) {}
    ~ComScope()
    {
        if (m_balance)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_balance;
};

// Sets the text of "//Tessel/<name>"; false when the template lacks it.
bool SetElement(IXMLDOMDocument* document, const wchar_t* name, const CString& text)
{
    IXMLDOMNode* node = nullptr;
    const _bstr_t path((CString(L"//Tessel/") + name).GetString());
    if (FAILED(document->selectSingleNode(path, &node)) || !node)
        return false;
    const HRESULT set = node->put_text(_bstr_t(text.GetString()));
    node->Release();
    return SUCCEEDED(set);
}

}  // namespace

CZELClientHelper::CZELClientHelper()
    : m_statusName(L"Status"), m_maskName(L"Mask"), m_openBracket(L"["), m_closeBracket(L"]")
{
}

CString CZELClientHelper::ModelCodeFromVersion(const CString& version)
{
    const int at = version.Find(L"_V");
    return at < 0 ? CString() : version.Left(at);
}

bool CZELClientHelper::WriteConfigXML(DeviceInfoRecord* record, CString* outPath)
{
    if (!record || !FileFound(L"Tesselconfig.xml"))
        return false;
    ComScope com;
    IXMLDOMDocumentPtr document;
    if (FAILED(document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL)))
        return false;
    document->Putasync(VARIANT_FALSE);
    if (document->load(_variant_t(L"Tesselconfig.xml")) != VARIANT_TRUE)
        return false;

    const bool usb = record->connectionKind != 0;
    const CString port = usb ? record->portName : record->spareValue2 ? record->ipv6Address : record->ipAddress;
    // The template's VendorID stays; a USB printer keeps the template's login texts.
    bool complete = SetElement(document, L"ConnectionType", usb ? L"USB" : L"NW") &&
                    SetElement(document, L"ConnectionPort", port);
    if (complete && !usb)
        complete = SetElement(document, L"Username", record->login.userName) &&
                   SetElement(document, L"Password", record->login.password);
    complete = complete && SetElement(document, L"ModelID", record->modelName) &&
               SetElement(document, L"ModelName", record->modelName) &&
               SetElement(document, L"ModelCode", ModelCodeFromVersion(record->firmwareVersion)) &&
               SetElement(document, L"NewFWVersion", IniText(L"FW_VERSION", L"")) &&
               SetElement(document, L"FWFilePath", IniText(L"FW_FilePath", L"")) &&
               SetElement(document, L"FWUpdateTime", IniText(L"FWUpdateTime", L"15")) &&
               SetElement(document, L"Timeout", IniText(L"Timeout", L"20"));
    if (!complete)
        return false;

    const CString output = GetModuleDirectory() + L"TesselInput.xml";
    if (FAILED(document->save(_variant_t(output.GetString()))))
        return false;
    if (outPath)
        *outPath = output;
    return true;
}
