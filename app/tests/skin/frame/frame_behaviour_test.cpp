// The skinned window frame following its window: texts, right clicks and
// styles, a skin coming back, size limits, erasing and Alt alone, dialog
// activation, deferred recalculation, the page brush of a tabbed sheet, a
// window gone during a press, the wizard's sequence, a sheet's layout, MDI
// children and hostile frame values.
#include "frame_fixture.h"

namespace {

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
