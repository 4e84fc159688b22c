/*
 * Measures and draws one level of a skinned menu, using the items of its HMENU. Each item object
 * only remembers a position and the menu it was built for, and every property is read back through
 * GetMenuItemInfoW when asked. CalcSize must run before drawing, because it sets each item's
 * rectangle, which Draw and DrawItem then fill in. IsThemedMenu picks either the skin-class part
 * drawing or a classic flat look. Colours and the menu font come from the owner's skin metrics,
 * with system colours and the system menu font used when there are none; owner-draw items are
 * measured and painted by the owner through WM_MEASUREITEM and WM_DRAWITEM.
 */
#include "app/skin/menu/SKSkinPopupMenu.h"

#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

// The layout insets items by this on every side, so the window size is the widest item plus 6 and
// the total item height plus 6.
const int kPopupMargin = 3;      // around the items
// The themed gutter is drawn at this width from the inner left edge, and themed separators start
// past it.
const int kGutterWidth = 28;     // the themed check column
const int kAcceleratorGap = 20;  // between an accelerator and the right edge

// The label and the accelerator of an item's text ("Open\tCtrl+O").
void SplitMenuText(const CString& text, CString& label, CString& accelerator)
{
    // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O", and text without a tab
    // gives an empty accelerator.
    const int tab = text.Find(L'\t');
    if (tab < 0) {
        label = text;
        accelerator.Empty();
        return;
    }
    label = text.Left(tab);
    accelerator = text.Mid(tab + 1);
}

