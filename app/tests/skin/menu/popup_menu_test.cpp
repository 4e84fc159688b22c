// The skinned popup menu window: the layout of its items, classic and
// themed painting in the skin's colours and parts, owner-drawn items,
// accelerators, check marks and check bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/menu/SKSkinPopupMenu.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/menu.h"
#include "win/userdraw.h"

namespace {

// The skin's colours the menus use (0x00RRGGBB as a canvas reads them).
const uint32_t kPopupMenuFace = 0xFAFAF0;       // colour 4
// Each constant is an RGB triple from PopupSkinColors as 0xRRGGBB, e.g. MenuText 10 10 10 gives
// 0x0A0A0A and BtnHighlight 255 255 254 gives 0xFFFFFE.
const uint32_t kPopupMenuText = 0x0A0A0A;       // colour 7
const uint32_t kPopupHighlight = 0x2850A0;      // colour 13
const uint32_t kPopupHighlightText = 0xFFFFFF;  // colour 14
const uint32_t kPopupShadow = 0x808080;         // colour 16
const uint32_t kPopupGrayText = 0x8C8C8C;       // colour 17
const uint32_t kPopupLight = 0xFFFFFE;          // colour 20
// The themed parts, each one flat colour.
const uint32_t kPopupBorders = 0xC8C8C8;
// PopupBackground fills 255 255 255 inside a one-pixel border of 1 2 3, which is
// kPopupBackgroundEdge.
const uint32_t kPopupBackground = 0xFFFFFF;
const uint32_t kPopupBackgroundEdge = 0x010203;
const uint32_t kPopupGutter = 0xE6E6E6;
// The fill of the PopupItem part, drawn behind the selected row.
const uint32_t kPopupHot = 0xC8DCFA;
const uint32_t kPopupSeparator = 0x646464;
// PopupCheck and PopupCheckBackground share this fill, so the tests can't tell those two parts
// apart.
const uint32_t kPopupCheck = 0x00C800;

std::string PopupSkinColors()
{
    // Only system colours, so this alone gives the classic look.
    return "[SysMetrics]\nMenu = 250 250 240\nMenuText = 10 10 10\nHighlight = 40 80 160\n"
           "HighlightText = 255 255 255\nBtnShadow = 128 128 128\nGrayText = 140 140 140\n"
           "BtnHighlight = 255 255 254\n";
}

std::string PopupSkinParts()
{
    // Every part but the background has BorderSize 0, so each paints one flat colour that a single
    // pixel can identify.
    return "[Menu.PopupBackground]\nBgType = BorderFill\nBorderSize = 1\nBorderColor = 1 2 3\n"
           "FillColor = 255 255 255\n"
           "[Menu.PopupBorders]\nBgType = BorderFill\nBorderSize = 0\nFillColor = 200 200 200\n"
           "[Menu.PopupGutter]\nBgType = BorderFill\nBorderSize = 0\nFillColor = 230 230 230\n"
           "[Menu.PopupItem]\nBgType = BorderFill\nBorderSize = 0\nFillColor = 200 220 250\n"
           "[Menu.PopupSeparator]\nBgType = BorderFill\nBorderSize = 0\nFillColor = 100 100 100\n"
           "[Menu.PopupCheckBackground]\nBgType = BorderFill\nBorderSize = 0\nFillColor = 0 200 0\n"
           "[Menu.PopupCheck]\nBgType = BorderFill\nBorderSize = 0\nFillColor = 0 200 0\n";
}

class SkinPopupMenu : public WindowTest {
protected:
    // The two looks are written to different files in folder_, so loading one after the other in a
    // test doesn't overwrite the skin in use.
    void LoadSkin(bool themed)
    {
        skintest::SyntheticSkin skin;
        skin.ini = PopupSkinColors() + (themed ? PopupSkinParts() : std::string());
        const std::wstring path = skin.WriteFolder(folder_, themed ? "themed.skin" : "classic.skin");
        // A fatal failure inside a helper ends only the helper, not the test; the caller goes on
        // with whatever skin was loaded before.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
    }
    void SetUp() override
    {
        WindowTest::SetUp();
        owner_ = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300});
    }
    void TearDown() override
    {
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        WindowTest::TearDown();
    }
    // A level window of the menu, sized, drawn into a canvas of its size.
    CSKSkinPopupMenu* MakeLevel(HMENU menu)
    {
        // Made with new and owned by the caller, who must call InternalRelease; m_owner and m_menu
        // are set before Create, which may use them.
        CSKSkinPopupMenu* level = new CSKSkinPopupMenu;
        level->m_owner = owner_;
        level->m_menu = menu;
        // EXPECT rather than ASSERT, so a failed Create still returns the level and the test goes
        // on.
        EXPECT_TRUE(level->Create(owner_));
        return level;
    }
    TempFolder folder_;
    HWND owner_ = nullptr;
};

