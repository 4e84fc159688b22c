// The skinned window frame: borders, caption and caption buttons drawn from
// the skin, the window region from the frame images' transparent pixels,
// hit testing, the caption-button press, hot tracking, size limits, the
// colour messages and the page brush.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/prsht.h"
#include "win/region.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/thread.h"

namespace {

// The synthetic frame skin: every frame of every part one colour.
constexpr uint32_t kFrameCaptionActive = 0x2040A0;
constexpr uint32_t kFrameCaptionInactive = 0x8090A0;
constexpr uint32_t kFrameSmallActive = 0x2040B0;
constexpr uint32_t kFrameSmallInactive = 0x8090B0;
constexpr uint32_t kFrameLeft = 0x30A000;  // + state
constexpr uint32_t kFrameRight = 0x30B000;
constexpr uint32_t kFrameBottom = 0x30C000;
constexpr uint32_t kFrameClose = 0x501200;  // + state 1 to 8
constexpr uint32_t kFrameSmallClose = 0x501300;
constexpr uint32_t kFrameMax = 0x501100;
constexpr uint32_t kFrameMin = 0x500F00;
constexpr uint32_t kFrameRestore = 0x501500;
constexpr uint32_t kFrameHelp = 0x501700;
constexpr uint32_t kFrameFace = 0x0F0B0A;  // skin colour 15
constexpr uint32_t kFrameCaptionText = 0xFAFAFA;
constexpr uint32_t kFrameMagenta = 0xFF00FF;

std::vector<uint32_t> FrameStates(uint32_t base, int count)
{
    std::vector<uint32_t> colours;
    for (int state = 1; state <= count; ++state)
        colours.push_back(base + uint32_t(state));
    return colours;
}

// A caption image of two frames whose top-left corner is magenta over 3, 2
// and 1 pixels of its first three rows.
skintest::SyntheticImage FrameCaptionImage(const std::string& name, int height, uint32_t active, uint32_t inactive)
{
    skintest::SyntheticImage image = skintest::FlatFrames(name, 40, height, {active, inactive}, false);
    for (int frame = 0; frame < 2; ++frame)
        for (int row = 0; row < 3; ++row)
            image.Fill(RECT{0, frame * height + row, 3 - row, frame * height + row + 1}, 0xFF000000u | kFrameMagenta);
    return image;
}

skintest::SyntheticSkin FrameSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nCaptionText = 250 250 250\nInactiveCaptionText = 20 20 20\nBtnFace = 15 11 10\n"
               "Window = 5 11 10\nBtnText = 18 11 10\nCaptionBarHeight = 24\nSmCaptionBarHeight = 18\n"
               "ScrollbarWidth = 17\nScrollbarHeight = 17\n";
    skin.images.push_back(FrameCaptionImage("CAPTION.PNG", 25, kFrameCaptionActive, kFrameCaptionInactive));
    skin.images.push_back(FrameCaptionImage("SMALLCAPTION.PNG", 19, kFrameSmallActive, kFrameSmallInactive));
    skin.ini += "[Window.Caption]\nImageFile = CAPTION.PNG\nImageCount = 2\nImageLayout = Vertical\n"
                "SizingMargins = 8, 8, 4, 0\n"
                "[Window.SmallCaption]\nImageFile = SMALLCAPTION.PNG\nImageCount = 2\nImageLayout = Vertical\n"
                "SizingMargins = 8, 8, 4, 0\n";
    struct Border {
        const char* part;
        const char* file;
        uint32_t base;
        int width, height;
    };
    const Border borders[] = {{"FrameLeft", "LEFT.PNG", kFrameLeft, 4, 10},
                              {"FrameRight", "RIGHT.PNG", kFrameRight, 4, 10},
                              {"FrameBottom", "BOTTOM.PNG", kFrameBottom, 10, 4}};
    for (const Border& border : borders) {
        skin.images.push_back(
            skintest::FlatFrames(border.file, border.width, border.height, FrameStates(border.base, 2), false));
        skin.ini += std::string("[Window.") + border.part + "]\nImageFile = " + border.file +
                    "\nImageCount = 2\nImageLayout = Vertical\nSizingMargins = 1, 1, 1, 1\n";
    }
    struct Button {
        const char* part;
        const char* file;
        uint32_t base;
        int width, height;
    };
    const Button buttons[] = {{"CloseButton", "CLOSE.PNG", kFrameClose, 27, 20},
                              {"MaxButton", "MAX.PNG", kFrameMax, 27, 20},
                              {"MinButton", "MIN.PNG", kFrameMin, 27, 20},
                              {"RestoreButton", "RESTORE.PNG", kFrameRestore, 27, 20},
                              {"HelpButton", "HELP.PNG", kFrameHelp, 27, 20},
                              {"SmallCloseButton", "SMALLCLOSE.PNG", kFrameSmallClose, 15, 15}};
    for (const Button& button : buttons) {
        skin.images.push_back(
            skintest::FlatFrames(button.file, button.width, button.height, FrameStates(button.base, 8), false));
        skin.ini += std::string("[Window.") + button.part + "]\nImageFile = " + button.file +
                    "\nImageCount = 8\nImageLayout = Vertical\n";
    }
    return skin;
}

LRESULT CALLBACK FrameSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The patched default procedure: the frame objects of windows with an
// application procedure see their messages through it.
std::optional<LRESULT> FrameRoutedDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&FrameSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return std::nullopt;
}

