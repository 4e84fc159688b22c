// The search dialog's painting: the background and its bands, the search
// area with its three search-mode panels composed in one memory picture,
// the counters under the list, the busy animation's timer, and the panels'
// answers to the mouse.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"

namespace {

// Size of the search area's memory picture. The top 102 pixels are the panel strip and the rest is
// the grey band.
constexpr int kPaintAreaWidth = 715;
constexpr int kPaintAreaHeight = 175;
constexpr int kPaintStripHeight = 102;
// Panels and separators tile the strip: panel 1 spans 0 to 231, a separator 231 to 237, panel 2
// 237 to 476, a separator 476 to 482, and panel 3 482 to 713.
constexpr int kPaintSeparatorA = 231;
constexpr int kPaintSeparatorB = 476;
constexpr int kPaintSeparatorWidth = 6;
// Must equal the marker PreTranslateMessage posts with reposted button releases, or those releases
// would select panels.
constexpr WPARAM kPaintButtonUpMarker = 1234;
constexpr COLORREF kPaintWhite = RGB(255, 255, 255);
constexpr COLORREF kPaintBand = RGB(246, 246, 246);
constexpr COLORREF kPaintLine = RGB(218, 218, 218);
constexpr COLORREF kPaintTopLine = RGB(197, 197, 197);
constexpr COLORREF kPaintText = RGB(91, 91, 91);
constexpr COLORREF kPaintBodyText = RGB(54, 54, 54);
constexpr COLORREF kPaintTitleCurrent = RGB(21, 70, 161);
constexpr COLORREF kPaintTitleGreyed = RGB(181, 181, 181);
// Colour left out by PaintKeyed.
constexpr COLORREF kPaintKey = RGB(0, 0, 0);
// Language id compared with m_wLangId; it selects the button font for panel titles and a wrapped
// body layout for the address panel.
constexpr WORD kPaintGreek = 1032;

// The pictures of a search-mode panel by state: normal, hot, pressed,
// current, disabled.
constexpr UINT kPaintModePictures[3][5] = {
    {IDB_MODE1_NORMAL, IDB_MODE1_HOT, IDB_MODE1_PRESSED, IDB_MODE1_CURRENT, IDB_MODE1_DISABLED},
    {IDB_MODE2_NORMAL, IDB_MODE2_HOT, IDB_MODE2_PRESSED, IDB_MODE2_CURRENT, IDB_MODE2_DISABLED},
    {IDB_MODE3_NORMAL, IDB_MODE3_HOT, IDB_MODE3_PRESSED, IDB_MODE3_CURRENT, IDB_MODE3_DISABLED},
};
// Title string ids for panels 1 to 3.
constexpr UINT kPaintTitles[3] = {9080, 9021, 9023};

// Returns 0x0 for a null handle or one GetObject cannot read. Callers treat a zero width as
// nothing to draw.
SIZE PaintBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// A bitmap stretched from its full size over (x, y, width, its height).
void PaintStretched(CDC* dc, HBITMAP bitmap, int x, int width, int mode)
{
    // Only the width is stretched; the height stays the bitmap's own. Both the source DC's
    // selection and the stretch mode are restored.
    const SIZE size = PaintBitmapSize(bitmap);
    CDC source;
    if (!size.cx || !source.CreateCompatibleDC(dc))
        return;
    HGDIOBJ previous = source.SelectObject(bitmap);
    const int oldMode = dc->SetStretchBltMode(mode);
    dc->StretchBlt(x, 0, width, size.cy, &source, 0, 0, size.cx, size.cy, SRCCOPY);
    dc->SetStretchBltMode(oldMode);
    source.SelectObject(previous);
}

// A bitmap at its own size, black left out.
void PaintKeyed(CDC* dc, HBITMAP bitmap, int x, int y)
{
    // Drawn with TransparentBlt at its own size, so any pixel in kPaintKey shows what is beneath.
    const SIZE size = PaintBitmapSize(bitmap);
    CDC source;
    if (!size.cx || !source.CreateCompatibleDC(dc))
        return;
    HGDIOBJ previous = source.SelectObject(bitmap);
    dc->TransparentBlt(x, y, size.cx, size.cy, &source, 0, 0, size.cx, size.cy, kPaintKey);
    source.SelectObject(previous);
}

}  // namespace

