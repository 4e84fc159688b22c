// The draw helpers: gradients (system call, line by line, clipped, by
// factor, solid on a low-colour display), mnemonics, HSL arithmetic,
// right-to-left keys and the scope-bound device contexts.
#include <gtest/gtest.h>

#include <vector>

#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// A 32-bit memory DC of width × height, filled with fill.
class PixelCanvas {
public:
    // The default fill RGB(1, 2, 3) is the colour the tests read back as untouched, so a drawing
    // call that paints nothing leaves every pixel at that value.
    PixelCanvas(int width, int height, COLORREF fill = RGB(1, 2, 3)) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the section top-down, so row y of the canvas is pixel row y from
        // the top, as the at() reads expect.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        // 32 bits per pixel and no palette mean GetPixel returns each drawn colour exactly, which
        // lets the tests compare blends with EXPECT_EQ rather than with a tolerance.
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        dc_.CreateCompatibleDC(nullptr);
        // The DC's first bitmap is kept so the destructor can select it back before deleting the
        // section; the section must leave the DC before DeleteObject.
        old_ = SelectObject(dc_.m_hDC, bitmap_);
        dc_.FillSolidRect(0, 0, width, height, fill);
    }
    // The order matters: deselect, delete the DC, then delete the bitmap.
    ~PixelCanvas()
    {
        SelectObject(dc_.m_hDC, old_);
        dc_.DeleteDC();
        DeleteObject(bitmap_);
    }
    CDC* dc() { return &dc_; }
    COLORREF at(int x, int y) { return dc_.GetPixel(x, y); }

private:
    int width_, height_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    CDC dc_;
};

// Both paths of GradientFill: the system's one call, and line by line when
// it is not bound.
class GradientPaths {
public:
    // When system is false the bound function pointer is cleared, so GradientFill in this scope
    // takes its line-by-line path; the destructor writes the saved pointer back, so code after the
    // scope sees the binding it had before.
    explicit GradientPaths(bool system)
    {
        CSKDrawHelpers* helpers = DrawHelpers();
        saved_ = helpers->m_pfnGradientFill;
        if (!system)
            helpers->m_pfnGradientFill = nullptr;
    }
    ~GradientPaths() { DrawHelpers()->m_pfnGradientFill = saved_; }

private:
    CSKDrawHelpers::GRADIENTFILL saved_;
};

TEST(SkinDrawHelpers, GradientPixels)
{
    // The to colour has odd channel values chosen so that halving is exact: 200, 100 and 40 at
    // factor 0.5 give 100, 50 and 20.
    const COLORREF black = RGB(0, 0, 0), white = RGB(200, 100, 40);
    for (bool system : {true, false}) {
        SCOPED_TRACE(system ? "system GradientFill" : "line by line");
        // Checked before GradientPaths clears the pointer, so it tests the real binding on both
        // passes.
        ASSERT_NE(DrawHelpers()->m_pfnGradientFill, nullptr) << "msimg32.dll binds GradientFill";
        GradientPaths path(system);
        PixelCanvas canvas(20, 4);
        // The tests expect pixel i of n to take factor i/n toward the to colour. Width 1 has only
        // i = 0, so the pixel is the pure from colour.
        RECT one{0, 0, 1, 4};
        CSKDrawHelpers::GradientFill(canvas.dc(), &one, white, black, TRUE);
        EXPECT_EQ(canvas.at(0, 0), white) << "width 1: the from colour";
        RECT two{2, 0, 4, 4};
        CSKDrawHelpers::GradientFill(canvas.dc(), &two, white, black, TRUE);
        EXPECT_EQ(canvas.at(2, 1), white);
        // Width 2: column 1 of 2 sits at 1/2, giving (100, 50, 20).
        EXPECT_EQ(canvas.at(3, 1), RGB(100, 50, 20)) << "width 2: the blend at 0.5";
        RECT solid{5, 0, 9, 4};
        // Equal from and to colours must give a flat run across all four columns.
        CSKDrawHelpers::GradientFill(canvas.dc(), &solid, white, white, TRUE);
        for (int x = 5; x < 9; ++x)
            EXPECT_EQ(canvas.at(x, 2), white);
        RECT vertical{10, 0, 12, 4};
        // FALSE blends down the rows instead, so row 2 of 4 also sits at 1/2 while row 0 keeps the
        // from colour.
        CSKDrawHelpers::GradientFill(canvas.dc(), &vertical, white, black, FALSE);
        EXPECT_EQ(canvas.at(10, 0), white);
        EXPECT_EQ(canvas.at(11, 2), RGB(100, 50, 20));
    }
}