// The columns of a canvas row that have the colour.
std::vector<int> PopupColumnsOf(const Canvas& canvas, int y, uint32_t colour)
{
    std::vector<int> columns;
    for (int x = 0; x < canvas.width(); ++x) {
        // The mask drops the top byte, so only RGB is compared.
        if ((canvas.at(x, y) & 0xFFFFFF) == colour)
            columns.push_back(x);
    }
    return columns;
}

// The rightmost column of the rectangle that has the colour; -1 for none.
int PopupRightmost(const Canvas& canvas, const RECT& r, uint32_t colour)
{
    // Rows and columns run half-open, from top and left up to but not including bottom and right.
    int right = -1;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((canvas.at(x, y) & 0xFFFFFF) == colour)
                right = std::max(right, x);
    return right;
}

HMENU PopupSampleMenu(HMENU* submenu)
{
    *submenu = CreatePopupMenu();
    AppendMenuW(*submenu, MF_STRING, 31, L"Inner");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, L"&Open\tCtrl+O");             // 0
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);                    // 1
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 11, L"&Wrap");        // 2
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, L"&Gone");         // 3
    AppendMenuW(menu, MF_POPUP, UINT_PTR(*submenu), L"&More");      // 4
    AppendMenuW(menu, MF_STRING | MF_DEFAULT, 13, L"&Properties");  // 5
    return menu;
}

TEST_F(SkinPopupMenu, TheLevelWindowAndItsClass)
{
    LoadSkin(false);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"One");
    // Each case gives the owner's extended style and the bits the level must then carry.
    struct Case {
        const char* what;
        DWORD ownerExStyle;
        DWORD exStyle;
    } cases[] = {
        {"a tool window", 0, WS_EX_TOOLWINDOW},
        {"right-to-left like its owner", WS_EX_LAYOUTRTL, WS_EX_TOOLWINDOW | WS_EX_LAYOUTRTL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh owner for each case, destroyed at the end of the loop, since the level's layout
        // direction follows its owner's.
        HWND owner = log.Create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, c.ownerExStyle);
        CSKSkinPopupMenu* level = new CSKSkinPopupMenu;
        level->m_owner = owner;
        level->m_menu = menu;
        ASSERT_TRUE(level->Create(owner));
        WCHAR name[32];
        GetClassNameW(level->m_hWnd, name, 32);
        EXPECT_EQ(std::wstring(name), L"SKSkinManagerMenu");
        // Only double clicks and saved bits, and no shadow class style.
        EXPECT_EQ(GetClassLongPtrW(level->m_hWnd, GCL_STYLE), ULONG_PTR(CS_DBLCLKS | CS_SAVEBITS))
            << "no drop shadow while the system has none";
        // The mask keeps the three kind bits, so the level must be a bare popup, neither child nor
        // captioned.
        EXPECT_EQ(DWORD(GetWindowLongW(level->m_hWnd, GWL_STYLE)) & (WS_POPUP | WS_CHILD | WS_CAPTION), WS_POPUP);
        EXPECT_EQ(DWORD(GetWindowLongW(level->m_hWnd, GWL_EXSTYLE)) & (WS_EX_TOOLWINDOW | WS_EX_LAYOUTRTL), c.exStyle);
        EXPECT_EQ(GetWindow(level->m_hWnd, GW_OWNER), owner);
        EXPECT_FALSE(IsWindowVisible(level->m_hWnd));
        // A right-to-left level mirrors its items on the screen.
        level->CalcSize(nullptr);
        RECT place;
        GetWindowRect(level->m_hWnd, &place);
        const CRect item = level->GetItem(0)->GetScreenRect();
        // Items sit 3 pixels inside the window, from the right under right-to-left layout, e.g. a
        // window ending at 200 puts the item's right edge at 197.
        if (c.ownerExStyle & WS_EX_LAYOUTRTL)
            EXPECT_EQ(item.right, place.right - 3);
        else
            EXPECT_EQ(item.left, place.left + 3);
        // The menu is shared by both cases, so it is destroyed once after the loop.
        level->InternalRelease();
        DestroyWindow(owner);
    }
    DestroyMenu(menu);
}