// Returns TRUE, so default erasing never paints over this. Modes 3 and 4 get two bands, 160 to 208
// and 668 to 716; other modes get one.
BOOL CBrisk2_SearcherDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kPaintWhite);
    auto band = [&](int top, int bottom) { dc->FillSolidRect(CRect(0, top, client.right, bottom), kPaintBand); };
    switch (m_nDialogMode) {
    case 1:
        band(460, 508);
        break;
    case 2:
        band(370, 418);
        break;
    case 3:
    case 4:
        band(160, 208);
        band(668, 716);
        break;
    case 5:
        band(394, 445);
        break;
    default:
        break;
    }
    // Only the modes with search panels draw the line under the search area.
    if (m_nDialogMode == 1 || m_nDialogMode == 3 || m_nDialogMode == 4)
        dc->FillSolidRect(&m_rcSeparatorLine, kPaintLine);
    return TRUE;
}

void CBrisk2_SearcherDlg::OnPaint()
{
    CPaintDC dc(this);
    // The search area is drawn before the counters or banner, and it restores the DC's clipping
    // before they draw.
    PaintSearchArea(&dc);
    if (m_nDialogMode == 5)
        PaintUpdateBanner(&dc);
    else
        PaintCounters(&dc);
}

void CBrisk2_SearcherDlg::PaintSearchArea(CDC* dc)
{
    if (m_nDialogMode == 2 || m_nDialogMode == 5)
        return;
    CRect client;
    GetClientRect(&client);
    const int y0 = m_nSearchAreaTop;
    // A one-pixel line just above the search area, drawn directly on the screen DC.
    dc->FillSolidRect(CRect(0, y0 - 1, client.right, y0), kPaintTopLine);

    CDC memory;
    CBitmap picture;
    // If the memory DC or bitmap cannot be made, the area keeps whatever the erase left.
    if (!memory.CreateCompatibleDC(dc) || !picture.CreateCompatibleBitmap(dc, kPaintAreaWidth, kPaintAreaHeight))
        return;
    CBitmap* previous = memory.SelectObject(&picture);
    // Right to left the picture is drawn mirrored (its texts as they read,
    // the panel pictures mirrored) and copied by its logical coordinates.
    const bool rtl = IsRtlLanguage();
    if (rtl)
        memory.SetLayout(LAYOUT_RTL);
    // Filled with the client size but clipped to the 715x175 bitmap.
    memory.FillSolidRect(CRect(0, 0, client.right, client.bottom), kPaintWhite);
    memory.FillSolidRect(CRect(0, kPaintStripHeight, kPaintAreaWidth, kPaintAreaHeight), kPaintBand);
    PaintModePanel(&memory, 1, 0, 231);
    PaintModePanel(&memory, 2, 237, 239);
    PaintModePanel(&memory, 3, 482, 231);
    DrawSearchModeSeparators(&memory);
    if (m_bSearchBusy) {
        HBITMAP spinner = LoadScoutBitmap(IDB_BUSY_SPINNER);
        CDC source;
        if (spinner && source.CreateCompatibleDC(dc)) {
            HGDIOBJ old = source.SelectObject(spinner);
            const int size = rtl ? 23 : 24;
            // Frames are 24 pixels apart in the strip: frame 3 starts at x 72 left to right and at
            // 264 - 72 = 192 right to left. SRCINVERT combines the frame with the panel
            // underneath.
            const int from = rtl ? 264 - 24 * m_nAnimFrame : 24 * m_nAnimFrame;
            memory.BitBlt(m_ptBusyIcon.x, m_ptBusyIcon.y - y0, size, size, &source, from, 0, SRCINVERT);
            source.SelectObject(old);
        }
        // The spinner bitmap is loaded on every paint and deleted here.
        if (spinner)
            ::DeleteObject(spinner);
    }
    // The area is 175 high in every mode. The controls on it (the address
    // field, the range fields, the Search button) paint themselves and may
    // have done so before this paint comes: the picture goes around them.
    const int saved = dc->SaveDC();
    PaintAroundControls(dc, CRect(0, y0, kPaintAreaWidth, y0 + kPaintAreaHeight));
    dc->BitBlt(0, y0, kPaintAreaWidth, kPaintAreaHeight, &memory, 0, 0, SRCCOPY);
    dc->RestoreDC(saved);
    memory.SelectObject(previous);
}

