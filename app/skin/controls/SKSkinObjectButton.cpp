/*
 * Skins a Win32 button control. Messages that change its look are passed on to the control,
 * sometimes with the window briefly marked invisible, and are followed by a repaint. Painting
 * reaches OnDraw, which buffers every case except dialog group boxes, fills the background and
 * calls DrawButton. DrawButton turns the style and the control's check, push, hover and enabled
 * state into a theme part and state, paints the matching skin background into a rectangle from
 * GetButtonRect, and hands over to DrawButtonText for the caption or image and the focus
 * rectangle. Between messages m_hot and m_pushed keep the hover and BM_SETSTATE state, while the
 * style is read again on each call.
 */
#include "app/skin/controls/SKSkinObjectButton.h"

#include <algorithm>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// The caption rectangle of each button type up to the push box.
constexpr int kButtonCaptionKinds[11] = {7, 7, 3, 3, 4, 3, 3, 5, 0, 4, 0};

// Checkbox types are BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE and BS_AUTO3STATE; the radio types
// below are BS_RADIOBUTTON and BS_AUTORADIOBUTTON.
bool ButtonIsCheckType(int type)
{
    return type == 2 || type == 3 || type == 5 || type == 6;
}

bool ButtonIsRadioType(int type)
{
    return type == 4 || type == 9;
}

// Horizontal: 0 left, 1 right, 2 centre; vertical: 0 top, 1 bottom, 2 centre.
int ButtonHorzAlign(DWORD style, BOOL push)
{
    // BS_CENTER is BS_LEFT plus BS_RIGHT, so the mask leaves four cases. With neither bit set, a
    // push button centres and any other button aligns left.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        return 0;
    case BS_RIGHT:
        return 1;
    case BS_CENTER:
        return 2;
    default:
        return push ? 2 : 0;
    }
}

int ButtonVertAlign(DWORD style)
{
    // BS_VCENTER is BS_TOP plus BS_BOTTOM; neither bit or both bits give the centre.
    switch (style & BS_VCENTER) {
    case BS_TOP:
        return 0;
    case BS_BOTTOM:
        return 1;
    default:
        return 2;
    }
}

SIZE ButtonImageSize(HANDLE image, bool icon)
{
    SIZE size{0, 0};
    if (!image)
        return size;
    if (!icon) {
        BITMAP bitmap{};
        if (::GetObjectW(image, sizeof(bitmap), &bitmap))
            size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
        return size;
    }
    // GetIconInfo creates bitmaps that the caller owns, so both are deleted below once it has
    // succeeded.
    ICONINFO info{};
    if (!::GetIconInfo(static_cast<HICON>(image), &info))
        return size;
    BITMAP bitmap{};
    if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) {
        size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
    } else if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof(bitmap), &bitmap)) {
        // A monochrome icon: the mask holds the AND and XOR halves.
        size = SIZE{bitmap.bmWidth, bitmap.bmHeight / 2};
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return size;
}

}  // namespace

// In the map below, focus, style, check and capture changes share one handler that passes the
// message on and repaints.
IMPLEMENT_DYNCREATE(CSKSkinObjectButton, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectButton, CSKSkinObjectFrame)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectButton::OnButtonEraseBkgnd)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectButton::OnButtonCreate)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectButton::OnButtonMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectButton::OnButtonMouseLeave)
ON_MESSAGE(WM_SETFOCUS, &CSKSkinObjectButton::OnButtonPassAndInvalidate)
ON_MESSAGE(WM_KILLFOCUS, &CSKSkinObjectButton::OnButtonPassAndInvalidate)
ON_MESSAGE(BM_SETSTYLE, &CSKSkinObjectButton::OnButtonPassAndInvalidate)
ON_MESSAGE(BM_SETCHECK, &CSKSkinObjectButton::OnButtonPassAndInvalidate)
ON_MESSAGE(WM_CAPTURECHANGED, &CSKSkinObjectButton::OnButtonPassAndInvalidate)
ON_MESSAGE(WM_ENABLE, &CSKSkinObjectButton::OnButtonEnable)
ON_MESSAGE(WM_UPDATEUISTATE, &CSKSkinObjectButton::OnButtonUpdateUIState)
ON_MESSAGE(BM_SETSTATE, &CSKSkinObjectButton::OnButtonSetState)
ON_MESSAGE(WM_SETTEXT, &CSKSkinObjectButton::OnButtonSetText)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectButton::OnButtonPrintClient)
END_MESSAGE_MAP()

