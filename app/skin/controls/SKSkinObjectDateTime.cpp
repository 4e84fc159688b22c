/*
 * Skins the date-time picker by reusing the combo box's paint path, with its own state rules and
 * its own border and button drawing. DrawComboBox fills the background and lets the control print
 * itself into a buffer. It then adds the skin border, or on common controls older than 6.10 its
 * own drop-down button, plus the "no date" check box. A left click on the button strip is turned
 * into Alt+Down, and RefreshSkinMetrics hands the skin colours to the drop-down calendar.
 */
#include "app/skin/controls/SKSkinObjectDateTime.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "app/skin/schema/SKThemeButton.h"
#include "app/skin/schema/SKThemeComboBox.h"
#include "win/controls.h"
#include "win/datetime.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/listbox.h"
#include "win/message.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectDateTime, CSKSkinObjectComboBox)

BEGIN_MESSAGE_MAP(CSKSkinObjectDateTime, CSKSkinObjectComboBox)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectDateTime::OnDateTimeCreate)
ON_MESSAGE(WM_LBUTTONDOWN, &CSKSkinObjectDateTime::OnDateTimeLButtonDown)
END_MESSAGE_MAP()

CSKSkinObjectDateTime::CSKSkinObjectDateTime() = default;

CSKSkinObjectDateTime::~CSKSkinObjectDateTime() = default;

void CSKSkinObjectDateTime::OnSkinChanged(BOOL previousState, BOOL newState)
{
    // This goes straight to the frame's handler.
    CSKSkinObjectFrame::OnSkinChanged(previousState, newState);
}

void CSKSkinObjectDateTime::RefreshSkinMetrics()
{
    CSKSkinObjectFrame::RefreshSkinMetrics();
    const struct {
        int index;
        int color;
    } colors[] = {{MCSC_BACKGROUND, COLOR_WINDOW},     {MCSC_MONTHBK, COLOR_WINDOW},
                  {MCSC_TEXT, COLOR_WINDOWTEXT},       {MCSC_TITLEBK, COLOR_ACTIVECAPTION},
                  {MCSC_TITLETEXT, COLOR_CAPTIONTEXT}, {MCSC_TRAILINGTEXT, COLOR_GRAYTEXT}};
    // Each of the six calendar colour slots gets the matching skin system colour through
    // DTM_SETMCCOLOR.
    for (const auto& entry : colors)
        ::SendMessageW(m_hWnd, DTM_SETMCCOLOR, WPARAM(entry.index), LPARAM(GetColor(entry.color)));
}

int CSKSkinObjectDateTime::GetComboState()
{
    if (!::IsWindowEnabled(m_hWnd))
        return 4;
    // Unlike the combo box, there is no pressed state: only disabled, hot or normal.
    return m_hot || ::GetCapture() == m_hWnd ? 2 : 1;
}

LRESULT CSKSkinObjectDateTime::OnDateTimeCreate(WPARAM wParam, LPARAM lParam)
{
    // No border styles are stripped, unlike the combo box, because DrawFrame keys its skinned
    // border off WS_EX_CLIENTEDGE.
    if (PassOn(WM_CREATE, wParam, lParam) == -1)
        return -1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSKSkinObjectDateTime::OnDateTimeLButtonDown(WPARAM wParam, LPARAM lParam)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The strip is one scroll-bar width at the right. With a 120-pixel client and SM_CXVSCROLL 17,
    // that is x 103..120.
    const RECT strip{client.right - ::GetSystemMetrics(SM_CXVSCROLL), client.top, client.right, client.bottom};
    const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    // Clicks when disabled, in up-down style, or outside the strip go on as ordinary clicks.
    if (::IsWindowEnabled(m_hWnd) && !(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & DTS_UPDOWN) &&
        ::PtInRect(&strip, point)) {
        ::SetFocus(m_hWnd);
        // The control's own procedure, as the keyboard would reach it.
        if (m_oldProcedure)
            return ::CallWindowProcW(m_oldProcedure, m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0);
        // Without a stored old procedure, the Alt+Down key is passed on instead.
        return PassOn(WM_SYSKEYDOWN, VK_DOWN, 0);
    }
    return PassOn(WM_LBUTTONDOWN, wParam, lParam);
}

