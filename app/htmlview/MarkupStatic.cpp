// CMarkupStatic: set-up, setters, painting through the drawer, links,
// animations and the picture builders.
#include "app/htmlview/MarkupStatic.h"

#include <algorithm>
#include <cstdarg>
#include <cwchar>

#include "win/font.h"
#include "win/input.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

std::wstring StaticFormat(const wchar_t* format, ...)
{
    wchar_t buffer[512];
    va_list args;
    va_start(args, format);
    const int written = std::vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    return written > 0 ? std::wstring(buffer, static_cast<size_t>(written)) : std::wstring();
}

// A handle in full, as the drawer reads "handle=0x...".
std::wstring StaticHandleText(const void* handle)
{
    return StaticFormat(L"0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

// " mask=0x%06X" for a mask colour, nothing without one.
std::wstring StaticMaskPart(COLORREF mask)
{
    return mask == CMarkupStatic::kNoColor ? std::wstring() : StaticFormat(L" mask=0x%06X", mask);
}

// " cx=%d, cy=%d" for a frame size, nothing for the natural size.
std::wstring StaticFramePart(SIZE frame)
{
    return frame.cx < 0 && frame.cy < 0 ? std::wstring() : StaticFormat(L" cx=%d, cy=%d", frame.cx, frame.cy);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMarkupStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SETTEXT, &CMarkupStatic::OnSetText)
ON_MESSAGE(WM_GETTEXT, &CMarkupStatic::OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, &CMarkupStatic::OnGetTextLength)
ON_MESSAGE(WM_SETFONT, &CMarkupStatic::OnSetFont)
ON_MESSAGE(WM_GETFONT, &CMarkupStatic::OnGetFont)
ON_WM_SIZE()
ON_WM_ENABLE()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(CMarkupStatic::kHotLinkMessage, &CMarkupStatic::OnHotLink)
END_MESSAGE_MAP()

CMarkupStatic::CMarkupStatic()
{
    // The constructor calls setters that end in Repaint, which does nothing until the control has
    // a window, so these calls only store the defaults.
    SetText(L"");
    textRect_ = RECT{};
    SetMargins(0, 0);
    SetTextAlign(0);
    SetHyperlinkStyle(0xFF0000, false, 0xFF0000, true);
    SetImageZoom(100, 100);
    // No brush is given, so no frame is drawn; the width and height of 1 are kept for a later
    // SetFrame.
    SetFrame(nullptr, 1, 1);
    SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(GetSysColor(COLOR_BTNFACE));
    // bkMode_ already starts at 2, so this call keeps the background bitmap. Any mode but 1 paints
    // the fill effect of the three colours.
    SetBkMode(2);
    SetBkFillEffect(0, 5);
}

CMarkupStatic::~CMarkupStatic()
{
    // The frame brush, background bitmap and region belong to the control, so the destructor
    // deletes whichever of them still exists.
    if (frameBrush_)
        DeleteObject(frameBrush_);
    if (background_)
        DeleteObject(background_);
    if (region_)
        DeleteObject(region_);
}

BOOL CMarkupStatic::DestroyWindow()
{
    // The timer needs the window to be killed, so it is stopped first. SetRegion(nullptr) deletes
    // the region before the base class destroys the window.
    StopAnimation();
    SetRegion(nullptr);
    return CStatic::DestroyWindow();
}

void CMarkupStatic::OnDestroy()
{
    // Runs when the window is destroyed without a call to DestroyWindow. It kills the animation
    // timer and deletes the region while the handle is still valid.
    StopAnimation();
    if (region_) {
        DeleteObject(region_);
        region_ = nullptr;
    }
    Default();
}

void CMarkupStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // Removes both scroll bar styles and adds style bit 0x100.
    ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0x100);
    enabled_ = !(GetStyle() & WS_DISABLED);
    drawer_.SetEnabled(enabled_ != FALSE);
    // The drawer's hot-link notices come back to this window as kHotLinkMessage. OnHotLink answers
    // each one by painting again.
    drawer_.SetHotLinkNotify(m_hWnd, kHotLinkMessage, 0);
    // The window's procedure is still its own here: its font and text.
    auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // A window with no font falls back to the default GUI stock font, then to the variable-pitch
    // stock font.
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!font)
        font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    ApplyFont(font);
    const int length = ::GetWindowTextLengthW(m_hWnd);
    // The buffer has one extra character for the terminator that GetWindowTextW writes. The resize
    // then drops that terminator so the string holds just the text.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    SetText(text);
}

