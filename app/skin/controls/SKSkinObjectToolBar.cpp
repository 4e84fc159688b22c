/*
 * Paints a toolbar's client area with the skin, while the control keeps its layout, hot tracking
 * and pressing; the code asks for those through toolbar messages on every paint. WM_PAINT and
 * WM_PRINTCLIENT both reach DrawToolBar. It fills a buffered DC with the button face colour,
 * updates the tool tip rectangles, then walks the buttons: separators get a skin part, and every
 * other button goes to DrawToolButton. DrawToolButton lays out the frame, the image
 * (DrawToolImage), the caption (ButtonText) and any drop-down arrow. Notify sends custom-draw
 * notifications to the parent at each stage, and the parent's answer flags can skip or extend the
 * default drawing.
 */
#include "app/skin/controls/SKSkinObjectToolBar.h"

#include <algorithm>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/codepage.h"
#include "win/gdi.h"
#include "win/imagelist.h"
#include "win/listview.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/tooltip.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectToolBar, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectToolBar, CSKSkinObjectFrame)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectToolBar::OnToolEraseBkgnd)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectToolBar::OnToolPrintClient)
END_MESSAGE_MAP()

CSKSkinObjectToolBar::CSKSkinObjectToolBar()
{
    m_themeClassName = L"TOOLBAR";
}

CSKSkinObjectToolBar::~CSKSkinObjectToolBar() = default;

// Transparent or custom-erase toolbars erase through the frame's own handler. All others let the
// default window procedure erase with the class brush.
LRESULT CSKSkinObjectToolBar::OnToolEraseBkgnd(WPARAM wParam, LPARAM lParam)
{
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    if (style & (TBSTYLE_TRANSPARENT | TBSTYLE_CUSTOMERASE))
        return OnEraseBkgnd(wParam, lParam);
    // A system-colour class brush (colour index + 1) stands for the skin's
    // brush of that colour while the system erases.
    const ULONG_PTR brush = ::GetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND);
    CSKSkinManagerMetrics* metrics = GetMetrics();
    // The class brush is swapped for one default erase only and put back straight after, since a
    // class long is shared by every window of that class. Values outside 1..30, or an index whose
    // skin brush is missing, skip the swap. For example, a class brush of COLOR_BTNFACE + 1 erases
    // with GetBrush(COLOR_BTNFACE).
    if (brush >= 1 && brush <= 30 && metrics && metrics->GetBrush(int(brush) - 1)) {
        ::SetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(metrics->GetBrush(int(brush) - 1)));
        const LRESULT result = ::DefWindowProcW(m_hWnd, WM_ERASEBKGND, wParam, lParam);
        ::SetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND, LONG_PTR(brush));
        return result;
    }
    return ::DefWindowProcW(m_hWnd, WM_ERASEBKGND, wParam, lParam);
}

void CSKSkinObjectToolBar::DrawClient(CDC* dc)
{
    DrawToolBar(dc);
}