// Returns the pixel size of one line of text in the font selected into dc.
SIZE MeasureMenuText(HDC dc, const CString& text)
{
    RECT r{0, 0, 0, 0};
    // An empty string measures 0 by 0, so a missing accelerator adds nothing to an item's width.
    if (text.IsEmpty())
        return SIZE{0, 0};
    ::DrawTextW(dc, text, text.GetLength(), &r, DT_CALCRECT | DT_SINGLELINE);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Creates a brush for each call and deletes it once the fill is done.
void FillMenuRect(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

// The pen and brush share the colour so the outline matches the fill.
void FillMenuPolygon(HDC dc, const POINT* points, int count, COLORREF color)
{
    HBRUSH brush = ::CreateSolidBrush(color);
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    // The previous objects are put back before the new ones are deleted, because GDI objects must
    // not be deleted while still selected.
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Polygon(dc, points, count);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

}  // namespace

// ---- items ----

CSKSkinPopupMenuItem::CSKSkinPopupMenuItem(CSKSkinPopupMenu* level, int position)
    : m_rect(0, 0, 0, 0), m_position(position), m_menu(level ? level->m_menu : nullptr), m_level(level)
{
}

// Resets the structure, then asks for the masked fields of the item by position (TRUE). Fails
// without a menu, and every getter then returns 0 or null.
BOOL CSKSkinPopupMenuItem::Query(UINT mask, MENUITEMINFOW* info) const
{
    *info = MENUITEMINFOW{};
    info->cbSize = sizeof(MENUITEMINFOW);
    info->fMask = mask;
    return m_menu && ::GetMenuItemInfoW(m_menu, UINT(m_position), TRUE, info);
}

UINT CSKSkinPopupMenuItem::GetID() const
{
    MENUITEMINFOW info;
    return Query(MIIM_ID, &info) ? info.wID : 0;
}

ULONG_PTR CSKSkinPopupMenuItem::GetItemData() const
{
    MENUITEMINFOW info;
    return Query(MIIM_DATA, &info) ? info.dwItemData : 0;
}

UINT CSKSkinPopupMenuItem::GetType() const
{
    MENUITEMINFOW info;
    return Query(MIIM_TYPE, &info) ? info.fType : 0;
}

// The single item of a system-menu bar stands for the whole system menu, not a real entry, so it
// reports no state and counts as enabled, unchecked and not default.
UINT CSKSkinPopupMenuItem::GetState() const
{
    if (m_level && m_level->m_menuBar && m_level->m_systemMenu)
        return 0;
    MENUITEMINFOW info;
    return Query(MIIM_STATE, &info) ? info.fState : 0;
}

// MIIM_BITMAP is not understood on these systems, so no item bitmap is asked for there.
HBITMAP CSKSkinPopupMenuItem::GetItemBitmap() const
{
    if (SKIsWindows95() || SKIsWindowsNT4())
        return nullptr;
    MENUITEMINFOW info;
    return Query(MIIM_BITMAP, &info) ? info.hbmpItem : nullptr;
}

// On a system-menu bar the one item opens the level's own menu, which is the system menu itself.
HMENU CSKSkinPopupMenuItem::GetSubMenu() const
{
    if (m_level && m_level->m_menuBar && m_level->m_systemMenu)
        return m_level->m_menu;
    return m_menu ? ::GetSubMenu(m_menu, m_position) : nullptr;
}

// True only when the item's command ID is SC_MINIMIZE, SC_CLOSE or SC_RESTORE.
BOOL CSKSkinPopupMenuItem::IsMDIButton() const
{
    const UINT id = GetID();
    return id == SC_MINIMIZE || id == SC_CLOSE || id == SC_RESTORE;
}

CString CSKSkinPopupMenuItem::GetText() const
{
    CString text;
    if (!m_menu)
        return text;
    // Reads at most 256 characters plus the terminator; the length is capped to match the buffer
    // in case the call reports more.
    WCHAR buffer[257];
    const int length = ::GetMenuStringW(m_menu, UINT(m_position), buffer, 257, MF_BYPOSITION);
    if (length > 0)
        text = CString(buffer, std::min(length, 256));
    return text;
}

// Converts m_rect to screen coordinates. A popup uses its own window, and a menu bar, which has no
// window, uses its owner frame's window rectangle.
CRect CSKSkinPopupMenuItem::GetScreenRect() const
{
    CRect rect = m_rect;
    HWND window = m_level ? m_level->m_hWnd : nullptr;
    if (!window && m_level && m_level->m_menuBar)
        window = m_level->m_owner;  // a menu bar's items are in frame coordinates
    if (!window)
        return rect;
    RECT windowRect;
    ::GetWindowRect(window, &windowRect);
    // In a mirrored window x runs from the right edge. Example: rect 10..30 and window right 500
    // give a screen rect 470..490.
    if (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) {
        const int width = rect.Width();
        rect.left = windowRect.right - rect.right;
        rect.right = rect.left + width;
        rect.OffsetRect(0, windowRect.top);
        return rect;
    }
    rect.OffsetRect(windowRect.left, windowRect.top);
    return rect;
}

// ---- the level ----

BEGIN_MESSAGE_MAP(CSKSkinPopupMenu, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSKSkinPopupMenu::CSKSkinPopupMenu() = default;

// The level owns its item objects and deletes them here.
CSKSkinPopupMenu::~CSKSkinPopupMenu()
{
    DeleteItems();
}

void CSKSkinPopupMenu::DeleteItems()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
    m_items.RemoveAll();
}

// Registers the window class on each call, then creates a hidden 100 by 100 tool window owned by
// owner.
BOOL CSKSkinPopupMenu::Create(HWND owner)
{
    static const wchar_t kClassName[] = L"SKSkinManagerMenu";
    UINT classStyle = CS_DBLCLKS | CS_SAVEBITS;
    BOOL shadow = FALSE;
    // A drop shadow is added only on XP or later, and only when the user's drop-shadow setting is
    // on.
    if (SKIsWindowsXPOrLater() && ::SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadow, 0) && shadow)
        classStyle |= CS_DROPSHADOW;
    CSKDrawHelpers::RegisterWindowClass(nullptr, kClassName, classStyle);
    DWORD exStyle = WS_EX_TOOLWINDOW;
    // Inherits right-to-left layout from the owner so the popup mirrors like its window.
    if (owner && (::GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL))
        exStyle |= WS_EX_LAYOUTRTL;
    return CWnd::CreateEx(exStyle, kClassName, nullptr, WS_POPUP, 0, 0, 100, 100, owner, nullptr);
}

// A system-menu bar gets exactly one item, whatever the menu holds; otherwise one item per menu
// entry. A failing count of -1 is clamped to 0.
void CSKSkinPopupMenu::RebuildItems()
{
    DeleteItems();
    const int count = (m_menuBar && m_systemMenu) ? 1 : std::max(m_menu ? ::GetMenuItemCount(m_menu) : 0, 0);
    for (int i = 0; i < count; ++i)
        m_items.Add(new CSKSkinPopupMenuItem(this, i));
}

// Rebuilds lazily when the menu's item count changed or the level now points at a different menu
// than its items were built for.
int CSKSkinPopupMenu::GetItemCount()
{
    const int count = (m_menuBar && m_systemMenu) ? 1 : std::max(m_menu ? ::GetMenuItemCount(m_menu) : 0, 0);
    if (count != m_items.GetSize() || (count > 0 && m_items[0]->m_menu != m_menu))
        RebuildItems();
    return count;
}

// Goes through GetItemCount so a stale item array is rebuilt before indexing; out-of-range indexes
// give null.
CSKSkinPopupMenuItem* CSKSkinPopupMenu::GetItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_items[index];
}

