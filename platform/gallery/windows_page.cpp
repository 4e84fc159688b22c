/*
 * Builds the gallery's windows page: a top-level frame with scroll bars holding nested child panes
 * that show child clipping, sibling clipping and a window region. ShowWindowsPage switches all
 * faces to the test font, registers the pane and frame classes, creates the frame and its panes,
 * shows the frame and returns it. PaneProc paints each pane in the colour that Pane stores in
 * GWLP_USERDATA and prints clicks to stdout. FrameProc moves the scroll thumbs and posts WM_QUIT
 * when the frame is destroyed, which ends the caller's message loop. The classes are registered on
 * every call, so a second call in one process fails and returns nullptr.
 */
#include "windows_page.h"

#include <cstdio>
#include <string>

#include "tessel/gdi.h"
#include "win/icon.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

namespace {

constexpr const wchar_t* kPaneClass = L"GalleryPane";
constexpr const wchar_t* kFrameClass = L"GalleryWindow";

// A pane paints its colour (GWLP_USERDATA), an etched edge and its name.
LRESULT CALLBACK PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // The colour comes from GWLP_USERDATA, which Pane sets right after creating the window.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
        wchar_t name[32];
        // Names are read into a 32-character buffer, so longer names are cut to fit.
        int length = GetWindowTextW(window, name, 32);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
        DrawTextW(dc, name, length, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        wchar_t name[32];
        GetWindowTextW(window, name, 32);
        // The coordinates are the client-relative position from lParam, read as signed values.
        std::printf("WM_LBUTTONDOWN %s %d %d\n", tessel::platform::WideToUtf8(name).c_str(), GET_X_LPARAM(lParam),
                    GET_Y_LPARAM(lParam));
        std::fflush(stdout);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        // SIF_ALL fetches the range, page and position, plus the track position that SB_THUMBTRACK
        // uses.
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(window, bar, &info);
        int pos = info.nPos;
        // Codes not listed here, such as SB_THUMBPOSITION and SB_ENDSCROLL, leave the position
        // unchanged.
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --pos;
            break;
        case SB_LINEDOWN:
            ++pos;
            break;
        case SB_PAGEUP:
            pos -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            pos += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
            pos = info.nTrackPos;
            break;
        default:
            break;
        }
        // Only the thumb moves; nothing in the client area scrolls.
        SetScrollPos(window, bar, pos, TRUE);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND Pane(HWND parent, const wchar_t* name, DWORD style, int x, int y, int width, int height, COLORREF color)
{
    HWND pane = CreateWindowExW(0, kPaneClass, name, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                nullptr, nullptr, nullptr);
    // The colour is stored as the window's user data for PaneProc. The window is created first, so
    // it has no colour until this call.
    SetWindowLongPtrW(pane, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    return pane;
}

// A 16 x 16 icon: a blue square with a white frame.
HICON MakeIcon()
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The colour bitmap is compatible with the screen; the mask is monochrome.
    HBITMAP color = CreateCompatibleBitmap(nullptr, 16, 16);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    HGDIOBJ previous = SelectObject(dc, color);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT inner{2, 2, 14, 14};
    HBRUSH blue = CreateSolidBrush(RGB(30, 80, 200));
    FillRect(dc, &inner, blue);
    DeleteObject(blue);
    SelectObject(dc, mask);
    // An all-black AND mask makes every pixel of the icon opaque.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, previous);
    DeleteDC(dc);
    // TRUE marks an icon. CreateIconIndirect copies the bitmaps, so both can be deleted
    // afterwards.
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

}  // namespace

HWND ShowWindowsPage()
{
    tessel::platform::UseTestFontForAllFaces(true);
    WNDCLASSW pane{};
    pane.style = CS_DBLCLKS;
    pane.lpfnWndProc = PaneProc;
    pane.lpszClassName = kPaneClass;
    WNDCLASSW frame{};
    frame.lpfnWndProc = FrameProc;
    frame.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    frame.lpszClassName = kFrameClass;
    if (!RegisterClassW(&pane) || !RegisterClassW(&frame))
        return nullptr;

    HWND top = CreateWindowExW(0, kFrameClass, kWindowsTitle, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 40, 40,
                               440, 340, nullptr, nullptr, nullptr, nullptr);
    if (!top)
        return nullptr;
    SendMessageW(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(MakeIcon()));
    // The vertical bar has range 0..100, page 20 and its thumb at 30; the horizontal bar has range
    // 0..50, page 10 and its thumb at 0. FALSE skips a redraw while the window is still hidden.
    SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 30, 0};
    SetScrollInfo(top, SB_VERT, &vertical, FALSE);
    SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 10, 0, 0};
    SetScrollInfo(top, SB_HORZ, &horizontal, FALSE);

    // Clipping its children: the grandchildren show whole over their parent.
    HWND clipping = Pane(top, L"clip", WS_CLIPCHILDREN, 10, 10, 190, 130, RGB(170, 220, 170));
    // inner also clips its own child, deep.
    HWND inner = Pane(clipping, L"inner", WS_CLIPCHILDREN, 20, 30, 120, 80, RGB(250, 230, 150));
    Pane(inner, L"deep", 0, 40, 30, 60, 40, RGB(240, 160, 160));
    // Not clipping its children: they paint after it, over what it painted.
    HWND plain = Pane(top, L"plain", 0, 210, 10, 190, 130, RGB(170, 200, 240));
    Pane(plain, L"over", WS_CLIPSIBLINGS, 20, 30, 100, 60, RGB(220, 190, 240));
    Pane(plain, L"under", WS_CLIPSIBLINGS, 60, 60, 100, 60, RGB(200, 240, 240));
    // Shaped by a window region.
    HWND shaped = Pane(top, L"shaped", 0, 10, 150, 190, 120, RGB(255, 200, 120));
    // Once SetWindowRgn succeeds the system owns the region, so it is not deleted here. The pane
    // shows only inside the rounded shape.
    SetWindowRgn(shaped, CreateRoundRectRgn(0, 0, 191, 121, 60, 60), FALSE);
    Pane(top, L"edge", 0, 210, 150, 190, 120, RGB(230, 230, 230));

    ShowWindow(top, SW_SHOW);
    // UpdateWindow sends the frame its WM_PAINT before returning, so the frame is painted when the
    // caller gets the handle.
    UpdateWindow(top);
    return top;
}

}  // namespace gallery
