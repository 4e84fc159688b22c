// ui-gallery's skin-windows page: windows in the default skin's frames, on
// a plain desk window of the workspace colour:
//   - a sizable window with both scroll bars and the size grip (active);
//   - a second window, inactive;
//   - a dialog frame with its close button;
//   - a tool window with the small caption.
// Their captioned frames have the skin's rounded top corners as window
// regions, through which the desk shows. The scroll bars track and repeat
// (the page's windows scroll their bars), the caption buttons light up and
// the close boxes close.
//
// With --top-level a sizable window of its own (both bars, the size grip)
// stands beside the desk, so that a display shows its rounded corners cut
// out of the window itself; a snapshot then also saves that window, as
// file-top-level.png beside it.
//
//   ui-gallery --page skin-windows [--test-font] [--top-level] [--skin FILE] [--snapshot file.png [--stay]]
#include <cstdio>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "gallery_page.h"
#include "gallery_skin.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/module.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

namespace {

constexpr wchar_t kWindowsDeskClass[] = L"TesselSkinWindowsDesk";
constexpr wchar_t kWindowsChildClass[] = L"TesselSkinWindowsChild";
// The dialog and the tool window erase in the face colour (their class
// brush COLOR_BTNFACE + 1, which the frame swaps for the skin's).
constexpr wchar_t kWindowsFaceClass[] = L"TesselSkinWindowsFace";
constexpr int kWindowsDeskWidth = 640;
constexpr int kWindowsDeskHeight = 420;

LRESULT CALLBACK WindowsPageSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The default processing as the toolkit's patched default procedure gives
// it: the window's skin object first.
LRESULT WindowsPageDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&WindowsPageSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The page's windows scroll their own bars: a line is 1, a page 10.
void WindowsPageScroll(HWND window, int bar, WPARAM wParam)
{
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(window, bar, &info);
    int pos = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        --pos;
        break;
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_PAGEUP:
        pos -= int(info.nPage);
        break;
    case SB_PAGEDOWN:
        pos += int(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = HIWORD(wParam);
        break;
    default:
        return;
    }
    SetScrollPos(window, bar, pos, FALSE);
    if (CSKSkinObjectFrame* frame = SKAcquireFrameObject(window)) {
        frame->RepaintBar(bar);
        frame->InternalRelease();
    }
}

LRESULT CALLBACK WindowsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL:
        WindowsPageScroll(window, SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        WindowsPageScroll(window, SB_HORZ, wParam);
        return 0;
    case WM_DESTROY:
        if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && !GetWindow(window, GW_OWNER))
            PostQuitMessage(0);
        break;
    default:
        break;
    }
    return WindowsPageDefault(window, message, wParam, lParam);
}

void RegisterWindowsPageClasses()
{
    WNDCLASSW desk{};
    desk.lpfnWndProc = &WindowsPageProc;
    desk.hInstance = GetModuleHandleW(nullptr);
    desk.lpszClassName = kWindowsDeskClass;
    desk.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
    RegisterClassW(&desk);
    WNDCLASSW child = desk;
    child.lpszClassName = kWindowsChildClass;
    child.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    RegisterClassW(&child);
    WNDCLASSW face = desk;
    face.lpszClassName = kWindowsFaceClass;
    face.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassW(&face);
}

struct WindowsPageChild {
    const wchar_t* title;
    DWORD style;
    DWORD exStyle;
    RECT place;
    bool active;
    const wchar_t* className;  // its class brush: the window or the face colour
};

// Both bars over 0 to 99 with a page of 20, at 30 and 10.
void SetWindowsPageBars(HWND window)
{
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 30, 0};
    SetScrollInfo(window, SB_VERT, &info, FALSE);
    info.nPos = 10;
    SetScrollInfo(window, SB_HORZ, &info, FALSE);
}

