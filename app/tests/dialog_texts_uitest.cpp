// Every dialog template of TesselApp, ScoutDlg and ConfigDeck, made by the
// dialog manager with its own font and dialog units and the fonts the layer
// chooses for its faces: each text the template gives a box of fixed size
// fits it (wrapped where the control wraps). The texts the dialogs take from
// their string tables and the language file at run time are checked on the
// dialogs themselves, where their tests show them with these fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "testing/text_fit.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

INT_PTR CALLBACK Plain(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR parameter)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<unsigned>*>(parameter)->push_back(
            static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// The templates of the module, each made as a dialog and checked; the
// number of templates that showed a text.
int CheckTemplates(HMODULE module, const std::string& name)
{
    std::vector<unsigned> ids;
    EnumResourceNamesW(module, RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&ids));
    EXPECT_FALSE(ids.empty()) << name << " has no dialog templates";
    int withText = 0;
    for (unsigned id : ids) {
        SCOPED_TRACE(name + " template " + std::to_string(id));
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
        auto data = found ? static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found))) : nullptr;
        HWND dialog = data ? CreateDialogIndirectParamW(module, data, nullptr, Plain, 0) : nullptr;
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            continue;
        EXPECT_TRUE(TextsFit(dialog));
        bool any = false;
        EnumChildWindows(
            dialog,
            [](HWND child, LPARAM flag) {
                if (GetWindowTextLengthW(child) > 0 && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
                    *reinterpret_cast<bool*>(flag) = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&any));
        withText += any;
        DestroyWindow(dialog);
    }
    return withText;
}

}  // namespace

TEST(DialogTexts, EveryTemplateTextFitsItsBoxWithTheChosenFonts)
{
    tp::UseHeadlessScreen();
    tp::UseTestFontForAllFaces(false);
    // TesselApp's templates are the test program's own resources.
    EXPECT_GT(CheckTemplates(GetModuleHandleW(nullptr), "TesselApp"), 0);
    for (const wchar_t* library : {L"ScoutDlg.dll", L"ConfigDeck.dll"}) {
        HMODULE module = LoadLibraryW(library);
        ASSERT_NE(module, nullptr) << tp::WideToUtf8(library);
        EXPECT_GT(CheckTemplates(module, tp::WideToUtf8(library)), 0);
        FreeLibrary(module);
    }
}

// The check itself: a text one pixel wider than its box, a text that needs
// one line more than its box has, and a check box whose caption runs under
// its mark are found; the same texts in boxes of their size are not.
TEST(DialogTexts, TheCheckFindsTextsCutByAPixelOrALine)
{
    tp::UseHeadlessScreen();
    tp::UseTestFontForAllFaces(true);
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE one{};
    GetTextExtentPoint32W(dc, L"Model Name", 10, &one);
    DeleteDC(dc);
    struct Control {
        const wchar_t* kind;
        DWORD style;
        int width, height;
        bool fits;
    };
    const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    const Control controls[] = {
        {L"Static", SS_LEFTNOWORDWRAP, one.cx, one.cy, true},
        {L"Static", SS_LEFTNOWORDWRAP, one.cx - 1, one.cy, false},
        {L"Static", SS_LEFT, one.cx, one.cy, true},
        {L"Static", SS_LEFT, one.cx - 1, one.cy, false},  // wraps to a second line the box has not
        {L"Static", SS_LEFT, one.cx - 1, 2 * one.cy, true},
        {L"Button", BS_AUTOCHECKBOX, box + one.cx, one.cy, true},
        {L"Button", BS_AUTOCHECKBOX, box + one.cx - 1, one.cy, false},
    };
    int id = 100;
    for (const Control& c : controls) {
        HWND control =
            CreateWindowExW(0, c.kind, L"Model Name", WS_CHILD | WS_VISIBLE | c.style, 0, 0, c.width, c.height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        ++id;
    }
    std::vector<int> cut;
    for (const TextMisfit& m : MisfitTexts(parent))
        cut.push_back(m.id);
    std::sort(cut.begin(), cut.end());
    EXPECT_EQ(cut, (std::vector<int>{101, 103, 106}));
    DestroyWindow(parent);
    tp::UseTestFontForAllFaces(false);
}
