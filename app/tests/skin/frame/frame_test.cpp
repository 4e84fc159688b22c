// The skinned window frame's looks: borders, caption and caption buttons
// drawn from the skin, the window region from the frame images' transparent
// pixels, client edges, hit testing, the caption-button press and hot
// tracking (its behaviour with the window: frame_behaviour_test.cpp).
#include "frame_fixture.h"

namespace {

// Each case builds a fresh window and compares the frame's button list, (hit code, part) from the
// right, with the style's expectation.
TEST_F(SkinFrame, CaptionButtonsFollowTheStyle)
{
    const DWORD overlapped = WS_OVERLAPPEDWINDOW;
    struct Case {
        const char* what;
        DWORD style, exStyle;
        std::vector<std::pair<int, int>> buttons;  // hit code, part; from the right
    };
    // The maximised and minimised cases expect part 21 in the max or minimise slot respectively,
    // the same part the case text calls restore. A tool window gets part 19 for its close, and
    // context help adds HTHELP to the left of close.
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
        // RefreshFrame is called before reading, so the list reflects the style the window was
        // created with.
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
    // The top border includes the caption, hence more than 20 pixels rather than a thin edge.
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
    // Borders use state 1 when active and 2 when inactive. The close button goes 1 to 2 when hot,
    // and 5 to 6 when inactive and hot. The max button stays at its normal state, 1 or 5.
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
        // The first print is needed so the caption buttons have rectangles before Centre reads
        // index 0.
        auto before = PrintFrame(window);  // lays the buttons out
        ASSERT_EQ(frame->GetCaptionButtons().GetSize(), 3);
        const POINT close = Centre(frame->GetCaptionButtons()[0]->m_rect);
        // {-1, -1} is a screen point off the window, so no button becomes hot. Otherwise the close
        // centre is converted to screen coordinates, which TrackHotElement takes.
        const POINT onClose = c.hotClose ? FrameToScreen(window, close) : POINT{-1, -1};
        frame->TrackHotElement(onClose.x, onClose.y);
        auto canvas = PrintFrame(window);
        // Row 3 at mid width lies inside the caption image and past the three magenta rows, which
        // only cover the left corner.
        EXPECT_EQ(canvas->at(size.cx / 2, 3) & 0xFFFFFF, c.caption);
        EXPECT_EQ(canvas->at(0, size.cy / 2) & 0xFFFFFF, c.left);
        EXPECT_EQ(canvas->at(size.cx - 1, size.cy / 2) & 0xFFFFFF, c.right);
        EXPECT_EQ(canvas->at(size.cx / 2, size.cy - 1) & 0xFFFFFF, c.bottom);
        EXPECT_EQ(canvas->at(close.x, close.y) & 0xFFFFFF, c.close);
        const POINT max = Centre(frame->GetCaptionButtons()[1]->m_rect);
        EXPECT_EQ(canvas->at(max.x, max.y) & 0xFFFFFF, c.max);
        // Only the frame: the client area keeps the canvas's colour.
        EXPECT_EQ(canvas->at(borders.left + 5, borders.top + 5) & 0xFFFFFF, 0u);
        // The hot state is cleared before the next case, so it starts from no hot button.
        frame->TrackHotElement(-1, -1);
    }
    // Buttons sit right to left, two pixels apart, the first n + 2 pixels
    // from the window's right edge.
    const auto& buttons = frame->GetCaptionButtons();
    // Each gap is the right button's left edge minus the next button's right edge.
    EXPECT_EQ(buttons[0]->m_rect.left - buttons[1]->m_rect.right, 2);
    EXPECT_EQ(buttons[1]->m_rect.left - buttons[2]->m_rect.right, 2);

    // A close item greyed in the system menu disables the close button.
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    frame->RefreshFrame();
    auto canvas = PrintFrame(window);
    const POINT close = Centre(frame->GetCaptionButtons()[0]->m_rect);
    // State 4 is the disabled frame of the close image.
    EXPECT_EQ(canvas->at(close.x, close.y) & 0xFFFFFF, kFrameClose + 4);
    EXPECT_EQ(frame->ButtonFromPoint(close.x, close.y), nullptr) << "a disabled button is not hit";
}

