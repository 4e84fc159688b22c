#include "configdeck/ConfigDeck.h"

#include "configdeck/ConfigDeckDlgApp.h"
#include "configdeck/NetworkConfigDlg.h"
#include "configdeck/resource.h"
#include "scout/framework/Win/Common/SScreen.h"
#include "win/debug.h"

BEGIN_MESSAGE_MAP(CConfigDeckDlgApp, CWinApp)
END_MESSAGE_MAP()

BOOL CConfigDeckDlgApp::InitInstance()
{
    // The library has no class factories of its own to register.
    return CWinApp::InitInstance();
}

namespace {

CConfigDeckDlgApp theApp;

// The class library does not start a library's application by itself: it is
// started once, when the library is loaded.
[[maybe_unused]] const BOOL g_started = [] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return theApp.InitInstance();
}();

}  // namespace

int32_t WINAPI GetConfigurationUI(int32_t reserved, const char* languageCode, const char* optionXml)
{
    (void)reserved;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        // Nobody would see the sheet: the call ends as its Cancel does,
        // with the settings as they are.
        if (!HalvernFramework::IsScreenSeen()) {
            HalvernFramework::ReportDialogUnseen(L"ConfigDeck", L"GetConfigurationUI", L"the Network Settings dialog");
            return 0;
        }
        CNetworkConfigDlg sheet(IDS_SHEET_CAPTION, nullptr, 0, languageCode, optionXml);
        sheet.DoModal();
    } catch (...) {
        OutputDebugStringW(L"ConfigDeck: the network settings sheet ended with an exception\n");
    }
    return 0;
}

HRESULT WINAPI DllCanUnloadNow()
{
    return S_OK;
}

HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object)
{
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT WINAPI DllRegisterServer()
{
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer()
{
    return S_OK;
}