void CMarkupStatic::ApplyFont(HFONT font)
{
    font_ = font;
    if (!font)
        return;
    LOGFONTW logFont{};
    if (!GetObjectW(font, sizeof(logFont), &logFont))
        return;
    // The control's font becomes the drawer's "body" style. The LOGFONT height goes out as the
    // font-size number, and the colour is the system window-text colour. Setting WM_SETFONT
    // repeats this.
    std::wstring body = StaticFormat(L"font-size:%dpt; color:0x%06X; font-family:%ls; font-weight:%d",
                                     static_cast<int>(logFont.lfHeight), GetSysColor(COLOR_WINDOWTEXT),
                                     logFont.lfFaceName, static_cast<int>(logFont.lfWeight));
    if (logFont.lfItalic)
        body += L"; font-style:italic";
    drawer_.SetNamedStyle(L"body", body);
    Repaint();
}

// ---------------------------------------------------------------------------
// Setters

void CMarkupStatic::SetText(const std::wstring& markup)
{
    text_ = markup;
    Repaint();
}

void CMarkupStatic::SetTextAlign(int bits)
{
    align_ = bits;
    Repaint();
}

void CMarkupStatic::SetTextColor(COLORREF color)
{
    textColor_ = color;
    Repaint();
}

void CMarkupStatic::DropBackground()
{
    if (background_) {
        DeleteObject(background_);
        background_ = nullptr;
    }
}

void CMarkupStatic::SetBkColor(COLORREF color)
{
    // One colour fills all three gradient stops, so any fill effect paints a plain colour.
    SetBkColor(color, color, color);
}

void CMarkupStatic::SetBkColor(COLORREF begin, COLORREF end)
{
    // The begin colour is also used as the middle stop, so the gradient runs from begin to end.
    SetBkColor(begin, begin, end);
}

void CMarkupStatic::SetBkColor(COLORREF begin, COLORREF middle, COLORREF end)
{
    bkBegin_ = begin;
    bkMiddle_ = middle;
    bkEnd_ = end;
    // In transparent mode (1) the bitmap is kept. In every other mode the bitmap is dropped, and
    // PaintMarkup fills with bkBegin_ until the next OnPaint builds a new one.
    if (bkMode_ != 1)
        DropBackground();
    Repaint();
}

void CMarkupStatic::SetBkMode(int mode)
{
    // A bitmap captured in one mode is not used in the other, so any change of mode drops it.
    if (mode != bkMode_)
        DropBackground();
    bkMode_ = mode;
    Repaint();
}

void CMarkupStatic::SetBkFillEffect(int effect, BYTE granularity)
{
    if (bkMode_ != 1)
        DropBackground();
    fillEffect_ = effect;
    granularity_ = granularity;
    Repaint();
}

void CMarkupStatic::SetMargins(int x, int y)
{
    marginX_ = x;
    marginY_ = y;
    Repaint();
}

void CMarkupStatic::SetFrame(HBRUSH brush, int width, int height)
{
    // The brush passed in is always owned by the control afterwards. It is kept when both sizes
    // are nonzero; otherwise it is deleted at once and no frame is drawn.
    if (frameBrush_)
        DeleteObject(frameBrush_);
    frameBrush_ = nullptr;
    if (brush && width && height)
        frameBrush_ = brush;
    else if (brush)
        DeleteObject(brush);
    frameWidth_ = width;
    frameHeight_ = height;
    Repaint();
}

void CMarkupStatic::SetFrameColor(COLORREF color, int width, int height)
{
    // No brush is created when either size is zero, so no brush is left behind to leak.
    SetFrame(width && height ? CreateSolidBrush(color) : nullptr, width, height);
}

void CMarkupStatic::SetRegion(HRGN region)
{
    // An explicit region stops OnSize from rebuilding a rounded one. Passing the handle already
    // held does not delete it.
    autoRegion_ = FALSE;
    if (region_ && region_ != region)
        DeleteObject(region_);
    region_ = region;
    Repaint();
}

void CMarkupStatic::SetRoundedRegion(int cornerWidth, int cornerHeight)
{
    cornerWidth_ = cornerWidth;
    cornerHeight_ = cornerHeight;
    RECT client{};
    // Without a window the client rectangle stays empty, so the rounded region is zero-sized until
    // the next OnSize rebuilds it.
    if (m_hWnd)
        GetClientRect(&client);
    SetRegion(CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, cornerWidth, cornerHeight));
    // Set after SetRegion, because SetRegion always clears the flag.
    autoRegion_ = TRUE;
}

