/*
 * Creates real CMarkupStatic child windows on a popup parent that paints itself in one colour,
 * then reads pixels back. The checks cover backgrounds and text colours, alignment from style bits
 * or SetTextAlign, regions and frames, the disabled look, hot links, animation, the text the
 * window reports, and mirrored layout. The MarkupStatics fixture makes the parent, a 12-pixel font
 * and a virtual clock that the animation test advances by hand. Make creates each control, gives
 * it the font and text, and paints the parent so pixels can be read at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/htmlview/MarkupStatic.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/region.h"
#include "win/sysmetrics.h"

namespace {

// The colour the parent fills itself with; a transparent control's background pixels should read
// as this.
constexpr COLORREF kParentColor = RGB(200, 100, 50);

// A parent that paints itself in one colour.
class CPaintedParent : public CWnd {
protected:
    // Fills the whole client area and returns TRUE so the background counts as erased.
    afx_msg BOOL OnEraseBkgnd(CDC* dc)
    {
        RECT client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, kParentColor);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedParent, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// Markup statics on a painted parent, in the test font at 12 pixels.
class MarkupStatics : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        clock.Install();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        // A negative height asks CreateFontW for a character height of 12 pixels.
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        DeleteObject(font);
    }

    // The default rectangle is 200 x 50 at (10, 10). The font is sent before the text, and the
    // parent is painted before returning.
    void Make(CMarkupStatic& control, const wchar_t* text, DWORD style = 0, CRect rect = CRect(10, 10, 210, 60))
    {
        ASSERT_TRUE(control.Create(L"", WS_CHILD | WS_VISIBLE | style, rect, &parent, 100));
        control.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
        control.SetWindowText(text);
        parent.UpdateWindow();
    }

    // Scans every client pixel and counts those equal to color, converted by Rgb into the form
    // ClientPixel returns.
    static int Count(HWND window, COLORREF color)
    {
        RECT client;
        GetClientRect(window, &client);
        int n = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                n += ClientPixel(window, x, y) == Rgb(color);
        return n;
    }

    tessel::platform::VirtualClock clock;
    CPaintedParent parent;
    HFONT font = nullptr;
};

}  // namespace

TEST_F(MarkupStatics, BackgroundsAndTextColours)
{
    CMarkupStatic transparent, opaque, none;
    Make(transparent, L"ab");
    // Mode 1 is the GDI TRANSPARENT mode, so the parent's colour shows between the glyphs.
    transparent.SetBkMode(1);
    transparent.SetTextColor(RGB(255, 0, 0));
    Make(opaque, L"ab", 0, CRect(10, 70, 210, 120));
    opaque.SetTextColor(RGB(255, 0, 0));
    Make(none, L"ab", 0, CRect(10, 130, 210, 180));
    // With kNoColor, the control adds no colour of its own, and the text takes the window-text
    // colour instead.
    none.SetTextColor(CMarkupStatic::kNoColor);
    parent.Invalidate();
    parent.UpdateWindow();
    EXPECT_EQ(ClientPixel(transparent, 150, 40), Rgb(kParentColor)) << "the parent shows under it";
    EXPECT_EQ(ClientPixel(opaque, 150, 40), Rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_GT(Count(transparent, RGB(255, 0, 0)), 0) << "one font tag in the colour";
    EXPECT_GT(Count(opaque, RGB(255, 0, 0)), 0);
    EXPECT_EQ(Count(none, RGB(255, 0, 0)), 0);
    EXPECT_GT(Count(none, GetSysColor(COLOR_WINDOWTEXT)), 0) << "the body's colour";

    // A fill effect of the three colours.
    opaque.SetBkColor(RGB(0, 0, 255), RGB(0, 255, 0));
    opaque.SetBkFillEffect(kFillSolid);
    // The solid fill uses the first of the two colours. ClientPixel reports 0xRRGGBB, so blue
    // reads 0x0000FF.
    EXPECT_EQ(ClientPixel(opaque, 150, 40), 0x0000FFu);
}

TEST_F(MarkupStatics, TheTitlePointModeIsUpOnlyWhileATitleIsMeasured)
{
    CMarkupStatic title, plain, before;
    Make(before, L"<font size=10pt>Ab</font>", 0, CRect(10, 130, 210, 180));
    // Height of a control measured before any title exists, kept to compare with the same control
    // repainted afterwards.
    const LONG alone = before.GetTextRect().bottom - before.GetTextRect().top;
    Make(title, L"<font face=Segoe UI size=18>Ab</font>");
    // Title point mode is already off again once Make has returned for the title.
    EXPECT_FALSE(TitlePointMode());
    Make(plain, L"<font face=Segoe UI size=10>Ab</font>", 0, CRect(10, 70, 210, 120));
    const LONG titleHeight = title.GetTextRect().bottom - title.GetTextRect().top;
    const LONG plainHeight = plain.GetTextRect().bottom - plain.GetTextRect().top;
    EXPECT_GT(titleHeight, plainHeight) << "18 points while the title is measured";
    before.Invalidate();
    before.UpdateWindow();
    EXPECT_EQ(before.GetTextRect().bottom - before.GetTextRect().top, alone) << "a later control measures normally";
}

TEST_F(MarkupStatics, AlignmentFromTheBitsOrTheStyle)
{
    struct Case {
        const char* name;
        DWORD style;
        int align;
        // -2 in this field means right-aligned against the right margin.
        int left;  // -1: centred
    } cases[] = {
        {"centre style, alignment 0", SS_CENTER, 0, -1},
        {"centre style, forced left", SS_CENTER, 1, 5},
        {"right style", SS_RIGHT, 0, -2},
        {"no wrap, left", 0x0C, 1, 5},
        {"no wrap, centre", 0x0C, 3, 5},
        {"no wrap, right: one pixel further", 0x0C, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMarkupStatic control;
        Make(control, L"short", c.style);
        // Margins of 5 across and 3 down, so a centred line starts at (200 - width) / 2 and a
        // right-aligned one ends at 195.
        control.SetMargins(5, 3);
        control.SetTextAlign(c.align);
        const RECT r = control.GetTextRect();
        const int width = r.right - r.left;
        if (c.left == -1)
            EXPECT_EQ(r.left, (200 - width) / 2);
        else if (c.left == -2)
            EXPECT_EQ(r.right, 200 - 5);
        else
            EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, 3) << "top by default";
        control.DestroyWindow();
    }
}

TEST_F(MarkupStatics, RegionsFramesAndTheDisabledLook)
{
    CMarkupStatic control;
    Make(control, L"ab");
    control.SetRegion(CreateRectRgn(0, 0, 100, 50));
    // The control is resized after setting a plain region, to check that the region is dropped.
    control.MoveWindow(10, 10, 220, 50);
    EXPECT_EQ(control.GetRegion(), nullptr) << "a set region goes with a resize";
    control.SetRoundedRegion(8, 8);
    control.MoveWindow(10, 10, 240, 50);
    ASSERT_NE(control.GetRegion(), nullptr) << "a rounded one is made again";
    RECT box;
    GetRgnBox(control.GetRegion(), &box);
    EXPECT_GT(box.right, 230) << "made for the new size";

    // Frames: none with a size of 0; one pixel round the client without a region.
    control.SetRegion(nullptr);
    control.SetFrameColor(RGB(255, 0, 0), 0, 1);
    EXPECT_EQ(Count(control, RGB(255, 0, 0)), 0);
    control.SetFrameColor(RGB(255, 0, 0), 3, 3);
    // With no region, the frame is one pixel wide along the client edge, so it shows at both
    // corners but not one pixel in.
    EXPECT_EQ(ClientPixel(control, 0, 0), 0xFF0000u);
    EXPECT_EQ(ClientPixel(control, 239, 49), 0xFF0000u);
    EXPECT_NE(ClientPixel(control, 1, 1), 0xFF0000u) << "one pixel whatever the sizes";
    control.SetFrame(nullptr, 3, 3);
    control.SetRoundedRegion(8, 8);
    EXPECT_EQ(Count(control, RGB(255, 0, 0)), 0) << "a region without a brush: no frame";

    // Disabled: highlight one pixel down-right, shadow on top.
    control.SetRegion(nullptr);
    control.EnableWindow(FALSE);
    control.UpdateWindow();
    EXPECT_GT(Count(control, GetSysColor(COLOR_BTNSHADOW)), 0);
    EXPECT_GT(Count(control, GetSysColor(COLOR_BTNHIGHLIGHT)), 0);
    EXPECT_EQ(Count(control, GetSysColor(COLOR_WINDOWTEXT)), 0);
    const RECT r = control.GetTextRect();
    // Looks inside the text rectangle for a shadow pixel that has a highlight pixel one down and
    // one right.
    bool embossed = false;
    for (int y = r.top; y < r.bottom && !embossed; ++y)
        for (int x = r.left; x < r.right && !embossed; ++x)
            embossed = ClientPixel(control, x, y) == Rgb(GetSysColor(COLOR_BTNSHADOW)) &&
                       ClientPixel(control, x + 1, y + 1) == Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_TRUE(embossed);
}

TEST_F(MarkupStatics, LinksLightUpAndStripsAnimate)
{
    CMarkupStatic link;
    Make(link, L"");
    // The link draws in the first colour until it is hot, then in the second.
    link.SetHyperlinkStyle(RGB(0, 0, 255), false, RGB(255, 0, 0), true);
    link.SetHyperlink(L"details", L"more", true);
    EXPECT_EQ(Count(link, RGB(255, 0, 0)), 0);
    EXPECT_GT(Count(link, RGB(0, 0, 255)), 0);
    const RECT r = link.GetTextRect();
    POINT over{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    link.ClientToScreen(&over);
    // The injected move lands on the middle of the link's text rectangle. Messages are pumped so
    // the hover is handled before the pixels are counted.
    tessel::platform::InjectMouseMove(over.x, over.y);
    tessel::platform::ProcessPendingMessages();
    EXPECT_GT(Count(link, RGB(255, 0, 0)), 0) << "hot: repainted through the hot-link message";
    // (390, 290) lies inside the 400 x 300 parent but outside the link.
    tessel::platform::InjectMouseMove(390, 290);
    tessel::platform::ProcessPendingMessages();
    EXPECT_EQ(Count(link, RGB(255, 0, 0)), 0) << "the mouse left";

    CMarkupStatic strip;
    Make(strip, L"", 0, CRect(10, 70, 60, 100));
    strip.SetAnimation(209, SIZE{16, 16}, RGB(255, 0, 255));
    // The speed matches the clock advance below, so one tick is due when the clock moves on.
    strip.SetAnimationSpeed(100);
    ASSERT_EQ(strip.GetDrawer().Animations().size(), 1u);
    const int first = strip.GetDrawer().Animations()[0].frame;
    clock.Advance(100);
    tessel::platform::ProcessPendingMessages();
    EXPECT_NE(strip.GetDrawer().Animations()[0].frame, first) << "timer 260 moved it on";
    EXPECT_TRUE(strip.IsImageMode());
    // Stopped before the control is destroyed at the end of the test.
    strip.StopAnimation();
}

TEST_F(MarkupStatics, TheTextIsAnsweredFromTheMarkup)
{
    CMarkupStatic control;
    Make(control, L"<b>markup</b>");
    EXPECT_EQ(control.GetText(), L"<b>markup</b>");
    wchar_t buffer[5] = {L'x', L'x', L'x', L'x', L'x'};
    // The 5-character buffer takes 4 characters and the terminator, so the copy is cut to "<b>m".
    EXPECT_EQ(GetWindowTextW(control, buffer, 5), 4);
    EXPECT_STREQ(buffer, L"<b>m");
    // A buffer size of 0 copies nothing and returns 0.
    EXPECT_EQ(control.SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    // 13 is the length of the raw markup, tags included, not of the visible text.
    EXPECT_EQ(control.SendMessage(WM_GETTEXTLENGTH), 13);
    EXPECT_EQ(reinterpret_cast<HFONT>(control.SendMessage(WM_GETFONT)), font);

    // Each image setter replaces the text with a generated tag. A zoom of 50 halves the icon's 32
    // x 16 to 16 x 8, while the bitmap and image-list tags carry 50% instead.
    control.SetIcon(5, SIZE{32, 16});
    EXPECT_EQ(control.GetText(), L"<icon idres=5 width=32 height=16>");
    control.SetImageZoom(50);
    EXPECT_EQ(control.GetText(), L"<icon idres=5 width=16 height=8>");
    control.SetBitmap(7, RGB(255, 0, 255));
    EXPECT_EQ(control.GetText(), L"<bmp idres=7 mask=0xFF00FF width=50% height=50%>");
    control.SetImageListImage(9, 2, SIZE{16, 16});
    EXPECT_EQ(control.GetText(), L"<ilst index=2 idres=9 cx=16, cy=16 width=50% height=50%>");
    // Plain window text leaves image mode.
    control.SetWindowText(L"plain");
    EXPECT_FALSE(control.IsImageMode());
}

TEST_F(MarkupStatics, AMirroredWindowKeepsItsGlyphsReadable)
{
    // The ink columns of "ab c" read the same way on the screen whether the
    // window is mirrored or not: two glyphs, a gap, one glyph; never the gap first.
    auto inkColumns = [](HWND window) {
        RECT client;
        GetClientRect(window, &client);
        std::string columns;
        for (int x = 0; x < client.right; ++x) {
            bool ink = false;
            for (int y = 0; y < client.bottom && !ink; ++y)
                ink = ClientPixel(window, x, y) == Rgb(RGB(255, 0, 0));
            columns += ink ? '#' : '.';
        }
        const size_t first = columns.find('#'), last = columns.rfind('#');
        return first == std::string::npos ? std::string() : columns.substr(first, last - first + 1);
    };
    CPaintedParent mirrored;
    ASSERT_TRUE(
        mirrored.CreateEx(WS_EX_LAYOUTRTL, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(420, 0, 820, 300), nullptr, 0));
    CMarkupStatic plain, rtl;
    Make(plain, L"ab c");
    plain.SetTextColor(RGB(255, 0, 0));
    ASSERT_TRUE(rtl.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 60), &mirrored, 100));
    rtl.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    rtl.SetWindowText(L"ab c");
    rtl.SetTextColor(RGB(255, 0, 0));
    ASSERT_TRUE(GetWindowLongW(rtl, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "the child takes its parent's layout";
    for (CMarkupStatic* control : {&plain, &rtl}) {
        control->Invalidate();
        control->UpdateWindow();
    }
    const std::string reading = inkColumns(plain);
    ASSERT_FALSE(reading.empty());
    // The plain reading must differ from its reverse, otherwise the comparison below could not
    // tell mirrored glyphs from correct ones.
    ASSERT_NE(reading, std::string(reading.rbegin(), reading.rend()));
    // Client coordinates of a mirrored window run from its right edge.
    const std::string mirroredReading = inkColumns(rtl);
    EXPECT_EQ(std::string(mirroredReading.rbegin(), mirroredReading.rend()), reading);
    // The mirrored parent was made in this test, so it is destroyed here.
    mirrored.DestroyWindow();
}