// Prepares the one item of a system-menu bar, taking its rectangle from the owner's frame borders.
// It uses the owner's skin schema first and falls back to the current schema.
void CSKSkinPopupMenu::SetupSystemMenuItem()
{
    RebuildItems();
    if (m_items.GetSize() == 0)
        return;
    RECT borders{0, 0, 0, 0};
    CSKSkinObject* object = SKGetSkinManager() ? SKGetSkinManager()->FindSkinObject(m_owner) : nullptr;
    CSKSkinManagerSchema* schema = object ? object->GetSchema() : nullptr;
    if (!schema && SKGetSkinManager())
        schema = SKGetSkinManager()->GetCurrentSchema();
    if (schema && m_owner)
        borders = schema->FrameBordersForWindow(m_owner);
    m_items[0]->m_rect = CRect(borders.left, borders.left, borders.top, borders.top);
}

// May return null when there is no skin manager; a missing skin object for the owner is passed on
// as null to the lookup.
CSKSkinManagerClass* CSKSkinPopupMenu::GetMenuClass()
{
    CSKSkinManager* manager = SKGetSkinManager();
    if (!manager)
        return nullptr;
    CSKSkinObject* object = m_owner ? manager->FindSkinObject(m_owner) : nullptr;
    return manager->LookupSkinClass(object, L"MENU");
}

CSKSkinManagerMetrics* CSKSkinPopupMenu::GetMetrics()
{
    CSKSkinManager* manager = SKGetSkinManager();
    if (!manager)
        return nullptr;
    CSKSkinObject* object = m_owner ? manager->FindSkinObject(m_owner) : nullptr;
    CSKSkinManagerSchema* schema = object ? object->GetSchema() : manager->GetCurrentSchema();
    return schema ? schema->GetMetrics() : nullptr;
}

// Indices are COLOR_ constants, since GetSysColor receives the same index when no skin metrics
// exist.
COLORREF CSKSkinPopupMenu::GetColor(int index)
{
    CSKSkinManagerMetrics* metrics = GetMetrics();
    return metrics ? metrics->GetColor(index) : ::GetSysColor(index);
}

// The skin's menu font wins. Otherwise the system menu font is created once and cached in
// m_fallbackFont for the life of the level.
HFONT CSKSkinPopupMenu::GetMenuFont()
{
    CSKSkinManagerMetrics* metrics = GetMetrics();
    if (metrics && metrics->m_menuFont.m_hObject)
        return HFONT(metrics->m_menuFont);
    if (!m_fallbackFont.m_hObject) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
        m_fallbackFont.CreateFontIndirect(&ncm.lfMenuFont);
    }
    return HFONT(m_fallbackFont);
}

// Returns a new bold copy of the menu font; the caller owns it and must delete it.
HFONT CSKSkinPopupMenu::MakeBoldFont()
{
    LOGFONTW font{};
    ::GetObjectW(GetMenuFont(), sizeof(font), &font);
    font.lfWeight = FW_BOLD;
    return ::CreateFontIndirectW(&font);
}

