// The markup drawer's page of ui-gallery, in one window of 500 x 500:
//   markup: paragraphs in sizes, weights, colours and decorations;
//     justified, centred and right-aligned wrapped text, tabs and rules;
//     pictures in the grey, darker, lighter and shadow styles, an icon
//     with a shadow, an animated strip, a link and a hot link; a table
//     with spans, each border style, fills and a nested table; the same
//     paragraph disabled (greyed). All of it in the test font, then a
//     paragraph in the real font (DejaVu Sans) below y = 410; with the
//     page option --real-font all of it in the real font.
// With --snapshot the window is saved headless (the link "hot link" shown
// hot); with --stay, or without --snapshot, it shows on the screen: the
// links light up under the mouse with the hand cursor, and the strip
// animates once the mouse has moved over the window. The window lies at
// the screen's top-left corner and is narrower than half the screen, so
// that a pointer in the screen's middle is not over it.
// The pictures are the folder's resources, drawn by tools/skinart (the set
// "htmlview"): bitmap 1 a strip of four 16 x 16 frames, bitmap 101 a
// 48 x 48 picture on magenta, icon 4 a 32 x 32 icon.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/htmlview/MarkupDrawer.h"
#include "gallery_page.h"
#include "tessel/ui.h"
#include "win/classlib/state.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace {

constexpr int kMarkupPageWidth = 500, kMarkupPageHeight = 500;
constexpr int kMarkupDejaVuTop = 410;  // the band of the real font
constexpr UINT kMarkupHotMessage = WM_APP + 40;
constexpr UINT_PTR kMarkupTimer = 260;
constexpr const wchar_t* kMarkupPageClass = L"TesselMarkupPage";

const wchar_t kMarkupTestSheet[] = L"body {font-size: 12px; color:black; font-family:Tessel Box}\r\n"
                                   L"h1 {font-size: 20px; color:#203060; font-weight:bold}\r\n"
                                   L"a:link {text-decoration:none; color:blue}\r\n"
                                   L"a:hover {text-decoration:underline; color:#E03000}\r\n"
                                   L".note {color:#606060; font-style:italic}\r\n";

const wchar_t kMarkupParagraphs[] =
    L"<h1>Markup drawer</h1><br>"
    L"<font size=20px>20 px</font> <font size=16px>16 px</font> 12 px <font size=8px>8 px</font> "
    L"<b>bold</b> <font weight=100>light</font> <i>italic</i> <u>underline</u> <s>strike</s> "
    L"<font style=o>overline</font> <font color=red>red</font> <font color=#2060C0>blue</font> "
    L"<font bkgnd=yellow>marked</font> <span class=note>span class</span><br>"
    L"<justify>Justified text stretches the blanks of its wrapped lines so that both edges line up; "
    L"the last line keeps its blanks as they are.</justify><br>"
    L"<center>Centred lines, each by its own width,<br>short and long alike.</center><br>"
    L"<right>Right-aligned text ends at the right edge.</right><br>"
    L"tab<t>stops<t>every<t>32 px<br>"
    L"<hr><br><hr width=50% size=3 color=#C03030><br><hr width=120 size=2 color=#3070C0>";

const wchar_t kMarkupImages[] =
    L"<bmp idres=101 mask=#FF00FF> <bmp idres=101 mask=#FF00FF style=g> <bmp idres=101 mask=#FF00FF style=d> "
    L"<bmp idres=101 mask=#FF00FF style=l> <bmp idres=101 mask=#FF00FF style=s> <icon idres=4 style=s> "
    L"<ilst idres=1 cx=16 speed=4 mask=#FF00FF width=200% height=200%><br>"
    L"<a msg=link>a link</a> and <a msg=hot><icon idres=4 width=50% height=50% hotstyle=s> hot link</a>";

