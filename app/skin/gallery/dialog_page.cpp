// ui-gallery's skin-dialog page: one dialog of the standard controls
// (statics, a group box, push, check and radio buttons, an edit, a list
// box, a combo box, a report view with its header, a tab control and a
// progress bar), drawn plain on the left and on the right under the
// default skin beside the program with apply flags 5 (colours and
// metrics), started as the program starts it. The controls take the skin's
// colours through their module's redirected imports; frames stay the
// system's. --test-font draws every face in the test font.
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "win/module.h"
#include "win/tabctrl.h"
#include "win/userdraw.h"
#include "win/winmsg.h"

namespace gallery {

namespace {

constexpr int kSkinDialogPageWidth = 748;
constexpr int kSkinDialogPageHeight = 310;
constexpr int kSkinDialogTemplate = 5300;
constexpr int kSkinDialogTop = 24;

INT_PTR CALLBACK SkinDialogPageProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;  // no focus, so no caret and no focus frame in the picture
}

void FillSkinDialog(HWND dialog)
{
    HWND list = GetDlgItem(dialog, 5307);
    for (const wchar_t* item : {L"Tray 1", L"Tray 2", L"Manual feed"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    HWND combo = GetDlgItem(dialog, 5308);
    for (const wchar_t* item : {L"A4", L"Letter"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, 5304, BST_CHECKED);
    CheckDlgButton(dialog, 5305, BST_CHECKED);

    HWND view = GetDlgItem(dialog, 5309);
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"Name", 80}, {L"State", 60}};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPWSTR>(columns[i].title);
        column.cx = columns[i].width;
        SendMessageW(view, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    const wchar_t* rows[][2] = {{L"Office", L"Ready"}, {L"Lab", L"Busy"}};
    for (int row = 0; row < 2; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(rows[row][0]);
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(rows[row][1]);
        SendMessageW(view, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessageW(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));

    HWND tabs = GetDlgItem(dialog, 5310);
    for (int i = 0; i < 2; ++i) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<LPWSTR>(i ? L"Paper" : L"Trays");
        SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
    }
    SendMessageW(GetDlgItem(dialog, 5311), PBM_SETPOS, 60, 0);
}

// A window's picture with its visible children's, bottom first, at
// (x, y) of the target. The dialog is never shown, so the children are
// printed one by one rather than through the dialog's WM_PRINT, which
// leaves out children of hidden windows.
void PrintSkinDialogTree(HDC target, HWND window, int x, int y)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const int saved = SaveDC(target);
    SetViewportOrgEx(target, x, y, nullptr);
    IntersectClipRect(target, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(target), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    RestoreDC(target, saved);
    HWND child = GetWindow(window, GW_CHILD);
    HWND last = nullptr;
    for (; child; child = GetWindow(child, GW_HWNDNEXT))
        last = child;
    for (child = last; child; child = GetWindow(child, GW_HWNDPREV)) {
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT childRect{};
        GetWindowRect(child, &childRect);
        PrintSkinDialogTree(target, child, x + childRect.left - rect.left, y + childRect.top - rect.top);
    }
}

// The dialog's whole picture (frame, client area, children) at (x, y).
void PrintSkinDialog(HDC target, HWND dialog, int x, int y)
{
    PrintSkinDialogTree(target, dialog, x, y);
}

void SkinDialogLabel(HDC dc, int x, LPCWSTR text)
{
    RECT rect{x, 4, x + 340, 20};
    DrawTextW(dc, text, -1, &rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// The plain dialog's right edge.
int DrawPlainSkinDialog(HDC dc, HINSTANCE resources)
{
    HWND dialog = CreateDialogParamW(resources, MAKEINTRESOURCEW(kSkinDialogTemplate), nullptr, &SkinDialogPageProc, 0);
    if (!dialog)
        return 8;
    FillSkinDialog(dialog);
    PrintSkinDialog(dc, dialog, 8, kSkinDialogTop);
    RECT window{};
    GetWindowRect(dialog, &window);
    DestroyWindow(dialog);
    return 8 + (window.right - window.left);
}

// The skinned dialog, started as the program starts its first page.
void DrawSkinnedSkinDialog(HDC dc, HINSTANCE resources, int x)
{
    CSKSkinManager* manager = SKGetSkinManager();
    manager->SetApplyFlags(SK_APPLY_METRICS | SK_APPLY_COLORS);
    const std::wstring path = tessel::platform::ProgramFolder() + L"Application.hskin";
    manager->LoadSkinFile(path.c_str(), L"ZIZ_popupwindow.ini");
    HWND dialog = CreateDialogParamW(resources, MAKEINTRESOURCEW(kSkinDialogTemplate), nullptr, &SkinDialogPageProc, 0);
    if (dialog) {
        if (CSKSkinManagerSchema* schema = manager->OpenSchema(path.c_str(), L"ZIZ_popupwindow.ini")) {
            manager->SkinWindowTree(dialog);
            manager->SetWindowSchema(dialog, schema);
            schema->InternalRelease();
        }
        FillSkinDialog(dialog);
        PrintSkinDialog(dc, dialog, x, kSkinDialogTop);
        DestroyWindow(dialog);
    }
    // The process's functions are the system's again.
    manager->LoadSkinFile(L"", L"");
    manager->SetApplyFlags(SK_APPLY_ALL);
}

void DrawSkinDialogPage(HDC dc, const PageContext& context)
{
    const bool testFont = !context.options.empty();
    tessel::platform::UseTestFontForAllFaces(testFont);
    const RECT page{0, 0, kSkinDialogPageWidth, kSkinDialogPageHeight};
    FillRect(dc, &page, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGFONTW labelFont{};
    labelFont.lfHeight = -12;
    labelFont.lfWeight = FW_NORMAL;
    wcscpy(labelFont.lfFaceName, L"Segoe UI");
    HFONT font = CreateFontIndirectW(&labelFont);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));

    SkinDialogLabel(dc, 8, L"Plain");
    const int right = DrawPlainSkinDialog(dc, context.resources) + 16;
    SkinDialogLabel(dc, right, L"Default skin, flags 5");
    DrawSkinnedSkinDialog(dc, context.resources, right);

    SelectObject(dc, previous);
    DeleteObject(font);
    tessel::platform::UseTestFontForAllFaces(false);
}

const PageRegistrar kSkinDialogPage({
    .name = "skin-dialog",
    .about = "the standard controls in a dialog, plain and under the default skin with flags 5",
    .snapshot = {kSkinDialogPageWidth, kSkinDialogPageHeight},
    .draw = DrawSkinDialogPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--test-font]",
    .takes =
        [](const std::vector<std::string>& options) {
            return options.empty() || (options.size() == 1 && options[0] == "--test-font");
        },
});

}  // namespace

}  // namespace gallery