// Only a request that includes PRF_CLIENT is painted here, straight into the caller's DC in
// wParam. Requests without it are passed on unchanged.
LRESULT CSKSkinObjectToolBar::OnToolPrintClient(WPARAM wParam, LPARAM lParam)
{
    if (!(lParam & PRF_CLIENT))
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    DrawToolBar(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

// Builds CDIS_ flags from the button's TBSTATE_ bits plus the control's current hot item, which is
// asked for on every call. index must be the button's position, not its command id, because
// TB_GETHOTITEM answers with a position.
UINT CSKSkinObjectToolBar::ItemState(const TBBUTTON& button, int index) const
{
    UINT state = 0;
    if (int(::SendMessageW(m_hWnd, TB_GETHOTITEM, 0, 0)) == index)
        state |= CDIS_HOT;
    if (button.fsState & TBSTATE_PRESSED)
        state |= CDIS_SELECTED;
    if (button.fsState & TBSTATE_CHECKED)
        state |= CDIS_CHECKED;
    if (!(button.fsState & TBSTATE_ENABLED))
        state |= CDIS_DISABLED;
    return state;
}

CString CSKSkinObjectToolBar::ButtonText(const TBBUTTON& button) const
{
    // The control writes the whole caption: its length first, then a
    // buffer of that size, cut to kToolTextMax.
    const LRESULT length = ::SendMessageW(m_hWnd, TB_GETBUTTONTEXTW, WPARAM(button.idCommand), 0);
    std::vector<wchar_t> text;
    // The wide query reports the length without the terminator, and lengths up to 0xFFFF are
    // accepted. The last slot is zeroed so the buffer is always terminated. Zero, negative or
    // larger answers fall through to the ANSI query.
    if (length > 0 && length < 0x10000) {
        text.assign(size_t(length) + 1, 0);
        ::SendMessageW(m_hWnd, TB_GETBUTTONTEXTW, WPARAM(button.idCommand), reinterpret_cast<LPARAM>(text.data()));
        text[size_t(length)] = 0;
    } else if (::SendMessageW(m_hWnd, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(::GetParent(m_hWnd)), NF_QUERY) ==
               NFR_ANSI) {
        // ANSI text is tried only when the control reports the ANSI notification format. It is
        // converted with the system code page into kToolTextMax + 1 wide characters, and the last
        // of these is forced to zero.
        const LRESULT narrowLength = ::SendMessageW(m_hWnd, TB_GETBUTTONTEXTA, WPARAM(button.idCommand), 0);
        if (narrowLength > 0 && narrowLength < 0x10000) {
            std::vector<char> narrow(size_t(narrowLength) + 1, 0);
            ::SendMessageW(m_hWnd, TB_GETBUTTONTEXTA, WPARAM(button.idCommand),
                           reinterpret_cast<LPARAM>(narrow.data()));
            narrow[size_t(narrowLength)] = 0;
            text.assign(size_t(kToolTextMax) + 1, 0);
            ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), -1, text.data(), kToolTextMax + 1);
            text[size_t(kToolTextMax)] = 0;
        }
    }
    // An empty vector means neither query produced text.
    if (text.empty())
        return CString();
    CString caption(text.data());
    // The wide path has no limit of its own, so the cut to kToolTextMax happens here: a
    // 300-character caption becomes its first 255.
    return caption.GetLength() > kToolTextMax ? caption.Left(kToolTextMax) : caption;
}

// Re-registers each visible, non-separator button's rectangle with the tool tip control, keyed by
// command id, so tips follow the current layout. It runs at the start of every paint. Only
// toolbars with TBSTYLE_TOOLTIPS and an attached tip window are touched, and a button whose
// rectangle can't be read gets an empty one.
void CSKSkinObjectToolBar::UpdateToolTipRects()
{
    if (!(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & TBSTYLE_TOOLTIPS))
        return;
    auto tip = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, TB_GETTOOLTIPS, 0, 0));
    if (!tip)
        return;
    const int count = int(::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!::SendMessageW(m_hWnd, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button)))
            continue;
        if ((button.fsState & TBSTATE_HIDDEN) || (button.fsStyle & BTNS_SEP))
            continue;
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = UINT_PTR(button.idCommand);
        if (!::SendMessageW(m_hWnd, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&tool.rect)))
            ::SetRectEmpty(&tool.rect);
        ::SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Fills in the notification header so callers only set the DC, rectangles and item data, and
// returns the parent's CDRF_ flags. DrawToolButton passes the same structure again for item
// post-paint, so the parent sees whatever it changed during pre-paint.
LRESULT CSKSkinObjectToolBar::Notify(NMTBCUSTOMDRAW& draw, DWORD stage)
{
    draw.nmcd.hdr.hwndFrom = m_hWnd;
    draw.nmcd.hdr.idFrom = UINT_PTR(::GetWindowLongW(m_hWnd, GWL_ID));
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    return ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
}