void CBrisk2_SearcherDlg::PaintAroundControls(CDC* dc, const CRect& area)
{
    // Walks only the dialog's direct children. A visible child touching the area has its whole
    // rectangle clipped out, not just the overlapping part.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect place;
        if (!::IsWindowVisible(child) || !::GetWindowRect(child, &place))
            continue;
        ScreenToClient(&place);
        CRect overlap;
        if (overlap.IntersectRect(&place, &area))
            dc->ExcludeClipRect(&place);
    }
}

void CBrisk2_SearcherDlg::PaintModePanel(CDC* dc, int panel, int x, int width)
{
    // Background choice: the current panel gets set 0. A hovered panel held down gets the pressed
    // set. A hovered panel gets the hot set when nothing is pressed or the pressed panel is the
    // current one, and stays normal while another panel is held. A pressed panel the pointer has
    // left is shown hot.
    HBITMAP image = m_hPanelNormal;
    if (panel == m_nSearchMode)
        image = m_hPanelSets[0][1];
    else if (panel == m_nHoverPanel && m_nPressedPanel == panel)
        image = m_hPanelSets[2][1];
    else if (panel == m_nHoverPanel && (m_nPressedPanel == 0 || m_nPressedPanel == m_nSearchMode))
        image = m_hPanelSets[1][1];
    else if (panel == m_nHoverPanel)
        image = m_hPanelNormal;
    else if (panel == m_nPressedPanel)
        image = m_hPanelSets[1][1];
    // The panel's background, then its icon, then its texts, in that order so the texts are drawn
    // over the icon.
    PaintStretched(dc, image, x, width, COLORONCOLOR);
    DrawSearchModeButton(dc, panel);
    DrawModeTab(dc, panel);
}

void CBrisk2_SearcherDlg::DrawSearchModeButton(CDC* dc, int button)
{
    if (button < 1 || button > 3)
        return;
    const int enabled[3] = {m_bAutoTabAvailable, m_bAddressTabAvailable, m_bRangeTabAvailable};
    const int hover = m_nHoverPanel;
    const int pressed = m_nPressedPanel;
    // State indexes kPaintModePictures: 4 unavailable, 3 current, 2 held under the pointer, 1
    // hovered and not held, or held while the pointer is over no panel, else 0.
    int state = 0;
    if (!enabled[button - 1])
        state = 4;
    else if (button == m_nSearchMode)
        state = 3;
    else if (pressed == button && hover == button)
        state = 2;
    else if ((hover == button && pressed != button) || (hover == 0 && pressed == button))
        state = 1;
    HBITMAP picture = LoadScoutBitmap(kPaintModePictures[button - 1][state]);
    const CPoint at = m_ptPanelIcons[button - 1];
    // A hovered panel's icon drops one pixel unless it is the current panel. The icon bitmap is
    // loaded and deleted on every draw.
    PaintKeyed(dc, picture, at.x, at.y + (hover == button && button != m_nSearchMode ? 1 : 0));
    if (picture)
        ::DeleteObject(picture);
}