TEST_F(SkinPopupMenu, ItemsAreLaidOutInRowsOfTheirKind)
{
    // extra is the width a row adds beyond its widest text, taken from the level's layout: 61
    // classic, 88 themed.
    struct Case {
        const char* what;
        bool themed;
        int textHeight, separatorHeight, extra;
    } cases[] = {
        {"classic", false, 17, 9, 61},
        {"themed", true, 22, 6, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadSkin(c.themed);
        HMENU submenu = nullptr;
        HMENU menu = PopupSampleMenu(&submenu);
        CSKSkinPopupMenu* level = MakeLevel(menu);
        EXPECT_EQ(level->IsThemedMenu(), c.themed ? TRUE : FALSE);
        SIZE size{0, 0};
        level->CalcSize(&size);
        ASSERT_EQ(level->GetItemCount(), 6);

        // The widest text item sets every row's width.
        HDC dc = GetDC(level->m_hWnd);
        HGDIOBJ old = SelectObject(dc, level->GetMenuFont());
        auto width = [dc](const wchar_t* text) {
            RECT r{0, 0, 0, 0};
            // DT_CALCRECT measures without drawing, and the & is taken as a mnemonic prefix, so
            // "&Open" measures as "Open".
            DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
            return int(r.right);
        };
        // The Open row's width is its label plus its accelerator, since the tab splits them into
        // two columns.
        int widest = std::max({width(L"&Open") + width(L"Ctrl+O"), width(L"&Wrap"), width(L"&More")});
        LOGFONTW bold{};
        GetObjectW(level->GetMenuFont(), sizeof(bold), &bold);
        bold.lfWeight = FW_BOLD;
        HFONT boldFont = CreateFontIndirectW(&bold);
        SelectObject(dc, boldFont);
        // The default item is measured in bold, e.g. a widest text of 80 gives classic rows 141
        // wide and a window 147 wide.
        widest = std::max(widest, width(L"&Properties")) + c.extra;
        SelectObject(dc, old);
        DeleteObject(boldFont);
        ReleaseDC(level->m_hWnd, dc);

        // Rows start 3 pixels in and stack with no gaps: each top is the bottom of the row before.
        int y = 3;
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const CRect r = level->GetItem(i)->m_rect;
            EXPECT_EQ(r.left, 3);
            EXPECT_EQ(r.right, 3 + widest);
            EXPECT_EQ(r.top, y);
            // The separator's height is exact; text rows may exceed textHeight when the font is
            // taller.
            EXPECT_EQ(r.Height(), i == 1 ? c.separatorHeight : std::max(c.textHeight, r.Height()));
            EXPECT_GE(r.Height(), i == 1 ? c.separatorHeight : c.textHeight);
            y = r.bottom;
        }
        // 3 pixels of frame on each side.
        EXPECT_EQ(size.cx, widest + 6);
        EXPECT_EQ(size.cy, y + 3);
        EXPECT_EQ(level->GetItem(6), nullptr);
        EXPECT_EQ(level->GetItem(4)->GetSubMenu(), submenu);
        EXPECT_EQ(level->GetItem(5)->IsDefault(), TRUE);
        EXPECT_EQ(level->GetItem(3)->IsEnabled(), FALSE);
        EXPECT_EQ(level->GetItemText(0), CString(L"&Open\tCtrl+O"));
        level->InternalRelease();
        DestroyMenu(menu);
    }
}