class SkinFrame : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        const std::wstring path = FrameSkin().WriteFolder(folder_);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        log.answer = &FrameRoutedDefault;
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
    }

    // A logging window with a frame object attached after its creation.
    HWND Skinned(DWORD style, const RECT& rect, DWORD exStyle = 0, HWND parent = nullptr, const wchar_t* title = L"")
    {
        HWND window = log.Create(style, rect, parent, exStyle, title);
        if (!SKGetSkinManager()->FindSkinObject(window))
            SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
        return window;
    }
    CSKSkinObjectFrame* Frame(HWND window)
    {
        CSKSkinObjectFrame* frame = SKAcquireFrameObject(window);
        if (frame)
            frame->InternalRelease();  // the window table keeps it
        return frame;
    }
    CSKSkinManagerSchema* Schema() { return SKGetSkinManager()->GetCurrentSchema(); }
    SIZE WindowSize(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }
    // The non-client area as WM_PRINT with PRF_NONCLIENT draws it.
    std::unique_ptr<Canvas> PrintFrame(HWND window, uint32_t fill = 0)
    {
        const SIZE size = WindowSize(window);
        auto canvas = std::make_unique<Canvas>(size.cx, size.cy, fill);
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_NONCLIENT);
        return canvas;
    }
    static POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    POINT FrameToScreen(HWND window, POINT point)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return POINT{rect.left + point.x, rect.top + point.y};
    }
    static std::vector<std::pair<int, int>> ButtonsOf(CSKSkinObjectFrame* frame)
    {
        std::vector<std::pair<int, int>> buttons;
        for (INT_PTR i = 0; i < frame->GetCaptionButtons().GetSize(); ++i)
            buttons.emplace_back(frame->GetCaptionButtons()[i]->m_hitCode, frame->GetCaptionButtons()[i]->m_part);
        return buttons;
    }

    TempFolder folder_;
};

TEST_F(SkinFrame, CaptionButtonsFollowTheStyle)
{
    const DWORD overlapped = WS_OVERLAPPEDWINDOW;
    struct Case {
        const char* what;
        DWORD style, exStyle;
        std::vector<std::pair<int, int>> buttons;  // hit code, part; from the right
    };
    const Case cases[] = {
        {"overlapped window", overlapped, 0, {{HTCLOSE, 18}, {HTMAXBUTTON, 17}, {HTMINBUTTON, 15}}},
        {"maximised", overlapped | WS_MAXIMIZE, 0, {{HTCLOSE, 18}, {HTMAXBUTTON, 21}, {HTMINBUTTON, 15}}},
        {"minimised: restore as the minimise button",
         overlapped | WS_MINIMIZE,
         0,
         {{HTCLOSE, 18}, {HTMAXBUTTON, 17}, {HTMINBUTTON, 21}}},
        {"overlapped without a system menu", WS_CAPTION | WS_THICKFRAME, 0, {{HTCLOSE, 18}}},
        {"modal frame without a system menu", WS_CAPTION, WS_EX_DLGMODALFRAME, {}},
        {"modal frame with a system menu", WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, {{HTCLOSE, 18}}},
        {"tool window: the small close only", overlapped, WS_EX_TOOLWINDOW, {{HTCLOSE, 19}}},
        {"context help", WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP, {{HTCLOSE, 18}, {HTHELP, 23}}},
        {"no caption", WS_POPUP | WS_BORDER | WS_SYSMENU, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = Skinned(c.style, RECT{10, 10, 300, 200}, c.exStyle);
        CSKSkinObjectFrame* frame = Frame(window);
        ASSERT_NE(frame, nullptr);
        frame->RefreshFrame();
        EXPECT_EQ(ButtonsOf(frame), c.buttons);
        DestroyWindow(window);
    }
}

TEST_F(SkinFrame, BordersCaptionAndButtonsInTheSkinsColours)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    const RECT borders = frame->GetBorders();
    ASSERT_GT(borders.top, 20);
    ASSERT_GT(borders.left, 0);
    const SIZE size = WindowSize(window);
    // The client area is what the skin's borders leave.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, size.cx - borders.left - borders.right);
    EXPECT_EQ(client.bottom, size.cy - borders.top - borders.bottom);

    struct Case {
        const char* what;
        BOOL active;
        bool hotClose;
        uint32_t caption, left, right, bottom, close, max;
    };
    const Case cases[] = {
        {"active", TRUE, false, kFrameCaptionActive, kFrameLeft + 1, kFrameRight + 1, kFrameBottom + 1, kFrameClose + 1,
         kFrameMax + 1},
        {"active, close hot", TRUE, true, kFrameCaptionActive, kFrameLeft + 1, kFrameRight + 1, kFrameBottom + 1,
         kFrameClose + 2, kFrameMax + 1},
        {"inactive", FALSE, false, kFrameCaptionInactive, kFrameLeft + 2, kFrameRight + 2, kFrameBottom + 2,
         kFrameClose + 5, kFrameMax + 5},
        {"inactive, close hot", FALSE, true, kFrameCaptionInactive, kFrameLeft + 2, kFrameRight + 2, kFrameBottom + 2,
         kFrameClose + 6, kFrameMax + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageW(window, WM_NCACTIVATE, c.active, 0);
        EXPECT_EQ(frame->IsActive(), c.active);
        auto before = PrintFrame(window);  // lays the buttons out
        ASSERT_EQ(frame->GetCaptionButtons().GetSize(), 3);
        const POINT close = Centre(frame->GetCaptionButtons()[0]->m_rect);
        const POINT onClose = c.hotClose ? FrameToScreen(window, close) : POINT{-1, -1};
        frame->TrackHotElement(onClose.x, onClose.y);
        auto canvas = PrintFrame(window);
        EXPECT_EQ(canvas->at(size.cx / 2, 3) & 0xFFFFFF, c.caption);
        EXPECT_EQ(canvas->at(0, size.cy / 2) & 0xFFFFFF, c.left);
        EXPECT_EQ(canvas->at(size.cx - 1, size.cy / 2) & 0xFFFFFF, c.right);
        EXPECT_EQ(canvas->at(size.cx / 2, size.cy - 1) & 0xFFFFFF, c.bottom);
        EXPECT_EQ(canvas->at(close.x, close.y) & 0xFFFFFF, c.close);
        const POINT max = Centre(frame->GetCaptionButtons()[1]->m_rect);
        EXPECT_EQ(canvas->at(max.x, max.y) & 0xFFFFFF, c.max);
        // Only the frame: the client area keeps the canvas's colour.
        EXPECT_EQ(canvas->at(borders.left + 5, borders.top + 5) & 0xFFFFFF, 0u);
        frame->TrackHotElement(-1, -1);
    }
    // Buttons sit right to left, two pixels apart, the first n + 2 pixels
    // from the window's right edge.
    const auto& buttons = frame->GetCaptionButtons();
    EXPECT_EQ(buttons[0]->m_rect.left - buttons[1]->m_rect.right, 2);
    EXPECT_EQ(buttons[1]->m_rect.left - buttons[2]->m_rect.right, 2);

    // A close item greyed in the system menu disables the close button.
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    frame->RefreshFrame();
    auto canvas = PrintFrame(window);
    const POINT close = Centre(frame->GetCaptionButtons()[0]->m_rect);
    EXPECT_EQ(canvas->at(close.x, close.y) & 0xFFFFFF, kFrameClose + 4);
    EXPECT_EQ(frame->ButtonFromPoint(close.x, close.y), nullptr) << "a disabled button is not hit";
}

TEST_F(SkinFrame, IconAndTextOfTheCaption)
{
    // A small icon of one colour.
    const int iconSize = GetSystemMetrics(SM_CXSMICON);
    Canvas colour(iconSize, iconSize, 0xFF00C000);
    HBITMAP mask = CreateBitmap(iconSize, iconSize, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour.bitmap()};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);

    struct Case {
        const char* what;
        DWORD exStyle;
        const wchar_t* title;
        bool withIcon;
    };
    const Case cases[] = {
        {"icon, then the text", 0, L"Caption", true},
        {"no icon of its own: the system's", 0, L"Caption", false},
        {"a long text ends before the buttons", 0,
         L"A caption far too long for the window it is the caption of, cut with an ellipsis", true},
        {"right-aligned text", WS_EX_RIGHT, L"Caption", true},
        {"a right-to-left caption", WS_EX_RIGHT | WS_EX_RTLREADING, L"Caption", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200}, c.exStyle, nullptr, c.title);
        CSKSkinObjectFrame* frame = Frame(window);
        ASSERT_NE(frame, nullptr);
        if (c.withIcon)
            SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
        EXPECT_EQ(Schema()->GetWindowIcon(window, TRUE), c.withIcon ? icon : LoadIconW(nullptr, IDI_WINLOGO));
        auto canvas = PrintFrame(window);
        const RECT borders = frame->GetBorders();
        const int iconX = borders.left + 2;
        if (c.withIcon) {
            // The icon's column: its colour from its top to its bottom row.
            int rows = 0;
            for (int y = 0; y < borders.top; ++y)
                rows += (canvas->at(iconX, y) & 0xFFFFFF) == 0x00C000;
            EXPECT_EQ(rows, iconSize);
            EXPECT_NE(canvas->at(iconX - 1, borders.top / 2) & 0xFFFFFF, 0x00C000u);
        }
        // Text pixels lie between the icon's right edge and the buttons.
        const int buttonsLeft = frame->GetCaptionButtons()[2]->m_rect.left;
        int first = -1, last = -1;
        for (int x = 0; x < WindowSize(window).cx; ++x)
            for (int y = 0; y < borders.top; ++y)
                if ((canvas->at(x, y) & 0xFFFFFF) == kFrameCaptionText) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        EXPECT_GE(first, iconX + iconSize);
        EXPECT_LT(last, buttonsLeft);
        if (c.exStyle & WS_EX_RIGHT)
            EXPECT_GT(first, (iconX + buttonsLeft) / 2);
        DestroyWindow(window);
    }
    DestroyIcon(icon);

    // A modal frame without an icon shows none; a tool window none at all.
    HWND dialog = Skinned(WS_CAPTION | WS_SYSMENU, RECT{10, 10, 200, 100}, WS_EX_DLGMODALFRAME);
    EXPECT_EQ(Schema()->GetWindowIcon(dialog, TRUE), nullptr);
    HWND tool = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 200, 100}, WS_EX_TOOLWINDOW);
    EXPECT_EQ(Schema()->GetWindowIcon(tool, TRUE), nullptr);
}