TEST(SkinDrawHelpers, ClippedAndByFactor)
{
    GradientPaths path(false);  // line by line: every column's colour is exact
    PixelCanvas canvas(40, 6);
    // Width 30, the clip covering the middle third: the drawn part starts
    // at the blend one third in and ends two thirds in.
    RECT rect{0, 0, 30, 6};
    // The clip's right edge is exclusive, so column 20 stays outside it, as the check two lines
    // down expects.
    RECT clip{10, 0, 20, 6};
    const COLORREF from = RGB(240, 0, 0), to = RGB(0, 0, 240);
    CSKDrawHelpers::GradientFillClipped(canvas.dc(), &rect, from, to, TRUE, &clip);
    EXPECT_EQ(canvas.at(9, 1), RGB(1, 2, 3)) << "outside the clip: untouched";
    EXPECT_EQ(canvas.at(20, 1), RGB(1, 2, 3));
    // BlendColors puts its factor on its first colour. Column 10 of 30 is one third of the way, so
    // from keeps 20/30: 240 × 2/3 = 160 red and 240 × 1/3 = 80 blue.
    EXPECT_EQ(canvas.at(10, 1), CSKDrawHelpers::BlendColors(from, to, 20.0 / 30));
    EXPECT_EQ(canvas.at(10, 1), RGB(160, 0, 80));
    // Wholly left of the rectangle: nothing.
    RECT left{-10, 0, -1, 6};
    // A fresh canvas, so any stray drawing from this call cannot be confused with the first one.
    PixelCanvas untouched(40, 6);
    CSKDrawHelpers::GradientFillClipped(untouched.dc(), &rect, from, to, TRUE, &left);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(untouched.at(x, 1), RGB(1, 2, 3));

    // Factor 0.25 over width 11: first part 6 pixels light to mid, then mid to dark.
    PixelCanvas factor(12, 2);
    CSKPaintManagerColorGradient gradient(RGB(200, 200, 200), RGB(0, 0, 0));
    // The factor sets the colour at the split: mid is BlendColors(light, dark, 0.25), and 0.25 ×
    // 200 gives 50.
    gradient.fGradientFactor = 0.25f;
    RECT bar{0, 0, 11, 2};
    CSKDrawHelpers::GradientFillByFactor(factor.dc(), &bar, gradient, TRUE);
    const COLORREF mid = CSKDrawHelpers::BlendColors(RGB(200, 200, 200), 0, 0.25);
    EXPECT_EQ(mid, RGB(50, 50, 50));
    EXPECT_EQ(factor.at(0, 0), RGB(200, 200, 200));
    // Checking column 6 equal to mid and column 5 not equal pins the split point exactly. Any
    // change in how the split is rounded fails here.
    EXPECT_EQ(factor.at(6, 0), mid) << "the second part starts at 6";
    EXPECT_NE(factor.at(5, 0), mid);
}

TEST(SkinDrawHelpers, SolidOnAnEightBitDisplay)
{
    PixelCanvas canvas(10, 2);
    RECT rect{0, 0, 10, 2};
    // The test harness reports an 8-bit screen, on which the test expects GradientFill to paint
    // the whole rectangle in the from colour.
    tessel::platform::SetScreenBitsPerPixel(8);
    // A null rectangle must be accepted. This call has no expectation of its own beyond returning.
    CSKDrawHelpers::GradientFill(canvas.dc(), nullptr, RGB(10, 20, 30), RGB(200, 200, 200), TRUE);
    CSKDrawHelpers::GradientFill(canvas.dc(), &rect, RGB(10, 20, 30), RGB(200, 200, 200), TRUE);
    // The depth is restored before the checks, so the tests that follow see 32 bits again.
    tessel::platform::SetScreenBitsPerPixel(32);
    EXPECT_EQ(canvas.at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(canvas.at(9, 1), RGB(10, 20, 30));
}

TEST(SkinDrawHelpers, StripMnemonics)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"&File", L"File"}, {L"A&&B", L"A&B"}, {L"&&&x&", L"&x"}, {L"none", L"none"}, {L"", L""}};
    for (const auto& c : cases) {
        // The copy includes the terminator, because stripping rewrites the characters in place and
        // the literals cannot be written to.
        std::vector<wchar_t> buffer(c.in, c.in + wcslen(c.in) + 1);
        CSKDrawHelpers::StripMnemonics(buffer.data());
        EXPECT_STREQ(buffer.data(), c.out);
        // The CString overload must give the same result for each case.
        CString text(c.in);
        CSKDrawHelpers::StripMnemonics(text);
        EXPECT_STREQ(static_cast<LPCWSTR>(text), c.out);
    }
    // A null buffer must be accepted; there is nothing to compare.
    CSKDrawHelpers::StripMnemonics(static_cast<LPWSTR>(nullptr));
}