// Themed only when the skin class gives the popup background a non-zero border size and no item is
// owner-draw. A single owner-draw item switches the whole level to the classic look.
BOOL CSKSkinPopupMenu::IsThemedMenu()
{
    CSKSkinManagerClass* menuClass = GetMenuClass();
    if (!menuClass || menuClass->GetThemeInt(kSKMenuPopupBackground, 0, kSKPropBorderSize, 0) == 0)
        return FALSE;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        if (m_items[i]->IsOwnerDraw())
            return FALSE;
    }
    return TRUE;
}

CString CSKSkinPopupMenu::GetItemText(int position)
{
    if (!m_menu)
        return CString();
    return CSKSkinPopupMenuItem(this, position).GetText();
}

// Lays out top to bottom from y = 3. Example, classic: a label 40 wide, an accelerator 30 wide and
// text 13 high give width 131 and height 17, so the item spans (3,3)-(134,20). A following classic
// separator then spans y 20..29.
void CSKSkinPopupMenu::CalcSize(SIZE* size)
{
    const BOOL themed = IsThemedMenu();
    // Rebuilt here so every item is a fresh object whose rectangle is about to be set.
    RebuildItems();
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ oldFont = ::SelectObject(dc, GetMenuFont());
    // The height of a blank in the menu font is the minimum text item height, and also the initial
    // height offered to owner-draw items.
    const int blankHeight = MeasureMenuText(dc, CString(L" ")).cy;
    HFONT bold = nullptr;
    int y = kPopupMargin;
    int widest = 0;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
        CSKSkinPopupMenuItem* item = m_items[i];
        int width = 0;
        int height = 0;
        if (item->IsOwnerDraw()) {
            MEASUREITEMSTRUCT measure{};
            measure.CtlType = ODT_MENU;
            measure.CtlID = 0;
            measure.itemID = item->GetID();
            measure.itemWidth = 0;
            measure.itemHeight = UINT(blankHeight);
            measure.itemData = item->GetItemData();
            if (m_owner)
                ::SendMessageW(m_owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
            // The owner's width is widened by 40 to leave room for the check column and arrow.
            width = int(measure.itemWidth) + 40;
            height = int(measure.itemHeight);
        } else if (item->IsSeparator()) {
            height = themed ? 6 : 9;
        } else {
            CString label, accelerator;
            SplitMenuText(item->GetText(), label, accelerator);
            HGDIOBJ previous = nullptr;
            // Default items are measured in the bold font, created at most once per layout and
            // deleted at the end.
            if (item->IsDefault()) {
                if (!bold)
                    bold = MakeBoldFont();
                previous = ::SelectObject(dc, bold);
            }
            const SIZE labelSize = MeasureMenuText(dc, label);
            const SIZE acceleratorSize = MeasureMenuText(dc, accelerator);
            if (previous)
                ::SelectObject(dc, previous);
            // Fixed room is added for the check column, gaps and submenu arrow: 88 themed, 61
            // classic.
            width = labelSize.cx + acceleratorSize.cx + (themed ? 88 : 61);
            height = std::max(std::max(labelSize.cy, blankHeight), themed ? 22 : 17);
        }
        item->m_rect = CRect(kPopupMargin, y, kPopupMargin + width, y + height);
        y += height;
        widest = std::max(widest, width);
    }
    // Once all widths are known, every item is stretched to the widest so highlights line up.
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        m_items[i]->m_rect.right = kPopupMargin + widest;
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
    if (bold)
        ::DeleteObject(bold);
    // The size includes the margin on both sides and below the last item.
    if (size)
        *size = SIZE{widest + 2 * kPopupMargin, y + kPopupMargin};
}

// Paints only while the level is being tracked. Otherwise the paint DC still validates the area
// and nothing is drawn.
void CSKSkinPopupMenu::OnPaint()
{
    CPaintDC paint(this);
    if (!m_tracker)
        return;
    // Draws off-screen and copies the result to avoid flicker.
    CSKBufferDC buffer(paint);
    Draw(buffer.m_hDC);
}

