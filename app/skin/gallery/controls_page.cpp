// ui-gallery's skin-controls page: the standard controls in the default
// skin, each in the looks a person meets, on a dialog-face desk:
//   - push buttons: normal, hot, pressed, defaulted, disabled, focused;
//   - check boxes: unchecked, checked, mixed, hot, disabled;
//   - a group box of radio buttons (normal, checked, hot, disabled) and a
//     disabled group box with a pressed check box and one whose text
//     stands left of its box;
//   - progress bars: lying at 60 %, a marquee held still, standing at 35 %;
//   - a header of three columns, the first hot and sorted up;
//   - an edit and a read-only edit, combo boxes (normal, hot, disabled) and
//     a list box with a selected item;
//   - tab controls: the second tab selected and the first hot, and tabs as
//     buttons;
//   - the controls the windowing layer leaves out, as small stand-ins of the
//     page answering the skins from fixed data: an up-down beside its
//     edit, a track bar with ticks and a toolbar (a hot button, a checked
//     one, a separator, a disabled one and a split button).
// The looks are set as the mouse and keyboard would set them (a move over
// the control, BM_SETSTATE, the focus); the controls stay live, but the
// hot ones keep their look under any pointer.
//
//   ui-gallery --page skin-controls [--test-font] [--skin FILE] [--snapshot file.png [--stay]]
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectButton.h"
#include "app/skin/controls/SKSkinObjectComboBox.h"
#include "app/skin/controls/SKSkinObjectEdit.h"
#include "app/skin/controls/SKSkinObjectHeader.h"
#include "app/skin/controls/SKSkinObjectProgress.h"
#include "app/skin/controls/SKSkinObjectSpin.h"
#include "app/skin/controls/SKSkinObjectTab.h"
#include "app/skin/controls/SKSkinObjectToolBar.h"
#include "app/skin/controls/SKSkinObjectTrackBar.h"
#include "app/skin/controls/SKSkinObjectUser32Control.h"
#include "app/skin/core/SKSkinManager.h"
#include "gallery_page.h"
#include "gallery_skin.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/commctrl.h"
#include "win/controls.h"
#include "win/font.h"
#include "win/globalmem.h"
#include "win/header.h"
#include "win/imagelist.h"
#include "win/listbox.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/tabctrl.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

