// "Add Printer": ScoutDlg's search dialog shown with TesselApp's option
// document and call-back object; the printers the user confirms are parsed
// into the page's added printers.
#include <cwchar>
#include <string>

#include "app/discovery/XmlDocHelper.h"
#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/MyAppHandler.h"
#include "engine/core/GetSNMPCommunity.h"
#include "win/codepage.h"
#include "win/com.h"
#include "win/module.h"
#include "win/xmldom.h"

namespace {

// The entries ScoutDlg's answer is read for.
constexpr int kAddedEntries = 20;
// The handler's count, as TesselApp gives it.
constexpr int kHandlerCount = 20;
// Interval of timer 1011. Each tick checks SearchInProgress, and the first tick that finds it at 0
// completes the add-printer parse through CompleteSearch.
constexpr UINT kAddPrinterTickMs = 100;

// ScoutDlg's dialog export takes these arguments in order: the parent window, the narrow language
// code, the option document text, an out value for the dialog's result, an out block for the
// answer, and the call-back object.
typedef int(WINAPI* GetDeviceListLCodeFunc)(HWND, const char*, const wchar_t*, int*, HGLOBAL*, IAppHandler*);
// Frees an answer block that the dialog export returned. The block is handed back to the library
// that made it.
typedef int(WINAPI* FreeAddedListFunc)(HGLOBAL*);

template <class Entry> Entry BindExport(HMODULE library, const char* name)
{
    // GetProcAddress gives null for a missing export, so the bound pointer is null and callers
    // test it before any call.
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The text of a global block of UTF-16 text, never read past its end.
CString TextOfBlock(HGLOBAL block)
{
    if (!block)
        return CString();
    const auto* text = static_cast<const wchar_t*>(GlobalLock(block));
    if (!text)
        return CString();
    // GlobalSize counts bytes, so halving gives whole characters: a 10-byte block allows at most
    // 5. Because wcsnlen stops at that bound, a block without a terminator is copied only up to
    // its end.
    const size_t room = GlobalSize(block) / sizeof(wchar_t);
    CString result(text, static_cast<int>(wcsnlen(text, room)));
    GlobalUnlock(block);
    return result;
}

// COM for this thread when the document class needs it, undone at the end.
class OptionComScope {
public:
    // Uninitialises only when Initialise succeeded. SUCCEEDED also covers S_FALSE (COM already
    // initialised on this thread), which still needs the matching CoUninitialize.
    ~OptionComScope()
    {
        if (m_balance)
            CoUninitialize();
    }
    // Fails, leaving nothing to undo, when the thread is already in another apartment mode.
    void Initialise() { m_balance = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

private:
    bool m_balance = false;
};

// The language code in the thread's ANSI code page.
std::string NarrowLanguageCode(const CString& code)
{
    if (code.IsEmpty())
        return std::string();
    // The first call, with no buffer, returns the byte count needed. The length is given
    // explicitly, so no terminator is counted and the string holds exactly those bytes.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, code.GetString(), code.GetLength(), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, code.GetString(), code.GetLength(), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

}  // namespace

// An empty map leaves the device map as it was rather than clearing it.
void MyAppHandler::SetDeviceMap(DeviceRecordMap map)
{
    if (!map.empty())
        m_devices = std::move(map);
}

int MyAppHandler::OnAddDevice(HGLOBAL deviceXml, HGLOBAL*)
{
    XmlDocHelper document(TextOfBlock(deviceXml), false);
    if (!document.IsLoaded())
        return 0;
    CString deviceId, ext, address;
    document.GetNodeTextByPath(L"//deviceid", deviceId);
    document.GetNodeTextByPath(L"//ext", ext);
    document.GetNodeTextByPath(L"//ipaddress", address);
    // Surrounding spaces would otherwise defeat the exact comparison with the records' addresses.
    // An empty address never matches a record.
    address.Trim();
    int keep = deviceId.Find(currentModelId) >= 0 || ext.Find(currentModelId) >= 0 ? 1 : 0;
    for (const auto& [key, record] : m_devices)
        if (!address.IsEmpty() && record.ipAddress == address)
            keep = 0;
    return keep;
}

void MyAppHandler::SetParentWindow(HWND window)
{
    if (window)
        m_window = window;
}

// Same as SetParentWindow, but reports 0 to the caller.
int MyAppHandler::SetOwnerWindow(HWND window)
{
    if (window)
        m_window = window;
    return 0;
}

// The add button's click returns IDYES. An empty address field shows the message box and returns
// its result. Both set *handled when it is given; any other event returns 2 and leaves *handled
// untouched.
int MyAppHandler::OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t*, int* handled)
{
    const CString name = eventName ? eventName : L"";
    if (name.CompareNoCase(L"addbtn.onclick") == 0) {
        if (handled)
            *handled = 1;
        return IDYES;
    }
    if (name.CompareNoCase(L"iptext1.onempty") == 0) {
        const CString caption = LoadUiString(L"FWAPP_MAINHEADING", L"Halvern Printer Firmware Update");
        const CString text = LoadUiString(L"FWAPP_VALIDIPADDRESS", L"Please enter a valid ip address.");
        if (handled)
            *handled = 1;
        const UINT flags = gAppSettings.rightToLeft ? MB_ICONINFORMATION | MB_RTLREADING : MB_ICONINFORMATION;
        return MessageBoxW(m_window, text, caption, flags);
    }
    return 2;
}

void CDlgDeviceList::BuildOptionXml(HGLOBAL* block, int mode)
{
    if (!block)
        return;
    *block = nullptr;
    // Declared before the document so the document's smart pointer is released first, while COM is
    // still initialised.
    OptionComScope com;
    IXMLDOMDocumentPtr document;
    // The first attempt assumes the thread already has COM. Only when that fails is COM
    // initialised here and creation tried once more.
    if (FAILED(document.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) {
        com.Initialise();
        if (FAILED(document.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)))
            return;
    }
    CString community;
    GetSNMPCommunity(&community);
    CString modeText;
    modeText.Format(L"%d", mode);
    // Modes 1, 2 and 5 ask for three basic columns and other modes for two. Example: mode 1 gives
    // basiccolumn "3" and dialogmode "1".
    const bool threeColumns = mode == 1 || mode == 2 || mode == 5;
    const std::pair<const wchar_t*, CString> children[] = {
        {L"basiccolumn", threeColumns ? L"3" : L"2"},
        {L"dialogmode", modeText},
        {L"snmp_community_key", community},
        {L"appname", L"TESSELAPP"},
        {L"iotype", L"Network"},
        {L"updateonselect", L"0"},
        {L"searchusbscanner", L"1"},
        {L"dialogcaption", L"TESSELAPP"},
        {L"mui_filename", L"vorMUIdll.dll"},
        {L"showstatusicon", L"0"},
        {L"vendor", L"Halvern"},
        {L"xmldevicepath", L"TESSELAPP"},
        {L"iprangepath", L"TESSELAPP"},
    };
    CString text;
    // The smart-pointer wrappers throw _com_error on a failing call; the block then stays null.
    try {
        document->Putasync(VARIANT_FALSE);
        IXMLDOMProcessingInstructionPtr declaration =
            document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\"");
        IXMLDOMElementPtr root = document->createElement(L"option");
        for (const auto& [name, value] : children) {
            IXMLDOMElementPtr element = document->createElement(name);
            element->appendChild(document->createTextNode(_bstr_t(value.GetString())));
            root->appendChild(element);
        }
        // The declaration is appended before the root so it comes first in the serialised text.
        document->appendChild(declaration);
        document->appendChild(root);
        text = static_cast<const wchar_t*>(document->Getxml());
    } catch (const _com_error&) {
        return;
    }
    const size_t length = static_cast<size_t>(text.GetLength());
    // With GMEM_FIXED the handle is the memory's address, which makes the cast below valid. The
    // extra zeroed character is the terminator: 300 characters take 602 bytes.
    HGLOBAL made = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (length + 1) * sizeof(wchar_t));
    if (!made)
        return;
    wmemcpy(static_cast<wchar_t*>(made), text.GetString(), length);
    *block = made;
}