TEST_F(SkinFrame, TheRegionCutsTheTransparentCorner)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsRegionApplied());
    const SIZE size = WindowSize(window);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, region), ERROR);
    // Exactly the six magenta pixels are gone.
    int missing = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            missing += !PtInRegion(region, x, y);
    EXPECT_EQ(missing, 6);
    for (POINT gone : {POINT{0, 0}, POINT{1, 0}, POINT{2, 0}, POINT{0, 1}, POINT{1, 1}, POINT{0, 2}})
        EXPECT_FALSE(PtInRegion(region, gone.x, gone.y)) << gone.x << "," << gone.y;
    for (POINT kept : {POINT{3, 0}, POINT{2, 1}, POINT{1, 2}, POINT{0, 3}, POINT{size.cx - 1, 0}})
        EXPECT_TRUE(PtInRegion(region, kept.x, kept.y)) << kept.x << "," << kept.y;
    DeleteObject(region);
    const INT_PTR cached = Schema()->GetFrameRegionCount();
    EXPECT_EQ(cached, 1);

    // Narrower than the caption's margins: a temporary record, not cached,
    // with the margins scaled (the corner is still cut).
    HRGN narrow = Schema()->MakeFrameRegion(frame->GetDrawState(), 12, 100);
    EXPECT_EQ(Schema()->GetFrameRegionCount(), cached);
    EXPECT_FALSE(PtInRegion(narrow, 0, 0));
    EXPECT_TRUE(PtInRegion(narrow, 3, 0));
    EXPECT_TRUE(PtInRegion(narrow, 11, 50));
    DeleteObject(narrow);

    // A maximised window as wide as the work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_MAXIMIZE);
    const int b = frame->GetBorders().left;
    const int cx = work.right - work.left;
    for (int width : {cx, cx - 10}) {
        HRGN maximised = Schema()->MakeFrameRegion(frame->GetDrawState(), width, 300);
        RECT box{};
        GetRgnBox(maximised, &box);
        const RECT expected = width == cx ? RECT{b, b, width + 2 * b, 300 + 2 * b} : RECT{b, b, width - b, 300 - b};
        EXPECT_TRUE(EqualRect(&box, &expected)) << width;
        DeleteObject(maximised);
    }

    // Detaching takes the region away.
    SKGetSkinManager()->DetachSkinObject(window, FALSE);
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window, after), ERROR);
    DeleteObject(after);
}

