/*
 * Runs the gallery's modal demo dialog and reports how it ended. RunDemo hands a Demo record on
 * its own stack to DialogBoxParamW; DemoProc stores it in DWLP_USER on WM_INITDIALOG and reads it
 * back for each later message. Initialise fills the tabs, list, edit and progress bar and starts
 * the step timer. Each tick advances the bar; once the bar is full, the tick stops the timer,
 * paints and calls the settled callback. OK or Cancel copies the controls' state into the record
 * before EndDialog, so RunDemo can return it after the modal loop ends, and Describe turns it into
 * one line.
 */
#include "demo.h"

#include <string>

#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/wtext.h"

namespace gallery {

namespace {

constexpr UINT_PTR kStepTimer = 1;

// Shared by RunDemo and DemoProc through DWLP_USER. It outlives the dialog because DialogBoxParamW
// returns only after the dialog has ended.
struct Demo {
    std::function<void(HWND)> settled;
    DemoResult result;
};

// Two 16-pixel images for the rows: a blue square and a green diamond.
HIMAGELIST MakeImages()
{
    // Room for two images, growing by one. Each bitmap is first filled with magenta, the mask
    // colour, so the pixels outside the shapes draw transparent.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (int i = 0; i < 2; ++i) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        HBRUSH fill = CreateSolidBrush(i == 0 ? RGB(40, 90, 200) : RGB(40, 160, 70));
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        if (i == 0) {
            Rectangle(dc, 2, 2, 14, 14);
        } else {
            const POINT diamond[] = {{8, 1}, {15, 8}, {8, 15}, {1, 8}};
            Polygon(dc, diamond, 4);
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
        // The bitmap is taken out of the memory DC before the image list reads it, and is deleted
        // once added; the list keeps its own copy.
        SelectObject(dc, previous);
        ImageList_AddMasked(images, bitmap, RGB(255, 0, 255));
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return images;
}

void AddColumn(HWND list, int index, const wchar_t* title, int width)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(title);
    column.cx = width;
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void SetCell(HWND list, int row, int column, const std::wstring& text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void FillList(HWND list)
{
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(MakeImages()));
    // The columns share the width left beside the vertical scroll bar.
    RECT client;
    GetClientRect(list, &client);
    // For a 400-pixel client area and a 17-pixel scroll bar, width is 383 and the columns get 153,
    // 134 and 96. The last column takes the remainder, so rounding leaves no gap.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    AddColumn(list, 0, L"Printer", width * 2 / 5);
    AddColumn(list, 1, L"Port", width * 7 / 20);
    AddColumn(list, 2, L"Status", width - width * 2 / 5 - width * 7 / 20);
    for (int row = 0; row < kDemoRows; ++row) {
        std::wstring name = L"Printer " + std::to_wstring(row + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = row;
        item.pszText = name.data();
        // Rows alternate between the square and the diamond.
        item.iImage = row % 2;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        SetCell(list, row, 1,
                row % 3 == 0 ? L"usb00" + std::to_wstring(row + 1) : L"192.0.2." + std::to_wstring(row + 10));
        SetCell(list, row, 2, row % 4 == 1 ? L"Busy" : L"Ready");
    }
}

// Tab 0 shows the list and edit, tab 1 the note; any other value hides all three.
void ShowTab(HWND dialog, int tab)
{
    ShowWindow(GetDlgItem(dialog, kDemoList), tab == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kDemoEdit), tab == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kDemoNote), tab == 1 ? SW_SHOW : SW_HIDE);
}

void Initialise(HWND dialog)
{
    HWND tabs = GetDlgItem(dialog, kDemoTabs);
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    for (const wchar_t* caption : {L"Printers", L"Notes"}) {
        tab.pszText = const_cast<wchar_t*>(caption);
        SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    ShowTab(dialog, 0);
    FillList(GetDlgItem(dialog, kDemoList));
    // The edit takes at most 32 characters, which Collect's 64-character buffer holds with its
    // terminator.
    SendDlgItemMessageW(dialog, kDemoEdit, EM_LIMITTEXT, 32, 0);
    // Range 0 to kDemoSteps with step 1, so the bar is full after exactly kDemoSteps timer ticks.
    SendDlgItemMessageW(dialog, kDemoProgress, PBM_SETRANGE, 0, MAKELPARAM(0, kDemoSteps));
    SendDlgItemMessageW(dialog, kDemoProgress, PBM_SETSTEP, 1, 0);
    SetTimer(dialog, kStepTimer, kDemoStepMs, nullptr);
    SetFocus(GetDlgItem(dialog, kDemoList));
}

void Collect(HWND dialog, DemoResult& result)
{
    HWND list = GetDlgItem(dialog, kDemoList);
    result.checked.clear();
    for (int row = 0; row < kDemoRows; ++row) {
        UINT state =
            static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        // With check boxes, state image 2 is a ticked box and 1 an empty one.
        if ((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2))
            result.checked.push_back(row);
    }
    // Searching from -1 finds the first selected row, or -1 when no row is selected.
    result.selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, kDemoEdit, text, 64);
    result.text = text;
    result.tab = static_cast<int>(SendDlgItemMessageW(dialog, kDemoTabs, TCM_GETCURSEL, 0, 0));
}

INT_PTR CALLBACK DemoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stays null until WM_INITDIALOG stores the record, because some messages arrive before it;
    // each use below checks for that.
    auto* demo = reinterpret_cast<Demo*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Initialise(dialog);
        return FALSE;  // the list has the focus
    case WM_TIMER: {
        if (wParam != kStepTimer)
            return FALSE;
        HWND progress = GetDlgItem(dialog, kDemoProgress);
        SendMessageW(progress, PBM_STEPIT, 0, 0);
        // Every tick before the last returns here; with 10 steps of 100 ms the bar is full after
        // about one second.
        if (SendMessageW(progress, PBM_GETPOS, 0, 0) < kDemoSteps)
            return TRUE;
        KillTimer(dialog, kStepTimer);
        // Paints what is pending so settled sees the finished dialog. The timer is killed first,
        // so settled runs once.
        UpdateWindow(dialog);
        if (demo && demo->settled)
            demo->settled(dialog);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kDemoTabs && header->code == TCN_SELCHANGE)
            ShowTab(dialog, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return FALSE;
    }
    case WM_COMMAND:
        // Both buttons collect the state, so Cancel also reports the ticks, selection and text.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            if (demo)
                Collect(dialog, demo->result);
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // Stops the timer when the dialog closes before the bar is full.
        KillTimer(dialog, kStepTimer);
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

DemoResult RunDemo(HINSTANCE instance, const std::function<void(HWND)>& settled)
{
    Demo demo;
    demo.settled = settled;
    // DialogBoxParamW gives -1 when the dialog cannot be made; the result's other fields then keep
    // their defaults.
    demo.result.button =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(kDemoTemplate), nullptr, DemoProc, reinterpret_cast<LPARAM>(&demo));
    return demo.result;
}

std::string Describe(const DemoResult& result)
{
    // With no ticked rows nothing follows "checked", as in "button 2 checked selected -1 tab 0
    // text ".
    std::string text = "button " + std::to_string(result.button) + " checked";
    for (int row : result.checked)
        text += " " + std::to_string(row);
    text += " selected " + std::to_string(result.selected) + " tab " + std::to_string(result.tab) + " text " +
            tessel::platform::WideToUtf8(result.text);
    return text;
}

}  // namespace gallery