void CBrisk2_SearcherDlg::DrawSearchModeCaption(CDC* dc, UINT textId, const CRect& rect)
{
    CFont* previous = nullptr;
    // Under the Greek language the title uses the button font instead of the title font; the
    // previous font is restored after.
    if (m_wLangId == kPaintGreek)
        previous = dc->SelectObject(&m_fontButton);
    CRect area = rect;
    dc->DrawText(Text(textId), &area, DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
    if (previous)
        dc->SelectObject(previous);
}

void CBrisk2_SearcherDlg::DrawModeTab(CDC* dc, int mode)
{
    const int available[3] = {m_bAutoTabAvailable, m_bAddressTabAvailable, m_bRangeTabAvailable};
    dc->SetBkMode(TRANSPARENT);
    CFont* previous = dc->SelectObject(&m_fontPanelTitle);
    // Title colour is blue for the current panel, grey for other available panels and light grey
    // for unavailable ones.
    dc->SetTextColor(mode == m_nSearchMode ? kPaintTitleCurrent : available[mode - 1] ? kPaintText : kPaintTitleGreyed);
    DrawSearchModeCaption(dc, kPaintTitles[mode - 1], m_rcPanelTexts[(mode - 1) * 2]);

    dc->SelectObject(&m_fontText);
    dc->SetTextColor(kPaintText);
    // Body text appears only in the panel whose number equals the search state, and not while a
    // search runs.
    if (m_nSearchState == mode && !m_bSearchRunning) {
        const UINT single = DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS;
        if (mode == 1) {
            CRect rect = m_rcPanelTexts[1];
            dc->DrawText(Text(m_strIoType == L"All" ? 9067 : 9020), &rect, single);
        } else if (mode == 2) {
            CString hint;
            hint.Format(L"(ex. %s.%s.%s.128)", m_localAddress.octet1.GetString(), m_localAddress.octet2.GetString(),
                        m_localAddress.octet3.GetString());
            CRect rect = m_rcPanelTexts[3];
            CRect hintRect = m_rcPanelTexts[7];
            // Under Greek the body wraps in a rectangle 48 narrower and 25 taller, and the hint
            // moves 110 right and 5 up.
            if (m_wLangId == kPaintGreek) {
                rect.right -= 48;
                rect.bottom += 25;
                dc->DrawText(Text(9025), &rect, DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS);
                hintRect.OffsetRect(110, -5);
            } else {
                dc->DrawText(Text(9025), &rect, single);
            }
            dc->DrawText(hint, &hintRect, single);
        } else {
            CRect rect = m_rcPanelTexts[5];
            dc->DrawText(Text(9026), &rect, single);
        }
    }
    // The status line, once, after the last tab.
    if (mode == 3 && (m_nSearchState == 4 || m_nSearchState == 5)) {
        CString status = Text(m_nSearchState == 4 ? 9008 : 9009);
        if (m_nSearchState == 4 && m_nSearchMode == 3)
            status += L" " + m_strStatusText;
        CRect rect = m_rcStatusText;
        rect.OffsetRect(0, -m_nSearchAreaTop);
        dc->DrawText(status, &rect, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    // Restores the font selected before the title font, which also undoes the switch to
    // m_fontText.
    dc->SelectObject(previous);
}

// Picks the strips for the two separators from the current mode, the hovered panel and the pressed
// panel, each a slice k of the three panel sets. For example, in mode 1, hovering panel 3 with
// nothing pressed gives a = s(2) and b = h(1).
void CBrisk2_SearcherDlg::SeparatorImages(HBITMAP* a, HBITMAP* b) const
{
    const HBITMAP n = m_hPanelNormal;
    auto s = [this](int k) { return m_hPanelSets[0][k]; };
    auto h = [this](int k) { return m_hPanelSets[1][k]; };
    auto p = [this](int k) { return m_hPanelSets[2][k]; };
    const int hover = m_nHoverPanel;
    const int pressed = m_nPressedPanel;
    switch (m_nSearchMode) {
    case 1:
        *a = s(2);
        *b = n;
        if (hover == 2) {
            if (pressed == 3)
                *b = h(1);
            else if (pressed == 2)
                *a = p(0);
            else
                *a = h(0);
        } else if (hover == 3) {
            if (pressed == 3)
                *b = p(1);
            else if (pressed == 2)
                *a = h(0);
            else
                *b = h(1);
        } else if (pressed == 2) {
            *a = h(0);
        } else if (pressed == 3) {
            *b = h(1);
        }
        break;
    case 2:
        *a = s(0);
        *b = s(2);
        if (hover == 1) {
            if (pressed == 3)
                *b = h(0);
            else if (pressed == 1)
                *a = p(2);
            else
                *a = h(2);
        } else if (hover == 3) {
            if (pressed == 3)
                *b = p(0);
            else if (pressed == 1)
                *a = h(2);
            else
                *b = h(0);
        } else if (pressed == 1) {
            *a = h(2);
        } else if (pressed == 3) {
            *b = h(0);
        }
        break;
    case 3:
        *a = n;
        *b = s(0);
        if (hover == 2) {
            if (pressed == 2) {
                *a = p(1);
                *b = p(2);
            } else if (pressed == 0 || pressed == 3) {
                *a = h(1);
                *b = h(2);
            }
        } else if (pressed == 2) {
            *a = h(1);
            *b = h(2);
        }
        break;
    default:
        *a = n;
        *b = n;
        break;
    }
}

void CBrisk2_SearcherDlg::DrawSearchModeSeparators(CDC* dc)
{
    HBITMAP a = nullptr;
    HBITMAP b = nullptr;
    SeparatorImages(&a, &b);
    // Each strip is squeezed to 6 pixels wide with HALFTONE, which averages pixels.
    PaintStretched(dc, a, kPaintSeparatorA, kPaintSeparatorWidth, HALFTONE);
    PaintStretched(dc, b, kPaintSeparatorB, kPaintSeparatorWidth, HALFTONE);
    // The mark goes on the separator at the far side from the current panel: at 476 for mode 1 and
    // at 231 for mode 3. Mode 2 gets no mark.
    if (m_nSearchMode == 1 || m_nSearchMode == 3) {
        HBITMAP mark = LoadScoutBitmap(IDB_PANEL_MARK);
        PaintKeyed(dc, mark, m_nSearchMode == 1 ? kPaintSeparatorB : kPaintSeparatorA, 0);
        if (mark)
            ::DeleteObject(mark);
    }
}

void CBrisk2_SearcherDlg::PaintCounters(CDC* dc)
{
    const int records = static_cast<int>(m_pListItems->size());
    int checked = 0;
    // Only rows that exist both as records and in the list are counted as checked.
    for (int row = 0; row < records && row < m_listCtrl.GetItemCount(); ++row)
        checked += m_listCtrl.GetCheck(row) ? 1 : 0;
    CString text;
    // %.3d pads to three digits, so 3 checked of 12 reads "003" and "012"; 1000 would show four
    // digits.
    text.Format(L"%s : %.3d | %s : %.3d", Text(9053).GetString(), checked, Text(9054).GetString(), records);
    // Drawn over what it showed before: the counters change without an erase.
    dc->FillSolidRect(&m_rcCounter, kPaintWhite);
    CFont* previous = dc->SelectObject(&m_fontSmall);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kPaintBodyText);
    CRect rect = m_rcCounter;
    dc->DrawText(text, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->SelectObject(previous);
}

void CBrisk2_SearcherDlg::OnTimer(UINT_PTR id)
{
    (void)id;
    FlushSearchIntake();
    // Frames run 0 to 11: frame 10 becomes 11, and 11 wraps to 0. Every timer id advances it.
    m_nAnimFrame = m_nAnimFrame <= 10 ? m_nAnimFrame + 1 : 0;
    InvalidateRect(&m_rcBusy, FALSE);
    Default();
}

// ---------------------------------------------------------------------------
// The panels and the mouse

void CBrisk2_SearcherDlg::InvalidatePanels()
{
    // While busy the whole area is repainted, since the spinner lies below the panel strip;
    // otherwise only the strip is.
    InvalidateRect(m_bSearchBusy ? &m_rcSearchArea : &m_rcPanelStrip, FALSE);
}

void CBrisk2_SearcherDlg::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    if (!m_bMouseTracked) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        // TME_HOVER ends after its first WM_MOUSEHOVER. Because m_bMouseTracked stays set until a
        // leave, at most one hover message comes per stay inside the dialog.
        track.dwFlags = TME_LEAVE | TME_HOVER;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_bMouseTracked = TrackMouseEvent(&track);
    }
    if (m_nDialogMode != 2 && m_nDialogMode != 5) {
        const int previous = m_nHoverPanel;
        m_nHoverPanel = 0;
        // x 231 and 477 fall between panels and hover none. Unavailable panels are never hovered.
        if (point.y >= m_nSearchAreaTop && point.y <= m_nPanelBottom) {
            if (point.x <= 230) {
                if (m_bAutoTabAvailable)
                    m_nHoverPanel = 1;
            } else if (point.x >= 232 && point.x <= 476) {
                if (m_bAddressTabAvailable)
                    m_nHoverPanel = 2;
            } else if (point.x >= 478) {
                if (m_bRangeTabAvailable)
                    m_nHoverPanel = 3;
            }
        }
        // Only a change of hovered panel repaints the strip.
        if (m_nHoverPanel != previous)
            InvalidateRect(&m_rcPanelStrip, FALSE);
    }
    Default();
}

void CBrisk2_SearcherDlg::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    if (m_nDialogMode != 2 && m_nDialogMode != 5) {
        m_nPressedPanel = 0;
        if (m_rcPanelStrip.PtInRect(point)) {
            // The hovered panel is pressed; so is the one under the pointer
            // when the pointer rested there first (the rest ends the hover),
            // or a click that came after such a rest would be lost.
            const int under = point.x <= 230                     ? (m_bAutoTabAvailable ? 1 : 0)
                              : point.x >= 232 && point.x <= 476 ? (m_bAddressTabAvailable ? 2 : 0)
                              : point.x >= 478                   ? (m_bRangeTabAvailable ? 3 : 0)
                                                                 : 0;
            if (under != 0 && (under == m_nHoverPanel || m_nHoverPanel == 0))
                m_nPressedPanel = under;
        }
        InvalidatePanels();
    }
    Default();
}