void CSKSkinObjectDateTime::DrawFrame(CDC* dc)
{
    CSKSkinManagerClass* skinClass = GetSkinClass();
    CSKSkinManagerSchema* schema = GetSchema();
    // Anything other than a client-edge window with an image background falls back to the frame's
    // border.
    if (!dc || !skinClass || !schema || !(DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE) ||
        skinClass->GetThemeEnumValue(kSKComboPartWhole, GetComboState(), kSKPropBgType, 0) != 0) {
        CSKSkinObjectFrame::DrawFrame(dc);
        return;
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    ::OffsetRect(&window, -window.left, -window.top);
    const int saved = ::SaveDC(dc->GetSafeHdc());
    ::ExcludeClipRect(dc->GetSafeHdc(), window.left + 2, window.top + 2, window.right - 2, window.bottom - 2);
    schema->PaintBackground(dc->GetSafeHdc(), skinClass, kSKComboPartWhole, GetComboState(), &window);
    ::RestoreDC(dc->GetSafeHdc(), saved);
}

void CSKSkinObjectDateTime::DrawComboBox(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    CSKBufferDC buffer(dc->GetSafeHdc(), r);
    HDC hdc = buffer.GetSafeHdc();
    const BOOL enabled = ::IsWindowEnabled(m_hWnd);
    // A disabled picker uses the button-face colour. The brush is created here and deleted at the
    // end of this method.
    const COLORREF bk = GetColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    HBRUSH bkBrush = ::CreateSolidBrush(bk);
    ::FillRect(hdc, &r, bkBrush);
    m_paintingThrough = 1;
    // lParam 0 carries no PRF_CLIENT flag, and the flag is also set, so the combo box's print
    // handler passes this on rather than recursing.
    PassOn(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), 0);
    m_paintingThrough = 0;
    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    const int state = GetComboState();
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // Common controls older than 6.10 draw their own button. It is erased here and replaced by the
    // skinned one further down.
    const BOOL ownButton = SKCommonControlsVersion() < 0x6000A;
    if (schema && skinClass) {
        if (ownButton) {
            CSKSkinManagerMetrics* metrics = GetMetrics();
            const int sysw = metrics && metrics->m_systemVScrollWidth ? metrics->m_systemVScrollWidth
                                                                      : ::GetSystemMetrics(SM_CXVSCROLL);
            const RECT strip{r.right - sysw - 3, r.top, r.right, r.bottom};
            ::FillRect(hdc, &strip, bkBrush);
        } else {
            const int bgType = skinClass->GetThemeEnumValue(kSKComboPartWhole, state, kSKPropBgType, 0);
            if (bgType == 0) {
                const int saved = ::SaveDC(hdc);
                ::ExcludeClipRect(hdc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
                schema->PaintBackground(hdc, skinClass, kSKComboPartWhole, state, &r);
                ::RestoreDC(hdc, saved);
            } else if (bgType == 1) {
                // Inside the border line, a one-pixel line in the background colour separates the
                // border from the content.
                SKComboLine(hdc, r,
                            skinClass->GetThemeColor(kSKComboPartWhole, state, kSKPropBorderColor, COLORREF(-1)));
                RECT inner = r;
                ::InflateRect(&inner, -1, -1);
                SKComboLine(hdc, inner, bk);
            }
        }
    }
    ::SelectClipRgn(hdc, nullptr);
    if ((style & DTS_SHOWNONE) && schema) {
        RECT box = r;
        ::InflateRect(&box, -1, -1);
        // The check box is a square as tall as the client less 2. With a 24-pixel height, the box
        // is 1..23, and a 13-pixel glyph starts at x (1+23-13)/2 = 5.
        box.right = box.left + (box.bottom - box.top);
        ::FillRect(hdc, &box, bkBrush);
        if (CSKSkinManagerClass* button = m_manager ? m_manager->LookupSkinClass(this, L"BUTTON") : nullptr) {
            SIZE glyph{13, 13};
            // A failed size query or an empty size falls back to 13 by 13.
            if (!button->GetThemePartSize(kSKButtonPartCheckBox, kSKCheckUncheckedNormal, nullptr, 1, &glyph) ||
                glyph.cx <= 0 || glyph.cy <= 0)
                glyph = SIZE{13, 13};
            const int x = (box.left + box.right - glyph.cx) / 2;
            const int y = (box.top + box.bottom - glyph.cy) / 2;
            const RECT where{x, y, x + glyph.cx, y + glyph.cy};
            SYSTEMTIME time{};
            // GDT_NONE means no date is set, so the box is drawn unchecked.
            const BOOL none = ::SendMessageW(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time)) == GDT_NONE;
            const int checkState = none ? (enabled ? kSKCheckUncheckedNormal : kSKCheckUncheckedDisabled)
                                        : (enabled ? kSKCheckCheckedNormal : kSKCheckCheckedDisabled);
            schema->PaintBackground(hdc, button, kSKButtonPartCheckBox, checkState, &where);
        }
    }
    // The skinned drop-down button is drawn only on the older controls and not in up-down style.
    if (!(style & DTS_UPDOWN) && ownButton && schema && skinClass) {
        const RECT button{r.right - ::GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom};
        ::FillRect(hdc, &button, bkBrush);
        schema->PaintBackground(hdc, skinClass, kSKComboPartDropDown, state, &button);
    }
    ::DeleteObject(bkBrush);
}
