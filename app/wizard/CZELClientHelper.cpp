#include "app/wizard/CZELClientHelper.h"

#include "app/wizard/AppSettings.h"
#include "app/wizard/ModuleDirectory.h"
#include "win/com.h"
#include "win/file.h"
#include "win/registry.h"
#include "win/xmldom.h"

namespace {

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

bool CZELClientHelper::WriteConfigXML(AppDeviceInfoRecord* record, CString* outPath)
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
               SetElement(document, L"NewFWVersion", ReadIniString(L"FW_VERSION", L"")) &&
               SetElement(document, L"FWFilePath", ReadIniString(L"FW_FilePath", L"")) &&
               SetElement(document, L"FWUpdateTime", ReadIniString(L"FWUpdateTime", L"15")) &&
               SetElement(document, L"Timeout", ReadIniString(L"Timeout", L"20"));
    if (!complete)
        return false;

    const CString output = GetModuleDirectory() + L"TesselInput.xml";
    if (FAILED(document->save(_variant_t(output.GetString()))))
        return false;
    if (outPath)
        *outPath = output;
    return true;
}

bool CZELClientHelper::SaveLanguageId(const CString& code)
{
    constexpr wchar_t kKey[] = L"SOFTWARE\\Halvern\\TESSELAPP";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = static_cast<DWORD>((code.GetLength() + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(key, L"LANGID", 0, REG_SZ, reinterpret_cast<const BYTE*>(code.GetString()),
                                        bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}
