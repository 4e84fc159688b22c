// CBitmapSkinButton: pictures, the mask's region, hover and tracking, the
// check-box and radio kinds, and the drawing.
#include "app/htmlview/BitmapSkinButton.h"

#include <algorithm>
#include <vector>

#include "win/bitmap.h"
#include "win/classlib/winapp.h"
#include "win/dialog.h"
#include "win/region.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

// Returns the bitmap's size in pixels, or 0 by 0 for a null handle or a failed GetObjectW, which
// callers take to mean there is no picture.
SIZE SkinButtonBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void SkinButtonFill(HDC dc, const RECT& rect, COLORREF color)
{
    // The brush lives only for this one fill.
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The union of the runs of pixels that are not the transparent colour, one
// rectangle a pixel high each; null when there are none.
HRGN SkinButtonRegionFromMask(HBITMAP mask, COLORREF transparent)
{
    const SIZE size = SkinButtonBitmapSize(mask);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // One 32-bit value per pixel; row y starts at y times the width.
    std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    HDC screen = GetDC(nullptr);
    // GetDIBits converts the mask to 32-bit pixels through a screen DC; anything short of every
    // line gives no region.
    const int lines = GetDIBits(screen, mask, 0, static_cast<UINT>(size.cy), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != size.cy)
        return nullptr;
    // Pixels are blue, green, red from the low byte: the colour's bytes turned round.
    const uint32_t key = ((transparent & 0xFF) << 16) | (transparent & 0xFF00) | ((transparent >> 16) & 0xFF);
    HRGN region = nullptr;
    // The comparison masks off the top byte, which 32-bit BI_RGB leaves unused. For example, in
    // row 3 with pixels key, key, ink, ink, ink, key, the run from 2 to 5 becomes the rectangle
    // (2,3)-(5,4).
    for (int y = 0; y < size.cy; ++y) {
        const uint32_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(size.cx)];
        for (int x = 0; x < size.cx;) {
            if ((row[x] & 0xFFFFFF) == key) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size.cx && (row[x] & 0xFFFFFF) != key)
                ++x;
            HRGN run = CreateRectRgn(start, y, x, y + 1);
            // The first run becomes the region itself; each later run is OR-ed in and its own
            // handle deleted. The caller owns the result.
            if (!region) {
                region = run;
            } else {
                CombineRgn(region, region, run, RGN_OR);
                DeleteObject(run);
            }
        }
    }
    return region;
}

}  // namespace

// BM_SETCHECK and BM_GETCHECK are answered from checked_, because an owner-drawn button keeps no
// check state of its own.
BEGIN_MESSAGE_MAP(CBitmapSkinButton, CButton)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_MESSAGE(BM_SETCHECK, &CBitmapSkinButton::OnSetCheck)
ON_MESSAGE(BM_GETCHECK, &CBitmapSkinButton::OnGetCheck)
ON_MESSAGE(CBitmapSkinButton::kUncheckMessage, &CBitmapSkinButton::OnUncheck)
END_MESSAGE_MAP()

CBitmapSkinButton::CBitmapSkinButton() : textColor_(GetSysColor(COLOR_BTNTEXT))
{
}

CBitmapSkinButton::~CBitmapSkinButton()
{
    // Only the button's own copy of the region is deleted here, since the window owns the copy it
    // was given.
    if (region_)
        DeleteObject(region_);
    DeleteBitmaps();
}

void CBitmapSkinButton::DeleteBitmaps()
{
    // Each handle is deleted and set to null, so a later load or the destructor never deletes a
    // handle twice.
    for (HBITMAP* bitmap : {&normal_, &down_, &disabled_, &mask_, &over_, &focus_}) {
        if (*bitmap)
            DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
}

int CBitmapSkinButton::KindOfStyle(DWORD style)
{
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return kCheckKind;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return kRadioKind;
    default:
        return kPushKind;
    }
}

void CBitmapSkinButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // The kind has to be read before the style change; afterwards the type is BS_OWNERDRAW, and
    // KindOfStyle would return the push kind.
    kind_ = KindOfStyle(GetStyle());
    // The type is replaced: or-ing the owner-draw value into another type
    // would make a type that is not owner-drawn.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CBitmapSkinButton::LoadSkinBitmaps(UINT normal, UINT down, UINT over, UINT disabled, UINT focus, UINT mask,
                                        short drawMode, short border, short margin)
{
    // The old pictures go first, so every load starts from null handles.
    DeleteBitmaps();
    HINSTANCE resources = AfxGetResourceHandle();
    // An id of 0 gives a null handle without calling LoadBitmapW.
    auto load = [&](UINT id) { return id ? LoadBitmapW(resources, MAKEINTRESOURCEW(id)) : nullptr; };
    normal_ = load(normal);
    down_ = load(down);
    over_ = load(over);
    // Without a disabled id the normal bitmap is loaded a second time, giving a separate handle
    // that DeleteBitmaps frees on its own.
    disabled_ = load(disabled ? disabled : normal);
    focus_ = load(focus);
    // Clamps the mode: -1 becomes 0 (normal), 5 becomes 2 (tile), and 0 and 1 stay as they are.
    drawMode_ = drawMode < 0 ? kDrawNormal : drawMode > 1 ? kDrawTile : drawMode;
    border_ = border;
    focusMargin_ = std::max<short>(margin, 0);
    // Without a mask the function returns before the region code, leaving the window's shape as it
    // was.
    if (!mask)
        return;
    mask_ = load(mask);
    if (region_) {
        DeleteObject(region_);
        region_ = nullptr;
    }
    // White is the transparent colour, so the window keeps only the mask's non-white pixels.
    region_ = SkinButtonRegionFromMask(mask_, RGB(255, 255, 255));
    // Before the button is bound to a window, the region is kept but not applied.
    if (region_ && m_hWnd) {
        // The window owns the region it is given; the button keeps its own.
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, region_, nullptr, RGN_COPY);
        SetWindowRgn(copy, TRUE);
    }
    // In normal mode the window takes the mask's size and keeps its position and z-order.
    if (drawMode_ == kDrawNormal && m_hWnd) {
        const SIZE size = SkinButtonBitmapSize(mask_);
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
}

COLORREF CBitmapSkinButton::SetTextColor(COLORREF color)
{
    const COLORREF previous = textColor_;
    // The button is not repainted here; the new colour appears at the next DrawItem.
    textColor_ = color;
    return previous;
}

void CBitmapSkinButton::SetToolTipText(LPCWSTR text)
{
    // Nothing happens without a window or text. The first call creates the tip and later calls
    // only change its text.
    if (!m_hWnd || !text)
        return;
    if (toolTip_.m_hWnd) {
        toolTip_.UpdateTipText(text, this);
        return;
    }
    if (!toolTip_.Create(this))
        return;
    toolTip_.AddTool(this, text);
    toolTip_.Activate(TRUE);
}

void CBitmapSkinButton::RelayToolTipEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Does nothing until SetToolTipText has created the tip window.
    if (!toolTip_.m_hWnd)
        return;
    MSG msg{m_hWnd, message, wParam, lParam, 0, POINT{LOWORD(lParam), HIWORD(lParam)}};
    toolTip_.RelayEvent(&msg);
}

void CBitmapSkinButton::ReleaseTracking()
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    tracking_ = FALSE;
}

// ---------------------------------------------------------------------------
// Messages

BOOL CBitmapSkinButton::OnEraseBkgnd(CDC*)
{
    // DrawItem paints the whole face, so nothing is erased first.
    return TRUE;
}

void CBitmapSkinButton::OnLButtonDown(UINT, CPoint)
{
    const MSG* msg = GetCurrentMessage();
    RelayToolTipEvent(msg->message, msg->wParam, msg->lParam);
    hover_.Cancel(m_hWnd);
    // Default lets the button's own procedure press the button and capture the mouse; tracking_ is
    // then set so that mouse moves follow the press.
    Default();
    tracking_ = TRUE;
}

void CBitmapSkinButton::ToggleOnRelease()
{
    // A check box flips its state and a radio button is always checked. Sending BM_SETCHECK routes
    // both through OnSetCheck, which repaints and, for a radio button, clears the rest of its
    // group.
    if (kind_ == kCheckKind)
        SendMessage(BM_SETCHECK, checked_ ? BST_UNCHECKED : BST_CHECKED);
    else if (kind_ == kRadioKind)
        SendMessage(BM_SETCHECK, BST_CHECKED);
}

void CBitmapSkinButton::OnLButtonUp(UINT, CPoint point)
{
    const MSG* msg = GetCurrentMessage();
    if (kind_ != kPushKind) {
        POINT screen = point;
        ClientToScreen(&screen);
        // Toggles only when the button is released over this window, so dragging off the button
        // before releasing leaves the state unchanged.
        if (::WindowFromPoint(screen) == m_hWnd)
            ToggleOnRelease();
    }
    RelayToolTipEvent(msg->message, msg->wParam, msg->lParam);
    tracking_ = FALSE;
    Default();
}