void CSKSkinPopupMenu::Draw(HDC dc)
{
    RECT client{0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    const BOOL themed = IsThemedMenu();
    CSKSkinManagerClass* menuClass = GetMenuClass();
    // Themed: borders over the whole client area, the background inset by the margin, then the
    // gutter strip at the inner left.
    if (themed) {
        menuClass->DrawThemeBackground(dc, kSKMenuPopupBorders, 0, &client);
        RECT inner = client;
        ::InflateRect(&inner, -kPopupMargin, -kPopupMargin);
        menuClass->DrawThemeBackground(dc, kSKMenuPopupBackground, 0, &inner);
        RECT gutter = inner;
        gutter.right = gutter.left + kGutterWidth;
        menuClass->DrawThemeBackground(dc, kSKMenuPopupGutter, 0, &gutter);
    } else {
        FillMenuRect(dc, client, GetColor(COLOR_MENU));
        HBRUSH frame = ::CreateSolidBrush(GetColor(COLOR_BTNSHADOW));
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
    HGDIOBJ oldFont = ::SelectObject(dc, GetMenuFont());
    const COLORREF oldText = ::GetTextColor(dc);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    // One bold font is made per paint for default items, and deleted at the end.
    HFONT bold = MakeBoldFont();
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        DrawItem(dc, m_items[i], themed, menuClass, bold);
    ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
    ::DeleteObject(bold);
}

// A small filled triangle pointing right, with its tip 10 (themed) or 5 (classic) pixels from the
// right edge and centred vertically.
void CSKSkinPopupMenu::DrawArrow(HDC dc, const RECT& rect, BOOL themed, COLORREF color)
{
    const int tip = rect.right - (themed ? 10 : 5);
    const int middle = (rect.top + rect.bottom) / 2;
    const POINT points[3] = {{tip, middle}, {tip - 3, middle - 3}, {tip - 3, middle + 3}};
    FillMenuPolygon(dc, points, 3, color);
}

// Draws a bitmap centred on the check column (x left+16 themed, left+11 classic) and centred
// vertically.
void CSKSkinPopupMenu::DrawItemBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, BOOL themed)
{
    BITMAP info{};
    if (!::GetObjectW(bitmap, sizeof(info), &info))
        return;
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap);
    // With black text and white background, a monochrome bitmap combined by SRCAND paints its 0
    // bits black and leaves the destination under its 1 bits.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    const int centreX = rect.left + (themed ? 16 : 11);
    const int x = centreX - info.bmWidth / 2;
    const int y = (rect.top + rect.bottom - info.bmHeight) / 2;
    ::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCAND);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