TEST_F(SkinPopupMenu, ClassicAndThemedPaintingInTheSkin)
{
    for (bool themed : {false, true}) {
        SCOPED_TRACE(themed ? "themed" : "classic");
        LoadSkin(themed);
        HMENU submenu = nullptr;
        HMENU menu = PopupSampleMenu(&submenu);
        CSKSkinPopupMenu* level = MakeLevel(menu);
        SIZE size{0, 0};
        level->CalcSize(&size);
        // The window takes the size CalcSize found, so Draw covers the whole canvas.
        SetWindowPos(level->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Row 5, Properties, is painted as the selected row.
        level->m_selected = 5;
        // Unpainted pixels keep 0x123456, which matches none of the skin's colours.
        Canvas canvas(size.cx, size.cy, 0x123456);
        level->Draw(canvas.dc());
        const CRect open = level->GetItem(0)->m_rect;
        const CRect separator = level->GetItem(1)->m_rect;
        const CRect wrap = level->GetItem(2)->m_rect;
        const CRect gone = level->GetItem(3)->m_rect;
        const CRect more = level->GetItem(4)->m_rect;
        const CRect properties = level->GetItem(5)->m_rect;
        const int sepMiddle = (separator.top + separator.bottom) / 2;
        if (!themed) {
            // Classic frame: a shadow pixel at the corner, then the menu face one pixel in.
            EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, kPopupShadow) << "the one-pixel frame";
            EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, kPopupMenuFace);
            // Classic separator: a shadow row over a light row, starting one pixel in from the
            // row's left.
            EXPECT_EQ(canvas.at(separator.left + 1, sepMiddle) & 0xFFFFFF, kPopupShadow);
            EXPECT_EQ(canvas.at(separator.left + 1, sepMiddle + 1) & 0xFFFFFF, kPopupLight);
            EXPECT_EQ(canvas.at(separator.left, sepMiddle) & 0xFFFFFF, kPopupMenuFace) << "one pixel inside";
            EXPECT_EQ(canvas.at(properties.left, properties.top) & 0xFFFFFF, kPopupHighlight) << "the selected row";
            // The selected label is drawn in HighlightText and reaches past 17 pixels in.
            EXPECT_GE(PopupRightmost(canvas, properties, kPopupHighlightText), properties.left + 17);
            // The check: the six-point polygon in the text colour.
            const int middle = (wrap.top + wrap.bottom) / 2;
            int ink = 0;
            for (int y = middle - 2; y <= middle + 4; ++y)
                for (int x = wrap.left + 5; x <= wrap.left + 11; ++x)
                    ink += (canvas.at(x, y) & 0xFFFFFF) == kPopupMenuText;
            EXPECT_GE(ink, 10);
            EXPECT_EQ(canvas.at(wrap.left + 7, middle + 2) & 0xFFFFFF, kPopupMenuText);
            // Nothing in the text colour in the row's first 5 columns.
            EXPECT_EQ(PopupRightmost(canvas, CRect(wrap.left, wrap.top, wrap.left + 5, wrap.bottom), kPopupMenuText),
                      -1);
            // The submenu arrow's tip 5 pixels inside the right edge.
            const int moreMiddle = (more.top + more.bottom) / 2;
            // The arrow's tip is at right-5, with the face at right-4.
            EXPECT_EQ(canvas.at(more.right - 5, moreMiddle) & 0xFFFFFF, kPopupMenuText);
            EXPECT_EQ(canvas.at(more.right - 4, moreMiddle) & 0xFFFFFF, kPopupMenuFace);
            // The label starts 17 pixels in.
            EXPECT_EQ(PopupRightmost(canvas, CRect(open.left, open.top, open.left + 17, open.bottom), kPopupMenuText),
                      -1);
        } else {
            // Themed frame: the borders part fills the outer 3 pixels, then the background part's
            // one-pixel border, seen 3 pixels in from the right.
            EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, kPopupBorders);
            EXPECT_EQ(canvas.at(size.cx - 4, size.cy / 2) & 0xFFFFFF, kPopupBackgroundEdge) << "background's border";
            EXPECT_EQ(canvas.at(size.cx - 6, open.top + 1) & 0xFFFFFF, kPopupBackground);
            // The gutter covers x 3 to 30 and the background starts at x 31.
            EXPECT_EQ(canvas.at(3 + 27, open.top) & 0xFFFFFF, kPopupGutter) << "the gutter, 28 pixels";
            EXPECT_EQ(canvas.at(3 + 28, open.top + 1) & 0xFFFFFF, kPopupBackground);
            // The separator starts where the gutter ends, 28 pixels into the row.
            EXPECT_EQ(canvas.at(separator.left + 28, sepMiddle) & 0xFFFFFF, kPopupSeparator);
            EXPECT_EQ(canvas.at(separator.left + 27, sepMiddle) & 0xFFFFFF, kPopupGutter);
            EXPECT_EQ(canvas.at(properties.left, properties.top) & 0xFFFFFF, kPopupHot) << "the selected row";
            // The check part covers the row's first 22 columns, over the gutter.
            EXPECT_EQ(canvas.at(wrap.left + 21, wrap.top) & 0xFFFFFF, kPopupCheck) << "the check, 22 pixels";
            EXPECT_EQ(canvas.at(wrap.left + 22, wrap.top) & 0xFFFFFF, kPopupGutter);
            EXPECT_EQ(PopupRightmost(canvas, CRect(open.left, open.top, open.left + 33, open.bottom), kPopupMenuText),
                      -1)
                << "the label starts 33 pixels in";
        }
        // Disabled text in colour 17, the default item in bold (wider ink).
        EXPECT_GT(PopupRightmost(canvas, gone, kPopupGrayText), gone.left);
        EXPECT_EQ(PopupRightmost(canvas, gone, kPopupMenuText), -1);
        // The accelerator ends 20 pixels inside the right edge.
        const int right = PopupRightmost(canvas, open, kPopupMenuText);
        EXPECT_LE(right, open.right - 21);
        EXPECT_GE(right, open.right - 24);
        level->InternalRelease();
        DestroyMenu(menu);
    }
}

