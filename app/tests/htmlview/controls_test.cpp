/*
 * Tests a skinned owner-draw button, a GDI+ image loaded from the module's resources, and a list
 * view header that can refuse column sizing. The fixture creates modeless dialog 310 and binds
 * buttons to its items by subclassing them and loading five pictures. Tests then drive the buttons
 * with injected mouse moves, presses and keys, pumping messages after each so that capture, checks
 * and painting settle. They tell which picture is shown by reading one client pixel. The header
 * test subclasses a list view's header and drags the divider between its two columns.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/htmlview/BitmapSkinButton.h"
#include "app/htmlview/Brisk2Image.h"
#include "app/htmlview/LockHeaderCtrl.h"
#include "tessel/rescontainer.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/dialog.h"
#include "win/font.h"
#include "win/module.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

using tessel::platform::InjectMouseButton;
using tessel::platform::InjectMouseMove;
using tessel::platform::MouseButton;
using tessel::platform::ProcessPendingMessages;

namespace {

// The pictures of the tests' resources.
enum : UINT { kRed = 201, kGreen, kBlue, kGrey, kYellow, kMask, kLastColumnMask, kTile };
// The colour each plain picture gives when read back through ClientPixel, as 0xRRGGBB.
constexpr uint32_t kRedPixel = 0xFF0000, kGreenPixel = 0x00FF00, kBluePixel = 0x0000FF, kGreyPixel = 0x808080,
                   kYellowPixel = 0xFFFF00;

// Dialog 310 of the resources, modeless, with its buttons.
class SkinButtons : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // An ASSERT in SetUp ends the test at once if the dialog cannot be made, so no test runs
        // against a missing window.
        ASSERT_TRUE(dialog.Create(310u));
        // Pending messages are handled before any test reads pixels or injects input.
        ProcessPendingMessages();
    }

    void Bind(CBitmapSkinButton& button, int id)
    {
        ASSERT_TRUE(button.SubclassDlgItem(static_cast<UINT>(id), &dialog));
        // The argument order follows from the expectations: normal, pressed, hover, disabled and
        // focus pictures, then a mask and the draw mode; zero leaves a slot empty.
        button.LoadSkinBitmaps(kRed, kGreen, kBlue, kGrey, kYellow, 0, 0, 0, 0);
        // Invalidating and updating paints the new pictures at once, so the next Middle reads them
        // and not the dialog's first paint.
        button.Invalidate();
        button.UpdateWindow();
    }

    static uint32_t Middle(CWnd& button)
    {
        CRect client;
        button.GetClientRect(&client);
        // Reads the pixel at the horizontal centre and at 2 + (height - 20) / 2 down; for a
        // 30-pixel-high client that is y = 7.
        return ClientPixel(button, client.Width() / 2, 2 + (client.Height() - 20) / 2);
    }

    static void MoveOnto(CWnd& window, int dx = 0)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        // Moves to the window's centre in screen coordinates, shifted horizontally by dx.
        InjectMouseMove(rect.CenterPoint().x + dx, rect.CenterPoint().y);
        ProcessPendingMessages();
    }

    static void Button(bool down)
    {
        InjectMouseButton(MouseButton::Left, down);
        ProcessPendingMessages();
    }

    static void Click(CWnd& window)
    {
        // Moving first makes the press and release land on this window.
        MoveOnto(window);
        Button(true);
        Button(false);
    }

    CDialog dialog;
};

}  // namespace

TEST_F(SkinButtons, TheLooksFollowTheMouseTheFocusAndTheState)
{
    CBitmapSkinButton button;
    Bind(button, 312);
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_EQ(Middle(button), kRedPixel) << "normal";
    MoveOnto(button);
    EXPECT_TRUE(button.IsHovering());
    EXPECT_EQ(Middle(button), kBluePixel) << "hover";
    Button(true);
    EXPECT_FALSE(button.IsHovering()) << "the press ends the hover";
    EXPECT_EQ(Middle(button), kGreenPixel) << "pressed";
    // The button is still down but off the button, so it is no longer pushed, yet it keeps the
    // focus that the press gave it.
    InjectMouseMove(2, 2);  // off the button, still pressed
    ProcessPendingMessages();
    EXPECT_FALSE(button.GetState() & BST_PUSHED);
    EXPECT_EQ(Middle(button), kYellowPixel) << "released look, with the focus it took";
    MoveOnto(button);
    EXPECT_TRUE(button.GetState() & BST_PUSHED) << "back on it: pressed again";
    EXPECT_EQ(Middle(button), kGreenPixel);
    Button(false);
    EXPECT_EQ(button.GetCheck(), 0) << "a push button never reports checked";
    // A push button ignores SetCheck, so GetCheck still gives 0.
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), 0);
    InjectMouseMove(2, 2);
    ProcessPendingMessages();
    EXPECT_FALSE(button.IsHovering()) << "the mouse left";
    EXPECT_EQ(Middle(button), kYellowPixel) << "focus";
    // Taking the focus away leaves no state but normal, so the red picture shows.
    dialog.GetDlgItem(311)->SetFocus();
    button.UpdateWindow();
    EXPECT_EQ(Middle(button), kRedPixel);
    // Disabled wins over the other states and shows the grey picture.
    button.EnableWindow(FALSE);
    button.UpdateWindow();
    EXPECT_EQ(Middle(button), kGreyPixel) << "disabled";

    // A missing disabled picture is the normal one.
    button.LoadSkinBitmaps(kBlue, kGreen, 0, 0, 0, 0, 0, 0, 0);
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(Middle(button), kBluePixel);
}

TEST_F(SkinButtons, CheckBoxesToggleOnlyWhenReleasedOverThem)
{
    CBitmapSkinButton check;
    Bind(check, 313);
    EXPECT_EQ(check.GetKind(), CBitmapSkinButton::kCheckKind);
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(Middle(check), kGreenPixel) << "checked shows the pressed picture";
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    MoveOnto(check);
    Button(true);
    InjectMouseMove(2, 2);
    ProcessPendingMessages();
    Button(false);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED) << "released outside";
    // The space bar acts as a release; a double click as a second press.
    check.SetFocus();
    // With the focus on the check box, a space press toggles it from unchecked to checked.
    tessel::platform::InjectKeyPress(VK_SPACE);
    ProcessPendingMessages();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    CRect rect;
    check.GetClientRect(&rect);
    // Sent directly rather than injected, the double click counts as a press: the button shows
    // pushed and holds the capture until ReleaseTracking.
    check.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(check.GetState() & BST_PUSHED, static_cast<UINT>(BST_PUSHED));
    check.ReleaseTracking();
    EXPECT_NE(::GetCapture(), check.m_hWnd);
}

TEST_F(SkinButtons, CheckingARadioButtonUnchecksTheRestOfItsGroup)
{
    CBitmapSkinButton radios[3], push, other;
    for (int i = 0; i < 3; ++i)
        Bind(radios[i], 314 + i);
    Bind(push, 317);
    Bind(other, 318);
    EXPECT_EQ(radios[0].GetKind(), CBitmapSkinButton::kRadioKind);
    EXPECT_EQ(push.GetKind(), CBitmapSkinButton::kPushKind);
    other.SetCheck(BST_CHECKED);
    // Click pumps messages, which delivers the uncheck that a radio posts to the rest of its
    // group.
    Click(radios[0]);
    EXPECT_EQ(radios[0].GetCheck(), BST_CHECKED);
    Click(radios[2]);
    EXPECT_EQ(radios[2].GetCheck(), BST_CHECKED);
    EXPECT_EQ(radios[0].GetCheck(), BST_UNCHECKED) << "through the posted uncheck";
    EXPECT_EQ(radios[1].GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Middle(push), kRedPixel) << "the push button in the group is unchanged";
    // Item 318 belongs to another group, so it stays checked.
    EXPECT_EQ(other.GetCheck(), BST_CHECKED) << "another group is left alone";
    // Checking a check box posts nothing.
    CBitmapSkinButton check;
    Bind(check, 313);
    // SetCheck on a radio is followed by a pump, so anything it posts is handled before the check
    // box is checked.
    radios[1].SetCheck(BST_CHECKED);
    ProcessPendingMessages();
    check.SetCheck(BST_CHECKED);
    ProcessPendingMessages();
    EXPECT_EQ(radios[1].GetCheck(), BST_CHECKED);
}

TEST_F(SkinButtons, DrawModesMasksAndKinds)
{
    // The kind by the button's type, 0 to 11.
    const int kinds[12] = {0, 0, 2, 2, 4, 2, 2, 0, 0, 4, 0, 0};
    for (int type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        CBitmapSkinButton button;
        ASSERT_TRUE(
            button.Create(L"", WS_CHILD | WS_VISIBLE | static_cast<DWORD>(type), CRect(0, 0, 10, 10), &dialog, 400));
        EXPECT_EQ(button.GetKind(), kinds[type]);
        // Whatever type it was created with, the button's style becomes owner-draw.
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        button.DestroyWindow();
    }

    CBitmapSkinButton button;
    Bind(button, 312);
    EXPECT_EQ(Middle(button), kRedPixel);
    CRect before;
    button.GetWindowRect(&before);
    // 5 tiles, -3 is normal; without a mask the size is left alone.
    const struct {
        short mode;
        short expected;
    } modes[] = {{5, 2}, {2, 2}, {1, 1}, {0, 0}, {-3, 0}};
    for (const auto& m : modes) {
        button.LoadSkinBitmaps(kTile, 0, 0, 0, 0, 0, m.mode, 0, 0);
        EXPECT_EQ(button.GetDrawMode(), m.expected) << m.mode;
    }
    CRect after;
    button.GetWindowRect(&after);
    // None of these loads has a mask, so the window keeps its size.
    EXPECT_EQ(after, before);
    button.LoadSkinBitmaps(kTile, 0, 0, 0, 0, 0, 5, 0, 0);
    button.SetWindowText(L"");  // no caption over the pixels
    button.Invalidate();
    button.UpdateWindow();
    CRect client;
    button.GetClientRect(&client);
    // The corner of a 5-by-4 block centred in the client; a 45-by-24 client gives 20 and 10. The
    // next checks step one tile right and one tile down from there.
    const int left = (client.right - 5) / 2, top = (client.bottom - 4) / 2;
    EXPECT_EQ(ClientPixel(button, left, top), 0x14283Cu) << "the first tile's dark column";
    EXPECT_EQ(ClientPixel(button, left + 5, top + 4), 0x14283Cu) << "the next tile, right and down";
    EXPECT_EQ(ClientPixel(button, left + 6, top), 0xFAE678u);

    // Mode 0 with a mask: the mask's size and region, the picture inside.
    button.LoadSkinBitmaps(kRed, 0, 0, 0, 0, kMask, 0, 0, 0);
    button.GetWindowRect(&after);
    // With a mask in mode 0, the window takes the mask's size of 40 by 20.
    EXPECT_EQ(after.Width(), 40);
    EXPECT_EQ(after.Height(), 20);
    // An empty region that GetWindowRgn fills with a copy of the button's region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(button, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 20, 10));
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(ClientPixel(button, 20, 10), kRedPixel);

    // A mask whose only black pixel is in its last column.
    button.LoadSkinBitmaps(kRed, 0, 0, 0, 0, kLastColumnMask, 1, 0, 0);
    ASSERT_NE(GetWindowRgn(button, region), ERROR);
    RECT box;
    GetRgnBox(region, &box);
    // In mode 1, the region is one pixel wide at the mask's only black pixel.
    EXPECT_EQ(CRect(box), CRect(7, 2, 8, 3));
    DeleteObject(region);
}

// ---------------------------------------------------------------------------
// The resource image

TEST(ResourceImage, DrawsAScaledPngWithAlphaAndNothingForAMissingName)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // GDI+ must be running before any image is made.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        Canvas canvas(40, 40, 0xFFFFFFFF);
        CBrisk2_Image image(L"PNG", L"TEST_ALPHA");
        ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image.GetWidth(), 8u);
        EXPECT_EQ(image.GetHeight(), 8u);
        Gdiplus::Graphics graphics(canvas.dc());
        // The 8-by-8 picture is drawn at (10, 10) scaled to 16 by 16, so each source pixel covers
        // 2 by 2 canvas pixels.
        EXPECT_EQ(graphics.DrawImage(&image, 10, 10, 16, 16), Gdiplus::Ok);
        // Red opaque, nothing, and blue at half alpha over white, twice as large.
        EXPECT_EQ(canvas.at(13, 13) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(canvas.at(22, 13) & 0xFFFFFF, 0xFFFFFFu);
        const uint32_t blend = canvas.at(18, 22) & 0xFFFFFF;
        // Blue at half alpha over white gives about 127 red and green, within 2, and full blue.
        EXPECT_NEAR(static_cast<int>(blend >> 16), 127, 2);
        EXPECT_NEAR(static_cast<int>((blend >> 8) & 0xFF), 127, 2);
        EXPECT_EQ(blend & 0xFF, 0xFFu);
        EXPECT_EQ(canvas.at(9, 9) & 0xFFFFFF, 0xFFFFFFu) << "nothing outside";

        Canvas other(40, 40, 0xFFFFFFFF);
        CBrisk2_Image missing(L"PNG", L"NO_SUCH_PICTURE");
        EXPECT_NE(missing.GetLastStatus(), Gdiplus::Ok);
        Gdiplus::Graphics otherGraphics(other.dc());
        // A picture that failed to load draws nothing and leaves the canvas white.
        EXPECT_NE(otherGraphics.DrawImage(&missing, 0, 0, 40, 40), Gdiplus::Ok);
        EXPECT_EQ(other.Colors(), std::vector<uint32_t>(40 * 40, 0xFFFFFF));
        // An integer resource id instead of a name, looked up under the PNG type, also fails to
        // load.
        CBrisk2_Image notPng(L"PNG", MAKEINTRESOURCEW(201));
        EXPECT_NE(notPng.GetLastStatus(), Gdiplus::Ok);
    }
    Gdiplus::GdiplusShutdown(token);
}

// ---------------------------------------------------------------------------
// The column-lock header

TEST_F(SkinButtons, ALockedHeaderRefusesDividerDragsAndTheSizingCursor)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 60, 300, 200), &dialog, 500));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, L"State", LVCFMT_LEFT, 100);
    CLockHeaderCtrl header;
    // Subclassing the list's own header puts the lock's handling in front of the header's
    // messages.
    ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Drags from x = 100 in the header, the divider after the first 100-pixel column, to x = to.
    // It returns the cursor shown over the divider before the press.
    auto drag = [&](int to) {
        POINT from{100, 5}, end{to, 5};
        header.ClientToScreen(&from);
        header.ClientToScreen(&end);
        // The arrow is set first, so a sizing cursor left by an earlier drag cannot pass as this
        // one.
        SetCursor(arrow);
        // Two moves, the second onto the divider, make the header see the mouse arrive there.
        InjectMouseMove(from.x - 1, from.y);
        InjectMouseMove(from.x, from.y);
        ProcessPendingMessages();
        const HCURSOR shown = GetCursor();
        InjectMouseButton(MouseButton::Left, true);
        InjectMouseMove(end.x, end.y);
        InjectMouseButton(MouseButton::Left, false);
        ProcessPendingMessages();
        return shown;
    };
    // Locked, the header keeps the arrow and ignores the drag, so the column stays 100 wide.
    header.locked = TRUE;
    EXPECT_EQ(drag(150), arrow) << "no sizing cursor";
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    header.locked = FALSE;
    // Unlocked, the sizing cursor shows and the drag widens the first column to 150.
    EXPECT_EQ(drag(150), LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_EQ(list.GetColumnWidth(0), 150);
}