TEST_F(SkinFrame, ClientEdgesFromTheMetricsOrABorderFill)
{
    HWND parent = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    // A list box: its skin class says how the edge is drawn.
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE, 5, 5, 60, 40, parent, nullptr,
                                nullptr, nullptr);
    CSKSkinObjectFrame* frame = Frame(list);
    ASSERT_NE(frame, nullptr);
    CSKSkinManagerMetrics* metrics = Schema()->GetMetrics();
    {
        Canvas canvas(10, 10);
        RECT rect{0, 0, 10, 10};
        Schema()->PaintClientEdge(canvas.dc(), &rect, frame->GetDrawState());
        EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({2, 2, 8, 8}));
        EXPECT_EQ(canvas.at(0, 5) & 0xFFFFFF, Rgb(metrics->m_edgeShadow));
        EXPECT_EQ(canvas.at(9, 5) & 0xFFFFFF, Rgb(metrics->m_edgeHighlight));
        EXPECT_EQ(canvas.at(1, 5) & 0xFFFFFF, Rgb(metrics->m_edgeDarkShadow));
        EXPECT_EQ(canvas.at(8, 5) & 0xFFFFFF, Rgb(metrics->m_edgeLight));
    }
    // With BORDERFILL: the border colour, then the background brush.
    DestroyWindow(parent);
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    skintest::SyntheticSkin skin = FrameSkin();
    skin.ini += "[ListBox]\nBgType = BorderFill\nBorderColor = 1 2 3\n";
    TempFolder other;
    ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(skin.WriteFolder(other).c_str(), L"SYNTH.INI"));
    parent = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    list = CreateWindowExW(WS_EX_CLIENTEDGE, L"ListBox", L"", WS_CHILD | WS_VISIBLE, 5, 5, 60, 40, parent, nullptr,
                           nullptr, nullptr);
    frame = Frame(list);
    ASSERT_NE(frame, nullptr);
    Canvas canvas(10, 10);
    RECT rect{0, 0, 10, 10};
    Schema()->PaintClientEdge(canvas.dc(), &rect, frame->GetDrawState());
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(canvas.at(0, 5) & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(canvas.at(9, 5) & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(canvas.at(1, 5) & 0xFFFFFF, 0x050B0Au) << "the list box's brush: the skin's window colour";
}

TEST_F(SkinFrame, HitTestingReportsOnlyTheSkinsButtons)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    PrintFrame(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT close = FrameToScreen(window, Centre(frame->GetCaptionButtons()[0]->m_rect));
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    // With the skin's close disabled, the system's own close position is caption.
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    frame->RefreshFrame();
    // The system's own answer: the program's DefWindowProcW leads to the skin
    // while its imports are redirected.
    using DefaultProcedure = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
    auto redirected = reinterpret_cast<DefaultProcedure>(SKSkinApiHook()->GetSystemEntry(kSKApiDefWindowProcW));
    DefaultProcedure systemDefault = redirected ? redirected : ::DefWindowProcW;
    int systemButtons = 0;
    for (int x = rect.left; x < rect.right; ++x) {
        const int y = rect.top + frame->GetBorders().top / 2;
        const LRESULT standard = systemDefault(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
        if (standard != HTCLOSE && standard != HTMAXBUTTON && standard != HTMINBUTTON)
            continue;
        if (frame->HitTestFrame(x, y))
            continue;
        ++systemButtons;
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTCAPTION) << x;
    }
    EXPECT_GT(systemButtons, 0);
}

TEST_F(SkinFrame, APressCountsOnlyWhenReleasedOverTheButton)
{
    for (bool comeBack : {false, true}) {
        SCOPED_TRACE(comeBack ? "moved off and back" : "released outside");
        HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
        CSKSkinObjectFrame* frame = Frame(window);
        PrintFrame(window);
        const POINT close = FrameToScreen(window, Centre(frame->GetCaptionButtons()[0]->m_rect));
        const POINT away{close.x - 100, close.y + 60};
        const POINT closeInFrame = Centre(frame->GetCaptionButtons()[0]->m_rect);
        std::vector<uint32_t> looks;  // the close button while pressed, then off it
        auto look = [&] { looks.push_back(PrintFrame(window)->at(closeInFrame.x, closeInFrame.y) & 0xFFFFFF); };
        tessel::platform::RunWhenIdle([&] {
            look();
            tessel::platform::InjectMouseMove(away.x, away.y);
        });
        tessel::platform::RunWhenIdle([&] { look(); });
        if (comeBack)
            tessel::platform::RunWhenIdle([close] { tessel::platform::InjectMouseMove(close.x, close.y); });
        tessel::platform::RunWhenIdle(
            [] { tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, false); });
        log.Clear();
        tessel::platform::InjectMouseMove(close.x, close.y);
        tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, true);
        tessel::platform::ProcessPendingMessages();
        std::vector<WPARAM> commands;
        for (const LoggedMessage& entry : log.Entries(window, WM_SYSCOMMAND))
            commands.push_back(entry.wParam);
        EXPECT_EQ(commands, comeBack ? std::vector<WPARAM>{SC_CLOSE} : std::vector<WPARAM>{});
        // Pushed (3) while the cursor is over it; off it, hot (2): the press
        // keeps it the hot button until the loop ends.
        const bool active = looks.size() == 2 && looks[0] == kFrameClose + 3;
        EXPECT_TRUE(active || (looks.size() == 2 && looks[0] == kFrameClose + 7)) << std::hex << looks[0];
        if (looks.size() == 2)
            EXPECT_EQ(looks[1], looks[0] - 1);
        EXPECT_EQ(GetCapture(), nullptr);
        if (IsWindow(window))
            DestroyWindow(window);
    }
}

