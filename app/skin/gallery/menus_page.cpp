// ui-gallery's skin-menus page: a sizable skinned window with the skin's
// menu bar (File, Edit, Help) and, opened from the bar as Alt+F does, the
// skinned popup menu of its File menu, drawn with the default skin, the
// keyboard on "Recent files" with its themed submenu open. The File menu
// has accelerators, a checked item, a greyed item, separators, an
// owner-drawn item (which gives the menu the classic look) and a default
// item. --system-menu opens the window's skinned system menu instead, as
// Alt+Space does.
//   ui-gallery --page skin-menus [--test-font] [--system-menu]
//              [--snapshot file.png [--stay]]
// --test-font draws every text in the test font. With --snapshot the
// window is saved with the menus over it once they show; with --stay the
// menus stay open until the window is closed. Without --snapshot the
// window shows: its menu bar works with the mouse and Alt, and a right
// click in it opens the skinned File menu at the pointer.
#include <cstdio>
#include <string>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/menu/SKSkinMenuTracker.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "tessel/png.h"
#include "tessel/ui.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/wtext.h"

namespace gallery {

namespace {

constexpr int kMenusPageWidth = 460;
constexpr int kMenusPageHeight = 300;
constexpr UINT kMenusOwnerDrawnId = 108;
const wchar_t kMenusPageClass[] = L"TesselSkinMenusPage";

HMENU MenusPageMenuBar()
{
    HMENU recent = CreatePopupMenu();
    AppendMenuW(recent, MF_STRING, 121, L"&1 printer-a.cfg");
    AppendMenuW(recent, MF_STRING, 122, L"&2 firmware-3.2.bin");
    AppendMenuW(recent, MF_STRING, 123, L"&3 report.txt");

    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 101, L"&New\tCtrl+N");
    AppendMenuW(file, MF_STRING, 102, L"&Open...\tCtrl+O");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), L"&Recent files");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING | MF_CHECKED, 104, L"&Word wrap");
    AppendMenuW(file, MF_STRING | MF_GRAYED, 105, L"&Print\tCtrl+P");
    AppendMenuW(file, MF_OWNERDRAW, kMenusOwnerDrawnId, reinterpret_cast<LPCWSTR>(0x2F6FB3));
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING | MF_DEFAULT, 109, L"&Properties");
    AppendMenuW(file, MF_STRING, 110, L"E&xit\tAlt+F4");

    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 201, L"&Undo\tCtrl+Z");
    AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(edit, MF_STRING, 202, L"Cu&t\tCtrl+X");
    AppendMenuW(edit, MF_STRING, 203, L"&Copy\tCtrl+C");
    AppendMenuW(edit, MF_STRING, 204, L"&Paste\tCtrl+V");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 301, L"&About");

    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

// The owner-drawn item: a swatch of the colour its data holds and its name,
// in the colours the menu hands over (its face and text), a selected one in
// the highlight.
void DrawMenusOwnerItem(const DRAWITEMSTRUCT* item)
{
    const RECT r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF face = GetBkColor(item->hDC);
    const COLORREF ink = GetTextColor(item->hDC);
    HBRUSH back = CreateSolidBrush(selected ? GetSysColor(COLOR_HIGHLIGHT) : face);
    FillRect(item->hDC, &r, back);
    DeleteObject(back);
    const COLORREF rgb = COLORREF(item->itemData);
    const COLORREF swatchColor = RGB(GetBValue(rgb), GetGValue(rgb), GetRValue(rgb));
    HBRUSH swatch = CreateSolidBrush(swatchColor);
    RECT box{r.left + 4, r.top + 3, r.left + 16, r.bottom - 3};
    FillRect(item->hDC, &box, swatch);
    DeleteObject(swatch);
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
    RECT text{r.left + 22, r.top, r.right, r.bottom};
    DrawTextW(item->hDC, L"Accent colour", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CALLBACK MenusPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure->CtlType != ODT_MENU)
            break;
        measure->itemWidth = 100;
        measure->itemHeight = 20;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU)
            break;
        DrawMenusOwnerItem(item);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        SkinTrackPopupMenu(GetSubMenu(GetMenu(window), 0), TPM_RIGHTBUTTON, short(LOWORD(lParam)),
                           short(HIWORD(lParam)), window, nullptr);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(dc, &client, face);
        DeleteObject(face);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT text{client.left + 16, client.bottom - 40, client.right - 16, client.bottom - 8};
        DrawTextW(dc, L"Right-click for the skinned File menu.", -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// What the screen shows over the window, the menus included.
bool SaveMenusSnapshot(HWND window, const std::wstring& path)
{
    RECT place;
    GetWindowRect(window, &place);
    HBITMAP screen = tessel::platform::SnapshotScreen();
    if (!screen)
        return false;
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, screen);
    HGDIOBJ oldTarget = SelectObject(target, picture);
    BitBlt(target, 0, 0, width, height, source, place.left, place.top, SRCCOPY);
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    DeleteDC(source);
    DeleteDC(target);
    const bool written = tessel::platform::WritePng(picture, path);
    DeleteObject(picture);
    DeleteObject(screen);
    return written;
}