void CBitmapSkinButton::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A double click is treated as a second press, so two quick clicks act as two separate clicks.
    SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CBitmapSkinButton::OnMouseMove(UINT, CPoint point)
{
    const MSG current = *GetCurrentMessage();
    RelayToolTipEvent(current.message, current.wParam, current.lParam);
    // While a press holds the capture, the pushed look follows whether the pointer is over the
    // button, changing only when the two differ; otherwise a true return from hover_.Track
    // repaints the hover look.
    if (tracking_ && ::GetCapture() == m_hWnd) {
        POINT screen = point;
        ClientToScreen(&screen);
        const BOOL over = ::WindowFromPoint(screen) == m_hWnd;
        const BOOL pushed = (GetState() & BST_PUSHED) != 0;
        if (over != pushed) {
            SetState(over);
            Invalidate();
        }
    } else if (hover_.Track(m_hWnd)) {
        Invalidate();
    }
    DefWindowProc(current.message, current.wParam, current.lParam);
}

void CBitmapSkinButton::OnMouseLeave()
{
    hover_.Left();
    Invalidate();
}

void CBitmapSkinButton::OnKillFocus(CWnd*)
{
    // Losing focus ends a press in progress, so later moves no longer change the pushed look.
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        tracking_ = FALSE;
    }
    Default();
}

void CBitmapSkinButton::OnKeyDown(UINT key, UINT, UINT)
{
    const MSG current = *GetCurrentMessage();
    // Space toggles a check box or radio button on key down, before the default processing of the
    // key.
    if (key == VK_SPACE && kind_ != kPushKind)
        ToggleOnRelease();
    DefWindowProc(current.message, current.wParam, current.lParam);
}

LRESULT CBitmapSkinButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // A push button is never checked, and any nonzero wParam counts as checked, including
    // BST_INDETERMINATE.
    checked_ = kind_ != kPushKind && wParam != 0;
    if (checked_ && kind_ == kRadioKind) {
        HWND dialog = ::GetParent(m_hWnd);
        // The other items of the group, once round from this one.
        for (HWND item = ::GetNextDlgGroupItem(dialog, m_hWnd, FALSE); item && item != m_hWnd;
             item = ::GetNextDlgGroupItem(dialog, item, FALSE))
            ::PostMessageW(item, kUncheckMessage, 0, 0);
    }
    Invalidate();
    return 0;
}

LRESULT CBitmapSkinButton::OnGetCheck(WPARAM, LPARAM)
{
    // Returns 1 when checked and 0 otherwise, the values of BST_CHECKED and BST_UNCHECKED.
    return checked_;
}

