/*
 * Paints a track bar with the skin (channel, ticks with selection markers, and thumb), while the
 * control keeps its range, thumb position and input and is queried through TBM_ messages.
 * DrawTrackBar fills a buffered DC and recomputes the geometry in CalcTrackBarGeometry. It then
 * draws tics, channel and thumb in that order, sending custom-draw notifications around each as
 * the parent asked. The geometry is held as for a horizontal bar, and Transposed swaps x and y for
 * vertical ones. Mouse handlers track whether the cursor is over the thumb (m_hot), and
 * m_ticFrequency mirrors TBM_SETTICFREQ before the message is passed on.
 */
#include "app/skin/controls/SKSkinObjectTrackBar.h"

#include <algorithm>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/controls.h"
#include "win/customdraw.h"
#include "win/gdi.h"
#include "win/globalmem.h"
#include "win/input.h"
#include "win/muldiv.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/trackbar.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// Fills rect with a solid colour through an opaque, empty ExtTextOutW, leaving the DC's background
// colour as it was.
void TrackFill(HDC dc, const RECT& rect, COLORREF colour)
{
    const COLORREF old = ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

}  // namespace

IMPLEMENT_DYNCREATE(CSKSkinObjectTrackBar, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectTrackBar, CSKSkinObjectFrame)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectTrackBar::OnTrackEraseBkgnd)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectTrackBar::OnTrackPrintClient)
ON_MESSAGE(TBM_SETTICFREQ, &CSKSkinObjectTrackBar::OnTrackSetTicFreq)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectTrackBar::OnTrackMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectTrackBar::OnTrackMouseLeave)
ON_MESSAGE(WM_LBUTTONDOWN, &CSKSkinObjectTrackBar::OnTrackButton)
ON_MESSAGE(WM_LBUTTONUP, &CSKSkinObjectTrackBar::OnTrackButton)
END_MESSAGE_MAP()

CSKSkinObjectTrackBar::CSKSkinObjectTrackBar()
{
    m_themeClassName = L"TRACKBAR";
}

CSKSkinObjectTrackBar::~CSKSkinObjectTrackBar() = default;

BOOL CSKSkinObjectTrackBar::IsVertical() const
{
    return (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & TBS_VERT) != 0;
}

// For vertical bars, swaps x and y of both corners: {1,2,3,4} becomes {2,1,4,3}. The same swap
// maps in both directions.
RECT CSKSkinObjectTrackBar::Transposed(const RECT& rect) const
{
    return IsVertical() ? RECT{rect.top, rect.left, rect.bottom, rect.right} : rect;
}

// Returns TRUE without erasing, because DrawTrackBar fills the whole client area itself.
LRESULT CSKSkinObjectTrackBar::OnTrackEraseBkgnd(WPARAM, LPARAM)
{
    return TRUE;
}

void CSKSkinObjectTrackBar::DrawClient(CDC* dc)
{
    DrawTrackBar(dc);
}