TEST(SkinDrawHelpers, HslArithmetic)
{
    // The packed form holds hue in the low byte, saturation in the next and lightness in the
    // third, with 240 as full lightness.
    EXPECT_EQ(CSKDrawHelpers::RGBToHSLPacked(RGB(255, 255, 255)), DWORD(239 | 0 << 8 | 240 << 16));
    // Greys: saturation 0 back to L × 255 / 240.
    for (int grey : {0, 17, 128, 200, 255}) {
        const DWORD hsl = CSKDrawHelpers::RGBToHSLPacked(RGB(grey, grey, grey));
        EXPECT_EQ((hsl >> 8) & 0xFF, 0u);
        const int l = int(hsl >> 16);
        // A grey's lightness is scaled back to 0–255 with integer division. For example, lightness
        // 120 gives 120 × 255 / 240 = 127.5, truncated to 127, as the last check of the test
        // confirms.
        const int back = l * 255 / 240;
        EXPECT_EQ(CSKDrawHelpers::HSLPackedToRGB(hsl), RGB(back, back, back));
        EXPECT_NEAR(back, grey, 1);
    }
    // Saturated colours come back within the packed scale's integer steps
    // (the step (m2 − m1) / 255 truncates: up to 11 for a bright yellow).
    for (COLORREF color : {RGB(255, 0, 0), RGB(0, 128, 0), RGB(30, 60, 200), RGB(250, 200, 10)}) {
        // The packed round trip loses precision in each channel, hence the tolerance of 12. The
        // double-precision pair below must come back within 1.
        const COLORREF back = CSKDrawHelpers::HSLPackedToRGB(CSKDrawHelpers::RGBToHSLPacked(color));
        EXPECT_NEAR(GetRValue(back), GetRValue(color), 12) << std::hex << color;
        EXPECT_NEAR(GetGValue(back), GetGValue(color), 12) << std::hex << color;
        EXPECT_NEAR(GetBValue(back), GetBValue(color), 12) << std::hex << color;
        double h, s, l;
        CSKDrawHelpers::RGBToHSL(color, h, s, l);
        const COLORREF exact = CSKDrawHelpers::HSLToRGB(h, s, l);
        EXPECT_NEAR(GetRValue(exact), GetRValue(color), 1);
        EXPECT_NEAR(GetGValue(exact), GetGValue(color), 1);
        EXPECT_NEAR(GetBValue(exact), GetBValue(color), 1);
    }
    EXPECT_EQ(CSKDrawHelpers::HSLPackedToRGB(DWORD(120 << 16)), RGB(127, 127, 127));
}

