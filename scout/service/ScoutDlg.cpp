// The exports: argument checks, one search object per call on the caller's
// thread, its result code. No exception leaves an export: one that reaches
// the boundary is written to the debugger output and the call answers
// ERROR_INTERNAL_ERROR.
#include "scout/service/ScoutDlg.h"

#include <cwchar>
#include <exception>
#include <string>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/framework/Win/Common/SScreen.h"
#include "scout/service/FirewallException.h"
#include "win/comutil.h"
#include "win/debug.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/mutex.h"

// The library's application object: one, made when the library is loaded.
class CScoutDlgApp : public CWinApp {
public:
    // Runs the class library's own start-up for the application object; g_started calls it.
    BOOL InitInstance() override { return CWinApp::InitInstance(); }
};

namespace {

// Returned before any search object is made, when a required text or handle is NULL or empty.
constexpr int kMissingArgument = 6;
// Set as GetDeviceList3's result code when the document does not fit the caller's buffer.
constexpr int kBufferTooSmall = 8;
// The modal guard is waited for this long; another dialog of the
// application holds it otherwise.
constexpr DWORD kModalGuardWaitMs = 100;

// Defined before g_started, so within this file it is constructed before that initializer calls
// it.
CScoutDlgApp theApp;

// The class library does not start a library's application by itself: it is
// started once, when the library is loaded.
[[maybe_unused]] const BOOL g_started = [] {
    // Makes this library's module state current for the initializer's scope, so start-up runs
    // against this library's resources and application object.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return theApp.InitInstance();
}();

// Writes one line to the debugger output, in the form "ScoutDlg::<export>: <text>".
void Trace(const wchar_t* exportName, const CString& what)
{
    CString line;
    line.Format(L"ScoutDlg::%s: %s\n", exportName, what.GetString());
    OutputDebugStringW(line);
}

// Returns the result of work. The handlers are ordered so that a _com_error is reported with its
// HRESULT before the general std::exception and the catch-all.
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

// NULL and the empty text are both treated as a missing argument.
bool IsEmpty(const wchar_t* text)
{
    return !text || !*text;
}

// The dialog under the modal guard of its application name: shown when
// the guard is had within 100 ms (the thread that holds it has it again),
// its result in *modalResult (NULL: not written); nothing otherwise. Where
// nobody would see it, it is not shown: the call gives what Cancel pressed
// at once gives, and a line on stderr says why.
void RunModal(CBrisk2_SearcherDlg& dialog, int* modalResult, const wchar_t* exportName)
{
    HANDLE guard = dialog.GetNamedMutex();
    if (!guard)
        return;
    // WAIT_ABANDONED_0 also means the guard is now owned, because its last owner ended without
    // releasing it. A time-out or a failure returns without the dialog and without writing
    // *modalResult.
    const DWORD wait = WaitForSingleObject(guard, kModalGuardWaitMs);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0)
        return;
    INT_PTR result = IDCANCEL;
    if (HalvernFramework::IsScreenSeen()) {
        result = dialog.DoModal();
    } else {
        HalvernFramework::ReportDialogUnseen(L"ScoutDlg", exportName, L"the device search dialog");
        result = dialog.CancelWithoutWindow();
    }
    if (modalResult)
        *modalResult = static_cast<int>(result);
    // Released on both the shown and the unseen path, since the guard was obtained in either case.
    ReleaseMutex(guard);
}

}  // namespace

int WINAPI GetDeviceList(HWND parentWindow, WORD langId, FilterFn filter, const wchar_t* optionXml, int* modalResult,
                         HGLOBAL* outXml, SetParentWindowFn setParentWindow)
{
    // Dialog exports switch to this library's module state first, so the dialog finds its own
    // resources.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(L"GetDeviceList", [&] {
        CBrisk2_SearcherDlg dialog(parentWindow, langId, outXml, filter, optionXml, setParentWindow, nullptr);
        RunModal(dialog, modalResult, L"GetDeviceList");
        // The code comes from the dialog object, also when RunModal did not show it.
        return dialog.GetResultCode();
    });
}

int WINAPI GetDeviceList2(HWND parentWindow, WORD langId, const wchar_t* optionXml, int* modalResult, HGLOBAL* outXml,
                          IAppHandler* handler)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(L"GetDeviceList2", [&] {
        // Same as GetDeviceList, but with no filter or parent-window callback; the handler is
        // passed instead.
        CBrisk2_SearcherDlg dialog(parentWindow, langId, outXml, nullptr, optionXml, nullptr, handler);
        RunModal(dialog, modalResult, L"GetDeviceList2");
        return dialog.GetResultCode();
    });
}

