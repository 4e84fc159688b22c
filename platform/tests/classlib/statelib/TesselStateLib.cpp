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
};

Seen Now()
{
    return Seen{AfxGetResourceHandle(), AfxGetApp() ? AfxGetApp()->m_pszAppName : nullptr};
}

}  // namespace

// What the library sees of the current module state without switching, with
// the switch, and inside a callback of the caller made while switched.
extern "C" __attribute__((visibility("default"))) void TesselStateLibSeen(HINSTANCE* resources, LPCWSTR* appNames,
                                                                          void (*callback)())
{
    Seen before = Now();
    resources[0] = before.resources;
    appNames[0] = before.appName;
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        Seen inside = Now();
        resources[1] = inside.resources;
        appNames[1] = inside.appName;
        if (callback)
            callback();
    }
    Seen after = Now();
    resources[2] = after.resources;
    appNames[2] = after.appName;
}