LRESULT CSKSkinObjectTrackBar::OnTrackPrintClient(WPARAM wParam, LPARAM lParam)
{
    if (!(lParam & PRF_CLIENT))
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    DrawTrackBar(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

// The frequency is remembered for DrawTics, which draws every m_ticFrequency-th stored tic; 0
// draws no interior tics.
LRESULT CSKSkinObjectTrackBar::OnTrackSetTicFreq(WPARAM wParam, LPARAM lParam)
{
    m_ticFrequency = int(wParam);
    return PassOn(TBM_SETTICFREQ, wParam, lParam);
}

// m_hot becomes 1 when point lies in the control's thumb rectangle and 0 otherwise.
// ChangeHotElement is given the member and the new value.
void CSKSkinObjectTrackBar::TrackHot(POINT point)
{
    RECT thumb{};
    ::SendMessageW(m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int hot = ::PtInRect(&thumb, point) ? 1 : 0;
    ChangeHotElement(m_hot, hot);
}

LRESULT CSKSkinObjectTrackBar::OnTrackMouseMove(WPARAM wParam, LPARAM lParam)
{
    // Coordinates are sign-extended through short, so points left of or above the client area stay
    // negative.
    TrackHot(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
    return PassOn(WM_MOUSEMOVE, wParam, lParam);
}

LRESULT CSKSkinObjectTrackBar::OnTrackMouseLeave(WPARAM wParam, LPARAM lParam)
{
    TrackHot(POINT{-1, -1});
    return PassOn(WM_MOUSELEAVE, wParam, lParam);
}

// One handler serves both WM_LBUTTONDOWN and WM_LBUTTONUP, so the message to pass on comes from
// CurrentDescriptorMessage rather than being fixed.
LRESULT CSKSkinObjectTrackBar::OnTrackButton(WPARAM wParam, LPARAM lParam)
{
    return PassOn(CurrentDescriptorMessage(), wParam, lParam);
}

// Geometry.

void CSKSkinObjectTrackBar::ThumbSize(int* length, int* half) const
{
    // Raises length to at least two edges and makes half an odd half-length: length 20 gives half
    // (20/2)|1 = 11. With TBS_ENABLESELRANGE, a fixed length narrows half to (9*20/20)|1 = 9;
    // otherwise length grows by 2*11/9, giving 22.
    const int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    *length = std::max(*length, 2 * cxEdge);
    *half = (*length / 2) | 1;
    if (style & TBS_ENABLESELRANGE) {
        if (style & TBS_FIXEDLENGTH)
            *half = (9 * *length / 20) | 1;
        else
            *length += 2 * *half / 9;
    }
}

void CSKSkinObjectTrackBar::CalcTrackBarGeometry()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The client rectangle is transposed, so top/bottom run across the bar and left/right along
    // it.
    const RECT r = Transposed(client);
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = ::GetSystemMetrics(SM_CYEDGE);
    int half = 0;
    int length = 0;
    // Fixed-length bars use the control's thumb length. Others start from 4/3 of the horizontal
    // scroll bar height (17 gives 22), and shrink to the client height less three edges when the
    // bar is thinner, or to 3/4 of that with a selection range.
    if (style & TBS_FIXEDLENGTH) {
        length = int(::SendMessageW(m_hWnd, TBM_GETTHUMBLENGTH, 0, 0));
    } else {
        length = 4 * ::GetSystemMetrics(SM_CYHSCROLL) / 3;
        if (length > 2 * cxEdge && r.bottom - r.top < length) {
            length = r.bottom - r.top - 3 * cyEdge;
            if (style & TBS_ENABLESELRANGE)
                length = 3 * length / 4;
            ThumbSize(&length, &half);
        }
    }
    ThumbSize(&length, &half);
    // Ticks on top (TBS_TOP or TBS_BOTH, unless TBS_NOTICKS) push the thumb to 10 pixels from the
    // top; otherwise it starts at 2. Tics run from half a thumb plus 2 in from each end: a
    // 200-wide bar with half 11 gives 13..187, width 174.
    const BOOL ticksOnTop = (style & (TBS_TOP | TBS_BOTH)) && !(style & TBS_NOTICKS);
    m_thumbTop = r.top + (ticksOnTop ? 10 : 2);
    m_thumbBottom = m_thumbTop + length;
    m_ticStart = r.left + half + 2;
    m_ticEnd = r.right - 2 - half;
    m_ticWidth = std::max(1, m_ticEnd - m_ticStart);
    m_thumbHalf = half;
    m_thumbLength = length;
    m_style = style;
}

// Maps a value linearly onto the tic span, from m_ticStart at the range minimum to m_ticStart +
// m_ticWidth - 1 at the maximum. With range 0..100 and the span above, 25 gives 13 + MulDiv(25,
// 173, 100) = 13 + 43 = 56. An empty range puts every value at the start.
int CSKSkinObjectTrackBar::TicPosition(int value)
{
    const int low = int(::SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0));
    const int high = int(::SendMessageW(m_hWnd, TBM_GETRANGEMAX, 0, 0));
    if (low == high)
        return m_ticStart;
    return m_ticStart + ::MulDiv(value - low, m_ticWidth - 1, high - low);
}

// Drawing.

void CSKSkinObjectTrackBar::DrawTick(HDC dc, int x, int y, int dir, COLORREF colour)
{
    // A tick is 1 pixel wide and 3 long in lying coordinates, reaching up from y when dir is -1
    // and down from y when dir is 1.
    const RECT tick{x, dir == -1 ? y - 3 : y, x + 1, dir == -1 ? y : y + 3};
    TrackFill(dc, Transposed(tick), colour);
}

void CSKSkinObjectTrackBar::DrawTics(HDC dc, int dir, int y, COLORREF colour)
{
    // The first and last tics are drawn twice, the second one pixel further out, so the end marks
    // are 4 pixels long against 3 for interior ones.
    DrawTick(dc, m_ticStart, y, dir, colour);
    DrawTick(dc, m_ticStart, y + dir, dir, colour);
    DrawTick(dc, m_ticEnd - 1, y, dir, colour);
    DrawTick(dc, m_ticEnd - 1, y + dir, dir, colour);
    const auto* tics = reinterpret_cast<const DWORD*>(::SendMessageW(m_hWnd, TBM_GETPTICS, 0, 0));
    if (tics && m_ticFrequency) {
        // As many as the block holds, whatever else the control says.
        const size_t count = ::LocalSize(reinterpret_cast<HLOCAL>(const_cast<DWORD*>(tics))) / sizeof(DWORD);
        // With frequency 2, entries 1, 3, 5 and so on are drawn (every second one, starting from
        // the second).
        for (size_t i = 0; i < count; ++i)
            if ((i + 1) % size_t(m_ticFrequency) == 0)
                DrawTick(dc, TicPosition(int(tics[i])), y, dir, colour);
    }
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    if (!(style & TBS_ENABLESELRANGE))
        return;
    const int start = int(::SendMessageW(m_hWnd, TBM_GETSELSTART, 0, 0));
    const int end = int(::SendMessageW(m_hWnd, TBM_GETSELEND, 0, 0));
    // No markers are drawn for an empty or reversed selection, or for one that ends below the
    // range.
    if (start >= end || end < int(::SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0)))
        return;
    const COLORREF marker = GetColor(COLOR_BTNTEXT);
    const int x0 = TicPosition(start);
    const int x1 = TicPosition(end);
    // Each selection end gets a small wedge of three columns, 3, 2 and 1 pixels long, stepping
    // outward from the selection on the tick side given by dir.
    for (int i = 0; i < 3; ++i) {
        const int top0 = dir == 1 ? y + i : y - 3;
        TrackFill(dc, Transposed(RECT{x0 - i, top0, x0 - i + 1, top0 + 3 - i}), marker);
        TrackFill(dc, Transposed(RECT{x1 + i, top0, x1 + i + 1, top0 + 3 - i}), marker);
    }
}

void CSKSkinObjectTrackBar::DrawAllTics(HDC dc)
{
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    if (style & TBS_NOTICKS)
        return;
    // Tick colour is the button text colour unless the skin class gives a COLOR property for the
    // tics part at state 1.
    COLORREF colour = GetColor(COLOR_BTNTEXT);
    if (CSKSkinManagerClass* skinClass = GetSkinClass()) {
        int type = 0;
        const int id = CSKSkinManagerSchema::PropertyIdFromName(L"COLOR", &type);
        if (id)
            colour = skinClass->GetThemeColor(IsVertical() ? kPartTicsVert : kPartTics, 1, id, colour);
    }
    // Ticks go below the thumb unless only TBS_TOP is set, and above it with TBS_TOP or TBS_BOTH,
    // so TBS_BOTH gets both rows. Each row starts one pixel outside the thumb's extent.
    if ((style & TBS_BOTH) || !(style & TBS_TOP))
        DrawTics(dc, 1, m_thumbBottom + 1, colour);
    if (style & (TBS_TOP | TBS_BOTH))
        DrawTics(dc, -1, m_thumbTop - 1, colour);
}

void CSKSkinObjectTrackBar::DrawChannel(HDC dc)
{
    RECT channel{};
    ::SendMessageW(m_hWnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // The control's channel rectangle goes through Transposed before painting, so its x and y are
    // swapped on vertical bars.
    channel = Transposed(channel);
    if (CSKSkinManagerSchema* schema = GetSchema())
        schema->PaintBackground(dc, GetSkinClass(), IsVertical() ? kPartTrackVert : kPartTrack, 1, &channel);
}

void CSKSkinObjectTrackBar::GetThumbPartAndState(int* part, int* state)
{
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const BOOL vertical = (style & TBS_VERT) != 0;
    if (style & TBS_BOTH)
        *part = vertical ? kPartThumbVert : kPartThumb;
    else if (vertical)
        *part = (style & TBS_LEFT) ? kPartThumbLeft : kPartThumbRight;
    else
        *part = (style & TBS_TOP) ? kPartThumbTop : kPartThumbBottom;
    // The order settles overlaps: disabled gives 5, holding the mouse capture 3, focused with
    // visible focus cues 4, hot 2, otherwise 1.
    const BOOL focused = ::GetFocus() == m_hWnd && !(::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    if (!::IsWindowEnabled(m_hWnd))
        *state = 5;
    else if (::GetCapture() == m_hWnd)
        *state = 3;
    else if (focused)
        *state = 4;
    else if (m_hot)
        *state = 2;
    else
        *state = 1;
}

void CSKSkinObjectTrackBar::DrawThumb(HDC dc)
{
    // TBS_NOTHUMB bars draw no thumb. Otherwise the thumb rectangle is painted as the control
    // reports it, without transposing.
    if (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & TBS_NOTHUMB)
        return;
    RECT thumb{};
    ::SendMessageW(m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    int part = 0;
    int state = 0;
    GetThumbPartAndState(&part, &state);
    if (CSKSkinManagerSchema* schema = GetSchema())
        schema->PaintBackground(dc, GetSkinClass(), part, state, &thumb);
}

LRESULT CSKSkinObjectTrackBar::Notify(HDC dc, DWORD stage, DWORD_PTR item, const RECT& rect)
{
    NMCUSTOMDRAW draw{};
    draw.hdr.hwndFrom = m_hWnd;
    draw.hdr.idFrom = UINT_PTR(::GetWindowLongW(m_hWnd, GWL_ID));
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.dwDrawStage = stage;
    draw.hdc = dc;
    draw.rc = rect;
    draw.dwItemSpec = item;
    return ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, draw.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
}

void CSKSkinObjectTrackBar::DrawTrackBar(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    CSKBufferDC buffer(dc->GetSafeHdc(), c);
    HDC hdc = buffer.GetSafeHdc();
    // The parent is told of every stage; what it answers does not stop the
    // skin's drawing.
    const LRESULT answer = Notify(hdc, CDDS_PREPAINT, 0, c);
    // The background comes from the frame's fill as for WM_CTLCOLORSTATIC. Then a focus rectangle
    // is drawn around the whole client area when the bar has focus and focus cues are shown.
    FillBackground(&buffer, &c, WM_CTLCOLORSTATIC);
    if (::GetFocus() == m_hWnd && !(::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        ::SetBkColor(hdc, GetColor(COLOR_BTNHIGHLIGHT));
        ::DrawFocusRect(hdc, &c);
    }
    // The geometry is recomputed on every paint, after the parent's pre-paint, so size or style
    // changes since the last paint are picked up.
    CalcTrackBarGeometry();
    // Items are drawn as tics, then channel, then thumb, so the thumb lands over the channel.
    // Per-item notifications surround each one only when the parent answered CDRF_NOTIFYITEMDRAW.
    const struct {
        DWORD_PTR item;
        void (CSKSkinObjectTrackBar::*draw)(HDC);
    } items[] = {{TBCD_TICS, &CSKSkinObjectTrackBar::DrawAllTics},
                 {TBCD_CHANNEL, &CSKSkinObjectTrackBar::DrawChannel},
                 {TBCD_THUMB, &CSKSkinObjectTrackBar::DrawThumb}};
    for (const auto& item : items) {
        if (answer & CDRF_NOTIFYITEMDRAW)
            Notify(hdc, CDDS_ITEMPREPAINT, item.item, c);
        (this->*item.draw)(hdc);
        if (answer & CDRF_NOTIFYITEMDRAW)
            Notify(hdc, CDDS_ITEMPOSTPAINT, item.item, c);
    }
    if (answer & CDRF_NOTIFYPOSTPAINT)
        Notify(hdc, CDDS_POSTPAINT, 0, c);
}