void CMarkupStatic::SetWordWrap(bool wrap)
{
    if (m_hWnd) {
        // Wrapping clears style bits 0x0C and not wrapping sets them; OnPaint treats either bit as
        // no-wrap. Without a window nothing is stored, so the call has no lasting effect.
        if (wrap)
            ModifyStyle(0x0C, 0);
        else
            ModifyStyle(0, 0x0C);
    }
    Repaint();
}

void CMarkupStatic::SetHyperlink(const std::wstring& caption, const std::wstring& target, bool isMessage)
{
    StopAnimation();
    // Caption and target are put into the tag exactly as given. A "msg" link goes to the parent
    // set by SetHyperlinkCallback, and an "href" link opens a target.
    SetText((isMessage ? L"<a msg=\"" : L"<a href=\"") + target + L"\">" + caption + L"</a>");
}

void CMarkupStatic::SetHyperlinkStyle(COLORREF link, bool linkUnderline, COLORREF hover, bool hoverUnderline)
{
    drawer_.SetNamedStyle(
        L"a:link", StaticFormat(L"color:0x%06X; text-decoration:%ls", link, linkUnderline ? L"underline" : L"none"));
    drawer_.SetNamedStyle(
        L"a:hover", StaticFormat(L"color:0x%06X; text-decoration:%ls", hover, hoverUnderline ? L"underline" : L"none"));
}

void CMarkupStatic::SetHyperlinkCallback(UINT message, LPARAM lParam)
{
    // The parent is read at the moment of the call. Called before the window exists, it sets a
    // null target, so it belongs after subclassing.
    drawer_.SetLinkMessageTarget(m_hWnd ? ::GetParent(m_hWnd) : nullptr, message, lParam);
}

void CMarkupStatic::SetImageZoom(int x, int y)
{
    zoomX_ = x;
    zoomY_ = y;
    // A picture's tag carries the zoom, so it is rebuilt at once. Text markup is not affected.
    if (imageMode_)
        RebuildImageText();
}

// ---------------------------------------------------------------------------
// Pictures

void CMarkupStatic::SetImageTag(const std::wstring& tag, SIZE size)
{
    imageTag_ = tag;
    imageMode_ = TRUE;
    imageSize_ = size;
    RebuildImageText();
}

void CMarkupStatic::RebuildImageText()
{
    if (imageTag_.empty())
        return;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    // The closing ">" is cut off so the size attributes can be added to the tag. Example: "<icon
    // idres=5>" at zoom 100 and natural size becomes "<icon idres=5 width=100% height=100%>".
    std::wstring text = imageTag_.substr(0, imageTag_.size() - 1);
    const bool natural = imageSize_.cx == -1 && imageSize_.cy == -1;
    // Zoom 0 fills the client area inside the margins, one pixel narrower as in OnPaint's
    // available width. A given size is scaled with MulDiv, so 32 at zoom 150 gives 48.
    if (zoomX_ == 0)
        text += StaticFormat(L" width=%d", client.right - client.left - 2 * marginX_ - 1);
    else if (natural)
        text += StaticFormat(L" width=%d%%", zoomX_);
    else
        text += StaticFormat(L" width=%d", MulDiv(imageSize_.cx, zoomX_, 100));
    if (zoomY_ == 0)
        text += StaticFormat(L" height=%d", client.bottom - client.top - 2 * marginY_);
    else if (natural)
        text += StaticFormat(L" height=%d%%", zoomY_);
    else
        text += StaticFormat(L" height=%d", MulDiv(imageSize_.cy, zoomY_, 100));
    text += L">";
    // imageMode_ stays TRUE here. Only OnSetText clears it, which also turns off the text-colour
    // wrapping and the no-wrap widening in OnPaint.
    SetText(text);
}

void CMarkupStatic::SetIcon(UINT id, SIZE size)
{
    StopAnimation();
    SetImageTag(StaticFormat(L"<icon idres=%u>", id), size);
}

void CMarkupStatic::SetIconHandle(HICON icon)
{
    StopAnimation();
    SetImageTag(L"<icon handle=" + StaticHandleText(icon) + L">", SIZE{-1, -1});
}

void CMarkupStatic::SetBitmap(UINT id, COLORREF mask)
{
    StopAnimation();
    SetImageTag(StaticFormat(L"<bmp idres=%u", id) + StaticMaskPart(mask) + L">", SIZE{-1, -1});
}