int WINAPI GetDeviceList_LCode(HWND parentWindow, const char* langCode, const wchar_t* optionXml, int* modalResult,
                               HGLOBAL* outXml, IAppHandler* handler)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(L"GetDeviceList_LCode", [&] {
        // The language is given as a text code instead of a numeric id.
        CBrisk2_SearcherDlg dialog(parentWindow, langCode, outXml, nullptr, optionXml, nullptr, handler);
        RunModal(dialog, modalResult, L"GetDeviceList_LCode");
        return dialog.GetResultCode();
    });
}

int WINAPI GetDeviceList3(AddConfirmFn addConfirm, HWND parentWindow, WORD langId, FilterFn filter,
                          const wchar_t* optionXml, int* modalResult, wchar_t* outBuffer, int outChars,
                          SetParentWindowFn setParentWindow)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(L"GetDeviceList3", [&] {
        // The document goes into a block of this call's own, which is copied to the caller's
        // buffer and freed here, so the caller gets no block to free.
        HGLOBAL own = nullptr;
        CBrisk2_SearcherDlg dialog(addConfirm, parentWindow, langId, &own, filter, optionXml, setParentWindow, nullptr);
        RunModal(dialog, modalResult, L"GetDeviceList3");
        // With no block there is no copy: the buffer stays as it was and the dialog's own code is
        // returned.
        if (own) {
            // The block is fixed: its handle is the text's address.
            const auto* text = static_cast<const wchar_t*>(GlobalLock(own));
            const size_t length = text ? std::wcslen(text) : 0;
            // The text and its terminator must fit: with outChars 10, up to 9 characters are
            // copied. When a block came back, a NULL buffer or outChars of 0 or below gives
            // kBufferTooSmall.
            if (text && outBuffer && length < static_cast<size_t>(outChars > 0 ? outChars : 0))
                std::wmemcpy(outBuffer, text, length + 1);
            else
                dialog.m_nResultCode = kBufferTooSmall;
            GlobalUnlock(own);
            GlobalFree(own);
        }
        return dialog.GetResultCode();
    });
}

int WINAPI FreeDeviceList(HGLOBAL* xml)
{
    if (!xml || !*xml)
        return kMissingArgument;
    HGLOBAL block = *xml;
    *xml = nullptr;
    // GlobalFree returns NULL on success and hands the handle back on failure; the reason is then
    // in GetLastError.
    if (GlobalFree(block) == nullptr)
        return 0;
    return static_cast<int>(GetLastError());
}

int WINAPI GetPrinterList(const wchar_t* optionXmlOrAppName, HGLOBAL* outXml)
{
    // Checked before Guarded, so no search object is made for a missing argument.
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
            // With no window, English and no callbacks, the stored list is refreshed without a
            // dialog.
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
        // The texts are copied, but a NULL argument reaches the step as NULL, not as the empty
        // text.
        const std::wstring path = imagePath ? imagePath : L"";
        const std::wstring shownName = name ? name : L"";
        CFirewallException firewall;
        firewall.Initialize();
        const HRESULT result = step(firewall, imagePath ? path.c_str() : nullptr, name ? shownName.c_str() : nullptr);
        firewall.Release();
        // The HRESULT is returned unchanged, so failures come back as negative ints.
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
    // A NULL option text returns 0 here, not kMissingArgument.
    if (!optionXml)
        return 0;
    return Guarded(L"MergeDevicelistXML", [&] {
        CBrisk2_SearcherDlg searcher(optionXml);
        searcher.LoadOptionXML(optionXml);
        // The merge's own result is returned, not the searcher's result code.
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
        // *online is written whenever the pointer is given, whatever the result code.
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
        // Options are loaded between construction and the query.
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
        // flag is passed through to the searcher unchanged.
        CBrisk2_SearcherDlg searcher(portsXml, optionXmlOrAppName, outXml, snmpCommunityKey, flag);
        searcher.LoadOptionXML(optionXmlOrAppName);
        searcher.GetMultiDeviceInformation();
        return searcher.GetResultCode();
    });
}

int WINAPI GetConnectedNWDevices(HGLOBAL* outXml, const wchar_t* snmpCommunityKey)
{
    // No argument is checked: a NULL outXml goes to the searcher as it is.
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
    // *object is cleared first, as the object convention asks of a failing call; no class is ever
    // provided.
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllCanUnloadNow()
{
    // S_OK tells the caller the library may be unloaded at any time.
    return S_OK;
}

HRESULT WINAPI DllRegisterServer()
{
    // There is nothing to register, so both registration calls succeed at once.
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer()
{
    return S_OK;
}