namespace {

constexpr wchar_t kControlsDeskClass[] = L"TesselSkinControlsDesk";
constexpr int kControlsDeskWidth = 560;
constexpr int kControlsDeskHeight = 540;

LRESULT CALLBACK ControlsPageSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ControlsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&ControlsPageSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

// How a control is put in its look once skinned.
// Position: PBM_SETPOS to the item's value; Stepped: the item's value of
// PBM_STEPIT (a marquee shown still).
enum class ControlsLook { Plain, Hot, Pressed, Disabled, Focused, Position, Stepped };

struct ControlsItem {
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    RECT place;
    WPARAM check;  // BM_SETCHECK's value, or the look's
    ControlsLook look;
};

const ControlsItem kControlsItems[] = {
    {L"Static", L"Push buttons", 0, {12, 8, 300, 24}, 0, ControlsLook::Plain},
    {L"Button", L"Normal", BS_PUSHBUTTON, {12, 26, 92, 50}, 0, ControlsLook::Plain},
    {L"Button", L"Hot", BS_PUSHBUTTON, {100, 26, 180, 50}, 0, ControlsLook::Hot},
    {L"Button", L"Pressed", BS_PUSHBUTTON, {188, 26, 268, 50}, 0, ControlsLook::Pressed},
    {L"Button", L"Default", BS_DEFPUSHBUTTON, {276, 26, 356, 50}, 0, ControlsLook::Plain},
    {L"Button", L"Disabled", BS_PUSHBUTTON, {364, 26, 444, 50}, 0, ControlsLook::Disabled},
    {L"Button", L"Focused", BS_PUSHBUTTON, {452, 26, 532, 50}, 0, ControlsLook::Focused},
    {L"Static", L"Check boxes", 0, {12, 62, 300, 78}, 0, ControlsLook::Plain},
    {L"Button", L"Unchecked", BS_AUTOCHECKBOX, {12, 80, 112, 100}, BST_UNCHECKED, ControlsLook::Plain},
    {L"Button", L"Checked", BS_AUTOCHECKBOX, {116, 80, 216, 100}, BST_CHECKED, ControlsLook::Plain},
    {L"Button", L"Mixed", BS_AUTO3STATE, {220, 80, 320, 100}, BST_INDETERMINATE, ControlsLook::Plain},
    {L"Button", L"Hot", BS_AUTOCHECKBOX, {324, 80, 424, 100}, BST_CHECKED, ControlsLook::Hot},
    {L"Button", L"Disabled", BS_AUTOCHECKBOX, {428, 80, 528, 100}, BST_CHECKED, ControlsLook::Disabled},
    {L"Button", L"Radio buttons", BS_GROUPBOX, {12, 112, 300, 200}, 0, ControlsLook::Plain},
    {L"Button", L"Normal", BS_AUTORADIOBUTTON, {24, 136, 140, 156}, BST_UNCHECKED, ControlsLook::Plain},
    {L"Button", L"Checked", BS_AUTORADIOBUTTON, {24, 164, 140, 184}, BST_CHECKED, ControlsLook::Plain},
    {L"Button", L"Hot", BS_AUTORADIOBUTTON, {160, 136, 290, 156}, BST_UNCHECKED, ControlsLook::Hot},
    {L"Button", L"Disabled", BS_AUTORADIOBUTTON, {160, 164, 290, 184}, BST_CHECKED, ControlsLook::Disabled},
    {L"Button", L"Disabled group", BS_GROUPBOX, {316, 112, 540, 200}, 0, ControlsLook::Disabled},
    {L"Button", L"Pressed", BS_AUTOCHECKBOX, {328, 136, 528, 156}, BST_UNCHECKED, ControlsLook::Pressed},
    {L"Button",
     L"Text on the left",
     BS_AUTOCHECKBOX | BS_LEFTTEXT,
     {328, 164, 528, 184},
     BST_CHECKED,
     ControlsLook::Plain},
    {L"Static", L"Progress bars", 0, {12, 212, 300, 228}, 0, ControlsLook::Plain},
    {PROGRESS_CLASSW, L"", 0, {12, 232, 252, 250}, 60, ControlsLook::Position},
    {PROGRESS_CLASSW, L"", PBS_MARQUEE, {12, 262, 252, 280}, 12, ControlsLook::Stepped},
    {PROGRESS_CLASSW, L"", PBS_VERTICAL, {272, 212, 290, 290}, 35, ControlsLook::Position},
    {L"Static", L"Header", 0, {316, 212, 540, 228}, 0, ControlsLook::Plain},
    {WC_HEADERW, L"", HDS_BUTTONS, {316, 232, 540, 256}, 0, ControlsLook::Hot},
    {L"Static", L"Edits, combo boxes and a list box", 0, {12, 298, 300, 314}, 0, ControlsLook::Plain},
    {WC_EDITW, L"Some text", 0, {12, 318, 132, 340}, 0, ControlsLook::Plain},
    {WC_EDITW, L"Read-only", ES_READONLY, {140, 318, 260, 340}, 0, ControlsLook::Plain},
    {WC_COMBOBOXW, L"", CBS_DROPDOWNLIST, {12, 348, 132, 372}, 0, ControlsLook::Plain},
    {WC_COMBOBOXW, L"", CBS_DROPDOWNLIST, {140, 348, 260, 372}, 0, ControlsLook::Hot},
    {WC_COMBOBOXW, L"", CBS_DROPDOWNLIST, {268, 348, 388, 372}, 0, ControlsLook::Disabled},
    {WC_LISTBOXW, L"", 0, {400, 270, 540, 372}, 0, ControlsLook::Plain},
    {L"Static", L"Tab controls", 0, {12, 384, 300, 400}, 0, ControlsLook::Plain},
    {WC_TABCONTROLW, L"", 0, {12, 404, 300, 470}, 1, ControlsLook::Hot},
    {WC_TABCONTROLW, L"", TCS_BUTTONS, {316, 404, 540, 470}, 0, ControlsLook::Plain},
    {L"Static", L"Up-down, track bar and toolbar", 0, {12, 480, 300, 496}, 0, ControlsLook::Plain},
    {WC_EDITW, L"42", 0, {12, 500, 62, 522}, 0, ControlsLook::Plain},
    {UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT, {62, 500, 79, 522}, 0, ControlsLook::Plain},
    {TRACKBAR_CLASSW, L"", TBS_AUTOTICKS, {92, 496, 292, 530}, 0, ControlsLook::Plain},
    {TOOLBARCLASSNAMEW, L"", 0, {316, 500, 540, 526}, 0, ControlsLook::Plain},
};

// Stand-ins of the controls the windowing layer leaves out, registered in
// this process under the controls' names: each answers what its skin
// asks from the fixed data below and leaves the rest to the default
// procedure (routed to the skin, as an application window's is).
struct ControlsStandIn {
    HWND buddy = nullptr;         // up-down
    HLOCAL tics = nullptr;        // track bar: 25, 50, 75 of 0..100
    HIMAGELIST images = nullptr;  // toolbar
};
ControlsStandIn g_controlsStandIn;

// The toolbar: buttons of 24 x 22 from x = 2 (a split button 36 wide).
const struct {
    int id;
    BYTE state, style;
    int left, width;
} kControlsToolButtons[] = {
    {1, TBSTATE_ENABLED, BTNS_BUTTON, 2, 24},
    {2, TBSTATE_ENABLED, BTNS_BUTTON, 26, 24},
    {3, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECK, 50, 24},
    {0, TBSTATE_ENABLED, BTNS_SEP, 74, 8},
    {4, 0, BTNS_BUTTON, 82, 24},
    {5, TBSTATE_ENABLED, BTNS_DROPDOWN, 106, 36},
};
constexpr int kControlsToolHot = 1;

LRESULT ControlsStandInAnswer(UINT message, WPARAM wParam, LPARAM lParam, bool* answered)
{
    *answered = true;
    switch (message) {
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(g_controlsStandIn.buddy);
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = 0;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = 100;
        return 0;
    case TBM_GETRANGEMIN:
    case TBM_GETSELSTART:
    case TBM_GETSELEND:
        return 0;
    case TBM_GETRANGEMAX:
        return 100;
    case TBM_GETPTICS:
        return reinterpret_cast<LRESULT>(g_controlsStandIn.tics);
    case TBM_GETTHUMBLENGTH:
        return 19;
    case TBM_GETTHUMBRECT:
        *reinterpret_cast<RECT*>(lParam) = RECT{70, 4, 81, 23};
        return 0;
    case TBM_GETCHANNELRECT:
        *reinterpret_cast<RECT*>(lParam) = RECT{8, 11, 192, 15};
        return 0;
    case TB_BUTTONCOUNT:
        return LRESULT(std::size(kControlsToolButtons));
    case TB_GETBUTTON:
    case TB_GETITEMRECT: {
        if (wParam >= std::size(kControlsToolButtons) || !lParam)
            return FALSE;
        const auto& b = kControlsToolButtons[wParam];
        if (message == TB_GETITEMRECT) {
            *reinterpret_cast<RECT*>(lParam) = RECT{b.left, 2, b.left + b.width, 24};
            return TRUE;
        }
        TBBUTTON button{};
        button.iBitmap = b.style == BTNS_SEP ? 0 : b.id - 1;
        button.idCommand = b.id;
        button.fsState = b.state;
        button.fsStyle = b.style;
        *reinterpret_cast<TBBUTTON*>(lParam) = button;
        return TRUE;
    }
    case TB_GETBUTTONTEXTW:
    case TB_GETBUTTONTEXTA:
        return -1;
    case TB_GETHOTITEM:
        return kControlsToolHot;
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(g_controlsStandIn.images);
    case TB_GETHOTIMAGELIST:
    case TB_GETDISABLEDIMAGELIST:
    case TB_GETTOOLTIPS:
        return 0;
    case TB_GETPADDING:
        return MAKELONG(7, 6);
    case TB_GETTEXTROWS:
        return 1;
    case TB_GETEXTENDEDSTYLE:
        return TBSTYLE_EX_DRAWDDARROWS;
    default:
        *answered = false;
        return 0;
    }
}

LRESULT CALLBACK ControlsStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool answered = false;
    const LRESULT answer = message >= WM_USER ? ControlsStandInAnswer(message, wParam, lParam, &answered) : 0;
    if (answered)
        return answer;
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&ControlsPageSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Five toolbar pictures of 16 x 16: a square, an octagon, a bar chart, a cross
// and a triangle in the skin's accent and greys, on transparent.
HIMAGELIST MakeControlsToolImages()
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 80, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, strip);
    const RECT all{0, 0, 80, 16};
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, key);
    DeleteObject(key);
    HBRUSH accent = CreateSolidBrush(RGB(47, 111, 179));
    HBRUSH dark = CreateSolidBrush(RGB(64, 64, 64));
    const RECT square{3, 3, 13, 13};
    FillRect(dc, &square, accent);
    HGDIOBJ oldBrush = SelectObject(dc, accent);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT disc[8] = {{21, 2}, {27, 2}, {30, 5}, {30, 11}, {27, 14}, {21, 14}, {18, 11}, {18, 5}};
    Polygon(dc, disc, 8);
    for (int bar = 0; bar < 3; ++bar) {
        const RECT column{34 + bar * 4, 12 - bar * 4, 37 + bar * 4, 14};
        FillRect(dc, &column, bar == 2 ? accent : dark);
    }
    const RECT crossA{55, 3, 57, 13};
    const RECT crossB{51, 7, 61, 9};
    FillRect(dc, &crossA, dark);
    FillRect(dc, &crossB, dark);
    const POINT triangle[3] = {{66, 13}, {72, 3}, {78, 13}};
    Polygon(dc, triangle, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(accent);
    DeleteObject(dark);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_AddMasked(list, strip, RGB(255, 0, 255));
    DeleteObject(strip);
    return list;
}