TEST_F(SkinFrame, HotTrackingEndsWhenTheCursorLeaves)
{
    tessel::platform::VirtualClock clock;
    clock.Install();
    // Into the client area or off the window, the non-client leave ends the
    // hot look at once; when that leave never comes (its tracking
    // cancelled), timer 2763 ends it.
    struct Case {
        const char* what;
        bool intoClient;
        bool leaveLost;
    };
    const Case cases[] = {
        {"into the client area", true, false},
        {"off the window", false, false},
        {"off the window, the leave lost", false, true},
        {"into the client area, the leave lost", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
        CSKSkinObjectFrame* frame = Frame(window);
        PrintFrame(window);
        const POINT close = FrameToScreen(window, Centre(frame->GetCaptionButtons()[0]->m_rect));
        tessel::platform::InjectMouseMove(close.x, close.y);
        tessel::platform::ProcessPendingMessages();
        ASSERT_EQ(frame->GetHotButton(), frame->GetCaptionButtons()[0]);
        // Still over it: the timer keeps the hot state.
        clock.Advance(60);
        tessel::platform::ProcessPendingMessages();
        EXPECT_EQ(frame->GetHotButton(), frame->GetCaptionButtons()[0]);
        if (c.leaveLost) {
            TRACKMOUSEEVENT cancel{sizeof(cancel), TME_LEAVE | TME_NONCLIENT | TME_CANCEL, window, 0};
            TrackMouseEvent(&cancel);
        }
        log.Clear();
        RECT client{};
        GetClientRect(window, &client);
        POINT to = Centre(client);
        ClientToScreen(window, &to);
        if (!c.intoClient)
            to = POINT{close.x, close.y + 300};
        tessel::platform::InjectMouseMove(to.x, to.y);
        tessel::platform::ProcessPendingMessages();
        EXPECT_EQ(log.Entries(window, WM_NCMOUSELEAVE).size(), c.leaveLost ? 0u : 1u);
        EXPECT_EQ(frame->GetHotButton() == nullptr, !c.leaveLost);
        clock.Advance(60);
        tessel::platform::ProcessPendingMessages();
        EXPECT_EQ(frame->GetHotButton(), nullptr);
        DestroyWindow(window);
    }
}

TEST_F(SkinFrame, AClassLibraryWindowFlaggedToStayActiveLooksActive)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    CWnd object;
    ASSERT_TRUE(object.Attach(window));
    struct Case {
        const char* what;
        UINT flags;
        BOOL enabled;
        WPARAM state;
        BOOL active;
    };
    const Case cases[] = {
        {"flagged, told inactive", WF_STAYACTIVE, TRUE, FALSE, TRUE},
        {"flagged, told active", WF_STAYACTIVE, TRUE, TRUE, TRUE},
        {"not flagged, told inactive", 0, TRUE, FALSE, FALSE},
        {"flagged but disabled", WF_STAYACTIVE, FALSE, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object.m_nFlags = c.flags;
        EnableWindow(window, c.enabled);
        EXPECT_EQ(SendMessageW(window, WM_NCACTIVATE, c.state, 0), TRUE);
        EXPECT_EQ(frame->IsActive(), c.active);
        auto canvas = PrintFrame(window);
        EXPECT_EQ(canvas->at(canvas->width() / 2, 3) & 0xFFFFFF,
                  c.active ? kFrameCaptionActive : kFrameCaptionInactive);
    }
    object.m_nFlags = 0;
    EnableWindow(window, TRUE);
    object.Detach();
    DestroyWindow(window);
}

// The frame follows its window: a new text is drawn at once, a right click
// on a frame scroll bar asks for the context menu at the point (the style
// bits back afterwards), and a style without the caption loses the region
// and the caption's border, which come back with it.
TEST_F(SkinFrame, TheFrameFollowsTextRightClicksAndStyle)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    auto textPixels = [&] {
        const SIZE size = WindowSize(window);
        HBITMAP shot = tessel::platform::SnapshotWindow(window, true);
        Canvas canvas(size.cx, size.cy);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, shot);
        BitBlt(canvas.dc(), 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(shot);
        int count = 0;
        for (int y = 0; y < frame->GetBorders().top; ++y)
            for (int x = 0; x < size.cx; ++x)
                count += (canvas.at(x, y) & 0xFFFFFF) == kFrameCaptionText;
        return count;
    };
    EXPECT_EQ(textPixels(), 0);
    SetWindowTextW(window, L"Caption");
    EXPECT_GT(textPixels(), 0) << "drawn with the text";

    PrintFrame(window);
    const POINT onBar = FrameToScreen(window, Centre(frame->GetVertBar().rect));
    log.Clear();
    SendMessageW(window, WM_NCRBUTTONUP, HTVSCROLL, MAKELPARAM(onBar.x, onBar.y));
    const auto menus = log.Entries(window, WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].lParam, MAKELPARAM(onBar.x, onBar.y));
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL);

    const LONG top = frame->GetBorders().top;
    ASSERT_TRUE(frame->IsRegionApplied());
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_CAPTION);
    EXPECT_FALSE(frame->IsRegionApplied());
    EXPECT_LT(frame->GetBorders().top, top);
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_CAPTION);
    EXPECT_TRUE(frame->IsRegionApplied());
    EXPECT_EQ(frame->GetBorders().top, top);
    DestroyWindow(window);
}

// A skin that comes back reads each window's active state from the window
// (what WM_NCACTIVATE last told it while the skin was away) and gives the
// captioned windows their regions again.
TEST_F(SkinFrame, ASkinComingBackReadsTheActiveStateFromTheWindow)
{
    const std::wstring path = FrameSkin().WriteFolder(folder_);
    for (const BOOL active : {TRUE, FALSE}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
        CSKSkinObjectFrame* frame = Frame(window);
        ASSERT_NE(frame, nullptr);
        SendMessageW(window, WM_NCACTIVATE, !active, 0);
        ASSERT_EQ(frame->IsActive(), !active);
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        SendMessageW(window, WM_NCACTIVATE, active, 0);
        EXPECT_EQ(SendMessageW(window, WM_ISACTIVEICON, 0, 0), active);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        EXPECT_EQ(frame->IsActive(), active);
        EXPECT_TRUE(frame->IsRegionApplied());
        DestroyWindow(window);
    }
}

