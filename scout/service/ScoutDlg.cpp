// The exports: argument checks, one search object per call on the caller's
// thread, its result code. No exception leaves an export: one that reaches
// the boundary is written to the debugger output and the call answers
// ERROR_INTERNAL_ERROR.
#include "scout/service/ScoutDlg.h"

#include <exception>
#include <string>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/FirewallException.h"
#include "win/comutil.h"
#include "win/debug.h"
#include "win/error.h"
#include "win/globalmem.h"

namespace {

constexpr int kMissingArgument = 6;
constexpr int kCancelled = 2;  // IDCANCEL

void Trace(const wchar_t* exportName, const CString& what)
{
    CString line;
    line.Format(L"ScoutDlg::%s: %s\n", exportName, what.GetString());
    OutputDebugStringW(line);
}

template <class Work> int Guarded(const wchar_t* exportName, Work work)
{
    try {
        return work();
    } catch (const _com_error& e) {
        CString what;
        what.Format(L"COM error 0x%08X", static_cast<unsigned>(e.Error()));
        Trace(exportName, what);
    } catch (const std::exception& e) {
        Trace(exportName, CString(e.what()));
    } catch (...) {
        Trace(exportName, L"unknown exception");
    }
    return ERROR_INTERNAL_ERROR;
}

bool IsEmpty(const wchar_t* text)
{
    return !text || !*text;
}

// The exports whose work is not in this library yet answer so.
int NotAvailable(const wchar_t* exportName, int* modalResult = nullptr)
{
    if (modalResult)
        *modalResult = kCancelled;
    Trace(exportName, L"not available in this build");
    return ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

int WINAPI GetDeviceList(HWND, WORD, FilterFn, const wchar_t*, int* modalResult, HGLOBAL*, SetParentWindowFn)
{
    return NotAvailable(L"GetDeviceList", modalResult);
}

int WINAPI GetDeviceList2(HWND, WORD, const wchar_t*, int* modalResult, HGLOBAL*, IAppHandler*)
{
    return NotAvailable(L"GetDeviceList2", modalResult);
}

int WINAPI GetDeviceList_LCode(HWND, const char*, const wchar_t*, int* modalResult, HGLOBAL*, IAppHandler*)
{
    return NotAvailable(L"GetDeviceList_LCode", modalResult);
}

int WINAPI GetDeviceList3(AddConfirmFn, HWND, WORD, FilterFn, const wchar_t*, int* modalResult, wchar_t*, int,
                          SetParentWindowFn)
{
    return NotAvailable(L"GetDeviceList3", modalResult);
}

int WINAPI FreeDeviceList(HGLOBAL* xml)
{
    if (!xml || !*xml)
        return kMissingArgument;
    HGLOBAL block = *xml;
    *xml = nullptr;
    if (GlobalFree(block) == nullptr)
        return 0;
    return static_cast<int>(GetLastError());
}

int WINAPI GetPrinterList(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml)
{
    if (IsEmpty(optionXmlOrAppName))
        return kMissingArgument;
    return Guarded(L"GetPrinterList", [&] {
        CBrisk2_SearcherDlg searcher(optionXmlOrAppName, outXml);
        searcher.GetPrinterListText();
        return searcher.GetResultCode();
    });
}

int WINAPI RemoveDeviceList(const wchar_t* optionXmlOrAppName)
{
    if (IsEmpty(optionXmlOrAppName))
        return kMissingArgument;
    return Guarded(L"RemoveDeviceList", [&] {
        HGLOBAL own = nullptr;
        CBrisk2_SearcherDlg searcher(optionXmlOrAppName, &own);
        searcher.RemoveStoredList();
        return searcher.GetResultCode();
    });
}

int WINAPI GetSelectedDevice(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml)
{
    if (IsEmpty(optionXmlOrAppName))
        return kMissingArgument;
    return Guarded(L"GetSelectedDevice", [&] {
        CBrisk2_SearcherDlg searcher(optionXmlOrAppName, outXml);
        searcher.GetSelectedDeviceText();
        return searcher.GetResultCode();
    });
}

int WINAPI RefreshDeviceList(const wchar_t* appTag, const wchar_t* optionXml)
{
    if (IsEmpty(appTag))
        return kMissingArgument;
    return Guarded(L"RefreshDeviceList", [&] {
        HGLOBAL own = nullptr;
        int code = 0;
        {
            CBrisk2_SearcherDlg searcher(nullptr, "EN", &own, nullptr, optionXml, nullptr, nullptr);
            searcher.RefreshStoredList();
            code = searcher.GetResultCode();
        }
        if (own)
            GlobalFree(own);
        return code;
    });
}

// The firewall exports run without a search object.
template <class Step>
int FirewallCall(const wchar_t* exportName, const wchar_t* imagePath, const wchar_t* name, Step step)
{
    return Guarded(exportName, [&] {
        const std::wstring path = imagePath ? imagePath : L"";
        const std::wstring shownName = name ? name : L"";
        CFirewallException firewall;
        firewall.Initialize();
        const HRESULT result = step(firewall, imagePath ? path.c_str() : nullptr, name ? shownName.c_str() : nullptr);
        firewall.Release();
        return static_cast<int>(result);
    });
}

int WINAPI AddFirewallException(const wchar_t* imagePath, const wchar_t* name)
{
    return FirewallCall(L"AddFirewallException", imagePath, name,
                        [](CFirewallException& firewall, const wchar_t* path, const wchar_t* shownName) {
                            return firewall.Add(path, shownName);
                        });
}

int WINAPI RemoveFirewallException(const wchar_t* imagePath, const wchar_t* name)
{
    return FirewallCall(L"RemoveFirewallException", imagePath, name,
                        [](CFirewallException& firewall, const wchar_t* path, const wchar_t* shownName) {
                            return firewall.Remove(path, shownName);
                        });
}

int WINAPI MergeDevicelistXML(const wchar_t* optionXml)
{
    if (!optionXml)
        return 0;
    return Guarded(L"MergeDevicelistXML", [&] {
        CBrisk2_SearcherDlg searcher(optionXml);
        searcher.LoadOptionXML(optionXml);
        return searcher.MergeDeviceList(optionXml);
    });
}

int WINAPI GetDeviceInformation(const wchar_t* ipAddress, HGLOBAL* outXml, const wchar_t* snmpCommunityKey)
{
    if (IsEmpty(ipAddress))
        return kMissingArgument;
    return Guarded(L"GetDeviceInformation", [&] {
        CBrisk2_SearcherDlg searcher(ipAddress, outXml, snmpCommunityKey);
        searcher.GetDeviceInformation();
        return searcher.GetResultCode();
    });
}

int WINAPI IsOnlineDevice(const wchar_t* ipAddress, const wchar_t* snmpCommunityKey, int* online)
{
    if (IsEmpty(ipAddress))
        return kMissingArgument;
    return Guarded(L"IsOnlineDevice", [&] {
        HGLOBAL own = nullptr;
        CBrisk2_SearcherDlg searcher(ipAddress, &own, snmpCommunityKey);
        const int answer = searcher.IsOnlineDevice();
        if (online)
            *online = answer;
        return searcher.GetResultCode();
    });
}

int WINAPI GetLocalDeviceInformation(const wchar_t* deviceKey, const wchar_t* optionXml, HGLOBAL* outXml)
{
    if (IsEmpty(deviceKey))
        return kMissingArgument;
    return Guarded(L"GetLocalDeviceInformation", [&] {
        CBrisk2_SearcherDlg searcher(deviceKey, outXml, nullptr);
        searcher.LoadOptionXML(optionXml);
        searcher.GetLocalDeviceInformation();
        return searcher.GetResultCode();
    });
}

int WINAPI GetMultiDeviceInformation(const wchar_t* portsXml, const wchar_t* optionXmlOrAppName, HGLOBAL* outXml,
                                     const wchar_t* snmpCommunityKey, int flag)
{
    if (!portsXml)
        return kMissingArgument;
    return Guarded(L"GetMultiDeviceInformation", [&] {
        CBrisk2_SearcherDlg searcher(portsXml, optionXmlOrAppName, outXml, snmpCommunityKey, flag);
        searcher.LoadOptionXML(optionXmlOrAppName);
        searcher.GetMultiDeviceInformation();
        return searcher.GetResultCode();
    });
}

int WINAPI GetConnectedNWDevices(HGLOBAL* outXml, const wchar_t* snmpCommunityKey)
{
    return Guarded(L"GetConnectedNWDevices", [&] {
        CBrisk2_SearcherDlg searcher(outXml, snmpCommunityKey);
        searcher.ListConnectedDevices(L"Network");
        return searcher.GetResultCode();
    });
}

int WINAPI GetConnectedUSBDevices(HGLOBAL* outXml)
{
    return Guarded(L"GetConnectedUSBDevices", [&] {
        CBrisk2_SearcherDlg searcher(outXml, 1);
        searcher.ListConnectedDevices(L"Local");
        return searcher.GetResultCode();
    });
}

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object)
{
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllCanUnloadNow()
{
    return S_OK;
}

HRESULT WINAPI DllRegisterServer()
{
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer()
{
    return S_OK;
}