CSKSkinObjectButton::CSKSkinObjectButton()
{
    m_themeClassName = L"BUTTON";
    m_colorMessage = WM_CTLCOLORBTN;
}

CSKSkinObjectButton::~CSKSkinObjectButton() = default;

void CSKSkinObjectButton::OnSkinChanged(BOOL previousState, BOOL newState)
{
    CSKSkinObjectFrame::OnSkinChanged(previousState, newState);
    // A skin switch drops the hover and BM_SETSTATE press, so neither survives into the new look.
    m_hot = 0;
    m_pushed = 0;
}

int CSKSkinObjectButton::GetButtonType() const
{
    // BS_TYPEMASK keeps the low four style bits, giving a type from 0 to 15.
    return int(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & BS_TYPEMASK);
}

BOOL CSKSkinObjectButton::IsPushButton() const
{
    const int type = GetButtonType();
    // BS_PUSHLIKE makes a checkbox or radio button draw as a push button. GetPartAndState then
    // shows its check as the pressed state 3.
    return type == 0 || type == 1 || (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & BS_PUSHLIKE) != 0;
}

int CSKSkinObjectButton::CaptionKind() const
{
    const int type = GetButtonType();
    if (IsPushButton())
        return kRectPushContent;
    // Push-like buttons use the push content rectangle. Other types index the table, so a radio
    // button (4) takes entry 4, and types above 10, which the table lacks, also fall back to the
    // push content.
    return type <= 10 ? kButtonCaptionKinds[type] : kRectPushContent;
}

// Hook filters.

BOOL CSKSkinObjectButton::HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result)
{
    // When IsSkinnedType is false, every message is left to the control by returning FALSE.
    if (!IsSkinnedType())
        return FALSE;
    return CSKSkinObjectFrame::HandleMessage(message, wParam, lParam, result);
}

BOOL CSKSkinObjectButton::HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result)
{
    if (!IsSkinnedType())
        return FALSE;
    // A paint message that carries a device context in wParam is drawn straight into it, with
    // WM_PRINTCLIENT answering 1 and WM_PAINT 0. A zero wParam goes on to the frame.
    if ((message == WM_PAINT || message == WM_PRINTCLIENT) && wParam) {
        OnDraw(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        result = message == WM_PRINTCLIENT ? 1 : 0;
        return TRUE;
    }
    return CSKSkinObjectFrame::HandleDefaultProcMessage(message, wParam, lParam, result);
}

BOOL CSKSkinObjectButton::CanHandleInDefaultProc(UINT message)
{
    // Timers are never handled here. For a Windows Forms button, only the messages from
    // WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC go on to the frame's decision.
    if (message == WM_TIMER)
        return FALSE;
    if (IsWindowsForms() && (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC))
        return FALSE;
    return CSKSkinObjectFrame::CanHandleInDefaultProc(message);
}

// Messages.

template <typename Call> LRESULT CSKSkinObjectButton::WithoutVisibleBit(Call call)
{
    // A hidden window needs no toggle. Otherwise WS_VISIBLE is cleared for the call, so the
    // control's own processing sees a hidden window. The bit is then set again on the style as it
    // stands after the call, which keeps any other bit the call changed.
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    if (!(style & WS_VISIBLE))
        return call();
    // The frame ignores the style changes of the toggle.
    ++m_recalcNesting;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(style & ~WS_VISIBLE));
    const LRESULT result = call();
    ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) | WS_VISIBLE));
    --m_recalcNesting;
    return result;
}

LRESULT CSKSkinObjectButton::OnButtonEraseBkgnd(WPARAM, LPARAM)
{
    // Claims the erase without erasing; OnDraw fills the background instead.
    return TRUE;
}

LRESULT CSKSkinObjectButton::OnButtonCreate(WPARAM wParam, LPARAM lParam)
{
    // Returning -1 makes window creation fail, as the WM_CREATE convention requires.
    if (OnCreateFrame(wParam, lParam) == -1)
        return -1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

void CSKSkinObjectButton::TrackHot(int x, int y)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const POINT point{x, y};
    // A client rectangle always starts at 0,0, so the (-1, -1) used on leave always falls outside
    // it and clears the hot state.
    const int hot = ::PtInRect(&client, point) ? 1 : 0;
    ChangeHotElement(m_hot, hot);
}