TEST_F(SkinFrame, SizeLimitsAndTheClientSizeKept)
{
    // Attached to a window that exists: the window grows by the difference
    // of the frames, the client area stays.
    SKGetSkinManager()->SetSkinNewWindows(FALSE);
    HWND window = log.Create(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    SKGetSkinManager()->SetSkinNewWindows(TRUE);
    RECT before{};
    GetClientRect(window, &before);
    SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
    CSKSkinObjectFrame* frame = Frame(window);
    RECT after{};
    GetClientRect(window, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    EXPECT_EQ(windowRect.left, 10);
    EXPECT_EQ(windowRect.top, 10);

    MINMAXINFO info{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const RECT& borders = frame->GetBorders();
    EXPECT_GE(info.ptMinTrackSize.x, 3 * borders.top + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CYSIZE));
    EXPECT_GE(info.ptMinTrackSize.y, borders.top + borders.bottom);
}

TEST_F(SkinFrame, EraseWithTheSkinsClassBrushAndAltAlone)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    const LONG_PTR classBrush = GetClassLongPtrW(window, GCLP_HBRBACKGROUND);
    SetClassLongPtrW(window, GCLP_HBRBACKGROUND, COLOR_BTNFACE + 1);
    Canvas canvas(20, 20);
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0), 1);
    EXPECT_EQ(canvas.at(5, 5) & 0xFFFFFF, kFrameFace);
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1) << "restored";
    SetClassLongPtrW(window, GCLP_HBRBACKGROUND, classBrush);

    // Alt pressed and released alone asks the top-level window for the menu
    // (the skinned system menu then waits for a key; Escape ends it). A
    // held Alt's repeats go to the default handling, which asks for the
    // menu itself when Alt comes up; a mouse button or another key in
    // between means no menu.
    HWND child = Skinned(WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 50}, 0, window);
    struct Case {
        const char* what;
        UINT between;  // 0: nothing
        WPARAM wParam;
        LPARAM lParam;
        bool menu;
    };
    const Case cases[] = {
        {"alone", 0, 0, 0, true},
        {"held", WM_SYSKEYDOWN, VK_MENU, 0x40000000, true},
        {"a mouse button", WM_LBUTTONDOWN, 0, 0, false},
        {"a shortcut key", WM_SYSKEYDOWN, 'F', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        if (c.menu)
            tessel::platform::RunWhenIdle([window] { PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0); });
        SendMessageW(child, WM_SYSKEYDOWN, VK_MENU, 0);
        if (c.between)
            SendMessageW(child, c.between, c.wParam, c.lParam);
        SendMessageW(child, WM_SYSKEYUP, VK_MENU, 0);
        std::vector<WPARAM> commands;
        for (const LoggedMessage& entry : log.Entries(window, WM_SYSCOMMAND))
            commands.push_back(entry.wParam);
        EXPECT_EQ(commands, c.menu ? std::vector<WPARAM>{SC_KEYMENU} : std::vector<WPARAM>{});
    }
}

// A dialog procedure that records WM_NCACTIVATE and the commands.
std::vector<WPARAM> g_frameDialogActivations;
std::vector<WPARAM> g_frameDialogCommands;

INT_PTR CALLBACK FrameDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_NCACTIVATE)
        g_frameDialogActivations.push_back(wParam);
    if (message == WM_COMMAND) {
        g_frameDialogCommands.push_back(LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

HWND FrameMakeDialog(DWORD style)
{
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } dialogTemplate{};
    dialogTemplate.header.style = style;
    dialogTemplate.header.cx = 120;
    dialogTemplate.header.cy = 80;
    return CreateDialogIndirectParamW(nullptr, &dialogTemplate.header, nullptr, &FrameDialogProc, 0);
}

TEST_F(SkinFrame, ActivationCallsTheDialogProcedureFirst)
{
    HWND dialog = FrameMakeDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    ASSERT_NE(dialog, nullptr);
    if (!SKGetSkinManager()->FindSkinObject(dialog))
        SKGetSkinManager()->AttachSkinObject(dialog, L"#32770", nullptr, FALSE);
    CSKSkinObjectFrame* frame = Frame(dialog);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDialogKind(), 2);
    g_frameDialogActivations.clear();
    EXPECT_EQ(SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0), TRUE);
    EXPECT_TRUE(frame->IsActive());
    EXPECT_EQ(SendMessageW(dialog, WM_NCACTIVATE, FALSE, 0), TRUE);
    EXPECT_FALSE(frame->IsActive());
    EXPECT_EQ(g_frameDialogActivations, (std::vector<WPARAM>{TRUE, FALSE}));
    // A disabled window is drawn inactive.
    EnableWindow(dialog, FALSE);
    SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
    EXPECT_FALSE(frame->IsActive());
    EnableWindow(dialog, TRUE);
    // The dialog's close box: a modal frame with a system menu has one.
    frame->RefreshFrame();
    EXPECT_EQ(ButtonsOf(frame), (std::vector<std::pair<int, int>>{{HTCLOSE, 18}}));
    DestroyWindow(dialog);
}

TEST_F(SkinFrame, DeferredRecalculationThroughTheAccessibilityCallback)
{
    tessel::platform::VirtualClock clock;
    clock.Install();
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, RECT{10, 10, 300, 200});
    log.Clear();
    SKSkinWinEventProc(nullptr, EVENT_OBJECT_REORDER, window, OBJID_WINDOW, 0, 0, 0);
    clock.Advance(999);
    tessel::platform::ProcessPendingMessages();
    EXPECT_TRUE(log.Entries(window, WM_NCCALCSIZE).empty());
    clock.Advance(2);
    tessel::platform::ProcessPendingMessages();
    // The recalculation asks with the frame and scroll bits taken away and
    // gives them back.
    EXPECT_EQ(log.Entries(window, WM_NCCALCSIZE).size(), 1u);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL);
    clock.Advance(2000);
    tessel::platform::ProcessPendingMessages();
    EXPECT_EQ(log.Entries(window, WM_NCCALCSIZE).size(), 1u) << "one shot";
}

