/*
 * Paints header controls into an off-screen buffer from the skin's item part, in normal (1), hot
 * (2) or pressed (3) state. Mouse messages update m_hotItem and m_pressed and then go on to the
 * control. WM_PAINT, through DrawClient, and WM_PRINTCLIENT both reach DrawHeader. DrawHeader
 * walks the items in display order and hands each to DrawHeaderItem, which draws the image or sort
 * arrow and the caption, or lets the parent owner-draw.
 */
#include "app/skin/controls/SKSkinObjectHeader.h"

#include <algorithm>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/codepage.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/header.h"
#include "win/imagelist.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// Captions are read into a buffer of this many characters with the end.
constexpr int kHeaderTextMax = 256;

}  // namespace

IMPLEMENT_DYNCREATE(CSKSkinObjectHeader, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectHeader, CSKSkinObjectFrame)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectHeader::OnHeaderPrintClient)
ON_MESSAGE(WM_LBUTTONDOWN, &CSKSkinObjectHeader::OnHeaderLButtonDown)
ON_MESSAGE(WM_LBUTTONUP, &CSKSkinObjectHeader::OnHeaderLButtonUp)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectHeader::OnHeaderMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectHeader::OnHeaderMouseLeave)
END_MESSAGE_MAP()

CSKSkinObjectHeader::CSKSkinObjectHeader()
{
    m_themeClassName = L"HEADER";
}

CSKSkinObjectHeader::~CSKSkinObjectHeader() = default;

void CSKSkinObjectHeader::DrawClient(CDC* dc)
{
    DrawHeader(dc);
}

