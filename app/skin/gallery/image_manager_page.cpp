// ui-gallery's image-manager page: the image manager's icon sets, its shared
// bitmaps and the printing helpers' page header and footer.
// Top, two icon sets at 16 and 32 pixels with their eight pictures (normal,
// faded, shadow, hot, checked, pressed, the disabled one given and the one
// derived from normal), over checks: one loaded from a PNG strip with alpha
// (skinart's image_alpha*.png), one from a masked 24-bit strip on magenta
// (image_masked*.png). Then the shared bitmaps that hold those pictures, a
// column each, for 16 and 32 pixels, each above its mask. Last, a small
// page with the default margins (500 thousandths of an inch, 48 pixels)
// whose header and footer are laid out with field codes at 14 March 2009,
// 15:26 local time (a virtual clock), page 2 of 5, window title "Firmware
// report". Labels are in the test font ("--real-font" draws them and the
// header and footer in the real one, to look at).
#include <algorithm>

#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/image/SKImageManager.h"
#include "app/skin/resource/SKPrinting.h"
#include "gallery_page.h"
#include "tessel/clock.h"
#include "win/bitmap.h"
#include "win/font.h"
#include "win/imagelist.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace gallery {

namespace {

constexpr int kManagerPageWidth = 560;
constexpr int kManagerPageHeight = 620;
constexpr UINT kAlphaSetId = 1;
constexpr UINT kMaskedSetId = 2;
constexpr int kStateCount = 5;
constexpr int kStripStates[kStateCount] = {SKImageStateNormal, SKImageStateHot, SKImageStateChecked,
                                           SKImageStatePressed, SKImageStateDisabled};
constexpr int kCellLeft = 112;
constexpr int kCellPitch = 54;
constexpr int kPaperWidth = 416;
constexpr int kPaperHeight = 256;

void ManagerFill(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void ManagerLabel(HDC dc, int x, int y, const wchar_t* text, int width = 400, UINT align = DT_LEFT)
{
    RECT rect{x, y, x + width, y + 14};
    DrawTextW(dc, text, -1, &rect, align | DT_SINGLELINE | DT_NOPREFIX);
}

// Cells of 4 pixels, white and light grey.
void ManagerChecks(HDC dc, const RECT& rect)
{
    for (int y = rect.top; y < rect.bottom; y += 4) {
        for (int x = rect.left; x < rect.right; x += 4) {
            const bool dark = ((x - rect.left) / 4 + (y - rect.top) / 4) % 2 == 1;
            ManagerFill(dc, RECT{x, y, std::min<int>(x + 4, rect.right), std::min<int>(y + 4, rect.bottom)},
                        dark ? RGB(204, 204, 204) : RGB(255, 255, 255));
        }
    }
}

// The strip's five frames into one icon set, a state each: cut by the
// manager's own loader (alpha pieces, or an image list masked by the
// strip's corner colour) into a manager of plain copies, then put into the
// page's manager, which shares them.
void LoadStrip(CSKImageManager& manager, HINSTANCE resources, LPCWSTR name, UINT setId, int side)
{
    BOOL alpha = FALSE;
    HBITMAP strip = resources ? ReadImageResource(resources, name, &alpha) : nullptr;
    if (!strip)
        return;
    CSKImageManager loader;
    loader.m_bUseSharedBitmaps = FALSE;
    const UINT pieces[kStateCount] = {101, 102, 103, 104, 105};
    if (loader.PutImagesFromBitmap(strip, pieces, kStateCount, side, side, SKImageStateNormal, alpha)) {
        for (int i = 0; i < kStateCount; ++i)
            if (CSKImageManagerIcon* piece = loader.FindImage(pieces[i], side))
                manager.PutImage(piece->ImageNormal(), setId, side, side, kStripStates[i]);
    }
    DeleteObject(strip);
}

// The eight pictures of an icon, in the order of its slots.
void DrawIconRow(CDC* dc, CSKImageManagerIcon* icon, int top, int side)
{
    for (int i = 0; i < CSKImageManagerIcon::SlotCount; ++i) {
        const int x = kCellLeft + i * kCellPitch;
        ManagerChecks(dc->m_hDC, RECT{x, top, x + 40, top + side + 8});
        if (!icon)
            continue;
        CSKIconPicture* picture = nullptr;
        switch (CSKImageManagerIcon::Slot(i)) {
        case CSKImageManagerIcon::Faded:
            picture = &icon->FadedImage();
            break;
        case CSKImageManagerIcon::Shadow:
            picture = &icon->ShadowImage();
            break;
        case CSKImageManagerIcon::AutoDisabled:
            icon->MakeDisabledImage();
            picture = &icon->Picture(CSKImageManagerIcon::AutoDisabled);
            break;
        default:
            picture = &icon->Picture(CSKImageManagerIcon::Slot(i));
            break;
        }
        if (!picture->IsEmpty())
            icon->Draw(dc, CPoint(x + (40 - side) / 2, top + 4), *picture, side, side);
    }
}

// Every shared picture of that size at its column, over checks; the mask
// below, white where a masked picture is transparent; a tick at each column.
void DrawSharedBitmap(CDC* dc, CSKImageManager& manager, int side, int left, int top)
{
    CSKImageManagerResource* shared = manager.GetSharedBitmap(side, side);
    const int width = shared->AllocatedWidth();
    if (width == 0)
        return;
    ManagerChecks(dc->m_hDC, RECT{left, top, left + width, top + side});
    for (UINT id : {kAlphaSetId, kMaskedSetId}) {
        CSKImageManagerIconSet* set = manager.FindIconSet(id);
        CSKImageManagerIcon* icon = set ? set->IconForWidth(side, FALSE) : nullptr;
        for (int i = 0; icon && i < CSKImageManagerIcon::SlotCount; ++i) {
            SK_IMAGERESOURCE_INFO* slot = icon->Picture(CSKImageManagerIcon::Slot(i)).m_pSlot;
            if (slot && slot->pResource == shared)
                shared->DrawSlot(dc, slot, left + slot->rect.left, top, side, side, FALSE);
        }
    }
    if (HBITMAP mask = shared->MaskBitmap()) {
        HDC memory = CreateCompatibleDC(dc->m_hDC);
        HGDIOBJ old = SelectObject(memory, mask);
        const COLORREF text = SetTextColor(dc->m_hDC, RGB(0, 0, 0));
        const COLORREF back = SetBkColor(dc->m_hDC, RGB(255, 255, 255));
        BitBlt(dc->m_hDC, left, top + side + 2, width, side, memory, 0, 0, SRCCOPY);
        SetTextColor(dc->m_hDC, text);
        SetBkColor(dc->m_hDC, back);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    for (int x = 0; x <= width; x += side)
        ManagerFill(dc->m_hDC, RECT{left + x, top + 2 * side + 3, left + x + 1, top + 2 * side + 7}, RGB(0, 0, 0));
}

// The virtual clock at 14 March 2009, 15:26 local time, whatever the zone.
void SetPageDate(tessel::platform::VirtualClock& clock)
{
    SYSTEMTIME wanted{};
    wanted.wYear = 2009;
    wanted.wMonth = 3;
    wanted.wDay = 14;
    wanted.wHour = 15;
    wanted.wMinute = 26;
    clock.SetUtc(wanted);
    clock.Install();
    SYSTEMTIME local{};
    GetLocalTime(&local);
    auto minutes = [](const SYSTEMTIME& t) { return (t.wDay * 24 + t.wHour) * 60 + t.wMinute; };
    const int utc = minutes(wanted) - (minutes(local) - minutes(wanted));
    SYSTEMTIME shifted = wanted;
    shifted.wDay = WORD(utc / 1440);
    shifted.wHour = WORD(utc / 60 % 24);
    shifted.wMinute = WORD(utc % 60);
    clock.SetUtc(shifted);
}

void DashedFrame(HDC dc, const RECT& rect, COLORREF color)
{
    HPEN pen = CreatePen(PS_DOT, 1, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// A page of kPaperWidth × kPaperHeight with its margins, header, footer and
// grey bars for the body, copied to (left, top) with a frame and a shadow.
void DrawPrintedPage(CDC* dc, bool realFont, int left, int top)
{
    HDC memory = CreateCompatibleDC(dc->m_hDC);
    HBITMAP paper = CreateCompatibleBitmap(dc->m_hDC, kPaperWidth, kPaperHeight);
    HGDIOBJ oldBitmap = SelectObject(memory, paper);
    CDC* page = CDC::FromHandle(memory);
    ManagerFill(memory, RECT{0, 0, kPaperWidth, kPaperHeight}, RGB(255, 255, 255));

    CSKPrintOptions options;
    const CRect margins = options.MarginsInLogicalUnits(page);
    const CRect content(margins.left, margins.top, kPaperWidth - margins.right, kPaperHeight - margins.bottom);
    DashedFrame(memory, content, RGB(170, 170, 170));

    CPrintInfo info;
    info.m_nCurPage = 2;
    info.SetMaxPage(5);
    CSKPrintPageHeaderFooter* header = options.HeaderBlock();
    CSKPrintPageHeaderFooter* footer = options.FooterBlock();
    for (CSKPrintPageHeaderFooter* block : {header, footer}) {
        block->m_font = LOGFONTW{};
        block->m_font.lfHeight = realFont ? -11 : -8;
        block->m_font.lfWeight = FW_NORMAL;
        wcscpy(block->m_font.lfFaceName, realFont ? L"Segoe UI" : L"Tessel Box");
        block->m_crText = RGB(20, 40, 100);
    }
    header->m_strFormat = L"&w&b&d\\nfirmware 4.2&b&&p: &p/&P";
    footer->m_strFormat = L"&D&b&T&bPage &p";
    {
        tessel::platform::VirtualClock clock;
        SetPageDate(clock);
        header->ExpandFieldCodes(&info, L"Firmware report");
        footer->ExpandFieldCodes(&info, L"Firmware report");
    }
    CRect headerBand = content, footerBand = content;
    header->Layout(page, headerBand, FALSE);
    footer->Layout(page, footerBand, FALSE);
    DashedFrame(memory, headerBand, RGB(80, 140, 220));
    DashedFrame(memory, footerBand, RGB(80, 140, 220));
    for (int y = headerBand.bottom + 8; y + 6 <= footerBand.top - 6; y += 12) {
        const int right = (y / 12) % 3 == 2 ? content.left + content.Width() * 2 / 3 : content.right;
        ManagerFill(memory, RECT{content.left, y, right, y + 6}, RGB(215, 215, 215));
    }

    ManagerFill(dc->m_hDC, RECT{left + 4, top + 4, left + kPaperWidth + 4, top + kPaperHeight + 4}, RGB(128, 128, 128));
    BitBlt(dc->m_hDC, left, top, kPaperWidth, kPaperHeight, memory, 0, 0, SRCCOPY);
    DashedFrame(dc->m_hDC, RECT{left - 1, top - 1, left + kPaperWidth + 1, top + kPaperHeight + 1}, RGB(0, 0, 0));
    SelectObject(memory, oldBitmap);
    DeleteObject(paper);
    DeleteDC(memory);
}

void DrawImageManagerPage(HDC target, const PageContext& context)
{
    const bool realFont = !context.options.empty();
    CDC* dc = CDC::FromHandle(target);
    ManagerFill(target, RECT{0, 0, kManagerPageWidth, kManagerPageHeight}, GetSysColor(COLOR_BTNFACE));
    HFONT font = CreateFontW(realFont ? -11 : -8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             realFont ? L"Segoe UI" : L"Tessel Box");
    HGDIOBJ previousFont = SelectObject(target, font);
    SetBkMode(target, TRANSPARENT);
    SetTextColor(target, GetSysColor(COLOR_BTNTEXT));

    {
        CSKImageManager manager;
        LoadStrip(manager, context.resources, L"IMAGE_ALPHA16", kAlphaSetId, 16);
        LoadStrip(manager, context.resources, L"IMAGE_ALPHA32", kAlphaSetId, 32);
        LoadStrip(manager, context.resources, L"IMAGE_MASKED16", kMaskedSetId, 16);
        LoadStrip(manager, context.resources, L"IMAGE_MASKED32", kMaskedSetId, 32);

        const wchar_t* headings[] = {L"Normal",  L"Faded",   L"Shadow",   L"Hot",
                                     L"Checked", L"Pressed", L"Disabled", L"Derived"};
        for (int i = 0; i < CSKImageManagerIcon::SlotCount; ++i)
            ManagerLabel(target, kCellLeft + i * kCellPitch - 7, 4, headings[i], 54, DT_CENTER);
        struct Row {
            const wchar_t* label;
            UINT set;
            int side;
            int top;
        } rows[] = {
            {L"Alpha strip, 16", kAlphaSetId, 16, 20},
            {L"Alpha strip, 32", kAlphaSetId, 32, 48},
            {L"Masked strip, 16", kMaskedSetId, 16, 92},
            {L"Masked strip, 32", kMaskedSetId, 32, 120},
        };
        for (const Row& row : rows) {
            ManagerLabel(target, 8, row.top + row.side / 2 - 2, row.label, 100);
            CSKImageManagerIconSet* set = manager.FindIconSet(row.set);
            DrawIconRow(dc, set ? set->IconForWidth(row.side, FALSE) : nullptr, row.top, row.side);
        }

        ManagerLabel(target, 8, 168, L"Shared bitmap of 16 x 16, a column a picture, its mask below");
        DrawSharedBitmap(dc, manager, 16, 8, 184);
        ManagerLabel(target, 8, 228, L"Shared bitmap of 32 x 32");
        DrawSharedBitmap(dc, manager, 32, 8, 244);
    }

    ManagerLabel(target, 8, 320, L"Page header and footer: 3/14/2009 15:26, page 2 of 5, margins 48 pixels", 540);
    ManagerLabel(target, 8, 334, L"Header \"&w&b&d\\nfirmware 4.2&b&&p: &p/&P\", footer \"&D&b&T&bPage &p\"", 540);
    DrawPrintedPage(dc, realFont, 8, 352);

    SelectObject(target, previousFont);
    DeleteObject(font);
    AfxUnlockTempMaps();
}

const PageRegistrar kImageManagerPage({
    .name = "image-manager",
    .about = "the image manager: icon sets at 16 and 32 pixels with their eight pictures from an alpha and a masked "
             "strip, the shared bitmaps' columns, a page header and footer with field codes",
    .snapshot = {kManagerPageWidth, kManagerPageHeight},
    .draw = [](HDC dc, const PageContext& context) { DrawImageManagerPage(dc, context); },
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--real-font]",
    .takes =
        [](const std::vector<std::string>& options) {
            return options.empty() || (options.size() == 1 && options[0] == "--real-font");
        },
});

}  // namespace

}  // namespace gallery