HWND MakeWindowsPage()
{
    RegisterWindowsPageClasses();
    HWND desk = CreateWindowExW(0, kWindowsDeskClass, L"Tessel gallery: skin-windows", WS_POPUP | WS_BORDER, 40, 40,
                                kWindowsDeskWidth, kWindowsDeskHeight, nullptr, nullptr, nullptr, nullptr);
    if (!desk)
        return nullptr;
    const WindowsPageChild children[] = {
        {L"Skinned window", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, RECT{16, 16, 320, 240}, true,
         kWindowsChildClass},
        {L"Inactive window", WS_OVERLAPPEDWINDOW, 0, RECT{340, 16, 620, 170}, false, kWindowsChildClass},
        {L"Dialog", WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, RECT{16, 256, 320, 400}, true, kWindowsFaceClass},
        {L"Tool window", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW, RECT{340, 190, 560, 320}, true,
         kWindowsFaceClass},
    };
    for (const WindowsPageChild& c : children) {
        HWND child = CreateWindowExW(c.exStyle, c.className, c.title, (c.style & ~WS_POPUP) | WS_CHILD, c.place.left,
                                     c.place.top, c.place.right - c.place.left, c.place.bottom - c.place.top, desk,
                                     nullptr, nullptr, nullptr);
        if (!child)
            continue;
        if (c.style & WS_VSCROLL)
            SetWindowsPageBars(child);
    }
    return desk;
}

// Skins the desk and its windows, each drawn in its state.
void SkinWindowsPage(HWND desk)
{
    SKGetSkinManager()->SkinWindowTree(desk);
    int index = 0;
    for (HWND child = GetWindow(desk, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        const bool inactive = GetWindowTextLengthW(child) > 0 && [&] {
            wchar_t title[32] = {};
            GetWindowTextW(child, title, 32);
            return std::wstring(title) == L"Inactive window";
        }();
        SetWindowPos(child, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_NCACTIVATE, inactive ? FALSE : TRUE, 0);
        ShowWindow(child, SW_SHOWNA);
    }
}

struct WindowsPageOptions {
    bool valid = true;
    bool testFont = false;
    bool topLevel = false;
    std::wstring skin;
};

WindowsPageOptions ParseWindowsPageOptions(const std::vector<std::string>& options)
{
    WindowsPageOptions parsed;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--test-font")
            parsed.testFont = true;
        else if (options[i] == "--top-level")
            parsed.topLevel = true;
        else if (options[i] == "--skin" && i + 1 < options.size())
            parsed.skin = tessel::platform::Utf8ToWide(options[++i]);
        else
            parsed.valid = false;
    }
    return parsed;
}

// Where the top-level window's picture goes: beside the page's snapshot.
std::wstring TopLevelPicturePath(const std::wstring& snapshot)
{
    const size_t dot = snapshot.size() >= 4 ? snapshot.size() - 4 : std::wstring::npos;
    const bool png = dot != std::wstring::npos && snapshot.compare(dot, 4, L".png") == 0;
    return (png ? snapshot.substr(0, dot) : snapshot) + L"-top-level.png";
}

int RunWindowsPage(const PageContext& context)
{
    const WindowsPageOptions options = ParseWindowsPageOptions(context.options);
    if (!options.valid || (context.stay && context.snapshot.empty()))
        return kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    if (options.testFont)
        tessel::platform::UseTestFontForAllFaces(true);
    if (!LoadGalleryPageSkin(options.skin))
        return 1;
    CSKSkinManager* manager = SKGetSkinManager();
    HWND desk = MakeWindowsPage();
    if (!desk) {
        std::fprintf(stderr, "ui-gallery: the page's windows cannot be made\n");
        return 1;
    }
    SkinWindowsPage(desk);
    HWND top = nullptr;
    if (options.topLevel) {
        // Skinned at its creation by the thread's creation hook; sizable,
        // with both bars and the size grip.
        top = CreateWindowExW(0, kWindowsChildClass, L"Skinned top-level window",
                              WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 720, 480, 240, 160, desk, nullptr, nullptr,
                              nullptr);
        if (top) {
            SetWindowsPageBars(top);
            ShowWindow(top, SW_SHOWNA);
            SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
        }
    }
    ShowWindow(desk, SW_SHOW);
    UpdateWindow(desk);
    RedrawWindow(desk, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const int result = SaveOrRunWindow(desk, context, {}, [top](const std::wstring& picture) {
        const std::wstring topPicture = TopLevelPicturePath(picture);
        if (!top || tessel::platform::SaveWindowPng(top, topPicture))
            return true;
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(topPicture).c_str());
        return false;
    });
    if (IsWindow(desk))
        DestroyWindow(desk);
    manager->LoadSkinFile(L"", L"");
    return result;
}

const PageRegistrar kSkinWindowsPage({
    .name = "skin-windows",
    .about = "windows in the default skin's frames: scroll bars and size grip, an inactive window, a dialog and a "
             "tool window",
    .snapshot = {kWindowsDeskWidth, kWindowsDeskHeight},
    .run = RunWindowsPage,
    .usage = "[--test-font] [--top-level] [--skin FILE]",
});

}  // namespace

}  // namespace gallery