LRESULT CSKSkinObjectHeader::OnHeaderPrintClient(WPARAM wParam, LPARAM lParam)
{
    // Without PRF_CLIENT the control handles the message itself. Otherwise wParam is the target
    // HDC, and 1 is returned once it is painted.
    if (!(lParam & PRF_CLIENT))
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    DrawHeader(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

LRESULT CSKSkinObjectHeader::OnHeaderLButtonDown(WPARAM wParam, LPARAM lParam)
{
    HDHITTESTINFO hit{};
    // The coordinates are cast to short so that points left of or above the client stay negative
    // instead of wrapping to large values.
    hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    // HDM_HITTEST returns -1 when no item is hit. Pressed is set only for a hit that also reports
    // HHT_ONHEADER. The pressed look is not tied to an item: it goes to whichever item is hot (see
    // the state computed in DrawHeader).
    if (::SendMessageW(m_hWnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 && (hit.flags & HHT_ONHEADER))
        m_pressed = 1;
    return PassOn(WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT CSKSkinObjectHeader::OnHeaderLButtonUp(WPARAM wParam, LPARAM lParam)
{
    // A repaint is only needed when the pressed look was showing. FALSE skips erasing, because
    // DrawHeader fills the whole client itself.
    if (m_pressed) {
        m_pressed = 0;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return PassOn(WM_LBUTTONUP, wParam, lParam);
}

void CSKSkinObjectHeader::TrackHotItem(int x, int y)
{
    HDHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    int item = int(::SendMessageW(m_hWnd, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // Every negative hit result becomes -1, the same value m_hotItem holds when no item is hot.
    if (item < 0)
        item = -1;
    ChangeHotElement(m_hotItem, item, -1);
}

LRESULT CSKSkinObjectHeader::OnHeaderMouseMove(WPARAM wParam, LPARAM lParam)
{
    TrackHotItem(short(LOWORD(lParam)), short(HIWORD(lParam)));
    return PassOn(WM_MOUSEMOVE, wParam, lParam);
}

LRESULT CSKSkinObjectHeader::OnHeaderMouseLeave(WPARAM wParam, LPARAM lParam)
{
    // The point (-1, -1) lies outside the client, so the hit test finds no item and the hot item
    // becomes -1.
    TrackHotItem(-1, -1);
    return PassOn(WM_MOUSELEAVE, wParam, lParam);
}

void CSKSkinObjectHeader::DrawHeader(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // All drawing below goes to the buffer's HDC, not to dc's.
    CSKBufferDC buffer(dc->GetSafeHdc(), client);
    HDC hdc = buffer.GetSafeHdc();
    CSKSkinManagerMetrics* metrics = GetMetrics();
    ::FillRect(hdc, &client, metrics ? metrics->GetBrush(COLOR_BTNFACE) : ::GetSysColorBrush(COLOR_BTNFACE));
    RECT items = client;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // With a filter bar and common controls at or above this version, the control paints first
    // into the buffer. The skinned item backgrounds are then limited to the upper half.
    if ((style & HDS_FILTERBAR) && SKCommonControlsVersion() >= 0x50050) {
        // The control paints itself first: its filter row stays below the
        // skinned items.
        PassOn(WM_PAINT, reinterpret_cast<WPARAM>(hdc), 0);
        // For example, a client 0..41 high gives (41 - 0 - 1) / 2 = 20. Item rects are cut to a
        // bottom of 20, and the rows below keep the control's filter painting.
        items.bottom = client.top + (client.bottom - client.top - 1) / 2;
    }
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    // The control's font is selected only when it has one. The previous font is put back at the
    // end, so the buffer DC is left as found.
    HGDIOBJ previousFont = font ? ::SelectObject(hdc, font) : nullptr;
    ::SetTextColor(hdc, GetColor(COLOR_BTNTEXT));
    ::SetBkMode(hdc, TRANSPARENT);
    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    // This tracks the right edge of the rightmost item drawn, so the strip beyond it can get the
    // plain background (part 0) afterwards.
    int paintedRight = client.left;
    const int count = int(::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    for (int position = 0; position < count; ++position) {
        // Items are visited in display order, so reordered columns show where the user placed
        // them. Hot and pressed are compared by item index, not by position.
        const int index = int(::SendMessageW(m_hWnd, HDM_ORDERTOINDEX, position, 0));
        RECT rect{};
        // An item whose rect can't be fetched, or that lies wholly outside the client
        // horizontally, is skipped. It does not move paintedRight either.
        if (!::SendMessageW(m_hWnd, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)))
            continue;
        if (rect.right <= client.left || rect.left >= client.right)
            continue;
        rect.bottom = std::min<LONG>(rect.bottom, items.bottom);
        // For example, with m_hotItem 2 and m_pressed set, item 2 gets state 3 and every other
        // item gets 1.
        const int state = index == m_hotItem ? (m_pressed ? 3 : 2) : 1;
        paintedRight = std::max<int>(paintedRight, rect.right);
        if (schema && skinClass)
            schema->PaintBackground(hdc, skinClass, kPartItem, state, &rect);
        DrawHeaderItem(&buffer, index, rect, state);
    }
    // If items end at 300 in a 400-wide client, 300..400 is filled with part 0 over the full
    // client height.
    if (paintedRight < client.right && schema && skinClass) {
        const RECT rest{paintedRight, client.top, client.right, client.bottom};
        schema->PaintBackground(hdc, skinClass, 0, 0, &rest);
    }
    if (previousFont)
        ::SelectObject(hdc, previousFont);
}

void CSKSkinObjectHeader::DrawHeaderItem(CDC* dc, int index, const RECT& rect, int state)
{
    HDC hdc = dc->GetSafeHdc();
    wchar_t text[kHeaderTextMax] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_LPARAM | HDI_IMAGE;
    item.pszText = text;
    item.cchTextMax = kHeaderTextMax;
    // When the Unicode request fails, the ANSI form is tried and its text is converted with the
    // ANSI code page. Only fmt, lParam and iImage are copied back. If both requests fail, nothing
    // is drawn for the item and the background already painted stays.
    if (!::SendMessageW(m_hWnd, HDM_GETITEMW, index, reinterpret_cast<LPARAM>(&item))) {
        char narrow[kHeaderTextMax] = {};
        HDITEMA itemA{};
        itemA.mask = item.mask;
        itemA.pszText = narrow;
        itemA.cchTextMax = kHeaderTextMax;
        if (!::SendMessageW(m_hWnd, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&itemA)))
            return;
        // The ANSI text is cut off here in case the control filled the buffer without a
        // terminator.
        narrow[kHeaderTextMax - 1] = 0;
        ::MultiByteToWideChar(CP_ACP, 0, narrow, -1, text, kHeaderTextMax);
        item.fmt = itemA.fmt;
        item.lParam = itemA.lParam;
        item.iImage = itemA.iImage;
    }
    // The final character is cut off in the same way for the Unicode text.
    text[kHeaderTextMax - 1] = 0;
    // A pressed item shifts its image by one pixel right, and its caption by one pixel right and
    // down.
    const int offset = state == 3 ? 1 : 0;

    // For an owner-drawn item, the parent gets WM_DRAWITEM on the buffer HDC with the item's
    // lParam as itemData. A nonzero reply ends the item's drawing. A zero reply falls through to
    // the skin's own image, arrow and caption.
    if (item.fmt & HDF_OWNERDRAW) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_HEADER;
        draw.CtlID = UINT(::GetWindowLongW(m_hWnd, GWL_ID));
        draw.itemID = UINT(index);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = m_pressed && index == m_hotItem ? ODS_SELECTED : 0;
        draw.hwndItem = m_hWnd;
        draw.hDC = hdc;
        draw.rcItem = rect;
        draw.itemData = ULONG_PTR(item.lParam);
        if (::SendMessageW(::GetParent(m_hWnd), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw)))
            return;
    }

    CSKSkinManagerMetrics* metrics = GetMetrics();
    // Without metrics the edge width is taken as 2.
    const int cxEdge = metrics ? metrics->m_cxEdge : 2;
    RECT box = rect;
    // An image or arrow pushed left for lack of room never goes left of 6 pixels inside the item.
    const int minimumLeft = rect.left + 6;
    int textRight = rect.right;
    SIZE textSize{0, 0};
    ::GetTextExtentPoint32W(hdc, text, int(wcslen(text)), &textSize);

    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, HDM_GETIMAGELIST, 0, 0));
    // The image is drawn only for a valid index into the control's image list with HDF_IMAGE set.
    // Otherwise a sort arrow may be drawn instead.
    const BOOL hasImage =
        images && (item.fmt & HDF_IMAGE) && item.iImage >= 0 && item.iImage < ImageList_GetImageCount(images);
    if (hasImage) {
        int margin = int(::SendMessageW(m_hWnd, HDM_GETBITMAPMARGIN, 0, 0));
        // A zero bitmap margin becomes three edge widths, which is 6 with the default edge of 2.
        if (margin == 0)
            margin = 3 * cxEdge;
        int cx = 16;
        int cy = 16;
        if (!ImageList_GetIconSize(images, &cx, &cy))
            cx = cy = 16;
        const int y = (rect.top + rect.bottom - cy) / 2;
        if (item.fmt & HDF_BITMAP_ON_RIGHT) {
            // For example, with rect.left 0, margin 6 and text 50 wide, x = 0 + 12 + 50 + 9 = 71.
            // If x + cx passes rect.right - 3, the image is pulled in to right - cx - 3, but not
            // below minimumLeft.
            int x = rect.left + 2 * margin + textSize.cx + 9;
            if (x + cx > rect.right - 3)
                x = std::max(int(rect.right) - cx - 3, minimumLeft);
            ImageList_Draw(images, item.iImage, hdc, x + offset, y, ILD_TRANSPARENT);
            // The caption's right limit follows the image, so it is clipped and ellipsised before
            // the image.
            textRight = x + offset + 6;
        } else {
            ImageList_Draw(images, item.iImage, hdc, rect.left + margin + offset, y, ILD_TRANSPARENT);
            // A left-hand image moves the caption start past the margin and the image width.
            box.left += margin + cx;
        }
    } else if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
        // For example, with rect.left 0, text 50 wide and cxEdge 2, x = 0 + 50 + 12 + 9 = 71. The
        // arrow spans x - 4..x + 4. If x + 9 passes right - 3, the arrow moves to right - 12, but
        // not below minimumLeft.
        int x = rect.left + textSize.cx + 6 * cxEdge + 9;
        if (x + 9 > rect.right - 3)
            x = std::max(int(rect.right) - 12, minimumLeft);
        // c sits one pixel above the vertical centre. An up arrow has its apex at c - 2 and its
        // base at c + 2. A down arrow has them the other way round.
        const int c = (rect.top + rect.bottom - 2) / 2;
        const bool up = (item.fmt & HDF_SORTUP) != 0;
        const int b = up ? c + 2 : c - 2;
        const int a = up ? c - 2 : c + 2;
        const POINT triangle[3] = {{x - 4, b}, {x, a}, {x + 4, b}};
        // The brush and pen are created for each arrow. They are deleted only after the old
        // objects are selected back, since GDI objects still selected in a DC should not be
        // deleted.
        HBRUSH brush = ::CreateSolidBrush(GetColor(COLOR_BTNSHADOW));
        HPEN pen = ::CreatePen(PS_SOLID, 1, GetColor(COLOR_BTNSHADOW));
        HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
        HGDIOBJ oldPen = ::SelectObject(hdc, pen);
        ::Polygon(hdc, triangle, 3);
        ::SelectObject(hdc, oldPen);
        ::SelectObject(hdc, oldBrush);
        ::DeleteObject(pen);
        ::DeleteObject(brush);
        // The caption's right limit becomes the arrow's centre. The justification insets below
        // keep the text clear of the arrow.
        textRight = x;
    }

    // DT_NOPREFIX shows '&' literally. DT_END_ELLIPSIS shortens a caption that doesn't fit.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // The insets depend on the justification. Right-justified text uses 6 on the left and 9 before
    // textRight. Centred text uses 6 on each side. Left-justified text uses 9 on the left and 6
    // before textRight.
    switch (item.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        box.left += 6;
        box.right = textRight - 9;
        format |= DT_RIGHT;
        break;
    case HDF_CENTER:
        box.left += 6;
        box.right = textRight - 6;
        format |= DT_CENTER;
        break;
    default:
        box.left += 9;
        box.right = textRight - 6;
        format |= DT_LEFT;
        break;
    }
    // An item too narrow for any text gets no caption at all.
    if (box.right <= box.left)
        return;
    if (state == 3)
        ::OffsetRect(&box, 1, 1);
    ::SetTextColor(hdc, GetColor(COLOR_BTNTEXT));
    // With a skin class the caption is drawn as themed text for the item part and state. Without
    // one it is drawn by DrawTextW with the same format.
    if (CSKSkinManagerClass* skinClass = GetSkinClass())
        skinClass->DrawThemeText(hdc, kPartItem, state, text, format, &box);
    else
        ::DrawTextW(hdc, text, -1, &box, format);
}