int RunMenusPage(const PageContext& context)
{
    bool testFont = false;
    bool systemMenu = false;
    for (const std::string& option : context.options) {
        if (option == "--test-font")
            testFont = true;
        else if (option == "--system-menu")
            systemMenu = true;
        else
            return kPageUsage;
    }
    if (context.stay && context.snapshot.empty())
        return kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    if (testFont)
        tessel::platform::UseTestFontForAllFaces(true);
    const std::wstring skin = tessel::platform::ProgramFolder() + L"Application.hskin";
    if (!SKGetSkinManager()->LoadSkinFile(skin.c_str(), L"")) {
        std::fprintf(stderr, "ui-gallery: the default skin does not load\n");
        return 1;
    }
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MenusPageProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenusPageClass;
    RegisterClassW(&wc);
    // The window is skinned: its frame draws the menu bar and opens the
    // bar's menus as skinned menus.
    HWND window =
        CreateWindowExW(0, kMenusPageClass, L"Tessel gallery: skin-menus", WS_OVERLAPPEDWINDOW, 20, 20, kMenusPageWidth,
                        kMenusPageHeight, nullptr, MenusPageMenuBar(), wc.hInstance, nullptr);
    if (!window) {
        std::fprintf(stderr, "ui-gallery: the page's window cannot be made\n");
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    int result = 0;
    if (!context.snapshot.empty()) {
        // Alt+F: the File menu below its menu-bar item; the keyboard on
        // "Recent files" with the submenu open; then the picture. Or
        // Alt+Space: the system menu.
        if (!systemMenu) {
            for (BYTE key : {VK_DOWN, VK_DOWN, VK_RIGHT})
                tessel::platform::RunWhenIdle([key] { tessel::platform::InjectKeyPress(key); });
        }
        const int levels = systemMenu ? 2 : 3;
        tessel::platform::RunWhenIdle([&context, &result, window, levels] {
            tessel::platform::FlushPresenter();
            if (!SaveMenusSnapshot(window, context.snapshot)) {
                std::fprintf(stderr, "ui-gallery: cannot write %s\n",
                             tessel::platform::WideToUtf8(context.snapshot).c_str());
                result = 1;
            }
            if (context.stay && result == 0) {
                std::printf("ready\n");
                std::fflush(stdout);
            } else {
                for (int level = 0; level < levels; ++level)
                    tessel::platform::InjectKeyPress(VK_ESCAPE);
            }
        });
        SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, systemMenu ? L' ' : L'f');
    }
    if (IsWindow(window) && (context.snapshot.empty() || (context.stay && result == 0))) {
        if (context.snapshot.empty()) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        MSG msg;
        while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (IsWindow(window))
        DestroyWindow(window);
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    if (testFont)
        tessel::platform::UseTestFontForAllFaces(false);
    return result;
}

const PageRegistrar kSkinMenusPage({
    .name = "skin-menus",
    .about = "a window with a menu bar and its File menu open as the skinned popup menu, a submenu open, "
             "in the default skin",
    .run = RunMenusPage,
    .usage = "[--test-font] [--system-menu]",
});

}  // namespace

}  // namespace gallery