TEST_F(SkinPopupMenu, CheckBitmapsTakeThePlaceOfTheCheck)
{
    LoadSkin(false);
    // A 4 x 4 check bitmap, all black: combined with SRCAND it shows black.
    const uint32_t black[16] = {};
    // 4 by 4 pixels, 32 bits each, all zero.
    HBITMAP checked = CreateBitmap(4, 4, 1, 32, black);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 2, L"Polygon");
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_CHECKMARKS | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fState = MFS_CHECKED;
    info.wID = 1;
    info.dwTypeData = const_cast<LPWSTR>(L"Bitmap");
    info.hbmpChecked = checked;
    // Inserted at position 0, so item 0 is "Bitmap" with the check bitmap and item 1 is "Polygon"
    // with the drawn check.
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &info));
    CSKSkinPopupMenu* level = MakeLevel(menu);
    SIZE size{0, 0};
    level->CalcSize(&size);
    SetWindowPos(level->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Canvas canvas(size.cx, size.cy, 0x123456);
    level->Draw(canvas.dc());
    const CRect withBitmap = level->GetItem(0)->m_rect;
    const CRect withPolygon = level->GetItem(1)->m_rect;
    const int middle = (withBitmap.top + withBitmap.bottom) / 2;
    // Centred at x 11: columns 9 to 12.
    EXPECT_EQ(PopupColumnsOf(canvas, middle, 0x000000), (std::vector<int>{withBitmap.left + 9, withBitmap.left + 10,
                                                                          withBitmap.left + 11, withBitmap.left + 12}));
    EXPECT_EQ(PopupRightmost(canvas, CRect(withBitmap.left, withBitmap.top, withBitmap.left + 17, withBitmap.bottom),
                             kPopupMenuText),
              -1)
        << "no polygon beside the bitmap";
    // The item without a bitmap still gets the polygon check.
    EXPECT_GT(PopupRightmost(canvas,
                             CRect(withPolygon.left, withPolygon.top, withPolygon.left + 17, withPolygon.bottom),
                             kPopupMenuText),
              withPolygon.left);
    level->InternalRelease();
    DestroyMenu(menu);
    DeleteObject(checked);
}