void RegisterControlsStandIns()
{
    for (const wchar_t* name : {UPDOWN_CLASSW, TRACKBAR_CLASSW, TOOLBARCLASSNAMEW}) {
        WNDCLASSW standIn{};
        standIn.lpfnWndProc = &ControlsStandInProc;
        standIn.hInstance = GetModuleHandleW(nullptr);
        standIn.lpszClassName = name;
        standIn.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        RegisterClassW(&standIn);
    }
    if (!g_controlsStandIn.tics) {
        g_controlsStandIn.tics = LocalAlloc(LPTR, 3 * sizeof(DWORD));
        auto* tics = static_cast<DWORD*>(LocalLock(g_controlsStandIn.tics));
        tics[0] = 25;
        tics[1] = 50;
        tics[2] = 75;
        LocalUnlock(g_controlsStandIn.tics);
    }
    if (!g_controlsStandIn.images)
        g_controlsStandIn.images = MakeControlsToolImages();
}

void ReleaseControlsStandIns()
{
    if (g_controlsStandIn.tics)
        LocalFree(g_controlsStandIn.tics);
    if (g_controlsStandIn.images)
        ImageList_Destroy(g_controlsStandIn.images);
    g_controlsStandIn = ControlsStandIn();
}

// The controls in the order of kControlsItems.
HWND MakeControlsPage(HFONT font, std::vector<HWND>& controls)
{
    WNDCLASSW desk{};
    desk.lpfnWndProc = &ControlsPageProc;
    desk.hInstance = GetModuleHandleW(nullptr);
    desk.lpszClassName = kControlsDeskClass;
    desk.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassW(&desk);
    HWND window = CreateWindowExW(0, kControlsDeskClass, L"Tessel gallery: skin-controls", WS_POPUP, 40, 40,
                                  kControlsDeskWidth, kControlsDeskHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    RegisterControlsStandIns();
    int id = 100;
    for (const ControlsItem& item : kControlsItems) {
        // Edits and list boxes take the sunken client edge, which the skin draws its way.
        const bool bordered = std::wstring(item.className) == WC_EDITW || std::wstring(item.className) == WC_LISTBOXW;
        HWND control = CreateWindowExW(bordered ? WS_EX_CLIENTEDGE : 0, item.className, item.text,
                                       WS_CHILD | WS_VISIBLE | item.style, item.place.left, item.place.top,
                                       item.place.right - item.place.left, item.place.bottom - item.place.top, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (std::wstring(item.className) == UPDOWN_CLASSW)
            g_controlsStandIn.buddy = controls.back();
        controls.push_back(control);
    }
    return window;
}

// A control shown hot keeps that look on a display whatever the pointer
// does: its mouse moves and leaves stop here, above the skin.
// The page runs on one thread: the procedures below it, by window.
std::map<HWND, WNDPROC> g_controlsPinnedHot;

LRESULT CALLBACK ControlsPinnedHotProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = g_controlsPinnedHot.find(window);
    const WNDPROC previous = found == g_controlsPinnedHot.end() ? nullptr : found->second;
    if (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE)
        return 0;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        g_controlsPinnedHot.erase(window);
    }
    return previous ? CallWindowProcW(previous, window, message, wParam, lParam) : 0;
}