void CBrisk2_SearcherDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_nDialogMode != 2 && m_nDialogMode != 5) {
        // Reposted child releases never select, and neither do releases while the search state is
        // 4 or 5.
        if (flags != kPaintButtonUpMarker && m_nSearchState != 4 && m_nSearchState != 5 &&
            point.y >= m_nSearchAreaTop && point.y <= m_nPanelBottom) {
            if (point.x <= 230 && m_nPressedPanel == 1) {
                m_nSearchMode = m_nSearchState = 1;
                ShowSearchNowPanel();
                InvalidateRect(&m_rcDescription, FALSE);
                // Choosing panel 1 clears both latches, so the next click on panel 2 or 3 reopens
                // it.
                s_bAddressPanelLatched = false;
                s_bRangePanelLatched = false;
            } else if (point.x >= 232 && point.x <= 476 && m_nPressedPanel == 2) {
                s_bRangePanelLatched = false;
                // A latched address panel is not shown again, and its field does not retake focus.
                if (!s_bAddressPanelLatched) {
                    m_nSearchMode = m_nSearchState = 2;
                    ShowIpAddressPanel();
                    InvalidateRect(&m_rcDescription, FALSE);
                    m_editAddress.SetFocus();
                    s_bAddressPanelLatched = true;
                }
            } else if (point.x >= 478 && m_nPressedPanel == 3) {
                s_bAddressPanelLatched = false;
                if (!s_bRangePanelLatched) {
                    m_nSearchMode = m_nSearchState = 3;
                    ShowIpRangePanel();
                    InvalidateRect(&m_rcDescription, FALSE);
                    s_bRangePanelLatched = true;
                }
                // Unlike the address panel, the range start field takes focus even when the panel
                // is latched.
                m_ipRangeStart.SetFocus();
            }
            m_nPressedPanel = 0;
        }
    }
    Default();
    // Runs for every release, reposted ones too. That is how a click on a list checkbox updates
    // the counter and buttons.
    if (m_nDialogMode != 2 && m_nDialogMode != 5) {
        InvalidatePanels();
        InvalidateRect(&m_rcCounter, FALSE);
    }
    CheckbtnEnableState();
}

