#include "support/SkinFakeControls.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "win/module.h"
#include "win/updown.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace skintest {

namespace {

LRESULT CALLBACK FakeSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FakeDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&FakeSystemDefault), 2, nullptr, message, wParam, lParam,
                               result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FakeUpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* data = reinterpret_cast<FakeUpDown*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(data ? data->buddy : nullptr);
    case UDM_GETRANGE32:
        if (data && wParam)
            *reinterpret_cast<int*>(wParam) = data->low;
        if (data && lParam)
            *reinterpret_cast<int*>(lParam) = data->high;
        return 0;
    default:
        return FakeDefault(window, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateFakeUpDown(FakeUpDown* data, DWORD style, const RECT& place, HWND parent)
{
    static const bool registered = [] {
        WNDCLASSW fake{};
        fake.lpfnWndProc = &FakeUpDownProc;
        fake.hInstance = GetModuleHandleW(nullptr);
        fake.lpszClassName = UPDOWN_CLASSW;
        return RegisterClassW(&fake) != 0;
    }();
    if (!registered)
        return nullptr;
    HWND window =
        CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    if (!SKGetSkinManager()->FindSkinObject(window))
        SKGetSkinManager()->AttachSkinObject(window, UPDOWN_CLASSW, nullptr, FALSE);
    return window;
}

}  // namespace skintest