void CMarkupStatic::SetBitmapHandle(HBITMAP bitmap, COLORREF mask)
{
    StopAnimation();
    SetImageTag(L"<bmp handle=" + StaticHandleText(bitmap) + StaticMaskPart(mask) + L">", SIZE{-1, -1});
}

void CMarkupStatic::SetAnimation(UINT id, SIZE frame, COLORREF mask)
{
    // Unlike the other builders this one does not stop the timer first. SetAnimationSpeed keeps a
    // timer already running at the same period and restarts it otherwise; a period of 0 leaves no
    // timer.
    SetImageTag(StaticFormat(L"<ilst index=0 idres=%u", id) + StaticMaskPart(mask) + StaticFramePart(frame) +
                    L" speed=1>",
                SIZE{-1, -1});
    SetAnimationSpeed(animationPeriod_);
}

void CMarkupStatic::SetAnimationHandle(HANDLE list, SIZE frame, COLORREF mask)
{
    SetImageTag(L"<ilst index=0 handle=" + StaticHandleText(list) + StaticMaskPart(mask) + StaticFramePart(frame) +
                    L" speed=1>",
                SIZE{-1, -1});
    SetAnimationSpeed(animationPeriod_);
}

void CMarkupStatic::SetImageListImage(UINT id, int index, SIZE frame, COLORREF mask)
{
    StopAnimation();
    SetImageTag(StaticFormat(L"<ilst index=%d idres=%u", index, id) + StaticMaskPart(mask) + StaticFramePart(frame) +
                    L">",
                SIZE{-1, -1});
}

void CMarkupStatic::SetImageListImageHandle(HANDLE list, int index, SIZE frame, COLORREF mask)
{
    StopAnimation();
    SetImageTag(StaticFormat(L"<ilst index=%d handle=", index) + StaticHandleText(list) + StaticMaskPart(mask) +
                    StaticFramePart(frame) + L">",
                SIZE{-1, -1});
}

void CMarkupStatic::SetAnimationSpeed(UINT period)
{
    // A repeated call at the current period leaves the running timer alone.
    if (period == animationPeriod_ && animationTimer_)
        return;
    StopAnimation();
    animationPeriod_ = period;
    // With no window the period is only stored. SetAnimation applies it again later.
    if (period && m_hWnd)
        animationTimer_ = SetTimer(kAnimationTimer, period);
}

void CMarkupStatic::StopAnimation()
{
    // The timer is killed only while the window exists. The id is cleared in every case so a later
    // SetAnimationSpeed starts anew.
    if (animationTimer_ && m_hWnd)
        KillTimer(kAnimationTimer);
    animationTimer_ = 0;
}

// ---------------------------------------------------------------------------
// Painting

void CMarkupStatic::Repaint()
{
    // Every setter ends here. Before the window exists, or after it is destroyed, only state
    // changes.
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // Without a region the control is invalidated, erased and painted at once.
    if (!region_) {
        Invalidate(TRUE);
        UpdateWindow();
        return;
    }
    // With a region, the parent's area under the control is painted again too. This way the pixels
    // outside the region show the parent and not an old frame.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (CWnd* parent = GetParent()) {
        RECT rect;
        GetWindowRect(&rect);
        parent->ScreenToClient(&rect);
        parent->InvalidateRect(&rect, TRUE);
        parent->UpdateWindow();
    }
}

BOOL CMarkupStatic::OnEraseBkgnd(CDC*)
{
    // OnPaint and PaintMarkup cover the whole client area, so the background is never erased
    // first.
    return TRUE;
}