TEST_F(SkinFrame, IconAndTextOfTheCaption)
{
    // A small icon of one colour.
    const int iconSize = GetSystemMetrics(SM_CXSMICON);
    // The colour image is opaque 0x00C000. The icon test below looks for exactly that colour in
    // the caption.
    Canvas colour(iconSize, iconSize, 0xFF00C000);
    HBITMAP mask = CreateBitmap(iconSize, iconSize, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour.bitmap()};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect keeps its own copies of the bitmaps, so the mask can be deleted here, and
    // the icon is destroyed only after the loop.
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
        // With no small icon set, the schema falls back to the stock IDI_WINLOGO icon.
        EXPECT_EQ(Schema()->GetWindowIcon(window, TRUE), c.withIcon ? icon : LoadIconW(nullptr, IDI_WINLOGO));
        auto canvas = PrintFrame(window);
        const RECT borders = frame->GetBorders();
        const int iconX = borders.left + 2;
        if (c.withIcon) {
            // The icon's column: its colour from its top to its bottom row.
            int rows = 0;
            // Counting rows in the column two pixels inside the left border checks that the icon
            // is drawn at full height. The check at 357 shows the column before it is not
            // icon-coloured, so the icon starts exactly at iconX.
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
    // The window is created visible, and the test expects the region to be applied by the time it
    // returns.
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
    // Six is 3 + 2 + 1, the magenta pixels of the caption image's first frame.
    EXPECT_EQ(missing, 6);
    for (POINT gone : {POINT{0, 0}, POINT{1, 0}, POINT{2, 0}, POINT{0, 1}, POINT{1, 1}, POINT{0, 2}})
        EXPECT_FALSE(PtInRegion(region, gone.x, gone.y)) << gone.x << "," << gone.y;
    // Each kept point is the first pixel beside a cut one. The top-right corner stays because the
    // magenta sits on the left only.
    for (POINT kept : {POINT{3, 0}, POINT{2, 1}, POINT{1, 2}, POINT{0, 3}, POINT{size.cx - 1, 0}})
        EXPECT_TRUE(PtInRegion(region, kept.x, kept.y)) << kept.x << "," << kept.y;
    DeleteObject(region);
    const INT_PTR cached = Schema()->GetFrameRegionCount();
    // The applied region is the one cached record. The narrow request below must leave the count
    // unchanged.
    EXPECT_EQ(cached, 1);

    // Narrower than the caption's margins: a temporary record, not cached,
    // with the margins scaled (the corner is still cut).
    HRGN narrow = Schema()->MakeFrameRegion(frame->GetDrawState(), 12, 100);
    EXPECT_EQ(Schema()->GetFrameRegionCount(), cached);
    EXPECT_FALSE(PtInRegion(narrow, 0, 0));
    EXPECT_TRUE(PtInRegion(narrow, 3, 0));
    // The point at x = 11 is the last column of a 12-pixel-wide region, so the right edge is kept
    // in full.
    EXPECT_TRUE(PtInRegion(narrow, 11, 50));
    DeleteObject(narrow);

    // A maximised window as wide as the work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Only the style bit is set, so the window's size does not change. MakeFrameRegion sees a
    // maximised state for the sizes passed in.
    SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_MAXIMIZE);
    const int b = frame->GetBorders().left;
    const int cx = work.right - work.left;
    for (int width : {cx, cx - 10}) {
        HRGN maximised = Schema()->MakeFrameRegion(frame->GetDrawState(), width, 300);
        RECT box{};
        GetRgnBox(maximised, &box);
        // At the full work-area width the box starts at b and ends 2b past the width and height.
        // Narrower, it is inset by b on every side. For example, with b = 4 and cx = 1000, the
        // expected boxes are {4, 4, 1008, 308} and {4, 4, 986, 296}.
        const RECT expected = width == cx ? RECT{b, b, width + 2 * b, 300 + 2 * b} : RECT{b, b, width - b, 300 - b};
        EXPECT_TRUE(EqualRect(&box, &expected)) << width;
        DeleteObject(maximised);
    }

    // Detaching takes the region away.
    SKGetSkinManager()->DetachSkinObject(window, FALSE);
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when the window has no region.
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
        // The edge takes two pixels from each side, so {0, 0, 10, 10} becomes {2, 2, 8, 8}.
        EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<LONG>({2, 2, 8, 8}));
        // The outer ring is shadow on the left and highlight on the right. The inner ring is dark
        // shadow and light.
        EXPECT_EQ(canvas.at(0, 5) & 0xFFFFFF, Rgb(metrics->m_edgeShadow));
        EXPECT_EQ(canvas.at(9, 5) & 0xFFFFFF, Rgb(metrics->m_edgeHighlight));
        EXPECT_EQ(canvas.at(1, 5) & 0xFFFFFF, Rgb(metrics->m_edgeDarkShadow));
        EXPECT_EQ(canvas.at(8, 5) & 0xFFFFFF, Rgb(metrics->m_edgeLight));
    }
    // With BORDERFILL: the border colour, then the background brush.
    DestroyWindow(parent);
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    skintest::SyntheticSkin skin = FrameSkin();
    // The appended [ListBox] section makes the edge a BorderFill in colour 1 2 3, which is
    // 0x010203 on the canvas.
    skin.ini += "[ListBox]\nBgType = BorderFill\nBorderColor = 1 2 3\n";
    // A second folder holds the changed skin.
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
    // Inside the one-pixel border, the inner ring gets the list box's brush instead of the metric
    // colours seen before.
    EXPECT_EQ(canvas.at(1, 5) & 0xFFFFFF, 0x050B0Au) << "the list box's brush: the skin's window colour";
}