// Draws the close, restore, maximize or minimize glyph for the matching predefined menu bitmap;
// any other bitmap draws nothing.
void CSKSkinPopupMenu::DrawSystemGlyph(HDC dc, HBITMAP which, const RECT& rect, BOOL themed, BOOL enabled,
                                       COLORREF color, CSKSkinManagerClass* menuClass)
{
    struct Glyph {
        HBITMAP bitmap;
        int part;
        const wchar_t* character;
    };
    static const Glyph kGlyphs[] = {
        {HBMMENU_POPUP_CLOSE, kSKMenuSystemClose, L"r"},
        {HBMMENU_POPUP_RESTORE, kSKMenuSystemRestore, L"2"},
        {HBMMENU_POPUP_MAXIMIZE, kSKMenuSystemMaximize, L"1"},
        {HBMMENU_POPUP_MINIMIZE, kSKMenuSystemMinimize, L"0"},
    };
    const Glyph* glyph = nullptr;
    for (const Glyph& g : kGlyphs) {
        if (g.bitmap == which)
            glyph = &g;
    }
    if (!glyph)
        return;
    const int middle = (rect.top + rect.bottom) / 2;
    // Themed: a 20 by 20 skin part starting 6 pixels in, with state 1 for enabled and 2 for
    // disabled.
    if (themed) {
        RECT box{rect.left + 6, middle - 10, rect.left + 26, middle + 10};
        menuClass->DrawThemeBackground(dc, glyph->part, enabled ? 1 : 2, &box);
        return;
    }
    const int pixelsX = std::max(::GetDeviceCaps(dc, LOGPIXELSX), 1);
    // Example at 96 by 96 DPI: tenths = 80 and height = -MulDiv(80, 96, 720) = -11. At 120 DPI it
    // is 64 and again -11, so the glyph keeps about the same pixel size when both axes share a
    // DPI.
    const int tenths = 80 * 96 / pixelsX;
    const int height = -::MulDiv(tenths, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
    HFONT marlett = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Marlett");
    HGDIOBJ old = ::SelectObject(dc, marlett);
    const COLORREF oldText = ::SetTextColor(dc, color);
    // The classic glyph box is shifted one pixel right and down from the themed one.
    RECT box{rect.left + 1, middle - 10 + 1, rect.left + 21, middle + 10 + 1};
    ::DrawTextW(dc, glyph->character, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, oldText);
    ::SelectObject(dc, old);
    ::DeleteObject(marlett);
}

// Paints one item inside its m_rect. Owner-draw items go to the owner, separators draw a line, and
// other items draw the highlight, text, submenu arrow and check column in that order.
void CSKSkinPopupMenu::DrawItem(HDC dc, CSKSkinPopupMenuItem* item, BOOL themed, CSKSkinManagerClass* menuClass,
                                HFONT bold)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_CHECKMARKS;
    // State, ID and checkmark bitmaps are read straight from the menu; if that read fails the item
    // is not drawn at all.
    if (!::GetMenuItemInfoW(m_menu, UINT(item->m_position), TRUE, &info))
        return;
    const RECT rect = item->m_rect;
    const BOOL separator = item->IsSeparator();
    // Separators are never shown as selected, even when m_selected points at one.
    const BOOL selected = item->m_position == m_selected && !separator;
    const BOOL enabled = (info.fState & (MFS_GRAYED | MF_DISABLED)) == 0;
    const BOOL hasSubMenu = item->GetSubMenu() != nullptr;
    const int middle = (rect.top + rect.bottom) / 2;

    // The DC gets the menu text and background colours as defaults before the owner draws. The
    // submenu arrow is then painted over the owner's drawing.
    if (item->IsOwnerDraw()) {
        ::SetTextColor(dc, GetColor(COLOR_MENUTEXT));
        ::SetBkColor(dc, GetColor(COLOR_MENU));
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.CtlID = 0;
        draw.itemID = info.wID;
        draw.itemAction = ODA_DRAWENTIRE;
        if (!enabled)
            draw.itemState |= ODS_DISABLED;
        if (info.fState & MFS_DEFAULT)
            draw.itemState |= ODS_DEFAULT;
        if (info.fState & MF_GRAYED)
            draw.itemState |= ODS_GRAYED;
        if (selected)
            draw.itemState |= ODS_SELECTED;
        if (info.fState & MFS_CHECKED)
            draw.itemState |= ODS_CHECKED;
        draw.hwndItem = reinterpret_cast<HWND>(m_hWnd);
        draw.hDC = dc;
        draw.rcItem = rect;
        draw.itemData = item->GetItemData();
        if (m_owner)
            ::SendMessageW(m_owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
        if (hasSubMenu) {
            const COLORREF arrow = !enabled   ? GetColor(COLOR_GRAYTEXT)
                                   : selected ? GetColor(COLOR_HIGHLIGHTTEXT)
                                              : GetColor(COLOR_MENUTEXT);
            DrawArrow(dc, rect, themed, arrow);
        }
        return;
    }
    // Classic separator: a shadow line at the middle with a highlight line one pixel below, inset
    // one pixel from each side.
    if (separator) {
        if (themed) {
            RECT line = rect;
            line.left += kGutterWidth;
            menuClass->DrawThemeBackground(dc, kSKMenuPopupSeparator, 0, &line);
        } else {
            RECT dark{rect.left + 1, middle, rect.right - 1, middle + 1};
            RECT light{rect.left + 1, middle + 1, rect.right - 1, middle + 2};
            FillMenuRect(dc, dark, GetColor(COLOR_BTNSHADOW));
            FillMenuRect(dc, light, GetColor(COLOR_BTNHIGHLIGHT));
        }
        return;
    }

    COLORREF textColor;
    // Themed selection uses the item part in state 2 and keeps normal text colours; classic
    // selection fills with the highlight colour and switches to highlight text.
    if (themed) {
        if (selected)
            menuClass->DrawThemeBackground(dc, kSKMenuPopupItem, 2, &rect);
        textColor = enabled ? GetColor(COLOR_MENUTEXT) : GetColor(COLOR_GRAYTEXT);
    } else {
        if (selected)
            FillMenuRect(dc, rect, GetColor(COLOR_HIGHLIGHT));
        textColor = !enabled   ? GetColor(COLOR_GRAYTEXT)
                    : selected ? GetColor(COLOR_HIGHLIGHTTEXT)
                               : GetColor(COLOR_MENUTEXT);
    }
    ::SetTextColor(dc, textColor);
    HGDIOBJ previous = (info.fState & MFS_DEFAULT) ? ::SelectObject(dc, bold) : nullptr;
    CString label, accelerator;
    SplitMenuText(item->GetText(), label, accelerator);
    // The accelerator is right-aligned 20 pixels in from the right edge; the label starts 33
    // (themed) or 17 (classic) pixels in from the left.
    if (!accelerator.IsEmpty()) {
        RECT box = rect;
        box.right -= kAcceleratorGap;
        ::DrawTextW(dc, accelerator, accelerator.GetLength(), &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    RECT box = rect;
    box.left += themed ? 33 : 17;
    ::DrawTextW(dc, label, label.GetLength(), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (previous)
        ::SelectObject(dc, previous);
    if (hasSubMenu) {
        if (themed) {
            RECT arrow{rect.right - 16, rect.top, rect.right - 7, rect.bottom};
            menuClass->DrawThemeBackground(dc, kSKMenuPopupSubmenu, enabled ? 1 : 2, &arrow);
        } else {
            DrawArrow(dc, rect, FALSE, textColor);
        }
    }

    // The check column.
    const BOOL checked = (info.fState & MFS_CHECKED) != 0;
    // Check column precedence: the item's own check or uncheck bitmap, then a drawn check mark
    // when checked, then the item bitmap.
    HBITMAP checkBitmap = checked ? info.hbmpChecked : info.hbmpUnchecked;
    if (checkBitmap) {
        DrawItemBitmap(dc, checkBitmap, rect, themed);
    } else if (checked) {
        if (themed) {
            RECT check{rect.left, rect.top, rect.left + 22, rect.bottom};
            menuClass->DrawThemeBackground(dc, kSKMenuPopupCheckBackground, enabled ? 1 : 2, &check);
            menuClass->DrawThemeBackground(dc, kSKMenuPopupCheck, enabled ? 1 : 2, &check);
        } else {
            const int x = rect.left;
            // Six points outline a tick spanning x+5 to x+11 around the vertical middle, filled in
            // the text colour.
            const POINT points[6] = {{x + 5, middle},  {x + 7, middle + 2}, {x + 11, middle - 2},
                                     {x + 11, middle}, {x + 7, middle + 4}, {x + 5, middle + 2}};
            FillMenuPolygon(dc, points, 6, textColor);
        }
    } else if (HBITMAP bitmap = item->GetItemBitmap()) {
        // Predefined system bitmaps are drawn as glyphs; the callback value and other small
        // predefined handle values are skipped, and only real bitmaps are blitted.
        if (bitmap == HBMMENU_POPUP_CLOSE || bitmap == HBMMENU_POPUP_RESTORE || bitmap == HBMMENU_POPUP_MAXIMIZE ||
            bitmap == HBMMENU_POPUP_MINIMIZE)
            DrawSystemGlyph(dc, bitmap, rect, themed, enabled, textColor, menuClass);
        else if (bitmap != HBMMENU_CALLBACK && reinterpret_cast<ULONG_PTR>(bitmap) > 11)
            DrawItemBitmap(dc, bitmap, rect, themed);
    }
}
