// The common controls module: its version, its initialisation and the
// registration of the standard controls' classes when the module loads.
#include "comctl_internal.h"
#include "win/commctrl.h"
#include "win/error.h"
#include "win/module.h"

namespace tessel::platform::comctl {

HINSTANCE Instance()
{
    static const HINSTANCE instance = [] {
        HMODULE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&Instance), &module);
        return module;
    }();
    return instance;
}

bool RegisterControlClass(const wchar_t* name, WNDPROC procedure, UINT style, int windowExtra, LPCWSTR cursor)
{
    WNDCLASSW windowClass{};
    windowClass.style = style | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = windowExtra;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, cursor);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass) != 0;
}

namespace {

// The classes are global and there from the moment the module is loaded,
// as the original's are.
__attribute__((constructor)) void RegisterClasses()
{
    RegisterStandardClasses();
}

}  // namespace

}  // namespace tessel::platform::comctl

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void InitCommonControls()
{
}

HRESULT DllGetVersion(DLLVERSIONINFO* info)
{
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 10;
    info->dwBuildNumber = 0;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

BOOL FlatSB_GetScrollProp(HWND, int, int*)
{
    return FALSE;
}