int CDlgDeviceList::ShowAddPrinterDialog()
{
    // The library stays loaded until the answer has been freed by its own export, then is released
    // at the end.
    HMODULE library = LoadLibraryW(L"ScoutDlg.dll");
    if (!library)
        return 0;
    const auto show = BindExport<GetDeviceListLCodeFunc>(library, "GetDeviceList_LCode");
    const auto freeList = BindExport<FreeAddedListFunc>(library, "FreeDeviceList");
    // Without both, the dialog's answer could not be freed: nothing is shown.
    if (show && freeList) {
        const std::string languageCode = NarrowLanguageCode(gAppSettings.languageCode);
        // The handler gets the current device map, so OnAddDevice drops printers at addresses
        // already found.
        MyAppHandler handler(kHandlerCount);
        handler.SetDeviceMap(DeviceMap);
        HGLOBAL option = nullptr;
        BuildOptionXml(&option, 1);
        // The option block stays locked while the dialog reads it, and is unlocked and freed right
        // after. Without a block the dialog gets an empty text.
        const auto* optionText = option ? static_cast<const wchar_t*>(GlobalLock(option)) : L"";
        int modal = 0;
        HGLOBAL answer = nullptr;
        CWnd* sheet = GetParentSheet();
        show(sheet ? sheet->m_hWnd : nullptr, languageCode.c_str(), optionText, &modal, &answer, &handler);
        if (option) {
            GlobalUnlock(option);
            GlobalFree(option);
        }
        // Only a result of 1 is parsed. The flag and the pending state are set first, so the
        // buttons set next are none, and the tick cannot complete before the parse ends.
        if (modal == 1) {
            SearchInProgress = 1;
            m_searchPending = true;
            // No Back or Next until the tick has shown the added rows.
            SetPageWizardButtons();
            if (sheet)
                sheet->BeginWaitCursor();
            if (m_hWnd)
                SetTimer(kAddPrinterTimer, kAddPrinterTickMs, nullptr);
            // Reads at most 20 entries into the list chosen by the list source.
            ParseDeviceListXml(&answer, kAddedEntries);
        }
        // The answer is freed whether or not it was parsed.
        if (answer)
            freeList(&answer);
    }
    if (m_list.m_hWnd)
        m_list.SetFocus();
    FreeLibrary(library);
    // Falls to 0 on every path. The release order publishes AddedPrinters to the tick, which reads
    // the flag with acquire order before merging.
    SearchInProgress.store(0, std::memory_order_release);
    return 0;
}