void CMarkupStatic::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left, height = client.bottom - client.top;

    // The background, made again on each paint.
    HDC memory = CreateCompatibleDC(dc);
    // The background bitmap is made again on every paint, at least 1 by 1 pixel, even when the
    // client area is empty.
    DropBackground();
    background_ = CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1));
    HGDIOBJ previous = SelectObject(memory, background_);
    // Transparent mode copies what the paint DC holds under the control. Every other mode paints
    // the fill effect of the three background colours.
    if (bkMode_ == 1)
        BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    else
        drawer_.GetDrawManager().FillEffect(memory, fillEffect_, client, bkBegin_, bkMiddle_, bkEnd_, granularity_, 5);
    SelectObject(memory, previous);
    DeleteDC(memory);

    std::wstring text = text_;
    // Title point mode is on only while markup that contains "Segoe UI size=18" is measured.
    const bool title = text.find(L"Segoe UI size=18") != std::wstring::npos;
    if (title)
        SetTitlePointMode(true);
    // Only the local copy is wrapped, so text_ and WM_GETTEXT keep the markup as it was set.
    // Pictures are never coloured.
    if (!imageMode_ && textColor_ != kNoColor)
        text = StaticFormat(L"<font color=0x%06X>", textColor_) + text + L"</font>";
    const int available = width - 2 * marginX_ - 1;
    const DWORD style = GetStyle();
    // Style bit 0x04 or 0x08 sets a wrap width of 0, so lines are not wrapped at the client width.
    const bool noWrap = (style & 0x04) || (style & 0x08);
    drawer_.SetWrapWidth(noWrap ? 0 : available);
    outputSize_ = drawer_.MeasureMarkup(dc, text);
    if (title)
        SetTitlePointMode(false);
    if (!imageMode_ && noWrap)
        outputSize_.cx = std::max<LONG>(outputSize_.cx, available);
    // The laid-out size is clipped to the client area, so textRect_ never extends past it.
    const int w = std::min<int>(outputSize_.cx, width), h = std::min<int>(outputSize_.cy, height);

    int align = align_;
    // With no horizontal bits, the low two style bits 0, 1, 2 and 3 give 1, 3, 2 and 0; a 0 then
    // falls to the left-aligned default below. With no vertical bits, style bit 0x200 centres
    // vertically and any other style sets top.
    if ((align & 3) == 0) {
        static const int kFromStyle[4] = {1, 3, 2, 0};
        align |= kFromStyle[style & 3];
    }
    if ((align & 12) == 0)
        align |= (style & 0x200) ? 12 : 4;
    int x, y;
    switch (align & 3) {
    case 2:
        // Right and bottom alignment keep the margin, but centring ignores it. Example: width 200,
        // w 120, marginX_ 5 gives x 75 for right and 40 for centre.
        x = client.left + width - w - marginX_;
        break;
    case 3:
        x = client.left + (width - w) / 2;
        break;
    default:
        x = client.left + marginX_;
    }
    switch (align & 12) {
    case 8:
        y = client.top + height - h - marginY_;
        break;
    case 12:
        y = client.top + (height - h) / 2;
        break;
    default:
        y = client.top + marginY_;
    }
    // textRect_ is both where the markup is drawn and the area where a click is passed to the
    // drawer.
    textRect_ = RECT{x, y, x + w, y + h};
    PaintMarkup(dc);
    ::EndPaint(m_hWnd, &paint);
}