LRESULT CBitmapSkinButton::OnUncheck(WPARAM, LPARAM)
{
    // Repaints only when the state actually changes.
    if (checked_) {
        checked_ = FALSE;
        Invalidate();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Drawing

void CBitmapSkinButton::DrawPicture(HDC dc, HBITMAP picture, const RECT& area) const
{
    const SIZE size = SkinButtonBitmapSize(picture);
    const int width = area.right - area.left, height = area.bottom - area.top;
    // With no picture or an empty area nothing is drawn.
    if (size.cx <= 0 || size.cy <= 0 || width <= 0 || height <= 0)
        return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previousSource = SelectObject(source, picture);
    if (drawMode_ == kDrawTile) {
        // Copies the picture from the top-left in steps of its own size, cutting the last column
        // and row short; a 20-pixel picture in a 50-pixel area is drawn at 0, 20 and 40, the last
        // copy 10 wide.
        for (int y = 0; y < height; y += size.cy) {
            for (int x = 0; x < width; x += size.cx)
                BitBlt(dc, area.left + x, area.top + y, std::min<int>(size.cx, width - x),
                       std::min<int>(size.cy, height - y), source, 0, 0, SRCCOPY);
        }
    } else if (mask_) {
        // Off-screen: what is there, the picture XOR, the mask AND, the
        // picture XOR again; white mask pixels leave what was there.
        HDC work = CreateCompatibleDC(dc);
        HBITMAP area_bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ previousWork = SelectObject(work, area_bitmap);
        BitBlt(work, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
        HDC maskDc = CreateCompatibleDC(dc);
        HGDIOBJ previousMask = SelectObject(maskDc, mask_);
        const SIZE maskSize = SkinButtonBitmapSize(mask_);
        // Only normal and stretch modes reach this point: stretch fits each source to the whole
        // area, and normal copies it at the top-left, cut to the area.
        auto blit = [&](HDC from, SIZE fromSize, DWORD rop) {
            if (drawMode_ == kDrawStretch)
                StretchBlt(work, 0, 0, width, height, from, 0, 0, fromSize.cx, fromSize.cy, rop);
            else
                BitBlt(work, 0, 0, std::min<int>(fromSize.cx, width), std::min<int>(fromSize.cy, height), from, 0, 0,
                       rop);
        };
        // With background B and picture P: under a black mask pixel, (B^P)&0^P gives P; under a
        // white one, (B^P)&all ones^P gives B.
        blit(source, size, SRCINVERT);
        blit(maskDc, maskSize, SRCAND);
        blit(source, size, SRCINVERT);
        // Only the finished area is copied to the target, so the intermediate XOR steps never show
        // on screen.
        BitBlt(dc, area.left, area.top, width, height, work, 0, 0, SRCCOPY);
        SelectObject(maskDc, previousMask);
        DeleteDC(maskDc);
        SelectObject(work, previousWork);
        DeleteObject(area_bitmap);
        DeleteDC(work);
    } else if (drawMode_ == kDrawStretch) {
        StretchBlt(dc, area.left, area.top, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
    } else {
        BitBlt(dc, area.left, area.top, std::min<int>(size.cx, width), std::min<int>(size.cy, height), source, 0, 0,
               SRCCOPY);
    }
    SelectObject(source, previousSource);
    DeleteDC(source);
}

void CBitmapSkinButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    POINT cursor;
    // During a press, when the pushed state no longer matches the pointer, SetState corrects it
    // and the function returns; SetState repaints the button, and that later DrawItem draws the
    // corrected state.
    if (tracking_ && ::GetCapture() == m_hWnd && ::GetCursorPos(&cursor)) {
        const bool over = ::WindowFromPoint(cursor) == m_hWnd;
        const bool pushed = (GetState() & BST_PUSHED) != 0;
        if (over && !pushed) {
            SetState(TRUE);
            return;
        }
        if (!over && pushed) {
            SetState(FALSE);
            return;
        }
    }
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    RECT caption = r;
    // The caption is inset by the focus margin plus 2 on each side.
    caption.left += focusMargin_ + 2;
    caption.right -= focusMargin_ + 2;
    // The pictures are centred; without a normal picture the fill takes
    // the whole button.
    if (normal_) {
        // Centres the picture within the item rectangle; a 100 by 30 button with an 80 by 20
        // picture moves top by 5 and left by 10.
        const SIZE size = SkinButtonBitmapSize(normal_);
        r.top += (r.bottom - size.cy) / 2;
        r.left += (r.right - size.cx) / 2;
    }
    CString text;
    GetWindowText(text);
    // The caption in the button's own font.
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    // The previous font is restored at the end only when one was selected here.
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    COLORREF color = textColor_;
    const bool focused = (item->itemState & ODS_FOCUS) != 0;
    // Disabled: the caption is drawn once in the highlight colour, then moved up and left by one
    // pixel and drawn again in grey by the shared code at the end, which gives it an embossed
    // look.
    if (item->itemState & ODS_DISABLED) {
        if (disabled_)
            DrawPicture(dc, disabled_, r);
        else
            SkinButtonFill(dc, r, GetSysColor(COLOR_BTNFACE));
        if (border_)
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        ::SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextW(dc, text, text.GetLength(), &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        OffsetRect(&caption, -1, -1);
        color = GetSysColor(COLOR_GRAYTEXT);
    } else if ((item->itemState & ODS_SELECTED) || checked_) {
        if (down_)
            DrawPicture(dc, down_, r);
        else
            SkinButtonFill(dc, r, GetSysColor(COLOR_BTNFACE));
        OffsetRect(&caption, 1, 1);
        if (border_)
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    } else {
        // Without a normal picture only the face colour is filled; otherwise the hover picture
        // takes precedence over the focus picture, and the focus picture over the normal one.
        if (!normal_)
            SkinButtonFill(dc, r, GetSysColor(COLOR_BTNFACE));
        else if (hover_.Hovering() && over_)
            DrawPicture(dc, over_, r);
        else if (focused && focus_)
            DrawPicture(dc, focus_, r);
        else
            DrawPicture(dc, normal_, r);
        if (border_)
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        // The focus rectangle is drawn inside the picture's rectangle, inset by the margin, and
        // only when the margin is positive.
        if (focused && focusMargin_ > 0) {
            RECT focus = r;
            InflateRect(&focus, -focusMargin_, -focusMargin_);
            DrawFocusRect(dc, &focus);
        }
    }
    // The caption colour, background mode and font are all restored, so the DC is returned to the
    // state it was in before.
    const COLORREF previousColor = ::SetTextColor(dc, color);
    ::DrawTextW(dc, text, text.GetLength(), &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
    if (previousFont)
        SelectObject(dc, previousFont);
}
