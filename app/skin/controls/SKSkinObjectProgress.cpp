/*
 * Skins progress bars. The bar and its chunks come from the skin's "PROGRESS" class and are drawn
 * into a buffer. The marquee style is animated by this object's own timer and offset.
 * WS_EX_STATICEDGE is dropped while a skin or a system theme is active. Position changes pass to
 * the control and then invalidate. Marquee steps and timer ticks advance m_marqueeOffset.
 * DrawProgress reads the style, range and position afresh on each paint.
 */
#include "app/skin/controls/SKSkinObjectProgress.h"

#include <algorithm>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/draw/SKWinThemeWrapper.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/muldiv.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectProgress, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectProgress, CSKSkinObjectFrame)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectProgress::OnProgressCreate)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectProgress::OnProgressEraseBkgnd)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectProgress::OnProgressPrintClient)
ON_MESSAGE(PBM_SETPOS, &CSKSkinObjectProgress::OnProgressSetPos)
ON_MESSAGE(PBM_STEPIT, &CSKSkinObjectProgress::OnProgressStepIt)
ON_MESSAGE(PBM_SETMARQUEE, &CSKSkinObjectProgress::OnProgressSetMarquee)
ON_MESSAGE(WM_TIMER, &CSKSkinObjectProgress::OnProgressTimer)
END_MESSAGE_MAP()

CSKSkinObjectProgress::CSKSkinObjectProgress()
{
    m_themeClassName = L"PROGRESS";
}

CSKSkinObjectProgress::~CSKSkinObjectProgress() = default;

BOOL CSKSkinObjectProgress::IsMarquee() const
{
    // The style is read from the window each time, so a style change takes effect on the next
    // message.
    return (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & PBS_MARQUEE) != 0;
}

void CSKSkinObjectProgress::SetStaticEdge(BOOL wanted)
{
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    const DWORD changed = wanted ? (exStyle | WS_EX_STATICEDGE) : (exStyle & ~WS_EX_STATICEDGE);
    // When the edge is already as wanted, the window is left untouched and no frame recalculation
    // happens.
    if (changed == exStyle)
        return;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, LONG(changed));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

void CSKSkinObjectProgress::OnSkinChanged(BOOL previousState, BOOL newState)
{
    CSKSkinObjectFrame::OnSkinChanged(previousState, newState);
    // The edge is wanted only when neither an active skin nor a system theme draws the bar.
    BOOL themed = newState && IsSkinActive();
    if (!themed) {
        CSKWinThemeWrapper wrapper;
        themed = wrapper.IsThemeActive();
    }
    SetStaticEdge(!themed);
}

int CSKSkinObjectProgress::ClassInt(LPCWSTR propertyName, int defaultValue)
{
    // Chunk and space sizes: 0 up to the longest coordinate, so that a chunk
    // with its space is never 0 wide once a chunk of 0 counts as 1, and
    // their sums stay far from the int limits.
    defaultValue = skinbounds::Clamp(defaultValue, 0, skinbounds::kMaxCoordinate);
    CSKSkinManagerClass* skinClass = GetSkinClass();
    if (!skinClass)
        return defaultValue;
    int type = 0;
    // The property is looked up by name. An unknown name (id 0) gives the clamped default, and a
    // value found in the skin is clamped to the same range.
    const int id = CSKSkinManagerSchema::PropertyIdFromName(propertyName, &type);
    return id ? skinbounds::Clamp(skinClass->GetThemeInt(0, 0, id, defaultValue), 0, skinbounds::kMaxCoordinate)
              : defaultValue;
}

RECT CSKSkinObjectProgress::ContentRect(const RECT& client)
{
    RECT content = client;
    if (CSKSkinManagerClass* skinClass = GetSkinClass()) {
        const BOOL vertical = (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & PBS_VERTICAL) != 0;
        // The sizing margins of the bar part, plain or vertical, shrink the client. For example, a
        // client 0..200 wide with margins of 2 gives content 2..198.
        const RECT margins = skinClass->GetThemeRect(vertical ? kPartBarVert : kPartBar, 0, kSKPropSizingMargins);
        content.left += margins.left;
        content.right -= margins.right;
        content.top += margins.top;
        content.bottom -= margins.bottom;
    }
    return content;
}

// Messages.