void CSKSkinObjectToolBar::DrawToolBar(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    UpdateToolTipRects();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // All drawing below goes to the buffer's DC, not to dc itself.
    CSKBufferDC buffer(dc->GetSafeHdc(), client);
    HDC hdc = buffer.GetSafeHdc();
    const COLORREF face = GetColor(COLOR_BTNFACE);
    // ExtTextOutW with ETO_OPAQUE and no text fills the client rectangle with the button face
    // colour. The old background colour is put back so later text drawing is not affected.
    const COLORREF oldBack = ::SetBkColor(hdc, face);
    ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    ::SetBkColor(hdc, oldBack);
    auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // The control's font is selected so captions match the control. oldFont stays null when the
    // control has no font, and the final restore tests for that.
    HGDIOBJ oldFont = font ? ::SelectObject(hdc, font) : nullptr;

    NMTBCUSTOMDRAW draw{};
    draw.nmcd.hdc = hdc;
    draw.nmcd.rc = client;
    // CDRF_SKIPDEFAULT from the parent suppresses all button and separator drawing. The face fill
    // above still happens, and so does a requested post-paint.
    const LRESULT answer = Notify(draw, CDDS_PREPAINT);
    if (!(answer & CDRF_SKIPDEFAULT)) {
        CSKSkinManagerSchema* schema = GetSchema();
        const int count = int(::SendMessageW(m_hWnd, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TBBUTTON button{};
            if (!::SendMessageW(m_hWnd, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button)))
                continue;
            if (button.fsState & TBSTATE_HIDDEN)
                continue;
            // Separators are painted as the skin's separator part, state 0, in the control's own
            // item rectangle. Nothing is drawn without a schema, a skin class and a rectangle.
            if (button.fsStyle & BTNS_SEP) {
                RECT rect{};
                CSKSkinManagerClass* skinClass = GetSkinClass();
                if (schema && skinClass &&
                    ::SendMessageW(m_hWnd, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&rect)))
                    schema->PaintBackground(hdc, skinClass, kPartSeparator, 0, &rect);
            } else {
                DrawToolButton(hdc, i);
            }
        }
    }
    // DrawToolButton sends item stages for every button, whatever this answer holds. Only the
    // final post-paint depends on it here, and it gets a fresh structure covering the whole client
    // rectangle.
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        NMTBCUSTOMDRAW post{};
        post.nmcd.hdc = hdc;
        post.nmcd.rc = client;
        Notify(post, CDDS_POSTPAINT);
    }
    if (oldFont)
        ::SelectObject(hdc, oldFont);
}