TEST(SkinDrawHelpers, MirrorArrowKeyOnlyOnRightToLeftWindows)
{
    // One plain window and one with WS_EX_LAYOUTRTL, so the same keys can be checked under both
    // layouts.
    HWND ltr = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND rtl =
        CreateWindowExW(WS_EX_LAYOUTRTL, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(ltr && rtl);
    const struct {
        HWND window;
        UINT key;
        UINT result;
    } cases[] = {{rtl, VK_LEFT, VK_RIGHT},   {rtl, VK_RIGHT, VK_LEFT}, {rtl, VK_UP, VK_UP},
                 {rtl, VK_HOME, VK_HOME},    {ltr, VK_LEFT, VK_LEFT},  {ltr, VK_RIGHT, VK_RIGHT},
                 {nullptr, VK_LEFT, VK_LEFT}};
    for (const auto& c : cases) {
        UINT key = c.key;
        CSKDrawHelpers::MirrorArrowKey(c.window, key);
        EXPECT_EQ(key, c.result);
    }
    DestroyWindow(ltr);
    DestroyWindow(rtl);
}

TEST(SkinDrawHelpers, FontDcRestoresTheFirstFontAndColour)
{
    PixelCanvas canvas(4, 4);
    CDC* dc = canvas.dc();
    // Taken before any scope, so the test can show that the scope restores this font, not first.
    HGDIOBJ original = GetCurrentObject(dc->m_hDC, OBJ_FONT);
    dc->SetTextColor(RGB(1, 1, 1));
    CFont first, second;
    first.CreatePointFont(90, L"Arial");
    second.CreatePointFont(120, L"Arial");
    {
        CSKFontDC scope(dc, &first, RGB(9, 9, 9));
        EXPECT_EQ(GetCurrentObject(dc->m_hDC, OBJ_FONT), first.m_hObject);
        // SetFont swaps the font but must not change what the destructor restores.
        scope.SetFont(&second);
        EXPECT_EQ(GetCurrentObject(dc->m_hDC, OBJ_FONT), second.m_hObject);
        // kSKNoColor leaves the colour set by the constructor in place.
        scope.SetColor(kSKNoColor);
        EXPECT_EQ(dc->GetTextColor(), RGB(9, 9, 9)) << "no colour changes nothing";
        scope.SetColor(RGB(7, 7, 7));
    }
    // Neither second nor RGB(7, 7, 7) survives the scope: the DC gets back the font and colour it
    // had before the scope began.
    EXPECT_EQ(GetCurrentObject(dc->m_hDC, OBJ_FONT), original);
    EXPECT_EQ(dc->GetTextColor(), RGB(1, 1, 1));
    CSKFontDC none(nullptr, &first);
    // With no DC there is nothing to select into, and SetFont returns nullptr.
    EXPECT_EQ(none.SetFont(&second), nullptr);
}

TEST(SkinDrawHelpers, BufferDcCopiesUnlessDiscarded)
{
    for (bool discard : {false, true}) {
        PixelCanvas target(10, 10, RGB(0, 0, 0));
        {
            // The buffer covers only {2, 2, 8, 8}, and its drawing uses the target's coordinates.
            CSKBufferDC buffer(target.dc()->m_hDC, RECT{2, 2, 8, 8});
            // The fill spans the whole 10 × 10 area, but only the buffer's rectangle is copied
            // back, so (1, 1) stays black either way.
            buffer.FillSolidRect(0, 0, 10, 10, RGB(0, 255, 0));
            // Discard stops the copy that the destructor would otherwise make, so (5, 5) stays
            // black.
            if (discard)
                buffer.Discard();
        }
        EXPECT_EQ(target.at(1, 1), RGB(0, 0, 0)) << "outside the rectangle";
        EXPECT_EQ(target.at(5, 5), discard ? RGB(0, 0, 0) : RGB(0, 255, 0));
    }
    // The Ex form moves the origin to the rectangle's corner.
    PixelCanvas target(10, 10, RGB(0, 0, 0));
    {
        CSKBufferDCEx buffer(target.dc()->m_hDC, RECT{4, 4, 8, 8});
        // The fills are given in target coordinates and land at those places: red at the
        // rectangle's top-left quarter, blue in the rest.
        buffer.FillSolidRect(4, 4, 2, 2, RGB(255, 0, 0));
        buffer.FillSolidRect(6, 4, 2, 4, RGB(0, 0, 255));
        buffer.FillSolidRect(4, 6, 2, 2, RGB(0, 0, 255));
    }
    EXPECT_EQ(target.at(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(target.at(7, 7), RGB(0, 0, 255));
    // (3, 3) lies just outside the rectangle and is never written.
    EXPECT_EQ(target.at(3, 3), RGB(0, 0, 0));
}

// A text drawn through a buffer over a right-to-left DC reads as it does in
// a left-to-right one: the picture is the left-to-right picture moved to the
// mirrored place, its glyphs not mirrored. Real glyphs ("Rb" has no mirror
// symmetry); each buffer form, and the DC itself for reference.
TEST(SkinDrawHelpers, BufferDcOverAMirroredDcKeepsTheGlyphs)
{
    constexpr int kWidth = 60, kHeight = 20, kLeft = 7, kTop = 3;
    const COLORREF back = RGB(255, 255, 255);
    // A negative height asks for a character height of 14 pixels.
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
    ASSERT_NE(font, nullptr);
    enum class Through { Dc, Buffer, BufferEx };
    // The lambda returns the text's width so the test can find the box it occupies.
    auto draw = [&](CDC* dc, const wchar_t* text) {
        HGDIOBJ old = SelectObject(dc->m_hDC, font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->TextOut(kLeft, kTop, text, int(wcslen(text)));
        SIZE size{};
        GetTextExtentPoint32W(dc->m_hDC, text, int(wcslen(text)), &size);
        SelectObject(dc->m_hDC, old);
        return size.cx;
    };
    const wchar_t* const text = L"Rb";
    PixelCanvas ltr(kWidth, kHeight, back);
    const int textWidth = draw(ltr.dc(), text);
    ASSERT_GT(textWidth, 4);
    // In a right-to-left DC, logical x maps to kWidth − x. Text drawn from kLeft with width w
    // therefore covers device columns kWidth − kLeft − w up to kWidth − kLeft. With w = 15 it
    // starts at 60 − 7 − 15 = 38.
    const int mirroredLeft = kWidth - kLeft - textWidth;
    for (Through through : {Through::Dc, Through::Buffer, Through::BufferEx}) {
        SCOPED_TRACE(int(through));
        PixelCanvas rtl(kWidth, kHeight, back);
        SetLayout(rtl.dc()->m_hDC, LAYOUT_RTL);
        if (through == Through::Buffer) {
            CSKBufferDC buffer(rtl.dc()->m_hDC, RECT{0, 0, kWidth, kHeight});
            // The plain buffer must carry the target's right-to-left layout, or the text would
            // land unmirrored.
            EXPECT_EQ(GetLayout(buffer.m_hDC), DWORD(LAYOUT_RTL));
            buffer.FillSolidRect(0, 0, kWidth, kHeight, back);
            draw(&buffer, text);
        } else if (through == Through::BufferEx) {
            // The Ex buffer covers only part of the DC. Its fill, given in target coordinates,
            // covers exactly that rectangle: width 55 − 2 = kWidth − 7 and height 20 − 1.
            CSKBufferDCEx buffer(rtl.dc()->m_hDC, RECT{2, 1, kWidth - 5, kHeight});
            buffer.FillSolidRect(2, 1, kWidth - 7, kHeight - 1, back);
            draw(&buffer, text);
        } else {
            draw(rtl.dc(), text);
        }
        SetLayout(rtl.dc()->m_hDC, 0);  // device pixels from here on
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inBox = x >= mirroredLeft && x < mirroredLeft + textWidth;
                // Inside the box each device column matches the left-to-right picture shifted by a
                // constant offset, not flipped. That is what "glyphs not mirrored" means here;
                // outside the box only background is allowed.
                const COLORREF expected = inBox ? ltr.at(x - mirroredLeft + kLeft, y) : back;
                differing += rtl.at(x, y) != expected;
            }
        // Every pixel of every row must match, not just most of them.
        EXPECT_EQ(differing, 0);
    }
    DeleteObject(font);
}

TEST(SkinDrawHelpers, PenBrushAndBitmapScopes)
{
    PixelCanvas canvas(10, 10, RGB(255, 255, 255));
    CDC* dc = canvas.dc();
    // The DC's first pen and brush, kept to show that the scopes put them back.
    HGDIOBJ pen = GetCurrentObject(dc->m_hDC, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(dc->m_hDC, OBJ_BRUSH);
    {
        CSKPenDC penScope(dc->m_hDC, RGB(10, 20, 30));
        EXPECT_EQ(penScope.GetColor(), RGB(10, 20, 30));
        // Color replaces the scope's pen, and GetColor reports the new one.
        penScope.Color(RGB(40, 50, 60));
        EXPECT_EQ(penScope.GetColor(), RGB(40, 50, 60));
        CSKBrushDC brushScope(dc->m_hDC, RGB(1, 2, 3));
        brushScope.Color(RGB(4, 5, 6));
        // Inside the scopes a pen other than the DC's first one is selected.
        EXPECT_NE(GetCurrentObject(dc->m_hDC, OBJ_PEN), pen);
    }
    EXPECT_EQ(GetCurrentObject(dc->m_hDC, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc->m_hDC, OBJ_BRUSH), brush);
    // The test expects a line on row 5 from column 0, with its end column 5 not painted.
    EXPECT_TRUE(CSKDrawHelpers::DrawLine(dc, 0, 5, 5, 0, RGB(255, 0, 0)));
    EXPECT_EQ(canvas.at(4, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(5, 5), RGB(255, 255, 255)) << "LineTo leaves its end point";
    // The filled triangle covers (1, 1), and the call must leave the DC's first pen selected.
    CSKDrawHelpers::Triangle(dc, POINT{0, 0}, POINT{8, 0}, POINT{0, 4}, RGB(0, 0, 200));
    EXPECT_EQ(canvas.at(1, 1), RGB(0, 0, 200));
    EXPECT_EQ(GetCurrentObject(dc->m_hDC, OBJ_PEN), pen);
    // A null DC makes DrawLine return FALSE instead of drawing.
    EXPECT_FALSE(CSKDrawHelpers::DrawLine(nullptr, 0, 0, 1, 1, 0));

    HBITMAP red = CreateBitmap(2, 2, 1, 32, nullptr);
    {
        // The scope paints into red through a DC of its own. Ending the scope releases the bitmap
        // before GetBitmapCornerColor reads it.
        CSKCompatibleDC paint(nullptr, red);
        paint.FillSolidRect(0, 0, 2, 2, RGB(200, 0, 0));
    }
    EXPECT_EQ(CSKDrawHelpers::GetBitmapCornerColor(red), RGB(200, 0, 0));
    // A brush handle is not a bitmap, and the test expects kSKNoColor for it.
    EXPECT_EQ(CSKDrawHelpers::GetBitmapCornerColor(reinterpret_cast<HBITMAP>(brush)), kSKNoColor);
    HICON icon = CSKDrawHelpers::CreateIconFromBitmap(red);
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);
    DeleteObject(red);
}

// While a window is watched, a press outside it is swallowed and moves the
// focus to its owner; a press inside it goes on; unwatched, presses go on.
TEST(SkinDrawHelpers, OutsideClickHookSwallowsClicksOutsideTheWindow)
{
    // Static, because the window procedure is a lambda without captures, so that it can convert to
    // a function pointer. It counts button presses that reach any of the three windows.
    static int s_presses = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_LBUTTONDOWN)
            ++s_presses;
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SkinOutsideClickTarget";
    RegisterClassW(&windowClass);
    // Owner at 0–100, watched at 300–350 and owned by owner, other at 150–210. The clicks at 170
    // hit other, and those at 320 hit watched.
    HWND owner = CreateWindowExW(0, L"SkinOutsideClickTarget", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND watched = CreateWindowExW(0, L"SkinOutsideClickTarget", L"", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, owner,
                                   nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, L"SkinOutsideClickTarget", L"", WS_POPUP | WS_VISIBLE, 150, 150, 60, 60, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner && watched && other);
    auto pump = [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    };
    SetFocus(watched);
    // Pending messages are drained and the counter reset, so only the injected clicks are counted.
    pump();
    s_presses = 0;
    CSKDrawHelpers::SetOutsideClickFocusWindow(watched);
    EXPECT_TRUE(CSKDrawHelpers::IsOutsideClickWatching());
    // (170, 170) is inside other and outside watched.
    tessel::platform::InjectClick(170, 170);
    pump();
    EXPECT_EQ(s_presses, 0) << "the press outside is swallowed";
    EXPECT_EQ(GetFocus(), owner) << "the focus goes to the owner";
    tessel::platform::InjectClick(320, 320);
    pump();
    EXPECT_EQ(s_presses, 1) << "a press inside goes on";
    CSKDrawHelpers::SetOutsideClickFocusWindow(nullptr);
    EXPECT_FALSE(CSKDrawHelpers::IsOutsideClickWatching());
    // The same click as before, now with nothing watched, reaches other's procedure.
    tessel::platform::InjectClick(170, 170);
    pump();
    EXPECT_EQ(s_presses, 2) << "unwatched, presses go on";
    DestroyWindow(other);
    DestroyWindow(watched);
    DestroyWindow(owner);
}

// The 0x00BBGGRR pixels of a bitmap, rows top-down.
std::vector<uint32_t> ScreenRows(HBITMAP bitmap, int* width)
{
    // The bitmap's size gives both the width used for indexing and the height of the DIB request.
    BITMAP size{};
    GetObjectW(bitmap, sizeof(size), &size);
    *width = size.bmWidth;
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size.bmWidth, -size.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> pixels(size_t(size.bmWidth) * size.bmHeight);
    GetDIBits(nullptr, bitmap, 0, UINT(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

// The screen's pixels inside the area that differ between two snapshots.
std::vector<POINT> ChangedScreenPixels(HBITMAP before, HBITMAP after, const RECT& area)
{
    int width = 0;
    const std::vector<uint32_t> one = ScreenRows(before, &width);
    // Both snapshots are taken of the same screen, so the second width read is the same as the
    // first.
    const std::vector<uint32_t> two = ScreenRows(after, &width);
    std::vector<POINT> changed;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const size_t at = size_t(y) * width + x;
            // The top byte is masked off, so only the three colour bytes count.
            if ((one[at] & 0xFFFFFF) != (two[at] & 0xFFFFFF))
                changed.push_back(POINT{x, y});
        }
    }
    return changed;
}

// A bar dragged over a window: while the drag runs the screen shows it
// inverted where it is (and only there); afterwards nothing stays inverted,
// and the rectangle holds the last position, clamped into the bounds.
TEST(SkinDrawHelpers, DragRectTrackerEndsOnEscapeOrRelease)
{
    using namespace tessel::platform;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // A solid class brush gives the window a known colour, so the inverted bar shows as changed
    // pixels.
    windowClass.hbrBackground = CreateSolidBrush(RGB(30, 90, 200));
    windowClass.lpszClassName = L"SkinDragTrackerTarget";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"SkinDragTrackerTarget", L"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetFocus(window);
    // The window is painted before the first snapshot is taken.
    ProcessPendingMessages();
    // The watched area covers the window, which spans 100–400 by 100–300, plus a margin, so any
    // inversion drawn outside the window would be caught.
    const RECT watched{60, 60, 460, 340};

    struct Case {
        const char* name;
        BOOL solid;
        int moveTo;    // screen x of the mouse
        bool release;  // else Escape
        BOOL result;
        int left;  // the bar's last left edge
    } cases[] = {
        {"halftone, Escape", FALSE, 250, false, FALSE, 248},
        {"solid, release", TRUE, 250, true, TRUE, 248},
        {"halftone, released beyond the bounds", FALSE, 600, true, TRUE, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP before = SnapshotScreen();
        std::vector<POINT> during;
        // Both actions are queued before Track starts, and the test expects them to run inside its
        // loop: first the move, then a snapshot, then the input that ends the drag.
        RunWhenIdle([&] { InjectMouseMove(c.moveTo, 150); });
        RunWhenIdle([&] {
            HBITMAP now = SnapshotScreen();
            during = ChangedScreenPixels(before, now, watched);
            DeleteObject(now);
            if (c.release)
                InjectMouseButton(MouseButton::Left, false);
            else
                InjectKeyPress(VK_ESCAPE);
        });
        DragRectTracker tracker(c.solid);
        CRect bar(200, 110, 204, 290);
        // The bar is 4 × 180 pixels, moved from a grab point at x 202.
        const BOOL result = tracker.Track(window, CRect(120, 110, 380, 290), bar, CPoint(202, 150), TRUE);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(bar, CRect(c.left, 110, c.left + 4, 290));
        // While it ran the screen showed the bar at its new place only.
        const CRect shown(c.left, 110, c.left + 4, 290);
        ASSERT_FALSE(during.empty());
        for (const POINT& p : during)
            ASSERT_TRUE(shown.PtInRect(p)) << p.x << "," << p.y;
        // Solid inverts all 4 × 180 pixels of the bar; halftone inverts every other one, 2 × 180.
        EXPECT_EQ(during.size(), size_t(c.solid ? 4 * 180 : 2 * 180)) << "all pixels, or half of them";
        // The repaint after the drag is processed before the final snapshot.
        ProcessPendingMessages();
        HBITMAP after = SnapshotScreen();
        EXPECT_TRUE(ChangedScreenPixels(before, after, watched).empty()) << "nothing stays inverted";
        DeleteObject(after);
        DeleteObject(before);
        EXPECT_EQ(GetCapture(), nullptr);
        // LockWindowUpdate fails while another window holds the lock, so success shows the tracker
        // released it.
        EXPECT_TRUE(LockWindowUpdate(window)) << "the desktop's lock is lifted";
        LockWindowUpdate(nullptr);
    }
    DestroyWindow(window);
    // The class brush is deleted only after the window that paints with it is gone.
    DeleteObject(windowClass.hbrBackground);
}

}  // namespace
