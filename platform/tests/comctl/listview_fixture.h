// The list view tests' fixture: a report list with three columns under a
// parent that records its notifications.
#pragma once

#include <string>
#include <tuple>

#include "notify_recorder.h"
#include "tessel/clock.h"
#include "testing/canvas.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

// With the test font at 12 pixels a line is 15 pixels: the header is 19
// high (the line and its edges) and rows are 16 (the line and one).
constexpr int kOrigin = 19;
constexpr int kRow = 16;
// With check boxes the rows are as high as their 16-pixel images and one.
constexpr int kCheckRow = 17;

// A report list at (10, 10) of the parent, 300 × 200, with columns 60, 100
// and 80 wide ([0, 60), [60, 160), [160, 240)) and rows "item i", "port
// i", "loc i".
class ListViews : public ControlTest {
protected:
    HWND MakeList(int rows, DWORD style = 0, DWORD exStyle = 0)
    {
        HWND list = Make(WC_LISTVIEWW, L"", LVS_REPORT | style, RECT{10, 10, 310, 210});
        if (exStyle)
            SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle);
        const wchar_t* titles[] = {L"Name", L"Port", L"Location"};
        const int widths[] = {60, 100, 80};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<LPWSTR>(titles[c]);
            column.cx = widths[c];
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        for (int i = 0; i < rows; ++i)
            AddRow(list, i, i);
        return list;
    }

    static int AddRow(HWND list, int at, int n)
    {
        std::wstring name = L"item " + std::to_wstring(n);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = name.data();
        item.lParam = 1000 + n;
        const int i = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetText(list, i, 1, L"port " + std::to_wstring(n));
        SetText(list, i, 2, L"loc " + std::to_wstring(n));
        return i;
    }

    static BOOL SetText(HWND list, int i, int sub, const std::wstring& text)
    {
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        return static_cast<BOOL>(
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)));
    }

    static std::wstring Text(HWND list, int i, int sub, int size = 64)
    {
        wchar_t buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = size;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    static UINT State(HWND list, int i)
    {
        return static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), ~0u));
    }

    static RECT SubRect(HWND list, int i, int sub, int code, bool* ok = nullptr)
    {
        RECT r{code, sub, 0, 0};
        const bool got = SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        if (ok)
            *ok = got;
        return r;
    }

    // A click at a client point of the list.
    static void ClickAt(HWND list, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(list, &p);
        InjectClick(p.x, p.y);
        ProcessPendingMessages();
    }

    static void Press(BYTE key, BYTE modifier = 0)
    {
        if (modifier)
            InjectKey(modifier, true);
        InjectKeyPress(key);
        if (modifier)
            InjectKey(modifier, false);
        ProcessPendingMessages();
    }

    static void Repaint(HWND list)
    {
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
    }

    // The pixels of a client rectangle of the list that are not the colour.
    static int PixelsOtherThan(HWND list, const RECT& r, uint32_t color)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x)
                n += ClientPixel(list, x, y) != color;
        }
        return n;
    }
};

constexpr uint32_t kWhite = 0xFFFFFF;

inline std::tuple<DWORD, int, int> Stage(const Notified& n)
{
    return {n.stage, n.item, n.subItem};
}