// Paints the button at position index: skin frame, image, caption and, for whole drop-down
// buttons, an arrow. The layout follows the control's padding, image size and style. If the button
// or its rectangle can't be read, nothing is drawn.
void CSKSkinObjectToolBar::DrawToolButton(HDC dc, int index)
{
    TBBUTTON button{};
    RECT rc{};
    if (!::SendMessageW(m_hWnd, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)) ||
        !::SendMessageW(m_hWnd, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rc)))
        return;
    CSKSkinManagerMetrics* metrics = GetMetrics();
    // Edge sizes come from the skin's metrics when there are any, otherwise from the system.
    const int cxEdge = metrics ? metrics->m_cxEdge : ::GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = metrics ? metrics->m_cyEdge : ::GetSystemMetrics(SM_CYEDGE);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    const UINT state = ItemState(button, index);

    NMTBCUSTOMDRAW draw{};
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = rc;
    draw.nmcd.dwItemSpec = DWORD_PTR(button.idCommand);
    draw.nmcd.lItemlParam = LPARAM(button.dwData);
    draw.nmcd.uItemState = state;
    // rcText starts as the button's inner size, zero-based. For example, a 40x22 button with
    // 2-pixel edges gives 36x18. The parent may change it in pre-paint, and the caption box takes
    // its width and height from it.
    draw.rcText = RECT{0, 0, width - 2 * cxEdge, height - 2 * cyEdge};
    const LRESULT f = Notify(draw, CDDS_ITEMPREPAINT);
    const BOOL pressed = (state & CDIS_SELECTED) != 0;
    const BOOL checked = (state & CDIS_CHECKED) != 0;
    const BOOL enabled = !(state & CDIS_DISABLED);

    // CDRF_SKIPDEFAULT leaves the whole button to the parent; only the item post-paint can still
    // follow.
    if (!(f & CDRF_SKIPDEFAULT)) {
        const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
        const DWORD exStyle = DWORD(::SendMessageW(m_hWnd, TB_GETEXTENDEDSTYLE, 0, 0));
        const BOOL list = (style & TBSTYLE_LIST) != 0;
        const BOOL drawArrows = (exStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;
        // split means a drop-down with a separate arrow section, which needs
        // TBSTYLE_EX_DRAWDDARROWS. anyArrow also covers BTNS_WHOLEDROPDOWN, whose arrow is drawn
        // inside the face.
        const BOOL split = drawArrows && (button.fsStyle & BTNS_DROPDOWN) && !(button.fsStyle & BTNS_WHOLEDROPDOWN);
        const BOOL anyArrow = (drawArrows && (button.fsStyle & BTNS_DROPDOWN)) || (button.fsStyle & BTNS_WHOLEDROPDOWN);
        // The arrow section is as wide as a menu check mark. With an arrow, the text width loses
        // that width (or 5 pixels for a non-split arrow), and the centring width loses 5 in both
        // cases.
        const int arrowWidth = split ? ::GetSystemMetrics(SM_CYMENUCHECK) : 0;
        int textWidth = draw.rcText.right - draw.rcText.left;
        int contentWidth = width - 2 * cxEdge;
        if (anyArrow) {
            textWidth -= split ? arrowWidth : 5;
            contentWidth -= 5;
        }
        const LRESULT padding = ::SendMessageW(m_hWnd, TB_GETPADDING, 0, 0);
        const int padX = LOWORD(padding);
        const int padY = HIWORD(padding);
        // Half the vertical padding beyond the two edges moves the image down, never below zero.
        // For example, padY 8 with cyEdge 2 gives (8 - 4) / 2 = 2.
        int yOffset = std::max(0, (padY - 2 * cyEdge) / 2);
        // 16x16 is assumed when the toolbar has no image list.
        int iconWidth = 16;
        int iconHeight = 16;
        if (auto images = reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, TB_GETIMAGELIST, 0, 0)))
            ImageList_GetIconSize(images, &iconWidth, &iconHeight);
        // List style places the image half the horizontal padding in from the left. Other styles
        // centre it, and a split button centres it over the face without the arrow section. For
        // example, contentWidth 36 and a 16-pixel icon give (36 - 16) / 2 = 10.
        int xOffset = list    ? padX / 2
                      : split ? (2 * cxEdge + contentWidth - iconWidth - arrowWidth) / 2
                              : (contentWidth - iconWidth) / 2;
        // Pressed or checked buttons shift the image and caption by one pixel, unless the parent
        // answered TBCDRF_NOOFFSET.
        const BOOL offset = (pressed || checked) && !(f & TBCDRF_NOOFFSET);
        if (offset) {
            ++xOffset;
            ++yOffset;
        }

        CSKSkinManagerSchema* schema = GetSchema();
        CSKSkinManagerClass* skinClass = GetSkinClass();
        if (!(f & TBCDRF_NOEDGES) && schema && skinClass) {
            // The tests run in order (disabled 4, pressed 3, checked 5, hot 2, otherwise 1), so a
            // disabled button never gets the hot or pressed look.
            const int partState = !enabled ? 4 : pressed ? 3 : checked ? 5 : (state & CDIS_HOT) ? 2 : 1;
            // A split button paints its face and its arrow section as two skin parts in adjacent
            // rectangles, both with the same state.
            if (split) {
                const RECT face{rc.left, rc.top, rc.right - arrowWidth, rc.bottom};
                const RECT arrow{rc.right - arrowWidth, rc.top, rc.right, rc.bottom};
                schema->PaintBackground(dc, skinClass, kPartSplitButton, partState, &face);
                schema->PaintBackground(dc, skinClass, kPartSplitButtonDropDown, partState, &arrow);
            } else {
                schema->PaintBackground(dc, skinClass, kPartButton, partState, &rc);
            }
        }

        // The image is skipped only for autosized list-style buttons marked I_IMAGENONE.
        const BOOL image = !(list && button.iBitmap == I_IMAGENONE && (button.fsStyle & BTNS_AUTOSIZE));
        if (image) {
            int x = rc.left + cxEdge + xOffset;
            int y = rc.top + cyEdge + yOffset;
            // In list style, a button too small for icon plus padding loses the edge inset on that
            // axis, so the image starts at the edge.
            if (list && iconWidth + padX >= width)
                x -= cxEdge;
            if (list && iconHeight + padY >= height)
                y -= cyEdge;
            DrawToolImage(dc, x, y, button, state);
        }

        const CString caption = ButtonText(button);
        if (!caption.IsEmpty()) {
            // The caption box starts inside the edges with rcText's size. List style moves it
            // right past the image (two edges plus the icon width); other styles move it below the
            // image.
            RECT box{rc.left + cxEdge, rc.top + cyEdge, rc.left + cxEdge + textWidth,
                     rc.top + cyEdge + (draw.rcText.bottom - draw.rcText.top)};
            // The caption moves down only in list style: elsewhere its top already includes
            // yOffset, which the press offset has already raised.
            if (offset)
                ::OffsetRect(&box, 1, list ? 1 : 0);
            if (list && button.iBitmap != I_IMAGENONE)
                box.left += 2 * cxEdge + iconWidth;
            else if (!list)
                box.top += iconHeight + yOffset;
            ::SetTextColor(dc, GetColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
            const int oldMode = ::SetBkMode(dc, TRANSPARENT);
            // An empty or inverted box draws nothing. Otherwise the box shifts one more pixel
            // right and down before the text is drawn.
            if (box.right > box.left) {
                ::OffsetRect(&box, 1, 1);
                // A text-row count of at most 1 selects the single-line formats. Captions that
                // don't fit end in an ellipsis.
                const BOOL oneRow = ::SendMessageW(m_hWnd, TB_GETTEXTROWS, 0, 0) <= 1;
                UINT format = DT_END_ELLIPSIS;
                if (list)
                    format |= oneRow ? DT_SINGLELINE | DT_VCENTER
                                     : DT_SINGLELINE | DT_VCENTER | DT_WORDBREAK | DT_EDITCONTROL;
                else
                    format |= oneRow ? DT_SINGLELINE | DT_CENTER : DT_WORDBREAK | DT_EDITCONTROL | DT_CENTER;
                ::DrawTextW(dc, caption, caption.GetLength(), &box, format);
            }
            ::SetBkMode(dc, oldMode);
        }

        // Non-split drop-down arrows are a small filled triangle 6 pixels in from the right edge,
        // centred vertically and shifted when pressed. For example, rc.right 100 and a top/bottom
        // of 0/22 give corners (92,10), (96,10) and (94,12).
        if (anyArrow && !split) {
            const int x = rc.right - 6 + (pressed ? 1 : 0);
            const int y = (rc.top + rc.bottom) / 2 + (pressed ? 1 : 0);
            const POINT corners[3] = {{x - 2, y - 1}, {x + 2, y - 1}, {x, y + 1}};
            const COLORREF text = GetColor(COLOR_BTNTEXT);
            // The brush and pen are made for this one triangle and deleted only after the old
            // objects are selected back.
            HBRUSH brush = ::CreateSolidBrush(text);
            HPEN pen = ::CreatePen(PS_SOLID, 1, text);
            HGDIOBJ oldBrush = ::SelectObject(dc, brush);
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            ::Polygon(dc, corners, 3);
            ::SelectObject(dc, oldPen);
            ::SelectObject(dc, oldBrush);
            ::DeleteObject(pen);
            ::DeleteObject(brush);
        }
    }
    // Item post-paint reuses draw as the parent left it, and is sent even when the default drawing
    // was skipped.
    if (f & CDRF_NOTIFYPOSTPAINT)
        Notify(draw, CDDS_ITEMPOSTPAINT);
}