TEST_F(SkinFrame, HitTestingReportsOnlyTheSkinsButtons)
{
    HWND window = Skinned(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
    CSKSkinObjectFrame* frame = Frame(window);
    // The print lays the buttons out so the close rectangle can be read.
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
    // When DefWindowProcW is redirected, GetSystemEntry gives the original entry. Calling that
    // entry yields the system's own hit test, free of the skin.
    auto redirected = reinterpret_cast<DefaultProcedure>(SKSkinApiHook()->GetSystemEntry(kSKApiDefWindowProcW));
    DefaultProcedure systemDefault = redirected ? redirected : ::DefWindowProcW;
    int systemButtons = 0;
    // Scans every x along the middle row of the top border. Where the system would report a button
    // but the skin's HitTestFrame claims nothing, the window must answer HTCAPTION.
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
    // At least one such x must be found, or the loop checked nothing.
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
        // These idle callbacks are queued before the press and run in order inside the press loop.
        // The first records the pressed look and moves away, the second records the look off the
        // button, and the last releases the button, optionally after moving back.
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
        // The press starts the loop that runs the queued callbacks. ProcessPendingMessages drains
        // what remains once the loop ends.
        tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, true);
        tessel::platform::ProcessPendingMessages();
        std::vector<WPARAM> commands;
        for (const LoggedMessage& entry : log.Entries(window, WM_SYSCOMMAND))
            commands.push_back(entry.wParam);
        // SC_CLOSE is sent only when the release happens back over the close button.
        EXPECT_EQ(commands, comeBack ? std::vector<WPARAM>{SC_CLOSE} : std::vector<WPARAM>{});
        // Pushed (3) while the cursor is over it; off it, hot (2): the press
        // keeps it the hot button until the loop ends.
        const bool active = looks.size() == 2 && looks[0] == kFrameClose + 3;
        EXPECT_TRUE(active || (looks.size() == 2 && looks[0] == kFrameClose + 7)) << std::hex << looks[0];
        if (looks.size() == 2)
            EXPECT_EQ(looks[1], looks[0] - 1);
        // The press loop must release capture whichever way it ends.
        EXPECT_EQ(GetCapture(), nullptr);
        // The close command may already have destroyed the window, hence the check before
        // destroying it.
        if (IsWindow(window))
            DestroyWindow(window);
    }
}

TEST_F(SkinFrame, HotTrackingEndsWhenTheCursorLeaves)
{
    tessel::platform::VirtualClock clock;
    // The virtual clock makes Advance(60) drive the hot-tracking timer deterministically.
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
            // Cancelling the non-client leave tracking means the move below produces no
            // WM_NCMOUSELEAVE, so only the timer can clear the hot button.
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
        // With the leave delivered, the hot button is gone at once. With it lost, the button stays
        // hot until the next timer tick.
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
    // The window is attached to a class-library object so the frame can read its m_nFlags.
    CWnd object;
    ASSERT_TRUE(object.Attach(window));
    struct Case {
        const char* what;
        UINT flags;
        BOOL enabled;
        WPARAM state;
        BOOL active;
    };
    // The frame stays active only when WF_STAYACTIVE is set and the window is enabled. In that
    // case even an inactive wParam is overridden. The disabled case shows inactive although told
    // active.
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
        // WM_NCACTIVATE returns TRUE in every case, whatever look the frame chooses.
        EXPECT_EQ(SendMessageW(window, WM_NCACTIVATE, c.state, 0), TRUE);
        EXPECT_EQ(frame->IsActive(), c.active);
        auto canvas = PrintFrame(window);
        EXPECT_EQ(canvas->at(canvas->width() / 2, 3) & 0xFFFFFF,
                  c.active ? kFrameCaptionActive : kFrameCaptionInactive);
    }
    // Flags and enabled state are reset before Detach, so the window is destroyed in its normal
    // state.
    object.m_nFlags = 0;
    EnableWindow(window, TRUE);
    object.Detach();
    DestroyWindow(window);
}

}  // namespace