// The looks, once the controls are skinned.
void SetControlsLooks(const std::vector<HWND>& controls)
{
    HWND focus = nullptr;
    for (size_t index = 0; index < controls.size(); ++index) {
        HWND control = controls[index];
        const ControlsItem& item = kControlsItems[index];
        if (!control)
            continue;
        if (item.check && std::wstring(item.className) == L"Button")
            SendMessageW(control, BM_SETCHECK, item.check, 0);
        if (std::wstring(item.className) == WC_COMBOBOXW || std::wstring(item.className) == WC_LISTBOXW) {
            const bool combo = std::wstring(item.className) == WC_COMBOBOXW;
            for (const wchar_t* text : {L"First choice", L"Second choice", L"Third choice", L"Fourth choice"})
                SendMessageW(control, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, 1, 0);
        }
        if (std::wstring(item.className) == WC_TABCONTROLW) {
            // Three tabs; the item's value selects one, the first is hot.
            for (const wchar_t* text : {L"General", L"Details", L"Advanced"}) {
                TCITEMW tab{};
                tab.mask = TCIF_TEXT;
                tab.pszText = const_cast<wchar_t*>(text);
                SendMessageW(control, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&tab));
            }
            SendMessageW(control, TCM_SETCURSEL, item.check, 0);
        }
        if (std::wstring(item.className) == WC_HEADERW) {
            // Three columns, the first hot and sorted up, the last right aligned.
            const struct {
                const wchar_t* text;
                int width;
                int format;
            } columns[] = {{L"Name", 90, HDF_LEFT | HDF_SORTUP}, {L"Size", 60, HDF_RIGHT}, {L"Type", 60, HDF_LEFT}};
            for (const auto& column : columns) {
                HDITEMW headerItem{};
                headerItem.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
                headerItem.cxy = column.width;
                headerItem.pszText = const_cast<wchar_t*>(column.text);
                headerItem.fmt = column.format | HDF_STRING;
                SendMessageW(control, HDM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&headerItem));
            }
        }
        switch (item.look) {
        case ControlsLook::Position:
            SendMessageW(control, PBM_SETPOS, item.check, 0);
            break;
        case ControlsLook::Stepped:
            for (WPARAM step = 0; step < item.check; ++step)
                SendMessageW(control, PBM_STEPIT, 0, 0);
            break;
        case ControlsLook::Hot: {
            SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
            const LONG_PTR previous =
                SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlsPinnedHotProc));
            g_controlsPinnedHot[control] = reinterpret_cast<WNDPROC>(previous);
            break;
        }
        case ControlsLook::Pressed:
            SendMessageW(control, BM_SETSTATE, TRUE, 0);
            break;
        case ControlsLook::Disabled:
            EnableWindow(control, FALSE);
            break;
        case ControlsLook::Focused:
            focus = control;
            break;
        case ControlsLook::Plain:
            break;
        }
    }
    if (focus)
        SetFocus(focus);
}