// Picks the image list by state: the disabled list for disabled buttons, the hot list for hot or
// checked ones. When the chosen list is absent, it falls back to the normal list.
void CSKSkinObjectToolBar::DrawToolImage(HDC dc, int x, int y, const TBBUTTON& button, UINT itemState)
{
    HIMAGELIST images = nullptr;
    BOOL noDisabledList = FALSE;
    if (itemState & CDIS_DISABLED) {
        images = reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, TB_GETDISABLEDIMAGELIST, 0, 0));
        // noDisabledList marks a disabled button drawn from the normal list, which then needs a
        // saturated or embossed look instead of a plain draw.
        noDisabledList = images == nullptr;
    } else if (itemState & (CDIS_HOT | CDIS_CHECKED)) {
        images = reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, TB_GETHOTIMAGELIST, 0, 0));
    }
    if (!images)
        images = reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, TB_GETIMAGELIST, 0, 0));
    // Callback and no-image indexes draw nothing; nor does one past the list.
    if (!images || button.iBitmap < 0 || button.iBitmap >= ImageList_GetImageCount(images))
        return;
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof params;
    params.himl = images;
    params.i = button.iBitmap;
    params.hdcDst = dc;
    params.x = x;
    params.y = y;
    params.rgbBk = GetColor(COLOR_BTNFACE);
    params.rgbFg = CLR_DEFAULT;
    params.fStyle = ILD_TRANSPARENT;
    if (!noDisabledList) {
        ImageList_DrawIndirect(&params);
        return;
    }
    IMAGEINFO info{};
    BITMAP bits{};
    // Saturated drawing is chosen only when the common-controls version reported by m_manager is
    // at least 0x60000, the image bitmap has 32 bits per pixel and the list has no background
    // colour. Anything else gets the embossed path.
    const BOOL alpha = m_manager && m_manager->GetCommonControlsVersion() >= 0x60000 &&
                       ImageList_GetImageInfo(images, button.iBitmap, &info) &&
                       ::GetObjectW(info.hbmImage, sizeof bits, &bits) && bits.bmBitsPixel == 32 &&
                       ImageList_GetBkColor(images) == CLR_NONE;
    if (alpha) {
        params.fState = ILS_SATURATE;
        ImageList_DrawIndirect(&params);
        return;
    }
    // The classic embossed look: the image's shape in monochrome, blitted
    // in the highlight one pixel down and right, then in the shadow.
    int cx = 16;
    int cy = 16;
    ImageList_GetIconSize(images, &cx, &cy);
    HDC shapeDC = ::CreateCompatibleDC(dc);
    // The one-bit shape bitmap is one pixel larger each way and starts white. The mask is copied
    // in, then the image is combined with SRCPAINT, and the result is the shape both blits below
    // use.
    HBITMAP shape = ::CreateBitmap(cx + 1, cy + 1, 1, 1, nullptr);
    HGDIOBJ oldShape = ::SelectObject(shapeDC, shape);
    ::PatBlt(shapeDC, 0, 0, cx + 1, cy + 1, WHITENESS);
    IMAGELISTDRAWPARAMS mono = params;
    mono.hdcDst = shapeDC;
    mono.x = 0;
    mono.y = 0;
    mono.fStyle = ILD_MASK | ILD_ROP;
    mono.dwRop = SRCCOPY;
    ImageList_DrawIndirect(&mono);
    mono.fStyle = ILD_IMAGE | ILD_ROP;
    mono.dwRop = SRCPAINT;
    mono.rgbBk = GetColor(COLOR_BTNHIGHLIGHT);
    ImageList_DrawIndirect(&mono);
    // Black text and a white background fix how the monochrome source's two bit values map to
    // colours when it is blitted to dc. Both colours are restored afterwards.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    CSKSkinManagerMetrics* metrics = GetMetrics();
    HBRUSH highlight = metrics ? metrics->GetBrush(COLOR_BTNHIGHLIGHT) : nullptr;
    HBRUSH shadow = metrics ? metrics->GetBrush(COLOR_BTNSHADOW) : nullptr;
    // Skin brushes are borrowed and never deleted. Only brushes created here, because the skin has
    // none, are deleted.
    HBRUSH ownHighlight = highlight ? nullptr : ::CreateSolidBrush(GetColor(COLOR_BTNHIGHLIGHT));
    HBRUSH ownShadow = shadow ? nullptr : ::CreateSolidBrush(GetColor(COLOR_BTNSHADOW));
    HGDIOBJ oldBrush = ::SelectObject(dc, highlight ? highlight : ownHighlight);
    ::BitBlt(dc, x + 1, y + 1, cx, cy, shapeDC, 0, 0, 0x00B8074A);
    ::SelectObject(dc, shadow ? shadow : ownShadow);
    ::BitBlt(dc, x, y, cx, cy, shapeDC, 0, 0, 0x00B8074A);
    ::SelectObject(dc, oldBrush);
    if (ownHighlight)
        ::DeleteObject(ownHighlight);
    if (ownShadow)
        ::DeleteObject(ownShadow);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
    ::SelectObject(shapeDC, oldShape);
    ::DeleteObject(shape);
    ::DeleteDC(shapeDC);
}