TEST_F(SkinFrame, ThePageBrushOfATabbedSheet)
{
    HWND sheet = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    HWND page = Skinned(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 150}, 0, sheet);
    HWND control =
        CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 7, 5, 40, 20, page, nullptr, nullptr, nullptr);
    CSKSkinObjectFrame* frame = Frame(page);
    ASSERT_NE(frame, nullptr);
    SKGetSkinManager()->SetDialogKind(page, 6);
    CSKSkinManagerMetrics* metrics = Schema()->GetMetrics();
    // Without a BODY image: the face brush.
    Canvas dc(4, 4);
    EXPECT_EQ(frame->GetCtlColorBrush(CDC::FromHandle(dc.dc()), control, CTLCOLOR_STATIC),
              metrics->GetBrush(COLOR_BTNFACE));

    // With one: a tiled texture whose origin runs on across the control.
    DestroyWindow(sheet);
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    skintest::SyntheticSkin skin = FrameSkin();
    skintest::SyntheticImage body{"BODY.PNG", 16, 16, {}, false};
    body.pixels.assign(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            body.pixels[size_t(y) * 16 + x] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y << 8) | 0x40;
    skin.images.push_back(body);
    skin.ini += "[Tab.Body]\nStockImageFile = BODY.PNG\n";
    TempFolder other;
    ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(skin.WriteFolder(other).c_str(), L"SYNTH.INI"));
    metrics = Schema()->GetMetrics();
    sheet = Skinned(WS_OVERLAPPEDWINDOW, RECT{10, 10, 300, 200});
    page = Skinned(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 150}, 0, sheet);
    control = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 7, 5, 40, 20, page, nullptr, nullptr, nullptr);
    frame = Frame(page);
    SKGetSkinManager()->SetDialogKind(page, 6);
    Canvas pageCanvas(32, 32);
    SendMessageW(page, WM_ERASEBKGND, reinterpret_cast<WPARAM>(pageCanvas.dc()), 0);
    ASSERT_NE(metrics->m_tabBodyBrush, nullptr);
    EXPECT_EQ(pageCanvas.at(3, 2) & 0xFFFFFF, 0x030240u);
    EXPECT_EQ(pageCanvas.at(17, 18) & 0xFFFFFF, 0x010240u) << "tiled";
    Canvas controlCanvas(16, 16);
    HBRUSH brush = frame->GetCtlColorBrush(CDC::FromHandle(controlCanvas.dc()), control, CTLCOLOR_STATIC);
    EXPECT_EQ(brush, metrics->m_tabBodyBrush);
    RECT whole{0, 0, 16, 16};
    FillRect(controlCanvas.dc(), &whole, brush);
    // The control's (0, 0) is the page's (7, 5).
    EXPECT_EQ(controlCanvas.at(0, 0) & 0xFFFFFF, 0x070540u);
    EXPECT_EQ(controlCanvas.at(9, 11) & 0xFFFFFF, 0x000040u);
}

}  // namespace

namespace {

TEST_F(SkinFrame, AWindowDestroyedDuringAButtonPressEndsTheLoop)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    PrintFrame(window);
    const POINT close = FrameToScreen(window, Centre(frame->GetCaptionButtons()[0]->m_rect));
    tessel::platform::RunWhenIdle([window] { DestroyWindow(window); });
    tessel::platform::RunWhenIdle([] { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); });
    tessel::platform::InjectMouseMove(close.x, close.y);
    tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, true);
    tessel::platform::ProcessPendingMessages();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SKGetSkinManager()->FindSkinObject(window), nullptr);
    tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, false);
    tessel::platform::ProcessPendingMessages();
}

TEST_F(SkinFrame, TheWizardsSequenceSkinsADialog)
{
    // As the wizard starts the toolkit on its dialog: the tree skinned and
    // the schema bound, after the dialog exists.
    SKGetSkinManager()->SetSkinNewWindows(FALSE);
    HWND dialog = FrameMakeDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE);
    SKGetSkinManager()->SetSkinNewWindows(TRUE);
    ASSERT_NE(dialog, nullptr);
    RECT client{};
    GetClientRect(dialog, &client);
    SKGetSkinManager()->SkinWindowTree(dialog);
    SKGetSkinManager()->SetWindowSchema(dialog, Schema());
    CSKSkinObjectFrame* frame = Frame(dialog);
    ASSERT_NE(frame, nullptr);
    RECT after{};
    GetClientRect(dialog, &after);
    EXPECT_EQ(after.right, client.right);
    EXPECT_EQ(after.bottom, client.bottom);
    EXPECT_TRUE(frame->IsRegionApplied());
    // The caption in the skin's colours.
    SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
    auto canvas = PrintFrame(dialog);
    EXPECT_EQ(canvas->at(canvas->width() / 2, 3) & 0xFFFFFF, kFrameCaptionActive);
    // Its close box closes it: the dialog hears IDCANCEL.
    g_frameDialogCommands.clear();
    const POINT close = FrameToScreen(dialog, Centre(frame->GetCaptionButtons()[0]->m_rect));
    tessel::platform::InjectClick(close.x, close.y);
    tessel::platform::ProcessPendingMessages();
    EXPECT_EQ(g_frameDialogCommands, std::vector<WPARAM>{IDCANCEL});
    if (IsWindow(dialog))
        DestroyWindow(dialog);
}

}  // namespace