const wchar_t kMarkupTable[] =
    L"<table border=1 bordercolorlight=#A0A0C0 bordercolordark=#404060 cellspacing=2 bgcolor=#F4F4FF>"
    L"<tr><td colspan=2 align=center bgcolor=#D0E0FF>colspan 2</td><td rowspan=2 valign=middle>rowspan 2</td>"
    L"<td bgeffect=vgradient bgcolor=#FFFFFF bgendcolor=#90B0E8>gradient</td></tr>"
    L"<tr><td borderstyle=solid>solid</td><td borderstyle=dashed>dashed</td><td borderstyle=dotted>dotted</td></tr>"
    L"<tr><td borderstyle=double>double</td><td border=0>none</td>"
    L"<td colspan=2><table border=1 bgcolor=#FFF0D0><tr><td>nested</td><td>table</td></tr>"
    L"<tr><td colspan=2 align=right>inside a cell</td></tr></table></td></tr></table>";

const wchar_t kMarkupDisabled[] =
    L"Disabled: <b>bold</b> <font color=red>red</font> <u>underline</u> <bmp idres=101 mask=#FF00FF style=s>";

const wchar_t kMarkupDejaVu[] =
    L"<h3>DejaVu Sans</h3><br><justify>The same drawer in the real font: <b>bold</b>, <i>italic</i>, "
    L"<font color=#2060C0>coloured</font> and <u>underlined</u> words, wrapped and justified across the "
    L"width of the page, with a <a msg=x>link</a>.</justify>";

// One drawer and where it draws.
struct MarkupSection {
    std::unique_ptr<CMarkupDrawer> drawer;
    POINT origin{};
    SIZE size{};
};

// The page's drawers, measured once.
class MarkupPageContent {
public:
    MarkupPageContent(HINSTANCE resources, bool realFont)
    {
        std::wstring testSheet = kMarkupTestSheet;
        if (realFont)
            testSheet.replace(testSheet.find(L"Tessel Box"), 10, L"Segoe UI");
        AfxSetResourceHandle(resources);
        HDC dc = CreateCompatibleDC(nullptr);
        int top = 6;
        auto add = [&](const wchar_t* text, const wchar_t* sheet, int wrap, bool enabled) {
            MarkupSection section;
            section.drawer = std::make_unique<CMarkupDrawer>();
            section.drawer->SetStyleSheet(sheet);
            section.drawer->SetResourceModule(resources);
            section.drawer->SetWrapWidth(wrap);
            section.drawer->SetEnabled(enabled);
            section.size = section.drawer->MeasureMarkup(dc, text);
            section.origin = POINT{10, top};
            top += section.size.cy + 8;
            sections_.push_back(std::move(section));
        };
        add(kMarkupParagraphs, testSheet.c_str(), kMarkupPageWidth - 20, true);
        add(kMarkupImages, testSheet.c_str(), kMarkupPageWidth - 20, true);
        add(kMarkupTable, testSheet.c_str(), kMarkupPageWidth - 20, true);
        add(kMarkupDisabled, testSheet.c_str(), kMarkupPageWidth - 20, false);
        top = kMarkupDejaVuTop + 4;
        add(kMarkupDejaVu, nullptr, kMarkupPageWidth - 20, true);
        DeleteDC(dc);
    }

    void Paint(HDC dc)
    {
        HBRUSH page = CreateSolidBrush(RGB(255, 255, 255));
        RECT all{0, 0, kMarkupPageWidth, kMarkupPageHeight};
        FillRect(dc, &all, page);
        DeleteObject(page);
        HBRUSH band = CreateSolidBrush(RGB(236, 240, 246));
        RECT dejaVu{0, kMarkupDejaVuTop, kMarkupPageWidth, kMarkupPageHeight};
        FillRect(dc, &dejaVu, band);
        DeleteObject(band);
        for (MarkupSection& section : sections_) {
            const RECT rect{section.origin.x, section.origin.y, kMarkupPageWidth - 10,
                            section.origin.y + section.size.cy};
            section.drawer->RenderMarkup(dc, rect);
        }
    }