TEST_F(SkinPopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwnerInTheClassicLook)
{
    LoadSkin(true);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"Plain");
    // For an owner-drawn item this argument is the item data, 0x5150, which must come back
    // unchanged in both structures.
    AppendMenuW(menu, MF_OWNERDRAW | MF_CHECKED, 2, reinterpret_cast<LPCWSTR>(0x5150));
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    // The owner answers only these two messages; nullopt lets every other message take its default
    // path.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            measured.push_back(*m);
            m->itemWidth = 70;
            m->itemHeight = 25;
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back(*d);
            RECT r = d->rcItem;
            HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(d->hDC, &r, brush);
            DeleteObject(brush);
            return TRUE;
        }
        return std::nullopt;
    };
    CSKSkinPopupMenu* level = MakeLevel(menu);
    EXPECT_FALSE(level->IsThemedMenu()) << "an owner-drawn item makes the menu classic";
    SIZE size{0, 0};
    level->CalcSize(&size);
    // Only the owner-drawn item is measured; the plain one is not sent to the owner.
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, UINT(ODT_MENU));
    EXPECT_EQ(measured[0].CtlID, 0u);
    EXPECT_EQ(measured[0].itemID, 2u);
    EXPECT_EQ(measured[0].itemData, 0x5150u);
    // The height is filled in before the owner sees the structure.
    EXPECT_GT(measured[0].itemHeight, 0u) << "the height of a blank";
    const CRect owned = level->GetItem(1)->m_rect;
    EXPECT_EQ(owned.Height(), 25);
    // At least the owner's 70 plus 40 of row space plus 6 of frame.
    EXPECT_GE(size.cx, 70 + 40 + 6);
    SetWindowPos(level->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Selecting the owner-drawn row makes its state ODS_SELECTED together with ODS_CHECKED.
    level->m_selected = 1;
    Canvas canvas(size.cx, size.cy, 0x123456);
    level->Draw(canvas.dc());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].CtlType, UINT(ODT_MENU));
    EXPECT_EQ(drawn[0].itemID, 2u);
    EXPECT_EQ(drawn[0].itemAction, UINT(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn[0].itemState, UINT(ODS_SELECTED | ODS_CHECKED));
    EXPECT_EQ(drawn[0].hwndItem, level->m_hWnd);
    EXPECT_EQ(drawn[0].itemData, 0x5150u);
    EXPECT_TRUE(EqualRect(&drawn[0].rcItem, &owned));
    // The owner's blue fill is left in place, not painted over.
    EXPECT_EQ(canvas.at(owned.left + 1, owned.top + 1) & 0xFFFFFF, 0x0000FFu) << "the owner's drawing shows";
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, kPopupShadow) << "classic frame";
    level->InternalRelease();
    DestroyMenu(menu);
}

}  // namespace