LRESULT CSKSkinObjectProgress::OnProgressCreate(WPARAM wParam, LPARAM lParam)
{
    if (OnCreateFrame(wParam, lParam) == -1)
        return -1;
    // A static edge present at creation is removed only while a skin is active.
    if ((DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)) & WS_EX_STATICEDGE) && IsSkinActive())
        SetStaticEdge(FALSE);
    return 0;
}

LRESULT CSKSkinObjectProgress::OnProgressEraseBkgnd(WPARAM, LPARAM)
{
    // Erasing is skipped: DrawProgress fills the whole client itself.
    return TRUE;
}

void CSKSkinObjectProgress::DrawClient(CDC* dc)
{
    DrawProgress(dc);
}

LRESULT CSKSkinObjectProgress::OnProgressPrintClient(WPARAM wParam, LPARAM lParam)
{
    if (!(lParam & PRF_CLIENT))
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    DrawProgress(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

LRESULT CSKSkinObjectProgress::OnProgressSetPos(WPARAM wParam, LPARAM lParam)
{
    // The control takes the new position first, then the whole client is invalidated without
    // erasing.
    const LRESULT result = PassOn(PBM_SETPOS, wParam, lParam);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

LRESULT CSKSkinObjectProgress::OnProgressStepIt(WPARAM wParam, LPARAM lParam)
{
    // In marquee style, a step advances the animation by one chunk instead of the position, and
    // returns 1.
    if (!IsMarquee())
        return PassOn(PBM_STEPIT, wParam, lParam);
    AdvanceMarquee(1);
    return 1;
}

LRESULT CSKSkinObjectProgress::OnProgressSetMarquee(WPARAM wParam, LPARAM lParam)
{
    // The offset and interval are reset on every PBM_SETMARQUEE, even when it goes on to a
    // non-marquee control.
    m_marqueeOffset = 0;
    m_marqueeInterval = 0;
    if (!IsMarquee())
        return PassOn(PBM_SETMARQUEE, wParam, lParam);
    ::KillTimer(m_hWnd, kSKProgressMarqueeTimer);
    if (wParam && lParam > 0) {
        m_marqueeInterval = int(lParam);
        ::SetTimer(m_hWnd, kSKProgressMarqueeTimer, UINT(lParam), nullptr);
    }
    return 1;
}

LRESULT CSKSkinObjectProgress::OnProgressTimer(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kSKProgressMarqueeTimer || !IsMarquee())
        return OnFrameTimer(wParam, lParam);
    // Fast timers move two chunks per tick. An interval of 30 ms moves 2 steps, and 100 ms moves
    // 1.
    AdvanceMarquee(m_marqueeInterval <= 50 ? 2 : 1);
    return 0;
}

// Drawing.

void CSKSkinObjectProgress::AdvanceMarquee(int steps)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const RECT content = ContentRect(client);
    // The default chunk is two thirds of the content height. For example, 15 pixels high gives 10.
    // A chunk of 1 with no spacing becomes 8, so the marquee still moves.
    int chunk = ClassInt(L"PROGRESSCHUNKSIZE", 2 * (content.bottom - content.top) / 3);
    const int spacing = ClassInt(L"PROGRESSSPACESIZE", 2);
    if (chunk == 1 && spacing == 0)
        chunk = 8;
    // With chunk 10, spacing 2 and 2 steps, the offset grows by 24.
    m_marqueeOffset += steps * (chunk + spacing);
    // The offset counts from the content's left edge and is compared with
    // its right edge, so the marquee wraps a little late.
    if (m_marqueeOffset > content.right) {
        // The width is kept at least 1, so the remainder below never divides by zero.
        const int width = std::max<int>(content.right - content.left, 1);
        // For example, with content 2..198 the width is 196, so an offset of 200 becomes 4.
        m_marqueeOffset -= width;
        // A step longer than the bar comes round within it.
        if (m_marqueeOffset > content.right)
            m_marqueeOffset %= width;
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSKSkinObjectProgress::DrawProgress(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    CSKBufferDC buffer(dc->GetSafeHdc(), client);
    HDC hdc = buffer.GetSafeHdc();
    CSKSkinManagerMetrics* metrics = GetMetrics();
    ::FillRect(hdc, &client, metrics ? metrics->GetBrush(COLOR_BTNFACE) : ::GetSysColorBrush(COLOR_BTNFACE));
    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    // Without a schema or skin class, only the button-face fill is drawn.
    if (!schema || !skinClass)
        return;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const BOOL vertical = (style & PBS_VERTICAL) != 0;
    const int barPart = vertical ? kPartBarVert : kPartBar;
    const int chunkPart = vertical ? kPartChunkVert : kPartChunk;
    // The bar background covers the whole client, while chunks stay inside the content rect.
    schema->PaintBackground(hdc, skinClass, barPart, 0, &client);
    const RECT k = ContentRect(client);
    const int spacing = ClassInt(L"PROGRESSSPACESIZE", 2);
    // Empty or inverted chunk rects are skipped, which covers chunks clipped away at an edge.
    auto drawChunk = [&](const RECT& rect) {
        if (rect.right > rect.left && rect.bottom > rect.top)
            schema->PaintBackground(hdc, skinClass, chunkPart, 0, &rect);
    };

    if (style & PBS_MARQUEE) {
        const int chunk = ClassInt(L"PROGRESSCHUNKSIZE", 2 * (k.bottom - k.top) / 3);
        int x = k.left + m_marqueeOffset;
        // A chunk of 1 with no spacing draws one 40-pixel block that wraps. With content 2..198
        // and x 180, it draws 180..198 and then 2..24, which is 18 + 22 = 40 pixels.
        if (chunk == 1 && spacing == 0) {
            drawChunk(RECT{x, k.top, std::min<int>(x + 40, k.right), k.bottom});
            if (x + 40 > k.right)
                drawChunk(RECT{k.left, k.top, x + k.left - k.right + 40, k.bottom});
        } else {
            // Five chunks are drawn. A chunk starting at or past the right edge restarts at the
            // left, and one that would run past the edge is cut at it.
            for (int i = 0; i < 5; ++i) {
                if (x >= k.right)
                    x = k.left;
                const int end = std::min<int>(x + chunk, k.right);
                drawChunk(RECT{x, k.top, end, k.bottom});
                x = end + spacing;
            }
        }
        return;
    }

    // If the range query leaves the struct untouched, 0..100 is used.
    PBRANGE range{0, 100};
    ::SendMessageW(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    const int pos = int(::SendMessageW(m_hWnd, PBM_GETPOS, 0, 0));
    const int length = vertical ? k.bottom - k.top : k.right - k.left;
    // The range may span the whole of int: the share is taken in 64 bits
    // and kept within the bar.
    const int filled =
        std::clamp(skinbounds::MulDiv64(length, int64_t(pos) - range.iLow, int64_t(range.iHigh) - range.iLow), 0,
                   std::max(length, 0));
    // The default chunk size comes from the client's thickness, not the content's.
    const int across = vertical ? client.right - client.left : client.bottom - client.top;
    int chunk = ClassInt(L"PROGRESSCHUNKSIZE", 2 * across / 3);
    // A chunk of 0 or 1 with no spacing draws one solid block. A vertical bar fills upward from
    // the content bottom.
    if ((chunk == 0 || chunk == 1) && spacing == 0) {
        if (vertical)
            drawChunk(RECT{k.left, k.bottom - filled, k.right, k.bottom});
        else
            drawChunk(RECT{k.left, k.top, k.left + filled, k.bottom});
        return;
    }
    // A chunk of 0 with spacing becomes 1, so the chunk-plus-space step is never 0.
    if (chunk == 0)
        chunk = 1;
    // The count rounds up. For example, 49 filled with chunk 10 and spacing 2 gives (49 + 2 + 9) /
    // 12 = 5 chunks starting at 0, 12, 24, 36 and 48, so the last one reaches 58.
    const int count = (filled + spacing + chunk - 1) / (spacing + chunk);
    for (int i = 0; i < count; ++i) {
        const int step = i * (chunk + spacing);
        if (vertical) {
            const int bottom = k.bottom - step;
            // A chunk starting beyond the client ends the loop. Each chunk stops one pixel short
            // of the client's top edge (vertical) or right edge (horizontal).
            if (bottom <= client.top)
                break;
            drawChunk(RECT{k.left, std::max<int>(bottom - chunk, client.top + 1), k.right, bottom});
        } else {
            const int left = k.left + step;
            if (left >= client.right)
                break;
            drawChunk(RECT{left, k.top, std::min<int>(left + chunk, client.right - 1), k.bottom});
        }
    }
}