LRESULT CBrisk2_SearcherDlg::OnMouseHoverMsg(WPARAM keys, LPARAM)
{
    m_bMouseHovering = TRUE;
    // Modes 2 and 5 only hide the list's notice. In the panel modes a rest clears the hover until
    // the pointer moves again.
    if (m_nDialogMode == 2 || m_nDialogMode == 5) {
        m_listCtrl.HideNotice();
    } else if (m_nHoverPanel || m_nPressedPanel) {
        m_nHoverPanel = 0;
        // A rest while the button is held does not undo its press: the
        // release still takes the panel.
        if (!(keys & MK_LBUTTON))
            m_nPressedPanel = 0;
        InvalidatePanels();
    }
    return 0;
}

LRESULT CBrisk2_SearcherDlg::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    // Clearing the flag lets the next mouse move request tracking again.
    m_bMouseTracked = FALSE;
    m_bMouseHovering = FALSE;
    if (m_nDialogMode != 2 && m_nDialogMode != 5 && (m_nHoverPanel || m_nPressedPanel)) {
        m_nHoverPanel = 0;
        m_nPressedPanel = 0;
        InvalidatePanels();
    }
    return 0;
}

BOOL CBrisk2_SearcherDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    (void)window;
    (void)hitTest;
    (void)message;
    if (m_nDialogMode != 2 && m_nDialogMode != 5) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        const bool inPanel =
            m_rcPanels[0].PtInRect(point) || m_rcPanels[1].PtInRect(point) || m_rcPanels[2].PtInRect(point);
        // The hand cursor shows only over a hovered panel that is not the current one. Everything
        // else gets default processing.
        if (inPanel && m_nHoverPanel != 0 && m_nHoverPanel != m_nSearchMode) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
    }
    return static_cast<BOOL>(Default());
}