namespace {

INT_PTR CALLBACK FrameSheetPageProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// A tabbed sheet's client area holds its layout exactly: the tab control
// and the buttons with a margin of 7 dialog units, whether the sheet was
// made before the skin came or while it is in force.
TEST_F(SkinFrame, ASheetsClientAreaHoldsItsLayout)
{
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } pageTemplate{};
    pageTemplate.header.style = WS_CHILD | DS_CONTROL;
    pageTemplate.header.cx = 160;
    pageTemplate.header.cy = 90;
    for (const bool skinnedFirst : {false, true}) {
        SCOPED_TRACE(skinnedFirst ? "made while skinned" : "made before the skin");
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(page);
        page.dwFlags = PSP_DLGINDIRECT;
        page.pResource = &pageTemplate.header;
        page.pfnDlgProc = &FrameSheetPageProc;
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof(header);
        header.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
        header.pszCaption = L"Sheet";
        header.nPages = 1;
        header.ppsp = &page;
        if (!skinnedFirst)
            SKGetSkinManager()->SetSkinNewWindows(FALSE);
        auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
        SKGetSkinManager()->SetSkinNewWindows(TRUE);
        ASSERT_NE(sheet, nullptr);
        if (!skinnedFirst) {
            SKGetSkinManager()->SkinWindowTree(sheet);
            SKGetSkinManager()->SetWindowSchema(sheet, Schema());
        }
        CSKSkinObjectFrame* frame = Frame(sheet);
        ASSERT_NE(frame, nullptr);
        RECT margin{0, 0, 7, 7};
        MapDialogRect(sheet, &margin);
        RECT client{}, ok{};
        GetClientRect(sheet, &client);
        GetWindowRect(GetDlgItem(sheet, IDCANCEL), &ok);
        MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&ok), 2);
        EXPECT_EQ(client.bottom, ok.bottom + margin.bottom);
        EXPECT_EQ(client.right, ok.right + margin.right);
        // The frame around it is the skin's.
        RECT window{};
        GetWindowRect(sheet, &window);
        const RECT& borders = frame->GetBorders();
        EXPECT_EQ(window.right - window.left, client.right + borders.left + borders.right);
        EXPECT_EQ(window.bottom - window.top, client.bottom + borders.top + borders.bottom);
        DestroyWindow(sheet);
    }
}

TEST_F(SkinFrame, MdiChildrenFollowTheFrame)
{
    HWND frameWindow = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 400, 300});
    CSKSkinObjectFrame* frame = Frame(frameWindow);
    // The stand-in MDI client: its skin object makes itself known to the
    // frame; its active child is the one child.
    skintest::FakeControl fixture;
    HWND client =
        skintest::CreateFakeControl(L"MDIClient", &fixture, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, frameWindow);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(frame->GetMDIClientWindow(), client);
    HWND child = Skinned(WS_CHILD | WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 150, 100}, WS_EX_MDICHILD, client);
    fixture.active = child;
    log.Clear();
    SendMessageW(frameWindow, WM_NCACTIVATE, FALSE, 0);
    const std::vector<UINT> childGot = log.Only(child, {WM_NCACTIVATE, WM_NCPAINT});
    EXPECT_EQ(childGot, (std::vector<UINT>{WM_NCACTIVATE, WM_NCPAINT}));
    ASSERT_FALSE(log.Entries(child, WM_NCACTIVATE).empty());
    EXPECT_EQ(log.Entries(child, WM_NCACTIVATE)[0].wParam, WPARAM(FALSE));
    // The child itself is not told twice when it is the frame.
    fixture.active = frameWindow;
    log.Clear();
    SendMessageW(frameWindow, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(log.Only(frameWindow, {WM_NCACTIVATE}).size(), 1u);
    fixture.active = child;

    // Maximised, the child's skinned frame lies outside the client.
    CSKSkinObjectFrame* childFrame = Frame(child);
    const RECT borders = childFrame->GetBorders();
    MINMAXINFO info{};
    info.ptMaxPosition = POINT{0, 0};
    info.ptMaxSize = POINT{300, 200};
    SendMessageW(child, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.y, -borders.top);
    EXPECT_EQ(info.ptMaxSize.y, 200 + borders.top);
    SendMessageW(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT placed{};
    GetWindowRect(child, &placed);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, -borders.left);
    EXPECT_EQ(placed.top, -borders.top);
    EXPECT_EQ(placed.right - placed.left, 300 + borders.left + borders.right);
    EXPECT_EQ(placed.bottom - placed.top, 200 + borders.top + borders.bottom);
    // The client gone, the frame forgets it.
    DestroyWindow(client);
    EXPECT_EQ(frame->GetMDIClientWindow(), nullptr);
}

// Hostile values on the frame's parts: the window is still made, scanned
// for its region and drawn, its margins held within the part's image and
// its sizes within the bound of the skin's system sizes (256).
TEST_F(SkinFrame, HostileFrameValuesAreHeldWithinTheImagesAndTheSizeBounds)
{
    const char* const cases[] = {
        "[Window.Caption]\nSizingMargins = -3, 8, 4, 0\n",
        "[Window.Caption]\nSizingMargins = -2147483648, -2147483648, -2147483648, -2147483648\n",
        "[Window.Caption]\nSizingMargins = 2147483647, 2147483647, 2147483647, 2147483647\n",
        "[Window.FrameLeft]\nSizingMargins = -5, -5, -5, -5\n[Window.FrameBottom]\nSizingMargins = -1, 9, -1, 9\n",
        "[Window.SmallCaption]\nSizingMargins = 8, -8, -4, 0\n",
        "[Window.Caption]\nImageCount = 2147483647\n",
        "[Window.CloseButton]\nImageCount = 2147483647\nSizingMargins = -1, -1, -1, -1\n",
        "[SysMetrics]\nCaptionBarHeight = 2147483647\nSmCaptionBarHeight = 2147483647\n",
        "[SysMetrics]\nCaptionBarHeight = -2147483648\nSmCaptionBarHeight = -2147483648\n",
        "[SysMetrics]\nScrollbarWidth = 2147483647\nScrollbarHeight = 65535\n",
    };
    for (const char* lines : cases) {
        SCOPED_TRACE(lines);
        skintest::SyntheticSkin skin = FrameSkin();
        skin.ini += lines;
        TempFolder folder;
        const std::wstring path = skin.WriteFolder(folder);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        for (DWORD exStyle : {DWORD(0), DWORD(WS_EX_TOOLWINDOW)}) {
            HWND window =
                Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, RECT{10, 10, 300, 200}, exStyle);
            CSKSkinObjectFrame* frame = Frame(window);
            ASSERT_NE(frame, nullptr);
            const RECT borders = frame->GetBorders();
            EXPECT_GE(borders.top, 0);
            EXPECT_LE(borders.top, 256 + 16);
            EXPECT_LE(GetSystemMetrics(SM_CXVSCROLL), 256);
            auto canvas = PrintFrame(window);
            HRGN region = CreateRectRgn(0, 0, 0, 0);
            if (GetWindowRgn(window, region) != ERROR)
                EXPECT_TRUE(PtInRegion(region, 150, 100)) << "the client area is in the region";
            DeleteObject(region);
            DestroyWindow(window);
        }
    }
}

}  // namespace