void CMarkupStatic::PaintMarkup(HDC target)
{
    if (!m_hWnd)
        return;
    // The timer and hot-link paths pass no DC, so the window DC is taken here and released at the
    // end.
    HDC dc = target ? target : ::GetDC(m_hWnd);
    RECT client;
    GetClientRect(&client);
    const int width = std::max<int>(client.right - client.left, 1), height = std::max<int>(client.bottom, 1);
    HDC back = CreateCompatibleDC(dc);
    HDC composed = CreateCompatibleDC(dc);
    // Background and markup are composed off screen, and the window gets one finished copy.
    HBITMAP composedBitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ previousComposed = SelectObject(composed, composedBitmap);
    // A mirrored window's DC mirrors what is copied into it; composing in the
    // same layout keeps the glyphs readable.
    SetLayout(composed, GetLayout(dc));
    // With no bitmap, the composition is filled with the begin colour. This happens before the
    // first paint or after a setter or resize dropped the bitmap.
    if (background_) {
        HGDIOBJ previousBack = SelectObject(back, background_);
        BitBlt(composed, 0, 0, width, height, back, 0, 0, SRCCOPY);
        SelectObject(back, previousBack);
    } else {
        HBRUSH brush = CreateSolidBrush(bkBegin_);
        FillRect(composed, &client, brush);
        DeleteObject(brush);
    }
    // A disabled control draws the markup twice. First it draws one pixel down and right in the
    // highlight colour, then in place in the shadow colour, which stays the greyed colour
    // afterwards.
    if (!enabled_) {
        drawer_.SetGreyedColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT shifted = textRect_;
        OffsetRect(&shifted, 1, 1);
        drawer_.RenderMarkup(composed, shifted);
        drawer_.SetGreyedColor(GetSysColor(COLOR_BTNSHADOW));
    }
    drawer_.RenderMarkup(composed, textRect_);
    // The region clips both the copy and the frame. FrameRgn draws the frame inside it with
    // frameWidth_ and frameHeight_, while FrameRect without a region ignores those sizes.
    if (region_)
        SelectClipRgn(dc, region_);
    BitBlt(dc, 0, 0, width, height, composed, 0, 0, SRCCOPY);
    if (region_) {
        if (frameBrush_)
            FrameRgn(dc, region_, frameBrush_, frameWidth_, frameHeight_);
        SelectClipRgn(dc, nullptr);
    } else if (frameBrush_) {
        FrameRect(dc, &client, frameBrush_);
    }
    // The bitmap is selected out before it is deleted, because a bitmap still selected into a DC
    // cannot be deleted.
    SelectObject(composed, previousComposed);
    DeleteObject(composedBitmap);
    DeleteDC(composed);
    DeleteDC(back);
    if (!target)
        ::ReleaseDC(m_hWnd, dc);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CMarkupStatic::OnSetText(WPARAM, LPARAM lParam)
{
    // This handler does not call the default procedure, so the window's own text is never changed.
    // Any WM_SETTEXT leaves image mode, and a null text becomes empty markup.
    imageMode_ = FALSE;
    SetText(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
    return 0;
}

LRESULT CMarkupStatic::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    const auto size = static_cast<size_t>(wParam);
    if (!buffer || size == 0)
        return 0;
    // The answer holds at most size - 1 characters plus the terminator. The return value is the
    // number of characters copied, as WM_GETTEXT expects.
    const size_t count = std::min(text_.size(), size - 1);
    std::wmemcpy(buffer, text_.data(), count);
    buffer[count] = L'\0';
    return static_cast<LRESULT>(count);
}

LRESULT CMarkupStatic::OnGetTextLength(WPARAM, LPARAM)
{
    return static_cast<LRESULT>(text_.size());
}

LRESULT CMarkupStatic::OnSetFont(WPARAM wParam, LPARAM)
{
    ApplyFont(reinterpret_cast<HFONT>(wParam));
    return 0;
}

LRESULT CMarkupStatic::OnGetFont(WPARAM, LPARAM)
{
    // The handle last applied through ApplyFont. The control does not delete it.
    return reinterpret_cast<LRESULT>(font_);
}

void CMarkupStatic::OnSize(UINT, int, int)
{
    // An automatic rounded region is rebuilt at the new size. An explicit region is deleted,
    // because it no longer fits the window.
    Default();
    if (autoRegion_)
        SetRoundedRegion(cornerWidth_, cornerHeight_);
    else if (region_)
        SetRegion(nullptr);
    // The fill-effect bitmap depends on the size, so an opaque background is dropped here.
    if (bkMode_ != 1)
        DropBackground();
    Repaint();
}

void CMarkupStatic::OnEnable(BOOL enable)
{
    Default();
    enabled_ = enable;
    // The drawer's enabled state controls the greyed borders and skipped backgrounds in its
    // tables. enabled_ controls the embossed drawing and link handling here.
    drawer_.SetEnabled(enable != FALSE);
    Repaint();
}

void CMarkupStatic::OnMouseMove(UINT, CPoint)
{
    // Hover tracking for this window starts before the default handling runs.
    hover_.Track(m_hWnd);
    Default();
}

BOOL CMarkupStatic::OnSetCursor(CWnd*, UINT, UINT)
{
    // A disabled control never gives its cursor to links. When the drawer reports the point
    // handled, the default cursor is not set.
    if (enabled_) {
        POINT point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (drawer_.HandleMouseMove(point))
            return TRUE;
    }
    return static_cast<BOOL>(Default());
}

void CMarkupStatic::OnMouseLeave()
{
    hover_.Left();
    POINT point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    // The pointer is now outside the control, so passing its position lets the drawer drop any
    // hover state.
    drawer_.HandleMouseMove(point);
}

void CMarkupStatic::OnLButtonDown(UINT, CPoint point)
{
    // Clicks outside the laid-out markup, or while disabled, are not passed to the drawer.
    if (enabled_ && ::PtInRect(&textRect_, point))
        drawer_.HandleClick(point);
    Default();
}

void CMarkupStatic::OnTimer(UINT_PTR id)
{
    // While the control is disabled the timer keeps running, but frames are not advanced. Each
    // frame is painted straight to the window DC with no invalidation.
    if (id == kAnimationTimer && enabled_) {
        drawer_.AdvanceAnimations();
        PaintMarkup(nullptr);
    }
    Default();
}

LRESULT CMarkupStatic::OnHotLink(WPARAM, LPARAM)
{
    PaintMarkup(nullptr);
    return 1;
}