struct ControlsPageOptions {
    bool valid = true;
    bool testFont = false;
    std::wstring skin;
};

ControlsPageOptions ParseControlsPageOptions(const std::vector<std::string>& options)
{
    ControlsPageOptions parsed;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--test-font")
            parsed.testFont = true;
        else if (options[i] == "--skin" && i + 1 < options.size())
            parsed.skin = tessel::platform::Utf8ToWide(options[++i]);
        else
            parsed.valid = false;
    }
    return parsed;
}

int RunControlsPage(const PageContext& context)
{
    const ControlsPageOptions options = ParseControlsPageOptions(context.options);
    if (!options.valid || (context.stay && context.snapshot.empty()))
        return kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    if (options.testFont)
        tessel::platform::UseTestFontForAllFaces(true);
    if (!LoadGalleryPageSkin(options.skin))
        return 1;
    CSKSkinManager* manager = SKGetSkinManager();
    LOGFONTW face{};
    face.lfHeight = -12;
    face.lfWeight = FW_NORMAL;
    wcscpy(face.lfFaceName, L"Segoe UI");
    HFONT font = CreateFontIndirectW(&face);
    // The skin objects of the page's controls come with the page: the
    // window-class table finds them by name.
    for (const CRuntimeClass* skinClass :
         {RUNTIME_CLASS(CSKSkinObjectButton), RUNTIME_CLASS(CSKSkinObjectProgress), RUNTIME_CLASS(CSKSkinObjectHeader),
          RUNTIME_CLASS(CSKSkinObjectEdit), RUNTIME_CLASS(CSKSkinObjectListBox), RUNTIME_CLASS(CSKSkinObjectComboBox),
          RUNTIME_CLASS(CSKSkinObjectSpin), RUNTIME_CLASS(CSKSkinObjectTrackBar),
          RUNTIME_CLASS(CSKSkinObjectToolBar)}) {
        if (!skinClass->IsDerivedFrom(RUNTIME_CLASS(CSKSkinObjectFrame))) {
            std::fprintf(stderr, "ui-gallery: %s is no skin object\n", skinClass->m_lpszClassName);
            return 1;
        }
    }
    std::vector<HWND> controls;
    HWND desk = MakeControlsPage(font, controls);
    if (!desk) {
        std::fprintf(stderr, "ui-gallery: the page's windows cannot be made\n");
        DeleteObject(font);
        ReleaseControlsStandIns();
        return 1;
    }
    manager->SkinWindowTree(desk);
    ShowWindow(desk, SW_SHOW);
    SetControlsLooks(controls);
    UpdateWindow(desk);
    RedrawWindow(desk, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const int result = SaveOrRunWindow(desk, context);
    if (IsWindow(desk))
        DestroyWindow(desk);
    DeleteObject(font);
    ReleaseControlsStandIns();
    manager->LoadSkinFile(L"", L"");
    return result;
}

const PageRegistrar kSkinControlsPage({
    .name = "skin-controls",
    .about = "the standard controls in the default skin: push buttons, check boxes, radio buttons and group boxes "
             "in their normal, hot, pressed, defaulted, disabled and focused looks; progress bars; a header; edits, "
             "combo boxes and a list box; tabs; stand-ins of an up-down, a track bar and a toolbar",
    .snapshot = {kControlsDeskWidth, kControlsDeskHeight},
    .run = RunControlsPage,
    .usage = "[--test-font] [--skin FILE]",
});

}  // namespace

}  // namespace gallery
