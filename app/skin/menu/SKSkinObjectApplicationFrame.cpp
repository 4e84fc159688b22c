/*
 * Draws and runs a skinned window's menu bar in the non-client area of an application frame.
 * OnAppNcCalcSize places the bar under the top border, LayoutMenuBar sizes its items into rows
 * through a CSKSkinPopupMenu that holds them, and the client area moves down by the bar's height.
 * DrawFrame, HitTestFrame and TrackHotElement then paint the bar, report HTMENU over it and
 * highlight the item under the mouse. A press there becomes WM_SYSCOMMAND with SC_MOUSEMENU, and
 * HandleSysCommand hands the bar, or the system menu when the window has no bar, to a
 * SkinMenuTracker as its root. A right click on the caption shows the system menu through
 * SkinTrackPopupMenu.
 */
#include "app/skin/menu/SKSkinObjectApplicationFrame.h"

#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/menu/SKSkinMenuTracker.h"
#include "app/skin/menu/SKSkinPopupMenu.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/menu.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// The parts of the skin class "WINDOW" an MDI child's buttons on the menu
// bar are drawn with.
constexpr int kAppFrameMdiRestorePart = 22;
constexpr int kAppFrameMdiMinimizePart = 16;
constexpr int kAppFrameMdiClosePart = 20;

// Fills the rectangle with one color: ExtTextOutW with ETO_OPAQUE and no text paints only the
// background, and the old background color is put back.
void AppFrameFill(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

}  // namespace

IMPLEMENT_DYNCREATE(CSKSkinObjectApplicationFrame, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectApplicationFrame, CSKSkinObjectFrame)
ON_MESSAGE(WM_NCCALCSIZE, &CSKSkinObjectApplicationFrame::OnAppNcCalcSize)
ON_MESSAGE(WM_NCLBUTTONDOWN, &CSKSkinObjectApplicationFrame::OnAppNcLButtonDown)
ON_MESSAGE(WM_CONTEXTMENU, &CSKSkinObjectApplicationFrame::OnAppContextMenu)
END_MESSAGE_MAP()

CSKSkinObjectApplicationFrame::CSKSkinObjectApplicationFrame() : m_menuBarObject(new CSKSkinPopupMenu)
{
    // The bar object lays its items out as a bar, not as a popup column; the frame holds one
    // reference to it.
    m_menuBarObject->m_menuBar = TRUE;
}

CSKSkinObjectApplicationFrame::~CSKSkinObjectApplicationFrame()
{
    // Drops the frame's reference to the bar object rather than deleting it.
    m_menuBarObject->InternalRelease();
}

BOOL CSKSkinObjectApplicationFrame::HasMenuBar() const
{
    // Child windows never get a bar, and a window gets one only when its menu has at least one
    // item.
    if (!m_hWnd || (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD))
        return FALSE;
    HMENU menu = ::GetMenu(m_hWnd);
    return menu && ::GetMenuItemCount(menu) > 0;
}

// Empties the bar so that it takes no rows and draws nothing; the selection is reset and the items
// are rebuilt from no menu.
void CSKSkinObjectApplicationFrame::ClearMenuBar()
{
    ::SetRectEmpty(&m_menuBarRect);
    // The system menu lent to a running tracker stays until it is given
    // back (a command of that menu may resize the window meanwhile).
    if (m_menuBarObject->m_tracker && m_menuBarObject->m_systemMenu)
        return;
    m_menuBarObject->m_menu = nullptr;
    m_menuBarObject->m_selected = -1;
    m_menuBarObject->RebuildItems();
}