LRESULT CSKSkinObjectButton::OnButtonMouseMove(WPARAM wParam, LPARAM lParam)
{
    // Group boxes take no hover, and their moves are not passed on to the control.
    if (GetButtonType() == BS_GROUPBOX)
        return 0;
    const LRESULT result = PassOn(WM_MOUSEMOVE, wParam, lParam);
    // The coordinates go through short to keep their sign: a captured move 5 pixels left of the
    // window arrives as 0xFFFB and becomes -5.
    TrackHot(short(LOWORD(lParam)), short(HIWORD(lParam)));
    return result;
}

LRESULT CSKSkinObjectButton::OnButtonMouseLeave(WPARAM wParam, LPARAM lParam)
{
    if (GetButtonType() == BS_GROUPBOX)
        return 0;
    // The control sees the leave itself, not a made-up move.
    const LRESULT result = PassOn(WM_MOUSELEAVE, wParam, lParam);
    TrackHot(-1, -1);
    return result;
}

LRESULT CSKSkinObjectButton::OnButtonPassAndInvalidate(WPARAM wParam, LPARAM lParam)
{
    // One handler serves several messages, so the message being dispatched comes from
    // CurrentDescriptorMessage rather than a fixed value.
    const LRESULT result = PassOn(CurrentDescriptorMessage(), wParam, lParam);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

LRESULT CSKSkinObjectButton::OnButtonEnable(WPARAM, LPARAM)
{
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSKSkinObjectButton::OnButtonUpdateUIState(WPARAM wParam, LPARAM lParam)
{
    // DefWindowProc records the new accelerator and focus cue flags, which DrawButtonText reads
    // back with WM_QUERYUISTATE.
    const LRESULT result = ::DefWindowProcW(m_hWnd, WM_UPDATEUISTATE, wParam, lParam);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

LRESULT CSKSkinObjectButton::OnButtonSetState(WPARAM wParam, LPARAM lParam)
{
    WithoutVisibleBit([&] { return PassOn(BM_SETSTATE, wParam, lParam); });
    // Stored after the pass-on. GetPartAndState also asks BM_GETSTATE, so either source gives the
    // pushed look.
    m_pushed = wParam != 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSKSkinObjectButton::OnButtonSetText(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = WithoutVisibleBit([&] { return OnSetText(wParam, lParam); });
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

void CSKSkinObjectButton::DrawClient(CDC* dc)
{
    OnDraw(dc);
}

LRESULT CSKSkinObjectButton::OnButtonPrintClient(WPARAM wParam, LPARAM lParam)
{
    // Without PRF_CLIENT the control handles the print itself. With it, the skinned drawing goes
    // into the DC in wParam and the handler returns 1.
    if (!(lParam & PRF_CLIENT))
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    OnDraw(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

// Drawing.

void CSKSkinObjectButton::OnDraw(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // Dialog group boxes draw straight into the DC. Every other case draws into a buffer that is
    // first filled with the button background.
    if (GetButtonType() == BS_GROUPBOX && !IsWindowsForms()) {
        // Unbuffered and unfilled: the dialog shows through.
        HGDIOBJ previous = font ? ::SelectObject(dc->GetSafeHdc(), font) : nullptr;
        dc->SetBkColor(GetColor(COLOR_BTNFACE));
        DrawButton(dc, client);
        if (previous)
            ::SelectObject(dc->GetSafeHdc(), previous);
        return;
    }
    CSKBufferDC buffer(dc->GetSafeHdc(), client);
    FillBackground(&buffer, &client, WM_CTLCOLORBTN);
    // Selecting the WM_GETFONT font makes the text measure and draw in the control's font. With no
    // font the DC keeps its own, and any replaced font is restored afterwards.
    HGDIOBJ previous = font ? ::SelectObject(buffer.GetSafeHdc(), font) : nullptr;
    buffer.SetBkMode(TRANSPARENT);
    DrawButton(&buffer, client);
    if (previous)
        ::SelectObject(buffer.GetSafeHdc(), previous);
}

void CSKSkinObjectButton::GetPartAndState(int* part, int* state)
{
    *part = 0;
    *state = 0;
    // Types that match no branch below, such as BS_USERBUTTON, keep part 0. DrawButton then paints
    // no skin background for them.
    const int type = GetButtonType();
    const BOOL enabled = ::IsWindowEnabled(m_hWnd);
    // The control's own pushed look (a mouse press or the space bar) counts
    // as much as the last BM_SETSTATE.
    const BOOL pushed = m_pushed || (::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    // Mouse capture by this window, as during a press-and-drag, also counts as hot.
    const BOOL hot = m_hot || ::GetCapture() == m_hWnd;
    const LRESULT check = ::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0);
    if (IsPushButton()) {
        *part = kPartPush;
        // The first matching condition wins: disabled gives 4, pushed 3, hot 2, checked 3, default
        // button 5, and anything else 1. A default button under the mouse therefore shows 2, not
        // 5.
        if (!enabled)
            *state = 4;
        else if (pushed)
            *state = 3;
        else if (hot)
            *state = 2;
        else if (check)
            *state = 3;
        else if (type == BS_DEFPUSHBUTTON)
            *state = 5;
        else
            *state = 1;
        return;
    }
    // The base state is 3 when enabled and pushed, 4 when disabled (even if pushed), 2 when hot,
    // and otherwise 1.
    const int base = enabled && pushed ? 3 : !enabled ? 4 : hot ? 2 : 1;
    if (ButtonIsCheckType(type)) {
        *part = kPartCheck;
        *state = base;
        // Any check adds 4, and an indeterminate three-state box adds 4 more: a hot indeterminate
        // BS_3STATE box gives 2 + 4 + 4 = 10.
        if (check)
            *state += 4;
        if (check == BST_INDETERMINATE && (type == BS_3STATE || type == BS_AUTO3STATE))
            *state += 4;
    } else if (ButtonIsRadioType(type)) {
        *part = kPartRadio;
        *state = base + (check ? 4 : 0);
    } else if (type == BS_GROUPBOX) {
        *part = kPartGroup;
        *state = enabled ? 1 : 2;
    }
}

void CSKSkinObjectButton::DrawButton(CDC* dc, const RECT& clientRect)
{
    int part = 0;
    int state = 0;
    GetPartAndState(&part, &state);
    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    // Without a part, a schema or a skin class no background is painted, but the caption is still
    // drawn.
    if (part && schema && skinClass) {
        RECT rect = clientRect;
        if (part == kPartCheck)
            rect = GetButtonRect(dc, clientRect, kRectCheckGlyph);
        else if (part == kPartRadio)
            rect = GetButtonRect(dc, clientRect, kRectRadioGlyph);
        else if (part == kPartGroup)
            rect = GetButtonRect(dc, clientRect, kRectGroupFrame);
        schema->PaintBackground(dc->GetSafeHdc(), skinClass, part, state, &rect);
        // The caption strip is refilled over the painted frame and widened left by one edge, so
        // the frame line does not run through the caption.
        if (part == kPartGroup) {
            RECT caption = GetButtonRect(dc, clientRect, kRectGroupCaption);
            if (!::IsRectEmpty(&caption)) {
                CSKSkinManagerMetrics* metrics = GetMetrics();
                caption.left -= metrics ? metrics->m_cxEdge : 2;
                FillBackground(dc, &caption, WM_CTLCOLORBTN);
            }
        }
    }
    DrawButtonText(dc, part, state);
}

SIZE CSKSkinObjectButton::GlyphSize(int kind)
{
    // The 13 by 13 size stays when there is no skin class or the skin class reports no positive
    // size.
    SIZE size{13, 13};
    if (CSKSkinManagerClass* skinClass = GetSkinClass()) {
        const RECT box{0, 0, 13, 13};
        SIZE drawn{0, 0};
        if (skinClass->GetThemePartSize(kind == kRectCheckGlyph ? kPartCheck : kPartRadio, 1, &box, 2, &drawn) &&
            drawn.cx > 0 && drawn.cy > 0)
            size = drawn;
    }
    return size;
}

RECT CSKSkinObjectButton::GetButtonRect(CDC* dc, const RECT& rect, int kind)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Every kind starts from the client rectangle; the rect argument is not used.
    RECT result = client;
    (void)rect;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    CSKSkinManagerMetrics* metrics = GetMetrics();
    const int cxBorder = metrics ? metrics->m_cxBorder : 1;
    const int cyBorder = metrics ? metrics->m_cyBorder : 1;
    const int cxEdge = metrics ? metrics->m_cxEdge : 2;
    const int cyEdge = metrics ? metrics->m_cyEdge : 2;
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    SIZE space{0, 0};
    if (hdc)
        ::GetTextExtentPoint32W(hdc, L" ", 1, &space);
    switch (kind) {
    case kRectUserGlyph:
    case kRectCheckGlyph:
    case kRectRadioGlyph: {
        const SIZE glyph = GlyphSize(kind);
        switch (ButtonVertAlign(style)) {
        case 2:
            // Centred example: a 20-pixel client and a 13-pixel glyph give a top of (0 + 20 - 13)
            // / 2 = 3.
            result.top = (client.top + client.bottom - glyph.cy) / 2;
            break;
        case 0:
        case 1: {
            // Top or bottom alignment centres the glyph in one text line of 1.25 space heights.
            // With space.cy at 16, h is 20 and c is 3, so the glyph starts 3 below the top, or 17
            // above the bottom.
            const int h = space.cy + space.cy / 4;
            const int c = (h - glyph.cy) / 2;
            if (ButtonVertAlign(style) == 0)
                result.top += c;
            else
                result.top = client.bottom + c - h;
            break;
        }
        }
        result.bottom = result.top + glyph.cy;
        // BS_LEFTTEXT moves the glyph to the right edge, and the text rectangle is then trimmed
        // from the right.
        if (style & BS_LEFTTEXT)
            result.left = result.right - glyph.cx;
        else
            result.right = result.left + glyph.cx;
        break;
    }
    case kRectCheckText:
    case kRectRadioText: {
        const SIZE glyph = GlyphSize(kind);
        // The text starts 3 pixels past the glyph, on the glyph's side.
        if (style & BS_LEFTTEXT)
            result.right -= glyph.cx + 3;
        else
            result.left += glyph.cx + 3;
        break;
    }
    case kRectGroupCaption: {
        const CString text = [&] {
            CString value;
            const int length = ::GetWindowTextLengthW(m_hWnd);
            if (length > 0) {
                ::GetWindowTextW(m_hWnd, value.GetBuffer(length + 1), length + 1);
                value.ReleaseBuffer();
            }
            return value;
        }();
        // No caption, or no DC to measure with, gives an empty rectangle, which DrawButton tests
        // before filling.
        if (text.IsEmpty() || !hdc) {
            ::SetRectEmpty(&result);
            break;
        }
        RECT measured{0, 0, 0, 0};
        ::DrawTextW(hdc, text, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
        // The width adds an edge on each side. For example, 40-pixel text with cxEdge 2 gives 44;
        // left-aligned with a border of 1, the caption runs from 9 to 53.
        const int width = measured.right - measured.left + 2 * cxEdge;
        result.bottom = result.top + (measured.bottom - measured.top);
        // Group captions use non-push alignment, so having no alignment bit means left.
        switch (ButtonHorzAlign(style, FALSE)) {
        case 0:
            result.left = client.left + cxBorder + 8;
            result.right = result.left + width;
            break;
        case 1:
            result.right = client.right - cxBorder - 6;
            result.left = result.right - width;
            break;
        default:
            result.left = client.left + cxBorder + (client.right - client.left - width) / 2;
            result.right = result.left + width;
            break;
        }
        break;
    }
    case kRectGroupFrame:
        // The frame starts half a space height down, so its top line runs through the middle of
        // the caption.
        result.top += space.cy / 2;
        break;
    case kRectPushContent:
    default:
        ::InflateRect(&result, -cxEdge, -cyEdge);
        break;
    }
    return result;
}

void CSKSkinObjectButton::DrawButtonText(CDC* dc, int part, int state)
{
    // Style, metrics and text are read afresh on each call. Without metrics, borders count as 1
    // pixel and edges as 2.
    HDC hdc = dc->GetSafeHdc();
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    const int type = GetButtonType();
    const BOOL push = IsPushButton();
    CSKSkinManagerMetrics* metrics = GetMetrics();
    const int cxBorder = metrics ? metrics->m_cxBorder : 1;
    const int cyBorder = metrics ? metrics->m_cyBorder : 1;
    const int cxEdge = metrics ? metrics->m_cxEdge : 2;
    const int cyEdge = metrics ? metrics->m_cyEdge : 2;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const RECT r = GetButtonRect(dc, client, CaptionKind());
    CString text;
    const int length = ::GetWindowTextLengthW(m_hWnd);
    if (length > 0) {
        ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
        text.ReleaseBuffer();
    }

    HANDLE image = nullptr;
    UINT imageKind = 0;
    SIZE content{0, 0};
    UINT format = 0;
    if (style & (BS_BITMAP | BS_ICON)) {
        const bool icon = (style & BS_ICON) != 0;
        imageKind = icon ? DST_ICON : DST_BITMAP;
        image = reinterpret_cast<HANDLE>(::SendMessageW(m_hWnd, BM_GETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, 0));
        // A bitmap or icon button without an image draws nothing, not even a focus rectangle. The
        // same holds for an empty caption below.
        if (!image)
            return;
        content = ButtonImageSize(image, icon);
    } else {
        if (text.IsEmpty())
            return;
        // Multi-line text is measured wrapped at the caption rectangle's width. Single-line text
        // is measured as one line.
        format = (style & BS_MULTILINE) ? (DT_WORDBREAK | DT_NOCLIP | DT_EDITCONTROL) : (DT_SINGLELINE | DT_NOCLIP);
        RECT measured{0, 0, r.right - r.left, 0};
        ::DrawTextW(hdc, text, -1, &measured, format | DT_CALCRECT);
        content = SIZE{measured.right - measured.left, measured.bottom - measured.top};
    }

    RECT box = r;
    // Push buttons lay out their text inside one border of the caption rectangle.
    if (push)
        ::InflateRect(&box, -cxBorder, -cyBorder);
    int x = 0;
    int y = 0;
    // x and y place images and the focus rectangle. Text is placed within box by the DT_ alignment
    // flags added here.
    switch (ButtonHorzAlign(style, push)) {
    case 0:
        x = r.left + (push ? cxBorder : 0);
        break;
    case 1:
        x = r.right - (push ? cxBorder : 0) - content.cx;
        format |= DT_RIGHT;
        break;
    default:
        // Centre example: r from 2 to 98 with content 40 wide gives x = (2 + 98 - 40) / 2 = 30.
        x = (r.left + r.right - content.cx) / 2;
        format |= DT_CENTER;
        break;
    }
    switch (ButtonVertAlign(style)) {
    case 0:
        y = r.top + (push ? cyBorder : 0);
        break;
    case 1:
        y = r.bottom - (push ? cyBorder : 0) - content.cy;
        format |= DT_BOTTOM;
        break;
    default:
        y = (r.top + r.bottom - content.cy) / 2;
        format |= DT_VCENTER;
        break;
    }

    if (image) {
        // Drawn as they are, also when the button is disabled.
        ::DrawStateW(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(image), 0, x, y, 0, 0, imageKind);
    } else if (type != BS_USERBUTTON) {
        ::SetTextColor(hdc, GetColor(COLOR_BTNTEXT));
        if (exStyle & WS_EX_RTLREADING)
            format |= DT_RTLREADING;
        const LRESULT uiState = ::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0);
        // Hides the & underlines while the window's UI state says accelerators are hidden.
        if (uiState & UISF_HIDEACCEL)
            format |= DT_HIDEPREFIX;
        // DT_VCENTER and DT_BOTTOM act only on single lines, so multi-line text gets its measured
        // rectangle at x and y instead.
        if (style & BS_MULTILINE)
            box = RECT{x, y, x + content.cx, y + content.cy};
        // Text is drawn through the skin class when there is one and a part. Otherwise it is drawn
        // with plain DrawTextW in the COLOR_BTNTEXT colour set above.
        if (CSKSkinManagerClass* skinClass = GetSkinClass(); skinClass && part)
            skinClass->DrawThemeText(hdc, part, state, text, format, &box);
        else
            ::DrawTextW(hdc, text, -1, &box, format);
    }

    // A focus rectangle is drawn only while this window has the focus and its UI state does not
    // hide focus cues.
    if (::GetFocus() != m_hWnd || (::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        return;
    RECT focus{};
    if (push) {
        focus = r;
        ::InflateRect(&focus, -cxBorder, -cyBorder);
    } else if (type == BS_USERBUTTON) {
        focus = client;
    } else {
        // The rectangle starts one border above and left of the content, extends one edge past its
        // size, and is clamped to the client.
        focus.left = std::max<int>(x - cxBorder, client.left);
        focus.top = std::max<int>(y - cyBorder, client.top);
        focus.right = std::min<int>(focus.left + content.cx + cxEdge, client.right);
        focus.bottom = std::min<int>(focus.top + content.cy + cyEdge, client.bottom);
    }
    ::SetTextColor(hdc, RGB(0, 0, 0));
    ::SetBkColor(hdc, RGB(255, 255, 255));
    ::DrawFocusRect(hdc, &focus);
}
