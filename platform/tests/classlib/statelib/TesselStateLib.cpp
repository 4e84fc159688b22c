// A library with its own copy of the class library and its own application
// object, for the tests of the module-state switch: found by
// LoadLibraryW(L"TesselStateLib.dll").
#include "win/classlib/classlib.h"

namespace {

class CStateLibApp : public CWinApp {
public:
    CStateLibApp() : CWinApp(L"TesselStateLib") {}
};

CStateLibApp theApp;

struct Seen {
    HINSTANCE resources;
    LPCWSTR appName;
    CString text;  // string 100 of the current resources
};

Seen Now()
{
    wchar_t text[64] = {};
    LoadStringW(AfxGetResourceHandle(), 100, text, 64);
    return Seen{AfxGetResourceHandle(), AfxGetApp() ? AfxGetApp()->m_pszAppName : nullptr, text};
}

}  // namespace

// What the library sees of the current module state without switching, with
// the switch, and inside a callback of the caller made while switched.
extern "C" __attribute__((visibility("default"))) void TesselStateLibSeen(HINSTANCE* resources, LPCWSTR* appNames,
                                                                          CString* texts, void (*callback)())
{
    auto keep = [&](int i, const Seen& seen) {
        resources[i] = seen.resources;
        appNames[i] = seen.appName;
        texts[i] = seen.text;
    };
    keep(0, Now());
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        keep(1, Now());
        if (callback)
            callback();
    }
    keep(2, Now());
}