    // True when any section's hot link changed or the cursor was set.
    bool MouseMove(POINT point, bool* cursorSet)
    {
        *cursorSet = false;
        for (MarkupSection& section : sections_)
            *cursorSet = section.drawer->HandleMouseMove(point) || *cursorSet;
        return *cursorSet;
    }
    void Click(POINT point)
    {
        for (MarkupSection& section : sections_)
            section.drawer->HandleClick(point);
    }
    bool Advance()
    {
        bool changed = false;
        for (MarkupSection& section : sections_)
            changed = section.drawer->AdvanceAnimations() || changed;
        return changed;
    }
    void NotifyHotLinks(HWND window)
    {
        for (MarkupSection& section : sections_)
            section.drawer->SetHotLinkNotify(window, kMarkupHotMessage, 0);
    }
    // Makes the link "hot link" hot, as the mouse over it would.
    void ShowHotLink()
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(nullptr, kMarkupPageWidth, kMarkupPageHeight);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        Paint(dc);  // records the link areas
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        CMarkupDrawer& images = *sections_[1].drawer;
        for (const LinkArea& area : images.LinkAreas()) {
            if (area.index == 1) {
                images.HandleMouseMove(POINT{area.left + 1, area.top + 1});
                break;
            }
        }
    }

private:
    std::vector<MarkupSection> sections_;
};

struct MarkupWindowState {
    MarkupPageContent* content = nullptr;
    bool animating = false;
};

LRESULT CALLBACK MarkupPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<MarkupWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (state) {
            // Drawn off-screen, then shown at once.
            HDC buffer = CreateCompatibleDC(dc);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, kMarkupPageWidth, kMarkupPageHeight);
            HGDIOBJ previous = SelectObject(buffer, bitmap);
            state->content->Paint(buffer);
            BitBlt(dc, 0, 0, kMarkupPageWidth, kMarkupPageHeight, buffer, 0, 0, SRCCOPY);
            SelectObject(buffer, previous);
            DeleteObject(bitmap);
            DeleteDC(buffer);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state) {
            bool cursorSet = false;
            state->content->MouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))},
                                      &cursorSet);
            if (!state->animating) {
                state->animating = true;
                SetTimer(window, kMarkupTimer, 100, nullptr);
            }
        }
        return 0;
    case WM_SETCURSOR:
        if (state && LOWORD(lParam) == HTCLIENT) {
            POINT point;
            GetCursorPos(&point);
            ScreenToClient(window, &point);
            bool cursorSet = false;
            if (state->content->MouseMove(point, &cursorSet) && cursorSet)
                return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONUP:
        if (state)
            state->content->Click(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_TIMER:
        if (state && wParam == kMarkupTimer && state->content->Advance())
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case kMarkupHotMessage:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        KillTimer(window, kMarkupTimer);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int RunMarkupPage(const gallery::PageContext& context)
{
    const bool realFont = context.options == std::vector<std::string>{"--real-font"};
    if ((!context.options.empty() && !realFont) || (context.stay && context.snapshot.empty()))
        return gallery::kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    MarkupPageContent content(context.resources, realFont);
    content.ShowHotLink();
    MarkupWindowState state{&content};

    WNDCLASSW type{};
    type.lpfnWndProc = MarkupPageProc;
    type.lpszClassName = kMarkupPageClass;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (!RegisterClassW(&type))
        return 1;
    HWND window = CreateWindowExW(0, kMarkupPageClass, L"Tessel gallery: markup", WS_POPUP, 0, 0, kMarkupPageWidth,
                                  kMarkupPageHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    content.NotifyHotLinks(window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    if (!context.snapshot.empty()) {
        if (!tessel::platform::SaveWindowPng(window, context.snapshot)) {
            std::fprintf(stderr, "ui-gallery: cannot write %s\n",
                         tessel::platform::WideToUtf8(context.snapshot).c_str());
            DestroyWindow(window);
            return 1;
        }
        if (!context.stay) {
            DestroyWindow(window);
            return 0;
        }
    }
    tessel::platform::FlushPresenter();
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

const gallery::PageRegistrar kMarkupPage({
    .name = "markup",
    .about = "the markup drawer: text, alignment, rules, pictures, links, an animated strip, tables, disabled text",
    .snapshot = {kMarkupPageWidth, kMarkupPageHeight},
    .run = RunMarkupPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--real-font]",
});

}  // namespace