// Brings the bar up to date after the window's menu changed, asking for a new frame computation
// whenever the bar's height changes, because only OnAppNcCalcSize moves the client area.
void CSKSkinObjectApplicationFrame::RecalcMenuBar()
{
    if (!HasMenuBar()) {
        const BOOL had = !::IsRectEmpty(&m_menuBarRect);
        ClearMenuBar();
        // The client area takes back the bar's rows.
        if (had)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    // Height before the new layout, compared after it: one row of 19 makes the bar 20 high, and a
    // new second row makes it 39.
    const LONG height = m_menuBarRect.bottom - m_menuBarRect.top;
    if (::IsRectEmpty(&m_menuBarRect)) {
        // Never laid out in a computed frame: the frame computes it.
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        return;
    }
    LayoutMenuBar();
    // A bar that gained or lost rows changes the client area.
    if (m_menuBarRect.bottom - m_menuBarRect.top != height)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Lays the items out left to right from the bar rectangle's top-left corner, wrapping when an item
// would pass the right edge, then sets the bottom from the last row; the caller sets left, top and
// right first.
void CSKSkinObjectApplicationFrame::LayoutMenuBar()
{
    CSKSkinPopupMenu* bar = m_menuBarObject;
    HMENU menu = ::GetMenu(m_hWnd);
    // Item indices from another menu, or from the system menu the bar held while standing in for a
    // bar, no longer match, so the selection is dropped.
    if (bar->m_menu != menu || bar->m_systemMenu)
        bar->m_selected = -1;
    bar->m_menu = menu;
    bar->m_owner = m_hWnd;
    bar->m_systemMenu = FALSE;
    bar->RebuildItems();

    // Widths are measured with the menu font in the window's DC, the same font DrawMenuBar draws
    // with.
    HDC dc = ::GetWindowDC(m_hWnd);
    HGDIOBJ oldFont = ::SelectObject(dc, bar->GetMenuFont());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    const int averageWidth = metrics.tmAveCharWidth;
    const int rowHeight = ::GetSystemMetrics(SM_CYMENUSIZE);

    const int count = int(bar->m_items.GetSize());
    int x = m_menuBarRect.left;
    int y = m_menuBarRect.top;
    for (int i = 0; i < count; ++i) {
        CSKSkinPopupMenuItem* item = bar->m_items[i];
        int width;
        if (item->GetItemBitmap() == HBMMENU_SYSTEM) {
            width = 20;
        } else if (item->IsSeparator()) {
            width = 6;
        } else if (item->IsMDIButton()) {
            width = rowHeight;
        } else {
            CString text = item->GetText();
            CSKDrawHelpers::StripMnemonics(text);
            SIZE extent{0, 0};
            if (!text.IsEmpty())
                ::GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
            // Text is measured without its mnemonic marks, plus an average character on each side
            // and 2 pixels: text 20 wide with an average of 6 gives 20 + 12 + 2 = 34.
            width = extent.cx + 2 * averageWidth + 2;
        }
        // The first item stays on the first row however wide it is. With left 4, right 104 and
        // three items of 34, the third would end at 106, so it starts a new row at x 4, one row
        // lower.
        if (i > 0 && x + width > m_menuBarRect.right) {
            x = m_menuBarRect.left;
            y += rowHeight;
        }
        item->m_rect = CRect(x, y, x + width, y + rowHeight);
        x += width;
    }
    // Right-justified items and an MDI child's buttons end at the right
    // edge of the last row, in their order.
    int right = m_menuBarRect.right;
    // Only the trailing run of right-justified items and MDI buttons on the last row moves; the
    // first other item stops the walk. Two buttons 20 wide with right edge 104 end at 84..104 and
    // 64..84.
    for (int i = count - 1; i >= 0; --i) {
        CSKSkinPopupMenuItem* item = bar->m_items[i];
        if (item->m_rect.top != y || !((item->GetType() & MFT_RIGHTJUSTIFY) || item->IsMDIButton()))
            break;
        const int width = item->m_rect.Width();
        item->m_rect.right = right;
        item->m_rect.left = right - width;
        right -= width;
    }
    // One pixel row below the last row is kept; DrawMenuBar fills it with the window color.
    m_menuBarRect.bottom = y + rowHeight + 1;
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
}

// Paints the bar through a buffer over its rectangle: the face color behind the items, then each
// item by its kind.
void CSKSkinObjectApplicationFrame::DrawMenuBar(CDC* dc)
{
    if (!dc || ::IsRectEmpty(&m_menuBarRect))
        return;
    CSKSkinPopupMenu* bar = m_menuBarObject;
    CSKBufferDC buffer(dc->GetSafeHdc(), m_menuBarRect);
    HDC out = buffer.GetSafeHdc();
    if (!out)
        return;
    RECT face = m_menuBarRect;
    face.bottom -= 1;
    AppFrameFill(out, face, GetColor(COLOR_BTNFACE));
    AppFrameFill(out, RECT{m_menuBarRect.left, face.bottom, m_menuBarRect.right, m_menuBarRect.bottom},
                 GetColor(COLOR_WINDOW));
    HGDIOBJ oldFont = ::SelectObject(out, bar->GetMenuFont());
    const int oldMode = ::SetBkMode(out, TRANSPARENT);
    CSKSkinManagerSchema* schema = GetSchema();
    // A bar with no menu draws only its background.
    const int count = bar->m_menu ? bar->GetItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        CSKSkinPopupMenuItem* item = bar->GetItem(i);
        const BOOL hot = i == bar->m_selected;
        RECT rect = item->m_rect;
        if (item->GetItemBitmap() == HBMMENU_SYSTEM) {
            // The system item's data is taken as a window handle whose icon is centred 16 by 16 in
            // the item; nothing is drawn unless it is a live window.
            HWND child = reinterpret_cast<HWND>(item->GetItemData());
            HICON icon = (schema && child && ::IsWindow(child)) ? schema->GetWindowIcon(child, FALSE) : nullptr;
            if (icon)
                ::DrawIconEx(out, (rect.left + rect.right - 16) / 2, (rect.top + rect.bottom - 16) / 2, icon, 16, 16, 0,
                             nullptr, DI_NORMAL);
        } else if (item->IsSeparator()) {
            continue;
        } else if (item->IsMDIButton()) {
            const UINT id = item->GetID();
            // Any MDI button other than restore or minimize is drawn as the close button.
            const int part = id == SC_RESTORE    ? kAppFrameMdiRestorePart
                             : id == SC_MINIMIZE ? kAppFrameMdiMinimizePart
                                                 : kAppFrameMdiClosePart;
            // States 4, 2 and 1 are used for disabled, hot and normal buttons.
            const int state = !item->IsEnabled() ? 4 : hot ? 2 : 1;
            if (schema && m_manager)
                schema->PaintBackground(out, m_manager->LookupSkinClass(this, L"WINDOW"), part, state, &rect);
        } else {
            if (hot)
                AppFrameFill(out, rect, GetColor(COLOR_HIGHLIGHT));
            const COLORREF color = !item->IsEnabled() ? GetColor(COLOR_GRAYTEXT)
                                   : hot              ? GetColor(COLOR_HIGHLIGHTTEXT)
                                                      : GetColor(COLOR_MENUTEXT);
            const COLORREF oldColor = ::SetTextColor(out, color);
            // The text keeps its mnemonic marks, which DrawTextW turns into underlines, so it fits
            // the width LayoutMenuBar measured without them.
            const CString text = item->GetText();
            ::DrawTextW(out, text, text.GetLength(), &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            ::SetTextColor(out, oldColor);
        }
    }
    ::SetBkMode(out, oldMode);
    ::SelectObject(out, oldFont);
}

void CSKSkinObjectApplicationFrame::RedrawMenuBar()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    DrawMenuBar(CDC::FromHandle(dc));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (client.bottom - client.top <= 0)
        DrawFrame(CDC::FromHandle(dc));
    ::ReleaseDC(m_hWnd, dc);
}

// Takes a point in the frame coordinates of the bar rectangle; -1 also for a point in a gap, such
// as the space before right-justified items.
int CSKSkinObjectApplicationFrame::MenuBarItemFromPoint(int x, int y)
{
    const POINT point{x, y};
    if (!::PtInRect(&m_menuBarRect, point) || !m_menuBarObject->m_menu)
        return -1;
    const int count = m_menuBarObject->GetItemCount();
    for (int i = 0; i < count; ++i) {
        if (m_menuBarObject->GetItem(i)->m_rect.PtInRect(point))
            return i;
    }
    return -1;
}

void CSKSkinObjectApplicationFrame::DrawFrame(CDC* dc)
{
    // Nothing is drawn while a recalculation is nested; the bar is drawn before the base frame.
    if (m_recalcNesting > 0 || !dc)
        return;
    if (!::IsRectEmpty(&m_menuBarRect))
        DrawMenuBar(dc);
    CSKSkinObjectFrame::DrawFrame(dc);
}

int CSKSkinObjectApplicationFrame::HitTestFrame(int x, int y)
{
    // The screen point is moved into frame coordinates and tested against the bar clipped to the
    // window's extent as WindowToClientRect gives it, less its top pixel row; only a miss falls
    // through to the base frame's tests.
    if (!::IsRectEmpty(&m_menuBarRect)) {
        POINT point{x, y};
        ScreenToFrame(&point);
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        ::OffsetRect(&window, -window.left, -window.top);
        WindowToClientRect(&window);
        RECT bar{};
        ::IntersectRect(&bar, &m_menuBarRect, &window);
        bar.top += 1;
        if (::PtInRect(&bar, point))
            return HTMENU;
    }
    return CSKSkinObjectFrame::HitTestFrame(x, y);
}

// The base frame's hot elements win, and (-1, -1) clears the hot item. Returns TRUE when the hot
// item changed or an item stays hot, FALSE when none was and none is; a change repaints the bar
// and arms the 50 ms hot timer while an item is hot, killing it otherwise.
BOOL CSKSkinObjectApplicationFrame::TrackHotElement(int x, int y)
{
    if (CSKSkinObjectFrame::TrackHotElement(x, y))
        return TRUE;
    if (::IsRectEmpty(&m_menuBarRect) || !m_menuBarObject->m_menu)
        return FALSE;
    int hot = -1;
    if ((x != -1 || y != -1) && HitTestFrame(x, y) == HTMENU) {
        POINT point{x, y};
        ScreenToFrame(&point);
        hot = MenuBarItemFromPoint(point.x, point.y);
    }
    if (hot == m_menuBarObject->m_selected)
        return hot >= 0;
    m_menuBarObject->m_selected = hot;
    RedrawMenuBar();
    if (hot >= 0)
        ::SetTimer(m_hWnd, kSKFrameHotTimer, 50, &CSKSkinObjectFrame::FrameTimerProc);
    else
        ::KillTimer(m_hWnd, kSKFrameHotTimer);
    return TRUE;
}

SkinMenuTracker* CSKSkinObjectApplicationFrame::CreateMenuTracking()
{
    CSKSkinPopupMenu* bar = m_menuBarObject;
    // A bar whose menu is not the window's current menu counts as no bar.
    if (!bar->m_menu || !HasMenuBar() || bar->m_menu != ::GetMenu(m_hWnd)) {
        // No menu bar: the system menu stands in for one, with one item
        // where the caption's icon is.
        HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
        if (!systemMenu)
            return nullptr;
        ::SetMenuDefaultItem(systemMenu, SC_CLOSE, FALSE);
        bar->m_menu = systemMenu;
        bar->m_systemMenu = TRUE;
        bar->m_owner = m_hWnd;
        bar->m_selected = -1;
        bar->SetupSystemMenuItem();
    }
    // The caller owns the tracker and frees it with FreeMenuTracking once the loop is over.
    auto* tracker = new SkinMenuTracker(m_hWnd);
    tracker->Start(bar);
    return tracker;
}

void CSKSkinObjectApplicationFrame::FreeMenuTracking(SkinMenuTracker* tracker)
{
    delete tracker;
}

// Runs the skinned menu for the two menu commands and swallows SC_DEFAULT; returns FALSE for any
// other command, and TRUE for the menu commands even when no tracker could be made.
BOOL CSKSkinObjectApplicationFrame::HandleSysCommand(UINT id, LPARAM lParam)
{
    if (!(ApplyFlags() & SK_APPLY_MENUS))
        return CSKSkinObjectFrame::HandleSysCommand(id, lParam);
    // The low four bits are masked off; they can carry extra data, such as the hit code
    // OnAppNcLButtonDown adds.
    switch (id & 0xFFF0) {
    case SC_DEFAULT:
        return TRUE;
    case SC_MOUSEMENU:
    case SC_KEYMENU: {
        // For SC_KEYMENU lParam is the character (0 for Alt or F10, a space for Alt+Space, else a
        // mnemonic); for SC_MOUSEMENU it goes to RunLoop unchanged.
        const BOOL keyboard = (id & 0xFFF0) == SC_KEYMENU;
        // The tracking may destroy the window; the reference keeps this
        // object until it is over.
        InternalAddRef();
        SkinMenuTracker* tracker = CreateMenuTracking();
        if (tracker) {
            try {
                if (keyboard)
                    tracker->StartKeyboard(UINT(lParam));
                else
                    tracker->RunLoop(lParam);
            } catch (...) {
                // A fault of a window procedure the loop dispatched ends the
                // menu, as on the popup path: its levels close, the mouse is
                // released and the tracker goes.
                try {
                    // Rethrowing sorts the fault out: an MFC CException pointer must be deleted by
                    // whoever catches it, and anything else is dropped.
                    throw;
                } catch (CException* exception) {
                    exception->Delete();
                } catch (...) {
                }
                tracker->Abandon();
            }
            FreeMenuTracking(tracker);
        } else if (keyboard) {
            // With nothing to track, a keyboard command falls back to the base frame, while a
            // mouse command is just swallowed.
            CSKSkinObjectFrame::HandleSysCommand(id, lParam);
        }
        InternalRelease();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// After the base frame computes the client rectangle, the bar is laid out under the top border
// between the side borders and the client top moves down by its height. A window 800 wide with
// borders of 8 gives a bar 784 wide from x 8; one row of 19 makes it 20 high.
LRESULT CSKSkinObjectApplicationFrame::OnAppNcCalcSize(WPARAM wParam, LPARAM lParam)
{
    auto* rect = reinterpret_cast<RECT*>(lParam);
    // The proposed window rectangle gives the width while the window is
    // being sized.
    const LONG windowWidth = rect ? rect->right - rect->left : 0;
    const LRESULT result = OnNcCalcSize(wParam, lParam);
    // In these cases the bar is cleared and the base frame's result stands, client area unchanged.
    if (!rect || !GetSchema() || IsFlatScrollBar() || !HasMenuBar()) {
        ClearMenuBar();
        return result;
    }
    // Across the frame between the side borders: a vertical scroll bar
    // lies below the bar, not beside it.
    const LONG width = std::max<LONG>(0, windowWidth - m_borders.left - m_borders.right);
    m_menuBarRect = RECT{m_borders.left, m_borders.top, m_borders.left + width, m_borders.top};
    LayoutMenuBar();
    rect->top += m_menuBarRect.bottom - m_menuBarRect.top;
    // A bar taller than the proposed window would leave a negative client height, so the bottom is
    // clamped to the top.
    if (rect->bottom < rect->top)
        rect->bottom = rect->top;
    return result;
}

// The hit code HTMENU rides in the low bits HandleSysCommand masks off; SendMessageW returns only
// after the menu has run, and the press is not passed on.
LRESULT CSKSkinObjectApplicationFrame::OnAppNcLButtonDown(WPARAM wParam, LPARAM lParam)
{
    // A press on the menu bar opens its menu, as a press on the system
    // menu's icon does.
    if (wParam == HTMENU && (ApplyFlags() & SK_APPLY_MENUS)) {
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
        return 0;
    }
    return OnNcLButtonDown(wParam, lParam);
}

LRESULT CSKSkinObjectApplicationFrame::OnAppContextMenu(WPARAM wParam, LPARAM lParam)
{
    if (!(ApplyFlags() & SK_APPLY_MENUS))
        return PassOn(WM_CONTEXTMENU, wParam, lParam);
    const LRESULT hit = ::SendMessageW(m_hWnd, WM_NCHITTEST, 0, lParam);
    switch (hit) {
    case HTCAPTION:
    case HTSYSMENU:
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE: {
        HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
        if (!systemMenu)
            return PassOn(WM_CONTEXTMENU, wParam, lParam);
        // SC_CLOSE is the default on the icon, SC_RESTORE for a minimized or maximized window, and
        // SC_MAXIMIZE otherwise.
        UINT item = SC_MAXIMIZE;
        if (hit == HTSYSMENU)
            item = SC_CLOSE;
        else if (::IsIconic(m_hWnd) || ::IsZoomed(m_hWnd))
            item = SC_RESTORE;
        ::SetMenuDefaultItem(systemMenu, item, FALSE);
        // Without TPM_RETURNCMD the result is 1 when the menu was shown and 0 when it could not
        // be.
        return SkinTrackPopupMenu(systemMenu, TPM_SYSTEMMENU | TPM_RIGHTBUTTON, GET_X_LPARAM(lParam),
                                  GET_Y_LPARAM(lParam), m_hWnd, nullptr);
    }
    // Over the menu bar no menu is shown and the message is not passed on.
    case HTMENU:
        return hit;
    default:
        return PassOn(WM_CONTEXTMENU, wParam, lParam);
    }
}
